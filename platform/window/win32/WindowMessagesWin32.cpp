#include "platform/window/win32/RuntimeWin32.h"

#include <commctrl.h>
#include <windowsx.h>

#include "platform/window/win32/WindowClassesWin32.h"

// The messages of the form's windows, and the keys the message loop looks at first.

namespace {

// Windows' shift state of a key event: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState() {
    return (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
           (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

bool hasClass(HWND window, const wchar_t* name) {
    wchar_t found[32] = {};
    return window && GetClassNameW(window, found, 32) > 0 && lstrcmpiW(found, name) == 0;
}

void paintGroupFrame(HWND area) {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(area, &paint);
    RECT frame;
    GetClientRect(area, &frame);
    // Where a caption's middle would be, as a captionless group box draws it.
    frame.top += 6;
    DrawEdge(context, &frame, EDGE_ETCHED, BF_RECT);
    EndPaint(area, &paint);
}

} // namespace

LRESULT Win32WindowRuntime::handleMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        if (ControlState* state = stateOfWindow(target); state && state->browser)
            state->browser->resize(LOWORD(lParam), HIWORD(lParam));
        // Before loading has raised it, size changed must not run ahead of created.
        if (target == window && loaded && wParam != SIZE_MINIMIZED &&
            (LOWORD(lParam) != reportedWidth || HIWORD(lParam) != reportedHeight))
            raiseSizeChanged();
        return 0;
    case WM_PAINT:
        if (hasClass(target, groupBoxClass)) {
            paintGroupFrame(target);
            return 0;
        }
        break;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
            ControlState* state = stateOfWindow(reinterpret_cast<HWND>(lParam));
            if (state && state->form->kind == ControlKind::Button && state->form->clicked)
                runHandler(state->form->clicked);
            return 0;
        }
        break;
    case WM_HOTKEY:
        raiseHotkey(static_cast<int>(wParam));
        return 0;
    case WM_CONTEXTMENU:
        // From a control, or passed up by one without a menu of its own; -1: from the keyboard.
        if (!handlers.running() &&
            openContextMenuOf(reinterpret_cast<HWND>(wParam), GET_X_LPARAM(lParam),
                              GET_Y_LPARAM(lParam), lParam == -1))
            return 0;
        break;
    case WM_ACTIVATE:
        if (target != window)
            break;
        // The control that had the focus gets it back, as in a dialog.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(window, focus))
                lastFocus = focus;
        } else if (lastFocus && IsWindow(lastFocus) && IsChild(window, lastFocus)) {
            SetFocus(lastFocus);
            return 0;
        }
        break;
    case WM_CLOSE:
        if (target != window)
            break;
        // While a handler runs (a message box is open) the window stays.
        if (!handlers.running())
            closeNow();
        return 0;
    case closeQueuedMessage:
        if (target == window && handlers.closeDue())
            closeNow();
        return 0;
    case WM_DESTROY:
        if (target == window)
            forgetWindow();
        return 0;
    }
    return DefWindowProcW(target, message, wParam, lParam);
}

void Win32WindowRuntime::editKeyDown(HWND edit, WPARAM key) {
    ControlState* state = stateOfWindow(edit);
    if (!state || !state->form->keyPressed)
        return;
    int keyCode = static_cast<int>(key), shift = shiftState();
    runHandler([&] { state->form->keyPressed(keyCode, shift); });
}

bool Win32WindowRuntime::takeKeyboardMessage(MSG& message) {
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || !window ||
        (message.hwnd != window && !IsChild(window, message.hwnd)))
        return false;
    // The browser control's own keys first, inside its area.
    for (ControlState& state : controls)
        if (state.browser && IsChild(state.window, message.hwnd))
            if (state.browser->translateAccelerator(message))
                return true;

    bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    if (!down || handlers.running())
        return message.message == WM_CHAR && message.wParam == VK_TAB;
    HWND focus = GetFocus();
    int held = shiftState();
    WPARAM key = message.wParam;
    // The keys of a context menu, where the focused control has no menu of its own.
    bool menuKey = (key == VK_APPS && held == 0) || (key == VK_F10 && held == 1);
    if (menuKey && !hasClass(focus, WC_EDITW))
        return openContextMenuOf(focus, 0, 0, true);
    if (message.message != WM_KEYDOWN)
        return false;
    if (key == VK_ESCAPE && held == 0) {
        LRESULT wants =
            focus ? SendMessageW(focus, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&message)) : 0;
        if (wants & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
            return false;
        PostMessageW(window, WM_CLOSE, 0, 0);
        return true;
    }
    if (key == VK_TAB && (held & ~1) == 0) {
        moveFocus(held == 1 ? -1 : 1);
        return true;
    }
    if (key == VK_RETURN && held == 0 && hasClass(focus, WC_BUTTONW)) {
        SendMessageW(focus, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

// Tab and Shift+Tab go through the form's tab stops in its order, skipping those not shown.
void Win32WindowRuntime::moveFocus(int step) {
    std::vector<HWND> stops;
    for (const ControlState& state : controls)
        if (state.form->tabStop && state.window && IsWindowVisible(state.window) &&
            IsWindowEnabled(state.window))
            stops.push_back(state.window);
    if (stops.empty())
        return;
    HWND focus = GetFocus();
    std::size_t at = stops.size() - (step > 0 ? 1 : 0);
    for (std::size_t index = 0; index < stops.size(); ++index)
        if (stops[index] == focus || IsChild(stops[index], focus))
            at = index;
    std::size_t next = (at + stops.size() + static_cast<std::size_t>(step)) % stops.size();
    SetFocus(stops[next]);
    if (hasClass(stops[next], WC_EDITW))
        SendMessageW(stops[next], EM_SETSEL, 0, -1);
}
