/*
 * Gathers monitor work areas through an enumeration callback, moving the primary monitor to the
 * front. Toggles the main window's layered style for opacity and passes settings through to the
 * settings file. Finds a context menu by walking up window parents and then form parents.
 */
#include "platform/window/win32/RuntimeWin32.h"

#include <algorithm>

#include "platform/window/win32/ContextMenuWin32.h"
#include "platform/window/win32/SettingsFileWin32.h"

// What the window asks of the desktop beyond its controls: the monitors, its opacity, the
// user's settings, context menus.

namespace {

// Called once per monitor. A monitor whose information cannot be read is skipped, and returning
// TRUE keeps the enumeration going.
BOOL CALLBACK addWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return TRUE;
    auto& list = *reinterpret_cast<std::vector<ScreenArea>*>(areas);
    const RECT& work = info.rcWork;
    list.push_back({work.left, work.top, work.right - work.left, work.bottom - work.top});
    // Moves the entry just added to the front, so the primary monitor's area comes first, which is
    // what loadWindow centres on.
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        std::rotate(list.begin(), list.end() - 1, list.end());
    return TRUE;
}

} // namespace

std::vector<ScreenArea> Win32WindowRuntime::monitorWorkAreas() {
    std::vector<ScreenArea> areas;
    EnumDisplayMonitors(nullptr, nullptr, addWorkArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

void Win32WindowRuntime::setWindowOpacity(Control target, int percent) {
    if (target != Control::MainWindow || !window)
        return;
    percent = std::clamp(percent, 0, 100);
    LONG extended = GetWindowLongW(window, GWL_EXSTYLE);
    // An opaque window is not layered: the browser control then draws straight to the screen.
    if (percent == 100) {
        SetWindowLongW(window, GWL_EXSTYLE, extended & ~WS_EX_LAYERED);
        return;
    }
    SetWindowLongW(window, GWL_EXSTYLE, extended | WS_EX_LAYERED);
    // The percentage becomes an alpha from 0 to 255: 50 gives 127.
    SetLayeredWindowAttributes(window, 0, static_cast<BYTE>(percent * 255 / 100), LWA_ALPHA);
}

SettingValues Win32WindowRuntime::readSettings() {
    return readSettingsFile();
}

bool Win32WindowRuntime::writeSettings(const SettingValues& values) {
    return writeSettingsFile(values);
}

bool Win32WindowRuntime::openContextMenuOf(HWND target, int x, int y, bool fromKeyboard) {
    ControlState* state = nullptr;
    // Climbs the window parents until one belongs to a control, stopping at the main window.
    for (HWND at = target; at && at != window && !state; at = GetParent(at))
        state = stateOfWindow(at);
    // Then climbs the form's parents to the nearest control that has a menu.
    while (state && !state->form->contextMenu)
        state = stateOf(state->form->parent);
    if (!state)
        return false;
    std::vector<MenuItem> items;
    // The menu is built inside runHandler like any other handler; afterwards the window may be
    // gone, hence the check.
    runHandler([&] { items = state->form->contextMenu(); });
    if (items.empty() || !window)
        return false;
    if (fromKeyboard) {
        // Below the focused control, as a menu opened from the keyboard appears.
        RECT place{};
        GetWindowRect(target && IsChild(window, target) ? target : state->window, &place);
        x = place.left;
        y = place.bottom;
    }
    showContextMenu(items, window, x, y,
                    [this](const std::function<void()>& chosen) { runHandler(chosen); });
    return true;
}
