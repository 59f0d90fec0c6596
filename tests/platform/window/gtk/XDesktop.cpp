/*
 * Starts one private X desktop for the whole test program, through a googletest global environment
 * whose SetUp builds it and whose TearDown destroys it. Xvfb reports its display number through a
 * pipe, and the environment variables are set from that number. Then openbox is started, and
 * restarted whenever it ends, until the root window carries the window manager's check property.
 * The helpers start programs in process groups of their own, read shell output, and test or stop
 * those processes.
 */
#include "tests/platform/window/gtk/XDesktop.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/Wait.h"

namespace {

// Returns the child's id to the parent, or -1 if fork fails. The child drops close-on-exec from
// keepOpen alone so that only that descriptor survives exec, and it silences its standard streams.
// It also leads a new process group so that stopProcess can signal the program and its children
// together; 127 is the exit code if exec fails.
pid_t startProgram(const char* const argv[], int keepOpen = -1) {
    pid_t child = fork();
    if (child != 0)
        return child;
    if (keepOpen >= 0)
        fcntl(keepOpen, F_SETFD, 0); // the display number is written into it
    int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, STDIN_FILENO);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    setpgid(0, 0);
    execvp(argv[0], const_cast<char* const*>(argv));
    _exit(127);
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path) << content;
}

class DesktopEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        desktop = std::make_unique<XDesktop>();
        ASSERT_TRUE(desktop->ready()) << "Xvfb or openbox did not start";
    }
    void TearDown() override { desktop.reset(); }

    std::unique_ptr<XDesktop> desktop;
};

// Registered during static initialisation so that the desktop exists before the first test.
// googletest takes ownership, and the pointer is kept for testDesktop.
DesktopEnvironment* environment =
    static_cast<DesktopEnvironment*>(::testing::AddGlobalTestEnvironment(new DesktopEnvironment));

} // namespace

XDesktop& testDesktop() {
    return *environment->desktop;
}

XDesktop::XDesktop() {
    makeHome();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    std::string fd = std::to_string(ends[1]);
    const char* serverArguments[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                                     "1280x1024x24", "-nolisten",  "tcp",      nullptr};
    server = startProgram(serverArguments, ends[1]);
    // The parent's copy of the write end is closed so that the read below sees end of file if Xvfb
    // exits without writing.
    close(ends[1]);
    std::string number;
    pollfd wait{ends[0], POLLIN, 0};
    char c;
    // Xvfb writes the number and a newline, such as "99\n", which becomes DISPLAY :99. Each byte
    // waits at most 20 seconds.
    while (poll(&wait, 1, 20000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ends[0]);
    // Without a number, windowManager stays -1, so ready() is false.
    if (number.empty())
        return;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);

    // On a loaded machine openbox now and then ends before it takes over the display: start
    // it again while the deadline lasts.
    const char* managerArguments[] = {"openbox", "--sm-disable", nullptr};
    pid_t manager = startProgram(managerArguments);
    bool managing = waitUntil(
        [&] {
            if (waitpid(manager, nullptr, WNOHANG) == manager)
                manager = startProgram(managerArguments);
            // xprop prints a window id only once a window manager has set this property on the
            // root window.
            return shellOutput("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
                   std::string::npos;
        },
        60000);
    if (managing)
        windowManager = manager;
    else
        stopProcess(manager);
}

XDesktop::~XDesktop() {
    stopProcess(windowManager);
    stopProcess(server);
    if (!home.empty())
        std::filesystem::remove_all(home);
}

void XDesktop::makeHome() {
    char pattern[] = "/tmp/quorvel-desktop-XXXXXX";
    if (!mkdtemp(pattern))
        return;
    home = pattern;
    std::filesystem::create_directories(home + "/.config");
    std::filesystem::create_directories(home + "/.local/share/applications");
    std::filesystem::create_directories(home + "/.cache");
    std::filesystem::create_directories(home + "/runtime");
    std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);

    std::string recorder = home + "/recording-browser";
    // home is set above, so both file names here lie inside it. The script overwrites the
    // environment file and appends its first argument to the record.
    writeFile(recorder, "#!/bin/sh\nenv > '" + browserEnvironment() +
                            "'\nprintf '%s\\n' \"$1\" >> '" + browserRecord() + "'\n");
    std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    // Everything a careless opener could hand on goes to the recorder, so that a refused
    // address would show if it got through.
    const std::string types = "x-scheme-handler/http;x-scheme-handler/https;"
                              "x-scheme-handler/ftp;x-scheme-handler/file;"
                              "x-scheme-handler/javascript;text/plain;text/html;"
                              "application/x-shellscript;application/x-executable;";
    writeFile(home + "/.local/share/applications/recording-browser.desktop",
              "[Desktop Entry]\nType=Application\nName=Recording browser\nExec=" + recorder +
                  " %u\nMimeType=" + types + "\nNoDisplay=true\n");
    std::string defaults = "[Default Applications]\n";
    std::string rest = types;
    // Each type ends with ';', so every one, the last included, gives a line such as
    // text/plain=recording-browser.desktop.
    for (std::size_t end; (end = rest.find(';')) != std::string::npos; rest.erase(0, end + 1))
        defaults += rest.substr(0, end) + "=recording-browser.desktop\n";
    writeFile(home + "/.config/mimeapps.list", defaults);
}

std::string shellOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[512];
    while (std::size_t read = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, read);
    pclose(pipe);
    return output;
}

bool pointerOnWindow(const std::string& window, int x, int y) {
    // The leading newline lets "\nX=" and "\nWINDOW=" match the first line of getmouselocation's
    // output too, and only at the start of a line.
    std::string report =
        "\n" + shellOutput("xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
                           std::to_string(y) + " getmouselocation --shell; xwininfo -id " + window +
                           " -children -stats");
    // Returns -1 when the label is absent. Base 16 reads the parent id, which xwininfo prints with
    // a 0x prefix.
    auto number = [&report](const std::string& label, int base = 10) {
        std::size_t at = report.find(label);
        return at == std::string::npos
                   ? -1L
                   : std::strtol(report.c_str() + at + label.size(), nullptr, base);
    };
    // The top-level window under the pointer is the window itself, or the frame the window
    // manager put it in.
    long under = number("\nWINDOW=");
    long own = std::strtol(window.c_str(), nullptr, 10);
    bool ours = under > 0 && (under == own || under == number("Parent window id: ", 16));
    // For a window whose client area starts at 100, 50 on the screen, the point 10, 20 holds when
    // the pointer reports X=110 and Y=70.
    return report.find("Map State: IsViewable") != std::string::npos && ours && x >= 0 && y >= 0 &&
           x < number("Width:") && y < number("Height:") &&
           number("\nX=") == number("Absolute upper-left X:") + x &&
           number("\nY=") == number("Absolute upper-left Y:") + y;
}

pid_t startShell(const std::string& command) {
    const char* arguments[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    return startProgram(arguments);
}

bool processEnded(pid_t pid, int& exitCode) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, WNOHANG) != pid)
        return false;
    // A process ended by signal 9 gives 137.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

void stopProcess(pid_t pid) {
    if (pid <= 0)
        return;
    int exitCode;
    if (processEnded(pid, exitCode))
        return;
    // The negative id signals the process group that startProgram made. The process itself is
    // signalled too, and waitpid blocks until it is reaped.
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}
