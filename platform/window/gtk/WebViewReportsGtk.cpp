/*
 * Hooks two signal handlers onto a web view that turn load failures and ended web processes into
 * reportFailure lines tagged "web view".
 */
#include "platform/window/gtk/WebViewReportsGtk.h"

#include <string>

#include "platform/diagnostics/Diagnostics.h"

namespace {

// Builds "<uri>: <domain> <code> (<message>)", with an empty uri when WebKit gives none.
gboolean reportLoadFailure(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
    // Not failures: a navigation replaced by the next, and a movie taken over by the player.
    bool replaced = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                    g_error_matches(error, WEBKIT_POLICY_ERROR,
                                    WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    if (!replaced)
        reportFailure("web view", std::string(uri ? uri : "") + ": " +
                                      g_quark_to_string(error->domain) + " " +
                                      std::to_string(error->code) + " (" + error->message + ")");
    // FALSE lets the signal go on to WebKit's default handler.
    return FALSE; // WebKit still shows its error page
}

void reportProcessEnd(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
    // Any reason other than a crash or the memory limit is worded as "was ended".
    const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed"
                      : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                          ? "passed its memory limit"
                          : "was ended";
    reportFailure("web view", std::string("the web process ") + why);
}

} // namespace

void reportWebViewFailures(WebKitWebView* view) {
    // No user data and no disconnect: the handlers stay for the view's life, and calling this
    // twice would report each failure twice.
    g_signal_connect(view, "load-failed", G_CALLBACK(reportLoadFailure), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(reportProcessEnd), nullptr);
}
