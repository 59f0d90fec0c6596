// The keyboard and the mouse reaching the main window on the Windows runtime under Wine as the
// program's events: its hotkey, Enter and Esc, and the bar's context menu.
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "tests/platform/window/win32/DesktopInputWin32.h"
#include "tests/platform/window/win32/EventWaitWin32.h"
#include "tests/platform/window/win32/MainWindowFixtureWin32.h"

namespace {

TEST_F(RuntimeWin32Test, KeysArriveAsTheProgramsEvents) {
    HWND main = runtime().windowOf(Control::MainWindow);
    HWND bar = runtime().windowOf(Control::AddressBar);
    ASSERT_NE(hotkeyId, 0);
    SetForegroundWindow(main);
    ASSERT_TRUE(runEventsUntil([&] { return GetForegroundWindow() == main; }, 10000));
    EXPECT_EQ(GetFocus(), runtime().windowOf(Control::AddressEdit));

    // F11 is the program's hotkey: it hides the bar, and shows it again.
    pressKey(VK_F11);
    EXPECT_TRUE(runEventsUntil([&] { return !IsWindowVisible(bar); }, 10000));
    pressKey(VK_F11);
    EXPECT_TRUE(runEventsUntil([&] { return IsWindowVisible(bar) != FALSE; }, 10000));

    SetFocus(runtime().windowOf(Control::AddressEdit));
    pressKey('A');
    pressKey(VK_RETURN);
    EXPECT_TRUE(
        runEventsUntil([&] { return runtime().windowHandle(Control::MainWindow) == 0; }, 10000));
    EXPECT_EQ(keys, (std::vector<int>{'A', VirtualKey::enter}));
    EXPECT_TRUE(openAfterQueuing);
    EXPECT_EQ(closings, 1);
}

TEST_F(RuntimeWin32Test, EscapeClosesTheWindowOnce) {
    HWND main = runtime().windowOf(Control::MainWindow);
    SetForegroundWindow(main);
    ASSERT_TRUE(runEventsUntil([&] { return GetForegroundWindow() == main; }, 10000));
    pressKey(VK_ESCAPE);
    EXPECT_TRUE(
        runEventsUntil([&] { return runtime().windowHandle(Control::MainWindow) == 0; }, 10000));
    EXPECT_EQ(closings, 1);
    // The window took the key before the edit box saw it.
    EXPECT_TRUE(keys.empty());
}

TEST_F(RuntimeWin32Test, TheBarsMenuOpensFromTheMouseAndTheKeyboard) {
    HWND main = runtime().windowOf(Control::MainWindow);
    HWND button = runtime().windowOf(Control::PlayButton);
    SetForegroundWindow(main);
    ASSERT_TRUE(runEventsUntil([&] { return GetForegroundWindow() == main; }, 10000));
    struct Row {
        const char* how;
        std::function<void()> open;
    };
    const Row rows[] = {
        // The label lets the click through to the bar; the button passes the menu up to it.
        {"right click on the label", [] { rightClick(runtime().windowOf(Control::AddressLabel)); }},
        {"right click on the button", [&] { rightClick(button); }},
        {"Shift+F10 on the button",
         [&] {
             SetFocus(button);
             pressKeys({VK_SHIFT, VK_F10});
         }},
        {"the Menu key on the button",
         [&] {
             SetFocus(button);
             pressKey(VK_APPS);
         }},
    };
    for (const Row& row : rows) {
        int before = menus;
        std::atomic<bool> shown = false;
        std::thread closing = closeMenuWhenShown(shown);
        row.open();
        EXPECT_TRUE(runEventsUntil([&] { return menus == before + 1 && shown; }, 10000)) << row.how;
        closing.join();
    }
    // Each Esc closed its menu only.
    EXPECT_TRUE(runEventsUntil(
        [&] { return IsWindowVisible(FindWindowW(L"#32768", nullptr)) == FALSE; }, 10000));
    EXPECT_NE(runtime().windowHandle(Control::MainWindow), 0u);
    EXPECT_EQ(closings, 0);
}

} // namespace
