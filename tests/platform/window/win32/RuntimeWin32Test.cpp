// The Windows runtime for real: the main window's form on user32 under Wine, on a private X
// desktop (wine_desktop.py starts it), read back through the system's own calls.
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "tests/platform/window/win32/EventWaitWin32.h"
#include "tests/platform/window/win32/MainWindowFixtureWin32.h"

namespace {

// Where the system has put `control`, relative to its parent's client area.
RECT placeOf(Control control) {
    // Placement is read back from the system rather than from the runtime's own properties, so
    // each check covers what user32 did with the form.
    HWND window = runtime().windowOf(control);
    RECT place{};
    // GetWindowRect gives the outer rectangle in screen coordinates.
    GetWindowRect(window, &place);
    // A RECT is laid out as two POINTs, so mapping two points converts both corners into the
    // parent's client coordinates, the frame a form's left and top are given in.
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// Reads at most 511 units plus the terminating NUL; a longer caption comes back cut short.
std::wstring textOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

TEST_F(RuntimeWin32Test, ControlsTakeTheFormsPlacesThenFollowTheClientWidth) {
    // The form's places; -1 where the layout has already set the value for the client width.
    struct Row {
        Control control;
        int left, top, width, height;
    };
    // Values are left, top, width and height in that order, matching the four entries of shown
    // below; the bar's top of -5 puts it partly above its parent's client area.
    const Row formRows[] = {
        {Control::AddressBar, 0, -5, -1, 50},   {Control::AddressLabel, 5, 20, 60, 15},
        {Control::AddressEdit, 70, 15, -1, 25}, {Control::PlayButton, -1, 12, 80, 30},
        {Control::BarOverlay, 0, 5, 680, 45},   {Control::PlayerView, 0, 0, -1, -1},
    };
    for (const Row& row : formRows) {
        RECT place = placeOf(row.control);
        // Width and height come from the corners, since a RECT holds right and bottom rather than
        // sizes.
        const int shown[] = {static_cast<int>(place.left), static_cast<int>(place.top),
                             static_cast<int>(place.right - place.left),
                             static_cast<int>(place.bottom - place.top)};
        const int expected[] = {row.left, row.top, row.width, row.height};
        for (int index = 0; index < 4; ++index) {
            // A -1 marks a value that follows the client width; it is checked after the resize
            // instead.
            if (expected[index] == -1)
                continue;
            EXPECT_EQ(shown[index], expected[index])
                << "control " << static_cast<int>(row.control) << ", value " << index;
        }
    }
    // The bar lies over the player: the player is the last of the main window's children.
    EXPECT_EQ(GetWindow(runtime().windowOf(Control::AddressBar), GW_HWNDNEXT),
              runtime().windowOf(Control::PlayerView));

    // At a client width of 1000 the edit spans 70 to 910, leaving 5 pixels before the play button
    // at 915, whose 80-pixel width ends at 995, 5 short of the right edge.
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
        // Both the runtime's stored value and the window the system placed must agree, so a layout
        // that updates only one of them fails here.
        EXPECT_EQ(readIntProperty(runtime(), row.control, row.property), row.value);
        RECT place = placeOf(row.control);
        // Each row checks either a left or a width; any property other than left is read as a
        // width.
        int shown = row.property == Property::left ? place.left : place.right - place.left;
        EXPECT_EQ(shown, row.value) << static_cast<int>(row.control);
    }
    RECT player = placeOf(Control::PlayerView);
    // The player fills the client's full height as well as its width.
    EXPECT_EQ(player.bottom - player.top, runtime().clientHeight(Control::MainWindow));
}

TEST_F(RuntimeWin32Test, PropertiesReachTheSystemsWindows) {
    HWND main = runtime().windowOf(Control::MainWindow);
    HWND bar = runtime().windowOf(Control::AddressBar);
    HWND edit = runtime().windowOf(Control::AddressEdit);

    // Kept on top by the start-up stand-in; the flag follows each write.
    for (int onTop : {1, 0, 1}) {
        // The sequence 1, 0, 1 shows the flag can be cleared and then set again, not merely left
        // as it started.
        runtime().writeProperty(Control::MainWindow, Property::alwaysOnTop, onTop);
        // WS_EX_TOPMOST in the extended style is where the system records always-on-top.
        EXPECT_EQ((GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, onTop == 1);
        EXPECT_EQ(readIntProperty(runtime(), Control::MainWindow, Property::alwaysOnTop), onTop);
    }
    for (int visible : {0, 1}) {
        runtime().writeProperty(Control::AddressBar, Property::visible, visible);
        // IsWindowVisible is false when the window or any ancestor is hidden, and the edit is
        // expected to follow the bar's visibility here.
        EXPECT_EQ(IsWindowVisible(bar) != FALSE, visible == 1);
        EXPECT_EQ(IsWindowVisible(edit) != FALSE, visible == 1);
        EXPECT_EQ(readIntProperty(runtime(), Control::AddressBar, Property::visible), visible);
    }

    // Typed as the user's UTF-16, read as the program's GBK; and the other way.
    SetWindowTextW(edit, L"\u6559\u7a0b");
    EXPECT_EQ(readTextProperty(runtime(), Control::AddressEdit, Property::content), "教程");
    runtime().writeProperty(Control::AddressEdit, Property::content, Text("视频地址：x"));
    EXPECT_EQ(textOf(edit), L"\u89c6\u9891\u5730\u5740\uff1ax");
    // The play button's caption is never written by this test, yet it too must arrive converted to
    // UTF-16.
    EXPECT_EQ(textOf(runtime().windowOf(Control::PlayButton)), L"\u8ff7\u4f60\u64ad\u653e");

    // An ASCII value needs no conversion, so this round trip checks only that the player keeps
    // what is written.
    runtime().writeProperty(Control::PlayerView, Property::url, Text("http://127.0.0.1/a"));
    EXPECT_EQ(readTextProperty(runtime(), Control::PlayerView, Property::url),
              "http://127.0.0.1/a");
}

TEST_F(RuntimeWin32Test, TheWindowOpensCentredOrWhereItWasRemembered) {
    RECT work{};
    // The primary monitor's work area as the system reports it; the runtime's first area must
    // match it exactly.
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
    // Comparing sums of the two edges avoids halving: left plus right is twice the centre, and the
    // tolerance of 1 allows the odd pixel when the free space does not split evenly.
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
    // The move may reach the frame only once events are processed, so events are pumped until both
    // edges match, for at most 10 seconds.
    ASSERT_TRUE(runEventsUntil([&] { return frame().left == 80 && frame().top == 90; }, 10000));
    close();
    SettingValues saved = runtime().readSettings();
    EXPECT_EQ(saved["left"], "80");
    EXPECT_EQ(saved["top"], "90");
    // The width was never changed, so the saved 700 shows the whole frame is stored, not just the
    // moved corner.
    EXPECT_EQ(saved["width"], "700");
}

TEST_F(RuntimeWin32Test, OpacityLayersTheWholeWindowAndOpaqueIsPlain) {
    HWND main = runtime().windowOf(Control::MainWindow);
    struct Row {
        int percent;
        bool layered;
        BYTE alpha;
    };
    // Alpha is the percent of 255, truncated: 80 gives 204 and 40 gives 102; at 100 the window is
    // expected to drop the layered style altogether.
    for (Row row : {Row{80, true, 204}, Row{40, true, 102}, Row{100, false, 0}}) {
        runtime().setWindowOpacity(Control::MainWindow, row.percent);
        EXPECT_EQ((GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_LAYERED) != 0, row.layered)
            << row.percent;
        BYTE alpha = 0;
        DWORD flags = 0;
        if (row.layered) {
            ASSERT_TRUE(GetLayeredWindowAttributes(main, nullptr, &alpha, &flags));
            EXPECT_EQ(alpha, row.alpha) << row.percent;
            // The flags must be LWA_ALPHA alone: transparency by alpha, with no colour key.
            EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA)) << row.percent;
        }
    }
}

} // namespace
