// The Windows runtime for real: the main window's form on user32 under Wine, on a private X
// desktop (wine_desktop.py starts it), read back through the system's own calls.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "platform/window/win32/RuntimeWin32.h"
#include "platform/window/win32/SettingsFileWin32.h"
#include "tests/platform/window/win32/EventWaitWin32.h"
#include "tests/support/Wait.h"

namespace {

Win32WindowRuntime& runtime() {
    return static_cast<Win32WindowRuntime&>(initRuntime());
}

// Where the system has put `control`, relative to its parent's client area.
RECT placeOf(Control control) {
    HWND window = runtime().windowOf(control);
    RECT place{};
    GetWindowRect(window, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

std::wstring textOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

// Presses and releases `key` as the keyboard would.
void pressKey(WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

// A fresh folder for the user's application data, so that every test starts as a new user.
std::filesystem::path freshApplicationData() {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("quorvel-appdata-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    SetEnvironmentVariableW(L"APPDATA", folder.wstring().c_str());
    return folder;
}

class RuntimeWin32Test : public ::testing::Test {
  protected:
    void SetUp() override {
        applicationData = freshApplicationData();
        WindowForm form = mainWindowForm(runtime());
        // What the start-up checks do last, without the network.
        form.created = [] {
            runtime().writeProperty(Control::MainWindow, Property::alwaysOnTop, 1);
            hotkeyId = runtime().registerHotkey(runtime().windowHandle(Control::MainWindow),
                                                runtime().windowHandle(Control::AddressLabel),
                                                0, VirtualKey::f11);
        };
        form.closing = [this] { ++closings; };
        for (ControlForm& control : form.controls)
            if (control.id == Control::AddressEdit)
                control.keyPressed = [this](int keyCode, int shiftState) {
                    keys.push_back(keyCode);
                    if (keyCode == VirtualKey::enter && shiftState == 0) {
                        // Queued: the window stays until this handler has returned.
                        runtime().destroyWindow(Control::MainWindow);
                        openAfterQueuing = runtime().windowHandle(Control::MainWindow) != 0;
                    }
                };
        runtime().loadWindow(form);
        ASSERT_TRUE(runEventsUntil([] { return IsWindowVisible(runtime().windowOf(
                                                   Control::MainWindow)) != FALSE; },
                                   10000));
    }

    void TearDown() override {
        runtime().destroyWindow(Control::MainWindow);
        runEventsUntil([] { return runtime().windowHandle(Control::MainWindow) == 0; }, 5000);
        std::filesystem::remove_all(applicationData);
    }

    // Sizes the window so that its client area is `width` pixels wide.
    void setClientWidth(int width) {
        int frame = readIntProperty(runtime(), Control::MainWindow, Property::width) -
                    runtime().clientWidth(Control::MainWindow);
        runtime().writeProperty(Control::MainWindow, Property::width, width + frame);
        ASSERT_TRUE(runEventsUntil(
            [&] { return runtime().clientWidth(Control::MainWindow) == width; }, 10000));
    }

    std::filesystem::path applicationData;
    int closings = 0;
    std::vector<int> keys;
    bool openAfterQueuing = false;
};

TEST_F(RuntimeWin32Test, ControlsTakeTheFormsPlacesThenFollowTheClientWidth) {
    // The form's places; -1 where the layout has already set the value for the client width.
    struct Row {
        Control control;
        int left, top, width, height;
    };
    const Row formRows[] = {
        {Control::AddressBar, 0, -5, -1, 50},   {Control::AddressLabel, 5, 20, 60, 15},
        {Control::AddressEdit, 70, 15, -1, 25}, {Control::PlayButton, -1, 12, 80, 30},
        {Control::BarOverlay, 0, 5, 680, 45},   {Control::PlayerView, 0, 0, -1, -1},
    };
    for (const Row& row : formRows) {
        RECT place = placeOf(row.control);
        const int shown[] = {static_cast<int>(place.left), static_cast<int>(place.top),
                             static_cast<int>(place.right - place.left),
                             static_cast<int>(place.bottom - place.top)};
        const int expected[] = {row.left, row.top, row.width, row.height};
        for (int index = 0; index < 4; ++index) {
            if (expected[index] == -1)
                continue;
            EXPECT_EQ(shown[index], expected[index])
                << "control " << static_cast<int>(row.control) << ", value " << index;
        }
    }
    // The bar lies over the player: the player is the last of the main window's children.
    EXPECT_EQ(GetWindow(runtime().windowOf(Control::AddressBar), GW_HWNDNEXT),
              runtime().windowOf(Control::PlayerView));

    setClientWidth(1000);
    struct Laid {
        Control control;
        int property, value;
    };
    const Laid laidRows[] = {
        {Control::PlayerView, Property::width, 1000},
        {Control::PlayButton, Property::left, 915},
        {Control::AddressEdit, Property::width, 840},
        {Control::AddressBar, Property::width, 1000},
    };
    for (const Laid& row : laidRows) {
        EXPECT_EQ(readIntProperty(runtime(), row.control, row.property), row.value);
        RECT place = placeOf(row.control);
        int shown = row.property == Property::left ? place.left : place.right - place.left;
        EXPECT_EQ(shown, row.value) << static_cast<int>(row.control);
    }
    RECT player = placeOf(Control::PlayerView);
    EXPECT_EQ(player.bottom - player.top, runtime().clientHeight(Control::MainWindow));
}

TEST_F(RuntimeWin32Test, PropertiesReachTheSystemsWindows) {
    HWND main = runtime().windowOf(Control::MainWindow);
    HWND bar = runtime().windowOf(Control::AddressBar);
    HWND edit = runtime().windowOf(Control::AddressEdit);

    // Kept on top by the start-up stand-in; the flag follows each write.
    for (int onTop : {1, 0, 1}) {
        runtime().writeProperty(Control::MainWindow, Property::alwaysOnTop, onTop);
        EXPECT_EQ((GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, onTop == 1);
        EXPECT_EQ(readIntProperty(runtime(), Control::MainWindow, Property::alwaysOnTop), onTop);
    }
    for (int visible : {0, 1}) {
        runtime().writeProperty(Control::AddressBar, Property::visible, visible);
        EXPECT_EQ(IsWindowVisible(bar) != FALSE, visible == 1);
        EXPECT_EQ(IsWindowVisible(edit) != FALSE, visible == 1);
        EXPECT_EQ(readIntProperty(runtime(), Control::AddressBar, Property::visible), visible);
    }

    // Typed as the user's UTF-16, read as the program's GBK; and the other way.
    SetWindowTextW(edit, L"\u6559\u7a0b");
    EXPECT_EQ(readTextProperty(runtime(), Control::AddressEdit, Property::content), "教程");
    runtime().writeProperty(Control::AddressEdit, Property::content, Text("视频地址：x"));
    EXPECT_EQ(textOf(edit), L"\u89c6\u9891\u5730\u5740\uff1ax");
    EXPECT_EQ(textOf(runtime().windowOf(Control::PlayButton)), L"\u8ff7\u4f60\u64ad\u653e");

    runtime().writeProperty(Control::PlayerView, Property::url, Text("http://127.0.0.1/a"));
    EXPECT_EQ(readTextProperty(runtime(), Control::PlayerView, Property::url),
              "http://127.0.0.1/a");
}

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
    EXPECT_TRUE(runEventsUntil([&] { return runtime().windowHandle(Control::MainWindow) == 0; },
                               10000));
    EXPECT_EQ(keys, (std::vector<int>{'A', VirtualKey::enter}));
    EXPECT_TRUE(openAfterQueuing);
    EXPECT_EQ(closings, 1);
}

TEST_F(RuntimeWin32Test, EscapeClosesTheWindowOnce) {
    HWND main = runtime().windowOf(Control::MainWindow);
    SetForegroundWindow(main);
    ASSERT_TRUE(runEventsUntil([&] { return GetForegroundWindow() == main; }, 10000));
    pressKey(VK_ESCAPE);
    EXPECT_TRUE(runEventsUntil([&] { return runtime().windowHandle(Control::MainWindow) == 0; },
                               10000));
    EXPECT_EQ(closings, 1);
    // The window took the key before the edit box saw it.
    EXPECT_TRUE(keys.empty());
}

} // namespace
