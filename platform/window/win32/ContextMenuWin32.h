#pragma once

#include <functional>
#include <vector>

#include <windows.h>

#include "platform/window/WindowRuntime.h"

// Shows `items` as a popup menu of `owner` at `x`, `y` on the screen and returns when it has
// closed; the chosen item's action then goes to `run`.
void showContextMenu(const std::vector<MenuItem>& items, HWND owner, int x, int y,
                     const std::function<void(const std::function<void()>&)>& run);
