/*
 * Builds the main window's form from fixed rectangles and binds each event to a lambda that holds
 * a pointer to the runtime, so the runtime must outlive the window. The settings are read once,
 * when the form is built, and kept in one shared_ptr. The closing handler and every menu the bar
 * opens use that same object, so a menu choice is what closing saves. A size change lays the
 * controls out again from the client size. The label's feedback shows or hides the bar when the
 * event carries hotkeyId.
 */
#include "app/MainWindow.h"

#include "app/ServiceHosts.h"
#include "app/SettingsMenu.h"
#include "app/StartupChecks.h"
#include "app/VideoResolution.h"

std::int32_t hotkeyId = 0;

namespace {


// Copies the rectangle into the form's position fields. The text defaults to empty and the tab
// stop to off, which the bar and the overlay rely on.
ControlForm control(Control id, ControlKind kind, Control parent, ScreenArea place,
                    const Text& text = {}, bool tabStop = false) {
    ControlForm form;
    form.id = id;
    form.kind = kind;
    form.parent = parent;
    form.left = place.left;
    form.top = place.top;
    form.width = place.width;
    form.height = place.height;
    form.text = text;
    form.tabStop = tabStop;
    return form;
}

} // namespace

WindowForm mainWindowForm(WindowRuntime& runtime) {
    WindowRuntime* on = &runtime;
    WindowForm form;
    form.caption = "Quorvel";
    form.width = 685;
    form.height = 485;
    // The start-up checks run here, once the window exists, because registering the hotkey needs
    // the window and label handles.
    form.created = [on] { runStartupChecks(*on); };
    form.sizeChanged = [on] { layoutControls(*on); };
    ControlForm label = control(Control::AddressLabel, ControlKind::Label, Control::AddressBar,
                                {5, 20, 60, 15}, "视频地址：");
    label.feedback = [on](int eventId, int eventData) {
        toggleAddressBar(*on, eventId, eventData);
    };
    ControlForm edit = control(Control::AddressEdit, ControlKind::EditBox, Control::AddressBar,
                               {70, 15, 520, 25}, "", true);
    edit.keyPressed = [on](int keyCode, int shiftState) { onAddressKey(*on, keyCode, shiftState); };
    ControlForm button = control(Control::PlayButton, ControlKind::Button, Control::AddressBar,
                                 {595, 12, 80, 30}, "迷你播放", true);
    button.clicked = [on] { resolveVideoAddress(*on); };
    // Shared rather than held by value, so that the menu lambdas and the closing handler change
    // and save one set of settings.
    auto settings = std::make_shared<WindowSettings>(readWindowSettings(runtime));
    // Must follow the default size set above: it overwrites width and height only when a place is
    // remembered and known.
    applyWindowSettings(*settings, runtime.monitorWorkAreas(), form);
    form.closing = [on, settings] { saveSettingsOnClosing(*on, *settings); };
    // On the label and the bar's free area; the edit box keeps its own menu.
    ControlForm bar =
        control(Control::AddressBar, ControlKind::GroupBox, Control::MainWindow, {0, -5, 680, 50});
    // A fresh menu is built on each request, so its check marks reflect the settings as they are
    // at that moment.
    bar.contextMenu = [on, settings] { return settingsMenu(*on, settings); };
    // The player, the first tab stop from the top left, lies hidden behind the bar: typing
    // starts in the edit box.
    form.firstFocus = Control::AddressEdit;
    // Bottom first: the address bar lies over the top of the player.
    form.controls = {
        control(Control::PlayerView, ControlKind::WebBrowser, Control::MainWindow, {0, 0, 680, 460},
                tutorialAddress, true),
        bar,
        label,
        edit,
        button,
        control(Control::BarOverlay, ControlKind::TransparentLabel, Control::AddressBar,
                {0, 5, 680, 45}),
    };
    return form;
}

void layoutControls(WindowRuntime& runtime) {
    // The margins are reals; each difference is truncated toward zero. The client size is read
    // afresh for every step.
    auto width = [&] { return runtime.clientWidth(Control::MainWindow); };
    runtime.writeProperty(Control::PlayerView, Property::width, width());
    runtime.writeProperty(Control::PlayerView, Property::height,
                          runtime.clientHeight(Control::MainWindow));
    // For a client width of 700, the button's left edge goes to 615 and the edit box becomes 540
    // wide, while the bar stays 700 wide.
    runtime.writeProperty(Control::PlayButton, Property::left, static_cast<int>(width() - 85.0));
    runtime.writeProperty(Control::AddressEdit, Property::width, static_cast<int>(width() - 160.0));
    runtime.writeProperty(Control::AddressBar, Property::width, width());
}

void onAddressKey(WindowRuntime& runtime, int keyCode, int) {
    if (keyCode == VirtualKey::enter)
        resolveVideoAddress(runtime);
}

void toggleAddressBar(WindowRuntime& runtime, int eventId, int) {
    if (eventId != hotkeyId)
        return;
    // Any value other than 1 counts as hidden, so it is answered by showing the bar.
    bool showing = readIntProperty(runtime, Control::AddressBar, Property::visible) == 1;
    runtime.writeProperty(Control::AddressBar, Property::visible, showing ? 0 : 1);
}
