#pragma once

#include <gdk/gdk.h>

// Windows virtual-key codes and X keysyms, which GDK's key values equal.

// The keysym of a Windows virtual-key code; 0 (NoSymbol) for a code with no key here.
unsigned long keysymFromVirtualKey(int virtualKey);

// The virtual-key code of an unshifted keysym (letters in either case); 0 when none fits.
int virtualKeyFromKeysym(unsigned long keysym);

// The virtual-key code of the key of `event`, unshifted and in the first keyboard group: "!" is
// still the key 1; 0 when none fits.
int virtualKeyOfEvent(const GdkEventKey* event);

// Windows' shift state of `event`: 1 Shift, 2 Ctrl, 4 Alt, added.
int shiftStateOfEvent(const GdkEventKey* event);
