#include "platform/window/gtk/WebSandboxGtk.h"

#include <cstdio>
#include <string>

namespace {

// Where WebKit runs them from: the paths are built into Debian's WebKitGTK, not looked up.
constexpr const char* bubblewrapPath = "/usr/bin/bwrap";
constexpr const char* busProxyPath = "/usr/bin/xdg-dbus-proxy";

// Empty when bubblewrap made the namespaces that WebKit asks it for, else why not.
std::string bubblewrapFailure() {
    if (!g_file_test(busProxyPath, G_FILE_TEST_IS_EXECUTABLE))
        return std::string(busProxyPath) + " is missing";
    // A user, PID, network, IPC and host-name namespace, as WebKit's web processes get; a
    // user that may not make user namespaces fails here as WebKit would.
    const char* argv[] = {
        bubblewrapPath, "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/",
        "/bin/true",    nullptr};
    char* errors = nullptr;
    int status = 0;
    GError* error = nullptr;
    bool ran = g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL,
                            nullptr, nullptr, nullptr, &errors, &status, &error);
    std::string failure;
    if (!ran)
        failure = error->message;
    else if (!g_spawn_check_wait_status(status, nullptr))
        failure = errors && *errors ? g_strstrip(errors) : "bwrap failed";
    g_clear_error(&error);
    g_free(errors);
    return failure;
}

} // namespace

bool webSandboxUsable() {
    static const bool usable = [] {
        std::string failure = bubblewrapFailure();
        if (!failure.empty())
            std::fprintf(stderr, "quorvel: web content runs without WebKit's sandbox: %s\n",
                         failure.c_str());
        return failure.empty();
    }();
    return usable;
}

void prepareWebSandbox(WebKitWebContext* context, const std::function<void()>& tellUnconfined) {
    static const char* const preparedKey = "quorvel-sandbox-prepared";
    if (!context || g_object_get_data(G_OBJECT(context), preparedKey))
        return;
    g_object_set_data(G_OBJECT(context), preparedKey, GINT_TO_POINTER(1));

    webkit_web_context_set_sandbox_enabled(context, TRUE);
    // WebKit's own switch for running unconfined overrides the call: the user chose.
    if (!webkit_web_context_get_sandbox_enabled(context) || webSandboxUsable())
        return;
    webkit_web_context_set_sandbox_enabled(context, FALSE);
    if (tellUnconfined)
        tellUnconfined();
}
