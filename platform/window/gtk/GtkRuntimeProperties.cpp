/*
 * Reads and writes the numbered properties of the window and of each control. Control properties
 * go first to the control's StoredProperties, and only numbers it does not keep fall through to
 * the widget. There visibility and disabling apply to every kind, while content and url depend on
 * the kind. Window position and size are measured on the outer frame, including the window
 * manager's decorations, while GTK resizes the client area, so writes take the frame's extra size
 * off. Unknown targets and numbers read as 0, and writes to them do nothing.
 */
#include "platform/window/gtk/GtkRuntime.h"

#include <algorithm>
#include <string>

#include <gtk/gtk.h>

#include "platform/window/gtk/Utf8CrossingGtk.h"

// The numbered properties of the window and its controls.

PropertyValue GtkWindowRuntime::readProperty(Control target, int number) {
    if (target == Control::MainWindow)
        return readWindowProperty(number);
    // A target the form has no control for reads as 0.
    ControlState* state = stateOf(target);
    return state ? readControlProperty(*state, number) : PropertyValue{0};
}

void GtkWindowRuntime::writeProperty(Control target, int number, const PropertyValue& value) {
    if (target == Control::MainWindow)
        writeWindowProperty(number, value);
    else if (ControlState* state = stateOf(target))
        writeControlProperty(*state, number, value);
}

PropertyValue GtkWindowRuntime::readControlProperty(ControlState& state, int number) {
    if (PropertyValue stored; state.stored.read(number, stored))
        return stored;
    switch (number) {
    case Property::visible:
        return gtk_widget_get_visible(state.widget) ? 1 : 0;
    case Property::disable:
        // Disable is the inverse of GTK's sensitivity: it reads 1 when the widget ignores input.
        return gtk_widget_get_sensitive(state.widget) ? 0 : 1;
    }
    if (state.form->kind == ControlKind::EditBox && number == Property::content)
        return textFromUtf8(gtk_entry_get_text(GTK_ENTRY(state.widget)));
    // The recorded url rather than a query of the view, so a written address reads back at once,
    // before the view reports it.
    if (state.form->kind == ControlKind::WebBrowser && number == Property::url)
        return state.url;
    return 0;
}

void GtkWindowRuntime::writeControlProperty(ControlState& state, int number,
                                            const PropertyValue& value) {
    // A negative width or height is kept as written and shows as nothing.
    if (state.stored.write(number, value)) {
        // A change of place moves the widget at once; tag and pointer only need storing.
        if (isPlaceProperty(number))
            setPlace(state);
        return;
    }
    switch (number) {
    case Property::visible:
        gtk_widget_set_visible(state.widget, propertyAsInt(value) != 0);
        // A control shown again maps anew, so windowed ones are raised back into form order.
        return restack();
    case Property::disable:
        gtk_widget_set_sensitive(state.widget, propertyAsInt(value) == 0);
        return;
    }
    if (state.form->kind == ControlKind::EditBox && number == Property::content)
        gtk_entry_set_text(GTK_ENTRY(state.widget), utf8FromText(propertyAsText(value)).c_str());
    else if (state.form->kind == ControlKind::WebBrowser && number == Property::url)
        navigate(state, propertyAsText(value));
}

PropertyValue GtkWindowRuntime::readWindowProperty(int number) {
    if (!window)
        return 0;
    // Before mapping, or without a GDK window, the frame is estimated from the last configured
    // client size plus what the frame adds, at 0,0. For example, a 640 by 480 client with a 10 by
    // 30 frame reads as 650 by 510.
    GdkRectangle frame{0, 0, currentWidth + frameWidth, currentHeight + frameHeight};
    if (GdkWindow* gdkWindow = gtk_widget_get_window(window);
        gdkWindow && gtk_widget_get_mapped(window))
        gdk_window_get_frame_extents(gdkWindow, &frame);
    switch (number) {
    case Property::left:
        return frame.x;
    case Property::top:
        return frame.y;
    case Property::width:
        return frame.width;
    case Property::height:
        return frame.height;
    case Property::tag:
        return windowState.stored.tag;
    case Property::visible:
        return gtk_widget_get_visible(window) ? 1 : 0;
    case Property::disable:
        return gtk_widget_get_sensitive(window) ? 0 : 1;
    case Property::MousePointer:
        return windowState.stored.mousePointer;
    case Property::alwaysOnTop:
        return alwaysOnTop ? 1 : 0;
    }
    return 0;
}

void GtkWindowRuntime::writeWindowProperty(int number, const PropertyValue& value) {
    if (!window)
        return;
    // Each write changes one coordinate and keeps the others as they read now, so a move leaves
    // the size alone and a resize leaves the position alone.
    int left = propertyAsInt(readWindowProperty(Property::left)),
        top = propertyAsInt(readWindowProperty(Property::top));
    int width = propertyAsInt(readWindowProperty(Property::width));
    int height = propertyAsInt(readWindowProperty(Property::height));
    switch (number) {
    case Property::left:
        gtk_window_move(GTK_WINDOW(window), propertyAsInt(value), top);
        break;
    case Property::top:
        gtk_window_move(GTK_WINDOW(window), left, propertyAsInt(value));
        break;
    case Property::width:
        // GTK sizes the client area, so the frame's share is taken off: writing width 650 with a
        // frame 10 wide asks for 640. At least 1 pixel is asked for, even when the written value
        // is smaller than the frame.
        gtk_window_resize(GTK_WINDOW(window), std::max(1, propertyAsInt(value) - frameWidth),
                          std::max(1, height - frameHeight));
        break;
    case Property::height:
        gtk_window_resize(GTK_WINDOW(window), std::max(1, width - frameWidth),
                          std::max(1, propertyAsInt(value) - frameHeight));
        break;
    case Property::tag:
        windowState.stored.tag = value;
        break;
    case Property::visible:
        gtk_widget_set_visible(window, propertyAsInt(value) != 0);
        break;
    case Property::disable:
        gtk_widget_set_sensitive(window, propertyAsInt(value) == 0);
        break;
    case Property::MousePointer:
        windowState.stored.mousePointer = propertyAsInt(value);
        break;
    case Property::alwaysOnTop:
        // The window manager keeps the window above others; it is neither moved nor focused.
        alwaysOnTop = propertyAsInt(value) != 0;
        gtk_window_set_keep_above(GTK_WINDOW(window), alwaysOnTop);
        break;
    }
}
