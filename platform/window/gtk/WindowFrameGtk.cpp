/*
 * Asks an EWMH window manager how wide the frame around a toplevel will be, and centres windows on
 * a monitor's work area. requestFrameExtents sends _NET_REQUEST_FRAME_EXTENTS to the root window,
 * then polls the _NET_FRAME_EXTENTS property through readFrameExtents until it holds four
 * cardinals or the attempts run out. It works only on X11 and only when the window manager
 * announces the hint; otherwise the extents stay zero.
 */
#include "platform/window/gtk/WindowFrameGtk.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {

// Reads left, right, top and bottom in the property's order; extents stays untouched unless all
// four arrive as 32-bit cardinals.
bool readFrameExtents(Display* display, Window window, Atom property, FrameExtents& extents) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Offset 0, length 4 in 32-bit units, and delete False, so the property stays on the window.
    int status = XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type,
                                    &format, &count, &after, &data);
    bool found = status == Success && type == XA_CARDINAL && format == 32 && count == 4;
    if (found) {
        // Format 32 properties arrive as longs, whatever their size.
        auto* values = reinterpret_cast<long*>(data);
        extents = {static_cast<int>(values[0]), static_cast<int>(values[1]),
                   static_cast<int>(values[2]), static_cast<int>(values[3])};
    }
    if (data)
        XFree(data);
    return found;
}

} // namespace

FrameExtents requestFrameExtents(GtkWidget* window) {
    FrameExtents extents;
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    // A window not yet realized or not on X11 has no X window to ask and gets zeros.
    if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow))
        return extents;
    GdkScreen* screen = gtk_widget_get_screen(window);
    if (!gdk_x11_screen_supports_net_wm_hint(
            screen, gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS")))
        return extents;
    Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
    Window xWindow = GDK_WINDOW_XID(gdkWindow);
    Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);

    // Zero-initialised, so the message's data fields are all 0.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = xWindow;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // Sent to the root window with the redirect and notify masks, the way EWMH client messages
    // reach the window manager.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    // The window manager answers by setting the property; each read is a round trip.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (readFrameExtents(display, xWindow, property, extents))
            break;
        g_usleep(5000);
    }
    return extents;
}

void centreWindow(GtkWidget* window, int width, int height) {
    GdkDisplay* display = gtk_widget_get_display(window);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // Falls back to the first monitor when none is primary; with no monitor the window is not
    // moved.
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return;
    GdkRectangle area;
    // The work area leaves out panels; e.g. a 1920x1040 area at 0, 0 and an 800x600 frame give
    // 560, 220.
    gdk_monitor_get_workarea(monitor, &area);
    // With the default north-west gravity this places the frame's top-left corner.
    gtk_window_move(GTK_WINDOW(window), area.x + (area.width - width) / 2,
                    area.y + (area.height - height) / 2);
}
