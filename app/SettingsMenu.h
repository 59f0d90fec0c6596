#pragma once

#include <memory>
#include <vector>

#include "app/WindowSettings.h"

// The address bar's menu over `settings`: remember the window's place and size, its opacity,
// back to the defaults. A choice takes effect at once and is saved.
std::vector<MenuItem> settingsMenu(WindowRuntime& runtime,
                                   const std::shared_ptr<WindowSettings>& settings);

// Handler of MainWindow closing: saves the window's place while it is remembered.
void saveSettingsOnClosing(WindowRuntime& runtime, WindowSettings& settings);
