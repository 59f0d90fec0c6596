/*
 * Routes numbered property reads and writes either to the main window or to a control's state. For
 * a control, the stored properties answer first. Only the numbers they do not hold reach the live
 * window: visibility, enablement, an edit box's text and a browser's address. The main window's
 * place and size are read from and written to its frame, while its tag and mouse pointer are only
 * kept in the window's own state.
 */
#include "platform/window/win32/RuntimeWin32.h"

#include <algorithm>

#include "platform/window/win32/WideTextWin32.h"

// The numbered properties of the window and its controls.

PropertyValue Win32WindowRuntime::readProperty(Control target, int number) {
    if (target == Control::MainWindow)
        return readWindowProperty(number);
    ControlState* state = stateOf(target);
    // An unknown control, or one whose window was never created, reads as 0.
    return state && state->window ? readControlProperty(*state, number) : PropertyValue{0};
}

void Win32WindowRuntime::writeProperty(Control target, int number, const PropertyValue& value) {
    if (target == Control::MainWindow)
        writeWindowProperty(number, value);
    else if (ControlState* state = stateOf(target); state && state->window)
        writeControlProperty(*state, number, value);
}

PropertyValue Win32WindowRuntime::readControlProperty(ControlState& state, int number) {
    // stored.read returns true for the numbers it keeps, such as the place, so those are never
    // read from the window.
    if (PropertyValue stored; state.stored.read(number, stored))
        return stored;
    switch (number) {
    case Property::visible:
        return (GetWindowLongW(state.window, GWL_STYLE) & WS_VISIBLE) ? 1 : 0;
    case Property::disable:
        return IsWindowEnabled(state.window) ? 0 : 1;
    }
    if (state.form->kind == ControlKind::EditBox && number == Property::content)
        return windowText(state.window);
    if (state.form->kind == ControlKind::WebBrowser && number == Property::url) {
        std::wstring shown = state.browser ? state.browser->location() : std::wstring();
        return shown.empty() ? state.url : textFromWide(shown);
    }
    // A number that fits neither the control's kind nor the cases above reads as 0.
    return 0;
}

void Win32WindowRuntime::writeControlProperty(ControlState& state, int number,
                                              const PropertyValue& value) {
    // A stored number that describes the place also moves the window; other stored numbers change
    // only the stored copy.
    if (state.stored.write(number, value)) {
        if (isPlaceProperty(number))
            setPlace(state);
        return;
    }
    switch (number) {
    case Property::visible: {
        HWND focus = GetFocus();
        bool hadFocus = focus && (focus == state.window || IsChild(state.window, focus));
        // SW_SHOWNA shows the control without activating it.
        ShowWindow(state.window, propertyAsInt(value) != 0 ? SW_SHOWNA : SW_HIDE);
        // Keys must not go on to a control that is no longer shown.
        if (hadFocus && !IsWindowVisible(state.window))
            SetFocus(window);
        return;
    }
    case Property::disable:
        // The property means disabled, so 0 enables; EnableWindow takes the opposite sense.
        EnableWindow(state.window, propertyAsInt(value) == 0);
        return;
    }
    if (state.form->kind == ControlKind::EditBox && number == Property::content)
        SetWindowTextW(state.window, wideFromText(propertyAsText(value)).c_str());
    else if (state.form->kind == ControlKind::WebBrowser && number == Property::url)
        navigate(state, propertyAsText(value));
}

PropertyValue Win32WindowRuntime::readWindowProperty(int number) {
    if (!window)
        return 0;
    // The frame's place and size, as the form gives them.
    RECT frame{};
    GetWindowRect(window, &frame);
    switch (number) {
    case Property::left:
        return static_cast<int>(frame.left);
    case Property::top:
        return static_cast<int>(frame.top);
    case Property::width:
        return static_cast<int>(frame.right - frame.left);
    case Property::height:
        return static_cast<int>(frame.bottom - frame.top);
    case Property::tag:
        // The tag and mouse pointer live only in windowState; nothing here applies the pointer to
        // the window.
        return windowState.stored.tag;
    case Property::visible:
        return IsWindowVisible(window) ? 1 : 0;
    case Property::disable:
        return IsWindowEnabled(window) ? 0 : 1;
    case Property::MousePointer:
        return windowState.stored.mousePointer;
    case Property::alwaysOnTop:
        return alwaysOnTop ? 1 : 0;
    }
    return 0;
}

void Win32WindowRuntime::writeWindowProperty(int number, const PropertyValue& value) {
    if (!window)
        return;
    RECT frame{};
    GetWindowRect(window, &frame);
    // The current frame supplies the coordinates that a single-property write leaves unchanged.
    int left = frame.left, top = frame.top, width = frame.right - frame.left,
        height = frame.bottom - frame.top;
    constexpr UINT placeOnly = SWP_NOZORDER | SWP_NOACTIVATE;
    switch (number) {
    case Property::left:
        // This moves only: the top stays, and SWP_NOSIZE keeps the width and height.
        SetWindowPos(window, nullptr, propertyAsInt(value), top, 0, 0, placeOnly | SWP_NOSIZE);
        break;
    case Property::top:
        SetWindowPos(window, nullptr, left, propertyAsInt(value), 0, 0, placeOnly | SWP_NOSIZE);
        break;
    case Property::width:
        // A width below 1 becomes 1, so writing 0 or -5 asks for a one-pixel-wide frame.
        SetWindowPos(window, nullptr, 0, 0, std::max(1, propertyAsInt(value)), height,
                     placeOnly | SWP_NOMOVE);
        break;
    case Property::height:
        SetWindowPos(window, nullptr, 0, 0, width, std::max(1, propertyAsInt(value)),
                     placeOnly | SWP_NOMOVE);
        break;
    case Property::tag:
        // The value is kept whatever its type, and readWindowProperty returns it unchanged.
        windowState.stored.tag = value;
        break;
    case Property::visible:
        // Unlike a control, the main window is shown with SW_SHOW and so may be activated.
        ShowWindow(window, propertyAsInt(value) != 0 ? SW_SHOW : SW_HIDE);
        break;
    case Property::disable:
        EnableWindow(window, propertyAsInt(value) == 0);
        break;
    case Property::MousePointer:
        windowState.stored.mousePointer = propertyAsInt(value);
        break;
    case Property::alwaysOnTop:
        // Above other windows or not; neither moved, sized nor activated.
        alwaysOnTop = propertyAsInt(value) != 0;
        SetWindowPos(window, alwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        break;
    }
}
