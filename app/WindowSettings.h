#pragma once

#include <vector>

#include "platform/window/WindowRuntime.h"

// What the user chose in the address bar's menu, and the place the window remembers.
struct WindowSettings {
    bool rememberPlace = false;
    int opacity = 100; // percent, one of windowOpacities
    bool hasPlace = false;
    ScreenArea place{0, 0, 0, 0}; // the frame when it was last saved
};

// The opacities the menu offers, opaque first.
inline constexpr int windowOpacities[] = {100, 90, 80, 70, 60};

// The saved settings; a value that is missing or makes no sense takes its default.
WindowSettings readWindowSettings(WindowRuntime& runtime);

// Saves `settings`; while the place is remembered, the window's present frame is taken into
// them first. False when the store refused them.
bool saveWindowSettings(WindowRuntime& runtime, WindowSettings& settings);

// Where and how `form` opens with `settings`: at the remembered place unless less than half
// of the window would lie on any one of `monitors` (work areas, the primary first); then
// centred, its size cut to the primary's. Without a remembered place the form is unchanged.
void applyWindowSettings(const WindowSettings& settings, const std::vector<ScreenArea>& monitors,
                         WindowForm& form);
