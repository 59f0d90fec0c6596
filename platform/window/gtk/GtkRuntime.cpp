#include "platform/window/gtk/GtkRuntime.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <gdk/gdkx.h>
#include <unistd.h>

#include "platform/diagnostics/Diagnostics.h"
#include "platform/window/gtk/FormStyleGtk.h"
#include "platform/window/gtk/MessageBoxGtk.h"
#include "platform/window/gtk/PlacementGtk.h"
#include "platform/window/gtk/Utf8CrossingGtk.h"
#include "platform/window/gtk/WindowFrameGtk.h"
#include "platform/window/gtk/flash/FlashPlayer.h"

namespace {

// Controls have no X window of their own; their handles lie outside the X resource-id range
// (29 bits), so they never meet a real window's.
constexpr WindowHandle controlHandleBase = 0x40000000;

} // namespace

WindowRuntime& initRuntime() {
    // Never destroyed: GTK and WebKit outlive every destructor that could run at exit.
    static GtkWindowRuntime* runtime = [] {
        // On a Wayland session the program runs through XWayland: the global key grab and
        // keep-above need X11.
        gdk_set_allowed_backends("x11");
        // The windows' class ("quorvel", "Quorvel") comes from it: the desktop entry names that
        // class so that docks group the window under its launcher, whatever the file is called.
        g_set_prgname("quorvel");
        // Before any thread or web process exists.
        flashPrepareEnvironment();
        gtk_init(nullptr, nullptr);
        installFormStyle();
        return new GtkWindowRuntime;
    }();
    return *runtime;
}

GtkWindowRuntime& gtkRuntime() {
    return static_cast<GtkWindowRuntime&>(initRuntime());
}

void GtkWindowRuntime::runHandler(const std::function<void()>& handler) {
    if (handlers.run(handler))
        closeWhenIdle();
}

void GtkWindowRuntime::loadWindow(const WindowForm& windowForm) {
    if (window)
        gtk_widget_destroy(window);
    form = windowForm;
    handlers.reset();
    loaded = false;
    reportedWidth = reportedHeight = -1;

    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), utf8FromText(form.caption).c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "quorvel-form");
    clientArea = newPlacementArea();
    gtk_container_add(GTK_CONTAINER(window), clientArea);
    gtk_widget_show(clientArea);
    createControls();
    g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), this);
    g_signal_connect(window, "delete-event", G_CALLBACK(onDeleteEvent), this);
    g_signal_connect(window, "configure-event", G_CALLBACK(onConfigure), this);
    // After the focused control has had its chance to take the key.
    g_signal_connect_after(window, "key-press-event", G_CALLBACK(onWindowKey), this);

    // The form's size includes the frame; GTK sizes the client area. Realized at GTK's default
    // 200 x 200, GDK would route a click right of or below that to the bare window until the
    // window manager's first configure arrives: it starts at about the form's size instead.
    gtk_window_set_default_size(GTK_WINDOW(window), std::max(1, form.width),
                                std::max(1, form.height));
    gtk_widget_realize(window);
    FrameExtents frame = requestFrameExtents(window);
    frameWidth = frame.left + frame.right;
    frameHeight = frame.top + frame.bottom;
    currentWidth = std::max(1, form.width - frameWidth);
    currentHeight = std::max(1, form.height - frameHeight);
    // Realized already, the window takes its first size from a resize, not the default size.
    gtk_window_resize(GTK_WINDOW(window), currentWidth, currentHeight);
    if (form.centred)
        centreWindow(window, form.width, form.height);
    else
        gtk_window_move(GTK_WINDOW(window), form.left, form.top); // the frame's corner
    setWindowOpacity(Control::MainWindow, form.opacity);

    if (form.created)
        runHandler(form.created);
    if (!window)
        return;
    if (!handlers.closeQueued())
        gtk_widget_show(window);
    loaded = true;
    raiseSizeChanged();
}

void GtkWindowRuntime::runMessageLoop() {
    if (!window)
        return;
    loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    loop = nullptr;
}

void GtkWindowRuntime::raiseSizeChanged() {
    reportedWidth = currentWidth;
    reportedHeight = currentHeight;
    if (window && form.sizeChanged)
        runHandler(form.sizeChanged);
}

void GtkWindowRuntime::raiseClosing() {
    if (!window || !handlers.firstClosing())
        return;
    if (form.closing)
        form.closing();
}

void GtkWindowRuntime::destroyWindow(Control target) {
    if (target != Control::MainWindow || !window)
        return;
    if (handlers.queueClose())
        closeWhenIdle();
}

void GtkWindowRuntime::closeWhenIdle() {
    g_idle_add(onIdleClose, this);
}

gboolean GtkWindowRuntime::onIdleClose(gpointer runtime) {
    auto* self = static_cast<GtkWindowRuntime*>(runtime);
    // Inside a handler's message box the window stays until the handler has returned.
    if (self->handlers.closeDue() && self->window) {
        self->raiseClosing();
        gtk_widget_destroy(self->window);
    }
    return G_SOURCE_REMOVE;
}

