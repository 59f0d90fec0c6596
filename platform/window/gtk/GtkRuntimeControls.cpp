/*
 * Builds the GTK widgets for the form's controls and answers which widget and which area belong to
 * a control. createControls fills `controls` from the form, one state per distinct identifier, and
 * has createControl make and wire each widget. It places them all only once every group box's area
 * exists. Signal handlers find their control again by widget through stateOfWidget, so they never
 * hold a state pointer. Controls put straight into the client area call restack whenever they map,
 * so windowed widgets stack in form order. A web browser keeps its address in `url`, which
 * navigate writes and onUriChanged updates as the view moves.
 */
#include "platform/window/gtk/GtkRuntime.h"

#include <string>

#include <webkit2/webkit2.h>

#include "platform/window/gtk/PlacementGtk.h"
#include "platform/window/gtk/Utf8CrossingGtk.h"
#include "platform/window/gtk/VirtualKeysGtk.h"
#include "platform/window/gtk/WebSandboxGtk.h"
#include "platform/window/gtk/WebViewReportsGtk.h"
#include "platform/window/gtk/flash/FlashPlayer.h"

// Linear search by identifier; createControls keeps identifiers unique, so the first match is the
// only one. MainWindow never has a state here, so it always gives null.
GtkWindowRuntime::ControlState* GtkWindowRuntime::stateOf(Control target) {
    for (ControlState& state : controls)
        if (state.form->id == target)
            return &state;
    return nullptr;
}

const GtkWindowRuntime::ControlState* GtkWindowRuntime::stateOf(Control target) const {
    return const_cast<GtkWindowRuntime*>(this)->stateOf(target);
}

// A null widget matches nothing, not even a state whose widget is still null.
GtkWindowRuntime::ControlState* GtkWindowRuntime::stateOfWidget(const GtkWidget* widget) {
    for (ControlState& state : controls)
        if (widget && state.widget == widget)
            return &state;
    return nullptr;
}

GtkWidget* GtkWindowRuntime::widgetOf(Control target) const {
    if (target == Control::MainWindow)
        return window;
    const ControlState* state = stateOf(target);
    return state ? state->widget : nullptr;
}

// A control counts from its parent's own area only when that parent sets `area`, which only a
// group box does. A parent that is the window, that is missing or that is of another kind leaves
// the client area, as does an unknown target.
GtkWidget* GtkWindowRuntime::parentAreaOf(Control target) const {
    const ControlState* state = stateOf(target);
    const ControlState* parent = state ? stateOf(state->form->parent) : nullptr;
    return parent && parent->area ? parent->area : clientArea;
}

void GtkWindowRuntime::createControls() {
    controls.clear();
    for (const ControlForm& control : form.controls) {
        // A second control with the same identifier could never be reached.
        if (control.id == Control::MainWindow || stateOf(control.id))
            continue;
        ControlState& state = controls.emplace_back();
        // The states point into form.controls, so `form` must stay unchanged while they live.
        state.form = &control;
        state.stored = StoredProperties::of(control);
        createControl(state);
    }
    // Every area exists now; the form's order is the stacking order, bottom first.
    for (ControlState& state : controls)
        setPlace(state);

    // The first focus goes only to a control that exists and accepts focus; MainWindow as first
    // focus means none is chosen here.
    GtkWidget* first = form.firstFocus != Control::MainWindow ? widgetOf(form.firstFocus) : nullptr;
    if (first && gtk_widget_get_can_focus(first))
        gtk_widget_grab_focus(first);
}

