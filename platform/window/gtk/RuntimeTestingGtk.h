#pragma once

#include "platform/window/WindowRuntime.h"

// For tests of the GTK runtime only: what GTK really made of the form, and a way to let events
// run while a test waits for an effect.

// A control's rectangle relative to the parent's client area, and whether it is mapped.
struct ControlPlace : ScreenArea {
    bool showing = false;
};

// Where GTK has put `control` (MainWindow: its client area, at 0, 0); all zero when the control
// does not exist.
ControlPlace placeOfControl(Control control);

// The control that a click would reach now at the pointer, as GDK routes it through its own
// windows; MainWindow when that is none of the form's controls.
Control controlUnderPointer();

// Dispatches one pending event, without waiting for one; true when one ran.
bool runPendingEvent();

// The control that has the keyboard focus; MainWindow when none of the controls has it.
Control focusedControl();

// The X window of the message box being shown; 0 when none is open.
WindowHandle openMessageBoxHandle();

// True while a context menu that the form asked for is open.
bool contextMenuShowing();

// True while any popup menu of this program is open, a control's own (an edit box's) too.
bool anyMenuShowing();
