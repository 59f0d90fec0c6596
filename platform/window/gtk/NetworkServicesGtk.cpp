#include "platform/window/gtk/NetworkServicesGtk.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "platform/window/WebAddress.h"
#include "platform/window/gtk/Utf8CrossingGtk.h"
#include "platform/window/gtk/flash/FlashPlayer.h"

bool openWithDefaultBrowser(const Text& address) {
    // Never the system's general opener with whatever a web page said: only web addresses,
    // and only to the browser.
    if (!isWebAddress(address))
        return false;
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gdk_display_get_default());
    // What tunes our own WebKit would slow down a browser built on it.
    for (const std::string& name : flashVariablesForWebKit())
        g_app_launch_context_unsetenv(G_APP_LAUNCH_CONTEXT(context), name.c_str());
    bool launched = g_app_info_launch_default_for_uri(utf8FromText(address).c_str(),
                                                      G_APP_LAUNCH_CONTEXT(context), nullptr);
    g_object_unref(context);
    return launched;
}
