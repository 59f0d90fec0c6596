// The Windows runtime for real: the main window's form on user32 under Wine, on a private X
// desktop (wine_desktop.py starts it), read back through the system's own calls.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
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

// Presses `keys` in their order and releases them in the other, as the keyboard would.
void pressKeys(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void pressKey(WORD key) {
    pressKeys({key});
}

// A click of the right mouse button in the middle of `window`.
void rightClick(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    INPUT inputs[3] = {};
    for (INPUT& input : inputs)
        input.type = INPUT_MOUSE;
    // Absolute places count the screen from 0 to 65535.
    inputs[0].mi.dx =
        ((place.left + place.right) / 2) * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    inputs[0].mi.dy =
        ((place.top + place.bottom) / 2) * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    inputs[2].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    SendInput(3, inputs, sizeof(INPUT));
}

// Waits on its own thread for a popup menu to show, then closes it with Esc as a person would.
std::thread closeMenuWhenShown(std::atomic<bool>& shown) {
    return std::thread([&shown] {
        HWND menu = nullptr;
        waitUntil(
            [&] {
                menu = FindWindowW(L"#32768", nullptr);
                return menu && IsWindowVisible(menu);
            },
            10000);
        if (!menu || !IsWindowVisible(menu))
            return;
        shown = true;
        pressKey(VK_ESCAPE);
    });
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
        load();
    }

    // Loads the main window's form as the program does, with the settings saved so far.
    void load() {
        WindowForm form = mainWindowForm(runtime());
        // What the start-up checks do last, without the network.
        form.created = [] {
            runtime().writeProperty(Control::MainWindow, Property::alwaysOnTop, 1);
            hotkeyId = runtime().registerHotkey(runtime().windowHandle(Control::MainWindow),
                                                runtime().windowHandle(Control::AddressLabel), 0,
                                                VirtualKey::f11);
        };
        form.closing = [this, save = form.closing] {
            ++closings;
            save();
        };
        for (ControlForm& control : form.controls) {
            if (control.id == Control::AddressBar)
                control.contextMenu = [this, menu = control.contextMenu] {
                    ++menus;
                    return menu();
                };
            if (control.id == Control::AddressEdit)
                control.keyPressed = [this](int keyCode, int shiftState) {
                    keys.push_back(keyCode);
                    if (keyCode == VirtualKey::enter && shiftState == 0) {
                        // Queued: the window stays until this handler has returned.
                        runtime().destroyWindow(Control::MainWindow);
                        openAfterQueuing = runtime().windowHandle(Control::MainWindow) != 0;
                    }
                };
        }
        runtime().loadWindow(form);
        ASSERT_TRUE(runEventsUntil(
            [] { return IsWindowVisible(runtime().windowOf(Control::MainWindow)) != FALSE; },
            10000));
    }

    void close() {
        runtime().destroyWindow(Control::MainWindow);
        ASSERT_TRUE(
            runEventsUntil([] { return runtime().windowHandle(Control::MainWindow) == 0; }, 10000));
    }

    RECT frame() {
        RECT place{};
        GetWindowRect(runtime().windowOf(Control::MainWindow), &place);
        return place;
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
    int menus = 0; // the bar's context menu asked for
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

TEST_F(RuntimeWin32Test, TheWindowOpensCentredOrWhereItWasRemembered) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::vector<ScreenArea> areas = runtime().monitorWorkAreas();
    ASSERT_FALSE(areas.empty());
    EXPECT_EQ(areas.front().left, work.left);
    EXPECT_EQ(areas.front().top, work.top);
    EXPECT_EQ(areas.front().width, work.right - work.left);
    EXPECT_EQ(areas.front().height, work.bottom - work.top);

    // A new user's window: the form's frame size, in the middle of the primary work area.
    RECT opened = frame();
    EXPECT_EQ(opened.right - opened.left, 685);
    EXPECT_EQ(opened.bottom - opened.top, 485);
    EXPECT_LE(std::abs((opened.left + opened.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((opened.top + opened.bottom) - (work.top + work.bottom)), 1);

    // Remembered: it opens there, and the place it has when it closes is saved.
    close();
    ASSERT_TRUE(runtime().writeSettings(
        {{"remember", "1"}, {"left", "50"}, {"top", "60"}, {"width", "700"}, {"height", "500"}}));
    load();
    RECT placed = frame();
    EXPECT_EQ(placed.left, 50);
    EXPECT_EQ(placed.top, 60);
    EXPECT_EQ(placed.right - placed.left, 700);
    EXPECT_EQ(placed.bottom - placed.top, 500);
    runtime().writeProperty(Control::MainWindow, Property::left, 80);
    runtime().writeProperty(Control::MainWindow, Property::top, 90);
    ASSERT_TRUE(runEventsUntil([&] { return frame().left == 80 && frame().top == 90; }, 10000));
    close();
    SettingValues saved = runtime().readSettings();
    EXPECT_EQ(saved["left"], "80");
    EXPECT_EQ(saved["top"], "90");
    EXPECT_EQ(saved["width"], "700");
}

TEST_F(RuntimeWin32Test, OpacityLayersTheWholeWindowAndOpaqueIsPlain) {
    HWND main = runtime().windowOf(Control::MainWindow);
    struct Row {
        int percent;
        bool layered;
        BYTE alpha;
    };
    for (Row row : {Row{80, true, 204}, Row{40, true, 102}, Row{100, false, 0}}) {
        runtime().setWindowOpacity(Control::MainWindow, row.percent);
        EXPECT_EQ((GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_LAYERED) != 0, row.layered)
            << row.percent;
        BYTE alpha = 0;
        DWORD flags = 0;
        if (row.layered) {
            ASSERT_TRUE(GetLayeredWindowAttributes(main, nullptr, &alpha, &flags));
            EXPECT_EQ(alpha, row.alpha) << row.percent;
            EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA)) << row.percent;
        }
    }
}

} // namespace