void GtkWindowRuntime::exitProgram(int code) {
    std::fflush(nullptr);
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_flush(display);
    // At once, like ExitProcess: no handler or destructor runs after this.
    _exit(code);
}

int GtkWindowRuntime::clientWidth(Control target) {
    if (target == Control::MainWindow)
        return window ? currentWidth : 0;
    const ControlState* state = stateOf(target);
    return state ? state->stored.place.width : 0;
}

int GtkWindowRuntime::clientHeight(Control target) {
    if (target == Control::MainWindow)
        return window ? currentHeight : 0;
    const ControlState* state = stateOf(target);
    return state ? state->stored.place.height : 0;
}

WindowHandle GtkWindowRuntime::windowHandle(Control target) {
    if (!window)
        return 0;
    if (target == Control::MainWindow) {
        GdkWindow* gdkWindow = gtk_widget_get_window(window);
        return gdkWindow ? gdk_x11_window_get_xid(gdkWindow) : 0;
    }
    // Numbered by their place in the form, whatever their identifiers.
    for (std::size_t index = 0; index < controls.size(); ++index)
        if (controls[index].form->id == target)
            return controlHandleBase + 1 + index;
    return 0;
}

bool GtkWindowRuntime::findControl(WindowHandle handle, Control& found) const {
    if (!window || handle == 0)
        return false;
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    if (gdkWindow && handle == gdk_x11_window_get_xid(gdkWindow)) {
        found = Control::MainWindow;
        return true;
    }
    if (handle <= controlHandleBase || handle > controlHandleBase + controls.size())
        return false;
    found = controls[handle - controlHandleBase - 1].form->id;
    return true;
}

int GtkWindowRuntime::registerHotkey(WindowHandle owner, WindowHandle receiver, int modifiers,
                                     int key) {
    Control ownerControl, receiverControl;
    if (!findControl(owner, ownerControl) || !findControl(receiver, receiverControl)) {
        reportFailure("hotkey", "the window " + std::to_string(owner) + " or the receiver " +
                                    std::to_string(receiver) + " is none of this window's");
        return 0;
    }
    // The receiver travels with the hotkey's own handler.
    return hotkeys.add(modifiers, key, [this, receiverControl](int pressed) {
        onHotkey(pressed, receiverControl);
    });
}

void GtkWindowRuntime::onHotkey(int identifier, Control receiver) {
    const ControlState* state = window ? stateOf(receiver) : nullptr;
    const ControlForm* control = state ? state->form : nullptr;
    if (control && control->feedback)
        runHandler([&] { control->feedback(identifier, 0); });
}

int GtkWindowRuntime::messageBox(const Text& text, int style, const Text& title) {
    return showMessageBox(text, style, title);
}

void GtkWindowRuntime::onDestroy(GtkWidget*, GtkWindowRuntime* self) {
    self->hotkeys.removeAll();
    self->window = nullptr;
    self->clientArea = nullptr;
    self->controls.clear();
    self->windowState = {};
    self->handlers.closed();
    if (self->loop)
        g_main_loop_quit(self->loop);
}

gboolean GtkWindowRuntime::onDeleteEvent(GtkWidget*, GdkEvent*, GtkWindowRuntime* self) {
    // While a handler runs (a message box is open) the window cannot be closed, as on Windows
    // where the box disables it.
    if (self->handlers.running())
        return TRUE;
    self->raiseClosing();
    return FALSE;
}

gboolean GtkWindowRuntime::onConfigure(GtkWidget*, GdkEventConfigure* event,
                                       GtkWindowRuntime* self) {
    self->currentWidth = event->width;
    self->currentHeight = event->height;
    // Before loading has raised it, size changed must not run ahead of created.
    if (self->loaded &&
        (event->width != self->reportedWidth || event->height != self->reportedHeight))
        self->raiseSizeChanged();
    return FALSE;
}

gboolean GtkWindowRuntime::onWindowKey(GtkWidget*, GdkEventKey* event, GtkWindowRuntime* self) {
    GdkModifierType held = static_cast<GdkModifierType>(
        event->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK));
    // The keys of a context menu that the focused control left alone (an edit box opens its
    // own): the menu of the control or of the bar it lies in.
    bool menuKey = (event->keyval == GDK_KEY_Menu && held == 0) ||
                   (event->keyval == GDK_KEY_F10 && held == GDK_SHIFT_MASK);
    if (menuKey && self->window && !self->handlers.running())
        return self->openContextMenuOf(gtk_window_get_focus(GTK_WINDOW(self->window)), nullptr);
    if (event->keyval != GDK_KEY_Escape || held != 0 || self->handlers.running() || !self->window)
        return FALSE;
    gtk_window_close(GTK_WINDOW(self->window));
    return TRUE;
}
