/*
 * Checks that a WebKit web process started after prepareWebSandbox cannot see the user's files or
 * the program's own folder, yet still sees the system's shared files. The test makes files in the
 * private desktop's home and loads a small page. It finds the web processes among this process's
 * descendants by walking /proc, then looks up each path through /proc/PID/root, which shows the
 * file tree as that process sees it.
 */
#include "platform/window/gtk/WebSandboxGtk.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include "tests/platform/window/gtk/EventWait.h"
#include "tests/platform/window/gtk/XDesktop.h"

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The processes below `ancestor` whose name is `name` (as the kernel keeps it, cut to 15).
std::vector<pid_t> descendantsNamed(pid_t ancestor, const std::string& name) {
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        // Only numbered entries of /proc are processes, so names such as self are skipped.
        if (!std::isdigit(static_cast<unsigned char>(entry.path().filename().string()[0])))
            continue;
        std::string stat = readWhole(entry.path().string() + "/stat");
        // The name in stat may itself hold ')' or spaces, so the last ')' is used. The parent id
        // starts four characters after it, past a space, the state letter and another space: in
        // "12 (a b) S 7 ..." it reads 7. A process gone since the listing reads empty and is
        // skipped.
        std::size_t end = stat.rfind(')');
        if (end == std::string::npos)
            continue;
        // "pid (name) state ppid ..."
        parents[std::stoi(entry.path().filename().string())] = std::atoi(stat.c_str() + end + 4);
    }
    std::vector<pid_t> found;
    for (auto [pid, parent] : parents) {
        // Climbs from the parent upward. A parent missing from the map becomes 0 and ends the
        // climb, as does reaching pid 1.
        for (pid_t above = parent; above > 1; above = parents.count(above) ? parents[above] : 0)
            if (above == ancestor) {
                if (readWhole("/proc/" + std::to_string(pid) + "/comm") == name + "\n")
                    found.push_back(pid);
                break;
            }
    }
    return found;
}

TEST(WebSandboxTest, TheWebProcessSeesNoneOfTheUsersFiles) {
    ASSERT_TRUE(testDesktop().ready());
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    ASSERT_TRUE(webSandboxUsable()) << "bubblewrap cannot run here";
    bool told = false;
    prepareWebSandbox(webkit_web_context_get_default(), [&] { told = true; });
    EXPECT_FALSE(told);

    std::string home = testDesktop().homeFolder();
    std::ofstream(home + "/private.txt") << "the user's own";
    std::filesystem::create_directories(home + "/.config/quorvel");
    std::ofstream(home + "/.config/quorvel/settings.ini") << "[window]\nremember=1\n";
    std::string programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<title>loaded</title>", "about:blank");
    std::vector<pid_t> webProcesses;
    // Waits up to 60 seconds for the title to show and for at least one web process to be found.
    ASSERT_TRUE(runEventsUntil(
        [&] {
            const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
            webProcesses = descendantsNamed(getpid(), "WebKitWebProces");
            return title && std::string(title) == "loaded" && !webProcesses.empty();
        },
        60000));

    const struct {
        std::string path;
        bool visible;
    } places[] = {
        {home + "/private.txt", false},
        {home + "/.config/quorvel/settings.ini", false},
        // Ruffle's files lie there in a build tree; the player page gets them through the
        // program's own scheme, from this process.
        {programFolder, false},
        // The system's shared files are there: the look below goes to the right place.
        {"/usr/share", true},
    };
    for (pid_t webProcess : webProcesses)
        for (const auto& place : places) {
            SCOPED_TRACE(place.path);
            // The path must exist in this process, so a false result inside the web process means
            // the path is hidden, not absent.
            ASSERT_TRUE(std::filesystem::exists(place.path));
            std::string seen = "/proc/" + std::to_string(webProcess) + "/root" + place.path;
            std::error_code error;
            EXPECT_EQ(std::filesystem::exists(seen, error), place.visible) << error.message();
        }
    gtk_widget_destroy(window);
}

} // namespace
