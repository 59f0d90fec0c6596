#pragma once

#include <atomic>
#include <initializer_list>
#include <thread>

#include <windows.h>

// Input as a person gives it, through the system's input queue (SendInput), and a hand that
// closes the popup menus it opens.

// Presses `keys` in their order and releases them in the other, as the keyboard would.
void pressKeys(std::initializer_list<WORD> keys);
void pressKey(WORD key);

// A click of the right mouse button in the middle of `window`.
void rightClick(HWND window);

// Waits on its own thread for a popup menu to show, sets `shown`, then closes the menu with Esc.
std::thread closeMenuWhenShown(std::atomic<bool>& shown);
