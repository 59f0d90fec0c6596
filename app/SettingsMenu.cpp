/*
 * Builds the address bar's menu anew each time it opens, taking check and radio marks from the
 * shared settings. Every choice is a lambda that keeps the shared_ptr, so the settings outlive the
 * menu, and they stay the object the closing handler saves. A choice changes the settings, applies
 * to the window whatever can be applied at once, and saves.
 */
#include "app/SettingsMenu.h"

#include <string>

namespace {

constexpr char rememberCaption[] = "记住窗口位置和大小";
constexpr char opacityCaption[] = "透明度";
constexpr char defaultsCaption[] = "恢复默认";

MenuItem item(const Text& caption, MenuItemKind kind, bool checked,
              std::function<void()> chosen = {}) {
    MenuItem made;
    made.caption = caption;
    made.kind = kind;
    made.checked = checked;
    made.chosen = std::move(chosen);
    return made;
}

} // namespace

std::vector<MenuItem> settingsMenu(WindowRuntime& runtime,
                                   const std::shared_ptr<WindowSettings>& settings) {
    WindowRuntime* on = &runtime;
    MenuItem remember =
        item(rememberCaption, MenuItemKind::Check, settings->rememberPlace, [on, settings] {
            // Turning remembering off clears hasPlace, so the save stores no frame. Turning it on
            // lets saveWindowSettings read the present frame and set hasPlace again.
            settings->rememberPlace = !settings->rememberPlace;
            // A place saved before is no longer wanted.
            settings->hasPlace = false;
            saveWindowSettings(*on, *settings);
        });
    MenuItem opacity = item(opacityCaption, MenuItemKind::Submenu, false);
    for (int percent : windowOpacities)
        opacity.items.push_back(item(std::to_string(percent) + " %", MenuItemKind::Radio,
                                     settings->opacity == percent, [on, settings, percent] {
                                         settings->opacity = percent;
                                         // Applied to the live window right away; the form's
                                         // opacity is only read when the window opens.
                                         on->setWindowOpacity(Control::MainWindow, percent);
                                         saveWindowSettings(*on, *settings);
                                     }));
    MenuItem defaults = item(defaultsCaption, MenuItemKind::Command, false, [on, settings] {
        *settings = WindowSettings{};
        on->setWindowOpacity(Control::MainWindow, settings->opacity);
        saveWindowSettings(*on, *settings);
    });
    return {remember, opacity, defaults};
}

void saveSettingsOnClosing(WindowRuntime& runtime, WindowSettings& settings) {
    // Everything else was saved when it changed.
    if (settings.rememberPlace)
        saveWindowSettings(runtime, settings);
}
