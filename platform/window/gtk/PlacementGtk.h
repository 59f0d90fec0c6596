#pragma once

#include <gtk/gtk.h>

#include "platform/window/WindowRuntime.h"

// Areas that place their children at exact pixel rectangles, as the form gives them: a GtkLayout
// that asks for no size of its own (so the window can shrink) and gives each child its
// rectangle. A label is cut to its place even when its line is taller; entries and buttons
// keep at least the minimum that their borders need. Places may lie partly outside the area.

// A new, empty area with its own window.
GtkWidget* newPlacementArea();

// A new, empty area for a group box's children that paints the window's background, so that it
// hides what lies below it.
GtkWidget* newGroupBoxArea();

// Puts `child` into `area`, or moves it when it is there, at `place`; a negative width or
// height counts as 0.
void placeChild(GtkWidget* area, GtkWidget* child, const ScreenArea& place);
