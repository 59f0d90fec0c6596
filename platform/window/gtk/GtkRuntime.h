#pragma once

#include <functional>
#include <vector>

#include <gtk/gtk.h>

#include "platform/window/HandlerNesting.h"
#include "platform/window/StoredProperties.h"
#include "platform/window/WindowRuntime.h"
#include "platform/window/gtk/GlobalHotkeysGtk.h"

// The window runtime over GTK 3, WebKitGTK 4.1 and Xlib. It shows one window at a time; its
// client area and the group boxes place their controls at the form's exact pixels.
class GtkWindowRuntime final : public WindowRuntime {
  public:
    void loadWindow(const WindowForm& form) override;
    void runMessageLoop() override;
    PropertyValue readProperty(Control target, int number) override;
    void writeProperty(Control target, int number, const PropertyValue& value) override;
    int clientWidth(Control window) override;
    int clientHeight(Control window) override;
    WindowHandle windowHandle(Control target) override;
    void destroyWindow(Control window) override;
    int messageBox(const Text& text, int style, const Text& title = {}) override;
    void exitProgram(int code) override;
    int registerHotkey(WindowHandle window, WindowHandle receiver, int modifiers, int key) override;
    bool isOnline() override;
    bool openInBrowser(const Text& address) override;
    Bytes httpReadFile(const Text& address) override;
    Bytes convertEncoding(const Bytes& bytes, const Text& from, const Text& to) override;
    std::vector<ScreenArea> monitorWorkAreas() override;
    void setWindowOpacity(Control window, int percent) override;
    SettingValues readSettings() override;
    bool writeSettings(const SettingValues& values) override;

    // The widget that shows `target` (the GtkWindow for MainWindow); null when it does not
    // exist.
    GtkWidget* widgetOf(Control target) const;
    // The area `target`'s place counts from: the client area or its group box's.
    GtkWidget* parentAreaOf(Control target) const;

    // The controls of the form the window was loaded from, in its order.
    const std::vector<ControlForm>& formControls() const { return form.controls; }

  private:
    struct ControlState {
        const ControlForm* form = nullptr; // in `form`; null for the window's own state
        GtkWidget* widget = nullptr;       // placed in the parent's area
        GtkWidget* area = nullptr;         // a group box's own area for its children
        GtkWidget* border = nullptr;       // a group box's frame line
        StoredProperties stored;           // place (in the parent's area), tag, MousePointer
        Text url;                          // a web browser's address as last written or shown
    };

    // Runs an event handler; a close queued meanwhile happens once the outermost one returns.
    void runHandler(const std::function<void()>& handler);
    void closeWhenIdle();
    void raiseSizeChanged();
    void raiseClosing();
    // Opens the context menu of the control shown by `widget`, or of the nearest of its parents
    // that has one; at the pointer of `trigger`, below the control when null. False when none has.
    bool openContextMenuOf(GtkWidget* widget, const GdkEvent* trigger);

    void createControls();
    void createControl(ControlState& state);
    void restack();
    // The state of the form's control `target`; null when the form has none or the window is
    // gone.
    ControlState* stateOf(Control target);
    const ControlState* stateOf(Control target) const;
    // The control whose widget is `widget`; null when none is.
    ControlState* stateOfWidget(const GtkWidget* widget);
    bool findControl(WindowHandle handle, Control& found) const;
    PropertyValue readWindowProperty(int number);
    void writeWindowProperty(int number, const PropertyValue& value);
    PropertyValue readControlProperty(ControlState& state, int number);
    void writeControlProperty(ControlState& state, int number, const PropertyValue& value);
    void setPlace(ControlState& state);
    void navigate(ControlState& state, const Text& address);

    static void onDestroy(GtkWidget* window, GtkWindowRuntime* self);
    static gboolean onDeleteEvent(GtkWidget* window, GdkEvent* event, GtkWindowRuntime* self);
    static gboolean onConfigure(GtkWidget* window, GdkEventConfigure* event,
                                GtkWindowRuntime* self);
    static gboolean onWindowKey(GtkWidget* window, GdkEventKey* event, GtkWindowRuntime* self);
    static gboolean onEditKey(GtkWidget* edit, GdkEventKey* event, GtkWindowRuntime* self);
    static void onClicked(GtkWidget* button, GtkWindowRuntime* self);
    static gboolean onButtonPress(GtkWidget* widget, GdkEventButton* event, GtkWindowRuntime* self);
    static void onUriChanged(GObject* view, GParamSpec* property, GtkWindowRuntime* self);
    static gboolean onIdleClose(gpointer runtime);
    void onHotkey(int identifier, Control receiver);

    WindowForm form;
    GtkWidget* window = nullptr;
    GtkWidget* clientArea = nullptr;
    std::vector<ControlState> controls;          // the form's controls, in its order
    ControlState windowState;                    // the window's own tag and mouse pointer
    int frameWidth = 0, frameHeight = 0;         // what the window manager's frame adds
    int currentWidth = 0, currentHeight = 0;     // the client area as last configured
    int reportedWidth = -1, reportedHeight = -1; // as size changed last reported it
    bool alwaysOnTop = false;
    bool loaded = false; // created has run and size changed been raised once
    HandlerNesting handlers;
    GMainLoop* loop = nullptr;
    GlobalHotkeys hotkeys; // each press handler knows the control that receives it
};

// The runtime that initRuntime() prepared.
GtkWindowRuntime& gtkRuntime();
