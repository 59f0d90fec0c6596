#include "platform/window/gtk/GtkRuntime.h"

#include <algorithm>

#include "platform/window/gtk/ContextMenuGtk.h"
#include "platform/window/gtk/SettingsFileGtk.h"

// What the window asks of the desktop beyond its controls: the monitors, its opacity, the
// user's settings, context menus.

std::vector<ScreenArea> GtkWindowRuntime::monitorWorkAreas() {
    std::vector<ScreenArea> areas;
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return areas;
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    int count = gdk_display_get_n_monitors(display);
    for (int index = 0; index < count; ++index) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, index);
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        areas.push_back({area.x, area.y, area.width, area.height});
        // Without a primary the first monitor counts as one, as centring takes it.
        if (monitor == primary)
            std::rotate(areas.begin(), areas.end() - 1, areas.end());
    }
    return areas;
}

void GtkWindowRuntime::setWindowOpacity(Control target, int percent) {
    // On a toplevel this is the compositor's window opacity (_NET_WM_WINDOW_OPACITY): the
    // window and everything in it, the browser's own drawing too.
    if (target == Control::MainWindow && window)
        gtk_widget_set_opacity(window, std::clamp(percent, 0, 100) / 100.0);
}

SettingValues GtkWindowRuntime::readSettings() {
    return readSettingsFile();
}

bool GtkWindowRuntime::writeSettings(const SettingValues& values) {
    return writeSettingsFile(values);
}

bool GtkWindowRuntime::openContextMenuOf(GtkWidget* widget, const GdkEvent* trigger) {
    ControlState* state = nullptr;
    for (; widget && !state; widget = gtk_widget_get_parent(widget))
        state = stateOfWidget(widget);
    while (state && !state->form->contextMenu)
        state = stateOf(state->form->parent);
    if (!state)
        return false;
    std::vector<MenuItem> items;
    runHandler([&] { items = state->form->contextMenu(); });
    showContextMenu(items, state->widget, trigger,
                    [this](const std::function<void()>& chosen) { runHandler(chosen); });
    return !items.empty();
}

gboolean GtkWindowRuntime::onButtonPress(GtkWidget* widget, GdkEventButton* event,
                                         GtkWindowRuntime* self) {
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_SECONDARY ||
        self->handlers.running())
        return FALSE;
    return self->openContextMenuOf(widget, reinterpret_cast<GdkEvent*>(event));
}
