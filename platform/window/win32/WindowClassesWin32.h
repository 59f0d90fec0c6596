#pragma once

#include <windows.h>

// The window classes of the form and what every control of it shares.

// The main window, a group box's area (its children's parent, drawing the box's frame), and the
// child window that the browser control fills.
inline constexpr const wchar_t* mainWindowClass = L"QuorvelWindow";
inline constexpr const wchar_t* groupBoxClass = L"QuorvelGroupBox";
inline constexpr const wchar_t* browserAreaClass = L"QuorvelBrowserArea";

// Posted to the main window to close it once no handler runs.
inline constexpr UINT closeQueuedMessage = WM_APP + 1;

// Registers the classes above; their messages go to the runtime.
void registerWindowClasses();

// The font of the form's texts: the system's message font, in a Chinese character set.
HFONT createFormFont();

// Lets the runtime see the edit box's keys before the control does.
void subclassEditBox(HWND edit);
