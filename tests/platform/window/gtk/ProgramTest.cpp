// The program's own entry point, with stand-ins for the two large handlers, run as a user
// would run it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/window/gtk/XDesktop.h"
#include "tests/support/Wait.h"

namespace {

// Tests delete or write this file under the test desktop's home folder to decide what the program
// reads when it starts.
std::string settingsFile() {
    return testDesktop().homeFolder() + "/.config/quorvel/settings.ini";
}

// The program's window once it shows; empty when it does not within the deadline.
std::string programWindow() {
    std::string window;
    waitUntil(
        [&] {
            // xdotool prints one window id per line. The anchored name matches only the exact
            // title, and empty output means no such window is visible yet.
            window = shellOutput("xdotool search --onlyvisible --name '^Quorvel$'");
            return !window.empty();
        },
        30000);
    // Keeps only the first id. When nothing showed, find gives npos and substr returns the whole
    // empty string.
    return window.substr(0, window.find('\n'));
}

// The window's frame on the screen: left, top, width, height.
std::string frameOf(const std::string& window) {
    std::string info = shellOutput("xwininfo -id " + window);
    // Parses the integer that follows a label in the xwininfo text, or gives -1 when the label is
    // absent.
    auto number = [&info](const std::string& label) {
        std::size_t at = info.find(label);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + label.size());
    };
    int left = 0, right = 0, top = 0, bottom = 0;
    // The extents come in the order left, right, top, bottom. If the property is missing, sscanf
    // matches nothing, all four stay 0, and the frame equals the client area.
    std::sscanf(shellOutput("xprop -id " + window + " _NET_FRAME_EXTENTS").c_str(),
                "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &left, &right, &top, &bottom);
    // xwininfo reports the client area, so subtracting the left and top extents and adding both
    // sides gives the outer frame. For example, a client at 105,130 of 400x300 with extents
    // 5,5,30,0 gives "100,100 410x330".
    return std::to_string(number("Absolute upper-left X:") - left) + "," +
           std::to_string(number("Absolute upper-left Y:") - top) + " " +
           std::to_string(number("Width:") + left + right) + "x" +
           std::to_string(number("Height:") + top + bottom);
}

// Closes the window as a user does, with Esc in the edit box; true when the program then ends
// with 0.
bool closeWithEsc(pid_t program, const std::string& window) {
    shellOutput("xdotool windowactivate --sync " + window);
    // The click that follows lands where pointerOnWindow was checked, at 300,22 in the window.
    if (!waitUntil([&] { return pointerOnWindow(window, 300, 22); }, 10000))
        return false;
    // One xdotool call clicks and then presses Escape, so the key reaches whatever the click
    // focused.
    shellOutput("xdotool click 1 key Escape");
    int exitCode = -1;
    // The && short-circuits, so a timeout returns false without reading the -1 default.
    return waitUntil([&] { return processEnded(program, exitCode); }, 10000) && exitCode == 0;
}

TEST(ProgramTest, EscInTheEditBoxEndsTheProgramWithZero) {
    ASSERT_TRUE(testDesktop().ready());
    // Removes any remembered settings, so the program starts from defaults and the final check
    // sees only what this run wrote.
    std::filesystem::remove(settingsFile());
    // With exec the shell becomes the program, so the pid and exit code are the program's own.
    pid_t program = startShell("exec " QUORVEL_WINDOW_PROGRAM);
    std::string window = programWindow();
    ASSERT_FALSE(window.empty());
    // The start-up stand-in keeps the window on top, as the real checks do.
    EXPECT_TRUE(waitUntil(
        [&] {
            return shellOutput("xprop -id " + window + " _NET_WM_STATE")
                       .find("_NET_WM_STATE_ABOVE") != std::string::npos;
        },
        5000));
    // Into the edit box, whatever had the focus.
    shellOutput("xdotool windowactivate --sync " + window);
    EXPECT_TRUE(waitUntil([&] { return pointerOnWindow(window, 300, 22); }, 10000));
    shellOutput("xdotool click 1 key Escape");
    int exitCode = -1;
    EXPECT_TRUE(waitUntil([&] { return processEnded(program, exitCode); }, 10000));
    EXPECT_EQ(exitCode, 0);
    stopProcess(program);
    // Nothing was chosen: no settings file appears.
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

TEST(ProgramTest, ARememberedWindowOpensWhereItClosedAndAsTranslucent) {
    ASSERT_TRUE(testDesktop().ready());
    std::filesystem::create_directories(testDesktop().homeFolder() + "/.config/quorvel");
    // Asks the program to remember its geometry and to open at opacity 60 in the [window] group.
    std::ofstream(settingsFile()) << "[window]\nremember=1\nopacity=60\n";
    const std::string translucent = "2576980377"; // 60 % of 0xFFFFFFFF
    auto opacityOf = [](const std::string& window) {
        return shellOutput("xprop -id " + window + " _NET_WM_WINDOW_OPACITY");
    };

    pid_t program = startShell("exec " QUORVEL_WINDOW_PROGRAM);
    std::string window = programWindow();
    ASSERT_FALSE(window.empty());
    EXPECT_NE(opacityOf(window).find(translucent), std::string::npos);
    std::string openedAt = frameOf(window);
    // With --sync, xdotool returns only after the resize and move are applied, so the next frameOf
    // reads the new geometry.
    shellOutput("xdotool windowsize --sync " + window + " 800 560 windowmove --sync " + window +
                " 200 150");
    std::string closedAt = frameOf(window);
    // The restore check proves nothing unless the closing geometry differs from where the window
    // first opened.
    EXPECT_NE(closedAt, openedAt);
    EXPECT_TRUE(closeWithEsc(program, window));
    stopProcess(program);
    std::ostringstream saved;
    saved << std::ifstream(settingsFile()).rdbuf();
    // A width key in the file shows that closing saved the geometry. The file's text is printed to
    // help diagnose a failure.
    EXPECT_NE(saved.str().find("width="), std::string::npos) << saved.str();

    program = startShell("exec " QUORVEL_WINDOW_PROGRAM);
    window = programWindow();
    ASSERT_FALSE(window.empty());
    // The window manager may place the window after it maps, so the frame is polled rather than
    // read once.
    EXPECT_TRUE(waitUntil([&] { return frameOf(window) == closedAt; }, 5000))
        << frameOf(window) << " after closing at " << closedAt << "; saved " << saved.str();
    EXPECT_NE(opacityOf(window).find(translucent), std::string::npos);
    EXPECT_TRUE(closeWithEsc(program, window));
    stopProcess(program);
    std::filesystem::remove(settingsFile());
}

TEST(ProgramTest, ExitProgramEndsItAtOnceWithItsCode) {
    ASSERT_TRUE(testDesktop().ready());
    // The exit code comes from the environment. The test expects the program to end with it before
    // any window becomes visible.
    pid_t program = startShell("QUORVEL_TEST_EXIT_CODE=3 exec " QUORVEL_WINDOW_PROGRAM);
    int exitCode = -1;
    bool windowSeen = false;
    EXPECT_TRUE(waitUntil(
        [&] {
            // Once set, windowSeen stays true, and the || skips further searches.
            windowSeen = windowSeen ||
                         !shellOutput("xdotool search --onlyvisible --name '^Quorvel$'").empty();
            return processEnded(program, exitCode);
        },
        30000));
    EXPECT_EQ(exitCode, 3);
    EXPECT_FALSE(windowSeen);
    stopProcess(program);
}

} // namespace
