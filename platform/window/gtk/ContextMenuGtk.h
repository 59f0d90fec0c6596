#pragma once

#include <functional>
#include <vector>

#include <gtk/gtk.h>

#include "platform/window/WindowRuntime.h"

// Shows `items` as a GTK popup menu for `owner`: at the pointer for the button press
// `trigger`, below `owner` when it is null (the keyboard asked). A chosen item's action runs
// through `run`. The menu is destroyed once it has closed.
void showContextMenu(const std::vector<MenuItem>& items, GtkWidget* owner, const GdkEvent* trigger,
                     std::function<void(const std::function<void()>&)> run);

// The menu being shown; null when none is open.
GtkWidget* openContextMenu();