void GtkWindowRuntime::createControl(ControlState& state) {
    const ControlForm& control = *state.form;
    std::string text = utf8FromText(control.text);
    GtkWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::GroupBox:
        // A group box's widget is its own placement area. The frame line is a separate child drawn
        // inside it, and setPlace sizes it to the whole box. An empty text gives the frame no
        // label.
        widget = state.area = newGroupBoxArea();
        state.border = gtk_frame_new(text.empty() ? nullptr : text.c_str());
        gtk_widget_show(state.border);
        break;
    case ControlKind::Label:
    case ControlKind::TransparentLabel:
        // A label has no window: it draws on its parent and lets every event through.
        widget = gtk_label_new(text.c_str());
        // Text starts at the top left of its place, since allocatePlaces cuts a label to exactly
        // its place.
        gtk_label_set_xalign(GTK_LABEL(widget), 0);
        gtk_label_set_yalign(GTK_LABEL(widget), 0);
        break;
    case ControlKind::EditBox:
        widget = gtk_entry_new();
        // Without this an entry asks for 150 pixels at least.
        gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
        gtk_entry_set_text(GTK_ENTRY(widget), text.c_str());
        g_signal_connect(widget, "key-press-event", G_CALLBACK(onEditKey), this);
        break;
    case ControlKind::Button:
        widget = gtk_button_new_with_label(text.c_str());
        g_signal_connect(widget, "clicked", G_CALLBACK(onClicked), this);
        break;
    case ControlKind::WebBrowser:
        // Before the first view: WebKit starts its processes with it.
        prepareWebSandbox(webkit_web_context_get_default(), [this] {
            messageBox(unconfinedWebMessage, BoxStyle::ok | BoxStyle::iconExclamation,
                       programBoxTitle);
        });
        // WebKit has no Flash; movies play in Ruffle.
        widget = flashNewView();
        reportWebViewFailures(WEBKIT_WEB_VIEW(widget));
        g_signal_connect(widget, "notify::uri", G_CALLBACK(onUriChanged), this);
        break;
    }
    // Only these kinds take focus, and only when the form gives them a tab stop; labels and group
    // boxes keep GTK's default.
    if (control.kind == ControlKind::EditBox || control.kind == ControlKind::Button ||
        control.kind == ControlKind::WebBrowser)
        gtk_widget_set_can_focus(widget, control.tabStop);
    state.widget = widget;
    if (control.contextMenu) {
        // Presses on children without a window of their own (labels) arrive here too.
        gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK);
        g_signal_connect(widget, "button-press-event", G_CALLBACK(onButtonPress), this);
    }
    gtk_widget_show(widget);
    // The form's text is a browser's first address; navigate records it in url and opens
    // about:blank when it is empty.
    if (control.kind == ControlKind::WebBrowser)
        navigate(state, control.text);
    // Only controls placed straight in the client area restack on map; controls inside a group box
    // are left out of restack too.
    if (parentAreaOf(control.id) == clientArea)
        g_signal_connect_after(widget, "map", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                                   static_cast<GtkWindowRuntime*>(self)->restack();
                               }),
                               this);
}

// Controls with windows of their own (the browser, group boxes) would otherwise stack in
// the order GTK happened to map them.
void GtkWindowRuntime::restack() {
    // Raising in form order leaves the form's last control on top. Unmapped or windowless widgets
    // draw on their parent and have nothing to raise.
    for (const ControlState& state : controls) {
        GtkWidget* widget = state.widget;
        if (parentAreaOf(state.form->id) != clientArea || !widget ||
            !gtk_widget_get_mapped(widget) || !gtk_widget_get_has_window(widget))
            continue;
        gdk_window_raise(gtk_widget_get_window(widget));
    }
}

void GtkWindowRuntime::setPlace(ControlState& state) {
    if (!state.widget)
        return;
    const ScreenArea& place = state.stored.place;
    // The border gets the box's own size at the area's origin, so each change of place resizes
    // both.
    placeChild(parentAreaOf(state.form->id), state.widget, place);
    if (state.border)
        placeChild(state.area, state.border, {0, 0, place.width, place.height});
}

void GtkWindowRuntime::navigate(ControlState& state, const Text& address) {
    state.url = address;
    std::string uri = utf8FromText(address);
    flashOpenAddress(WEBKIT_WEB_VIEW(state.widget), uri.empty() ? "about:blank" : uri.c_str());
}

gboolean GtkWindowRuntime::onEditKey(GtkWidget* edit, GdkEventKey* event, GtkWindowRuntime* self) {
    // Handlers look their control up by widget on every signal, because `controls` can still grow,
    // and move its elements, while widgets are being created.
    ControlState* state = self->stateOfWidget(edit);
    if (!state || !state->form->keyPressed)
        return FALSE;
    int keyCode = virtualKeyOfEvent(event), shiftState = shiftStateOfEvent(event);
    // A key with no virtual key code (0) reaches no handler.
    if (keyCode != 0)
        self->runHandler([&] { state->form->keyPressed(keyCode, shiftState); });
    return FALSE; // the edit box still takes the key
}

void GtkWindowRuntime::onClicked(GtkWidget* button, GtkWindowRuntime* self) {
    if (ControlState* state = self->stateOfWidget(button); state && state->form->clicked)
        self->runHandler(state->form->clicked);
}

void GtkWindowRuntime::onUriChanged(GObject* view, GParamSpec*, GtkWindowRuntime* self) {
    const char* uri = flashShownAddress(WEBKIT_WEB_VIEW(view));
    // An empty address, as reported between loads, leaves url at the address last written or
    // shown.
    if (!uri || !*uri)
        return;
    if (ControlState* state = self->stateOfWidget(GTK_WIDGET(view)))
        state->url = textFromUtf8(uri);
}
