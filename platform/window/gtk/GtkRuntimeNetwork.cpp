#include "platform/window/gtk/GtkRuntime.h"

#include <gio/gio.h>

#include "generated/BuildConstants.h"
#include "platform/codepage/CharsetConversion.h"
#include "platform/window/WebRequests.h"
#include "platform/window/gtk/LoopWaitGtk.h"
#include "platform/window/gtk/NetworkServicesGtk.h"

// What the window asks of the network: whether it is online, pages, the default browser, and
// the named character sets the pages come in.

namespace {

// Until the window shows, nothing can reach a handler, so the start-up checks' requests let
// the loop turn: the player prepares meanwhile.
template <typename Work> auto request(bool windowShown, Work work) {
    return windowShown ? work() : whileLoopTurns(work);
}

} // namespace

bool GtkWindowRuntime::isOnline() {
    if (!g_network_monitor_get_network_available(g_network_monitor_get_default()))
        return false;
    return request(loaded, [] { return addressOpens(onlineProbeAddress); });
}

bool GtkWindowRuntime::openInBrowser(const Text& address) {
    return openWithDefaultBrowser(address);
}

Bytes GtkWindowRuntime::httpReadFile(const Text& address) {
    return request(loaded, [&address] { return readWholeFile(address); });
}

Bytes GtkWindowRuntime::convertEncoding(const Bytes& bytes, const Text& from, const Text& to) {
    return convertCharset(bytes, from, to);
}
