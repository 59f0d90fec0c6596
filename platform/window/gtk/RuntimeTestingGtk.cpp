/*
 * Reads back, for tests, what GTK really made of the form: each query finds the widget behind a
 * form control through the shared runtime from gtkRuntime() and asks GTK or GDK about it directly.
 * Going from a widget back to a control walks the runtime's formControls() and compares widgetOf()
 * for each, one pass per widget tried. A test calls runPendingEvent between its checks so that
 * these answers can change while it waits.
 */
#include "platform/window/gtk/RuntimeTestingGtk.h"

#include <gtk/gtk.h>

#include "platform/window/gtk/ContextMenuGtk.h"
#include "platform/window/gtk/GtkRuntime.h"
#include "platform/window/gtk/MessageBoxGtk.h"

ControlPlace placeOfControl(Control control) {
    GtkWindowRuntime& runtime = gtkRuntime();
    GtkWidget* widget = runtime.widgetOf(control);
    ControlPlace place{};
    if (!widget)
        return place;
    place.showing = gtk_widget_get_mapped(widget);
    // For the main window the size is that of its single child, the client area, and left and top
    // stay at 0.
    if (control == Control::MainWindow) {
        GtkWidget* client = gtk_bin_get_child(GTK_BIN(widget));
        place.width = gtk_widget_get_allocated_width(client);
        place.height = gtk_widget_get_allocated_height(client);
        return place;
    }
    // Translating the widget's origin (0, 0) into the parent area's coordinates gives its offset,
    // e.g. a child placed at 10, 20 in its area yields left 10 and top 20.
    gtk_widget_translate_coordinates(widget, runtime.parentAreaOf(control), 0, 0, &place.left,
                                     &place.top);
    place.width = gtk_widget_get_allocated_width(widget);
    place.height = gtk_widget_get_allocated_height(widget);
    return place;
}

Control controlUnderPointer() {
    GtkWindowRuntime& runtime = gtkRuntime();
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    // GDK names the GDK window under the pointer; its user data is the widget owning that window,
    // which may be an inner part of a control.
    GdkWindow* under =
        gdk_device_get_window_at_position(gdk_seat_get_pointer(seat), nullptr, nullptr);
    gpointer owner = nullptr;
    if (under)
        gdk_window_get_user_data(under, &owner);
    // Walks up from that widget through its parents, so a hit on a control's inner child still
    // counts as the control; the nearest ancestor that is a form control wins.
    for (auto* widget = static_cast<GtkWidget*>(owner); widget;
         widget = gtk_widget_get_parent(widget))
        for (const ControlForm& control : runtime.formControls())
            if (runtime.widgetOf(control.id) == widget)
                return control.id;
    return Control::MainWindow;
}

bool runPendingEvent() {
    // FALSE makes the iteration non-blocking: it returns false at once when nothing is pending.
    return g_main_context_iteration(nullptr, FALSE);
}

Control focusedControl() {
    GtkWindowRuntime& runtime = gtkRuntime();
    GtkWidget* window = runtime.widgetOf(Control::MainWindow);
    GtkWidget* focus = window ? gtk_window_get_focus(GTK_WINDOW(window)) : nullptr;
    // When there is no main window or no focus, focus stays null and no control matches.
    for (const ControlForm& control : runtime.formControls())
        if (focus && runtime.widgetOf(control.id) == focus)
            return control.id;
    return Control::MainWindow;
}

WindowHandle openMessageBoxHandle() {
    return openMessageBoxWindow();
}

bool contextMenuShowing() {
    GtkWidget* menu = openContextMenu();
    return menu && gtk_widget_get_mapped(menu);
}

bool anyMenuShowing() {
    bool showing = false;
    GList* windows = gtk_window_list_toplevels();
    // A popup menu sits in a toplevel of its own, so a mapped GtkMenu child of any toplevel counts
    // as an open menu; every toplevel is visited so the list can be freed afterwards.
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
        showing = showing || (child && GTK_IS_MENU(child) && gtk_widget_get_mapped(child));
    }
    g_list_free(windows);
    return showing;
}
