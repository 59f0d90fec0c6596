/*
 * A gtest fixture that loads the program's main window form on the Win32 runtime, as the program
 * does. Before loading, each test gets an empty %APPDATA% folder. SetUp must set that folder
 * before load, so that settings are read from and written to it. load wraps the form's callbacks
 * so that closings, bar menu requests and edit-box keys are counted in the fixture's fields.
 * TearDown destroys the window and deletes the folder.
 */
#include "tests/platform/window/win32/MainWindowFixtureWin32.h"

#include <string>

#include "app/MainWindow.h"
#include "tests/platform/window/win32/EventWaitWin32.h"

Win32WindowRuntime& runtime() {
    return static_cast<Win32WindowRuntime&>(initRuntime());
}

namespace {

// A fresh folder for the user's application data, so that every test starts as a new user.
std::filesystem::path freshApplicationData() {
    // The name depends only on the process id, so every test in one run reuses the same folder.
    // Clearing it first removes the previous test's settings.
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("quorvel-appdata-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Changes the variable for the whole process, so the runtime finds this folder when it looks
    // up its settings.
    SetEnvironmentVariableW(L"APPDATA", folder.wstring().c_str());
    return folder;
}

} // namespace

void RuntimeWin32Test::SetUp() {
    applicationData = freshApplicationData();
    load();
}

void RuntimeWin32Test::load() {
    WindowForm form = mainWindowForm(runtime());
    // What the start-up checks do last, without the network.
    form.created = [] {
        runtime().writeProperty(Control::MainWindow, Property::alwaysOnTop, 1);
        hotkeyId = runtime().registerHotkey(runtime().windowHandle(Control::MainWindow),
                                            runtime().windowHandle(Control::AddressLabel), 0,
                                            VirtualKey::f11);
    };
    // The original closing handler is captured by value, so the wrapper calls it rather than
    // itself.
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
                // Enter with any modifier held is only recorded.
                if (keyCode == VirtualKey::enter && shiftState == 0) {
                    // Queued: the window stays until this handler has returned.
                    runtime().destroyWindow(Control::MainWindow);
                    // True here shows that destroyWindow only queued the destruction and did not
                    // destroy the window inside the handler.
                    openAfterQueuing = runtime().windowHandle(Control::MainWindow) != 0;
                }
            };
    }
    runtime().loadWindow(form);
    ASSERT_TRUE(runEventsUntil(
        [] { return IsWindowVisible(runtime().windowOf(Control::MainWindow)) != FALSE; }, 10000));
}

void RuntimeWin32Test::close() {
    runtime().destroyWindow(Control::MainWindow);
    ASSERT_TRUE(
        runEventsUntil([] { return runtime().windowHandle(Control::MainWindow) == 0; }, 10000));
}

RECT RuntimeWin32Test::frame() {
    RECT place{};
    GetWindowRect(runtime().windowOf(Control::MainWindow), &place);
    return place;
}

void RuntimeWin32Test::TearDown() {
    runtime().destroyWindow(Control::MainWindow);
    // Not asserted: the test may already have closed the window, and cleanup should still remove
    // the folder.
    runEventsUntil([] { return runtime().windowHandle(Control::MainWindow) == 0; }, 5000);
    std::filesystem::remove_all(applicationData);
}

void RuntimeWin32Test::setClientWidth(int width) {
    // The frame is the outer width minus the client width; for example, 700 - 684 gives 16, so a
    // client width of 500 is requested as 516.
    int frame = readIntProperty(runtime(), Control::MainWindow, Property::width) -
                runtime().clientWidth(Control::MainWindow);
    runtime().writeProperty(Control::MainWindow, Property::width, width + frame);
    ASSERT_TRUE(
        runEventsUntil([&] { return runtime().clientWidth(Control::MainWindow) == width; }, 10000));
}
