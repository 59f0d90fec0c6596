/*
 * Keeps one state per form control and turns each control into a child window, either of the main
 * window or of its group box. createControls builds the states in the form's order, in a vector
 * whose room is reserved up front, so pointers to states and identifiers taken from a state's
 * place stay valid. The lookups then map a form identifier, a window handle or a public handle
 * back to that state. createControl picks the class and styles for each kind, and setPlace and
 * navigate later apply stored place and address changes.
 */
#include "platform/window/win32/RuntimeWin32.h"

#include <algorithm>

#include <commctrl.h>

#include "platform/window/win32/WideTextWin32.h"
#include "platform/window/win32/WindowClassesWin32.h"

namespace {

// Control identifiers from here on: 1 and 2 are what dialogs send for Enter and Esc.
constexpr int firstControlIdentifier = 100;

} // namespace

// Searches in form order. Returns null for MainWindow, which has no entry, and for identifiers the
// form skipped or lacks.
Win32WindowRuntime::ControlState* Win32WindowRuntime::stateOf(Control target) {
    for (ControlState& state : controls)
        if (state.form->id == target)
            return &state;
    return nullptr;
}

// Reuses the search of the non-const overload, which changes nothing, through a const_cast.
const Win32WindowRuntime::ControlState* Win32WindowRuntime::stateOf(Control target) const {
    return const_cast<Win32WindowRuntime*>(this)->stateOf(target);
}

// A null handle matches nothing, not even a control whose creation failed and left its window
// null.
Win32WindowRuntime::ControlState* Win32WindowRuntime::stateOfWindow(HWND handle) {
    for (ControlState& state : controls)
        if (handle && state.window == handle)
            return &state;
    return nullptr;
}

HWND Win32WindowRuntime::windowOf(Control target) const {
    if (target == Control::MainWindow)
        return window;
    const ControlState* state = stateOf(target);
    return state ? state->window : nullptr;
}

WindowHandle Win32WindowRuntime::windowHandle(Control target) {
    return reinterpret_cast<WindowHandle>(windowOf(target));
}

// Maps a handle given out by windowHandle back to its control, checking the main window first and
// then each control's window in order.
bool Win32WindowRuntime::findControl(WindowHandle handle, Control& found) const {
    if (!window || handle == 0)
        return false;
    if (handle == reinterpret_cast<WindowHandle>(window)) {
        found = Control::MainWindow;
        return true;
    }
    for (const ControlState& state : controls) {
        if (reinterpret_cast<WindowHandle>(state.window) == handle) {
            found = state.form->id;
            return true;
        }
    }
    return false;
}

// Only a group box gives its window as parent. Any other parent leaves the control on the main
// window, as does a parent that is not created yet because it comes later in the form.
HWND Win32WindowRuntime::parentWindowOf(const ControlForm& control) const {
    const ControlState* parent = stateOf(control.parent);
    return parent && parent->form->kind == ControlKind::GroupBox ? parent->window : window;
}

void Win32WindowRuntime::createControls() {
    controls.clear();
    // Reserved whole: the states' addresses are kept while the window lives.
    controls.reserve(form.controls.size());
    for (const ControlForm& control : form.controls) {
        // A second control with the same identifier could never be reached.
        if (control.id == Control::MainWindow || stateOf(control.id))
            continue;
        // This stays within the reserved room, so no state made earlier moves.
        ControlState& state = controls.emplace_back();
        state.form = &control;
        state.stored = StoredProperties::of(control);
        createControl(state);
    }
    // Children are created below their siblings; the form's order is the stacking order,
    // bottom first.
    for (ControlState& state : controls)
        SetWindowPos(state.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32WindowRuntime::createControl(ControlState& state) {
    const ControlForm& control = *state.form;
    std::wstring text = wideFromText(control.text);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, extendedStyle = 0;
    const wchar_t* className = WC_STATICW;
    switch (control.kind) {
    case ControlKind::GroupBox:
        className = groupBoxClass;
        style |= WS_CLIPCHILDREN;
        extendedStyle = WS_EX_CONTROLPARENT;
        text.clear(); // the box draws no caption
        break;
    case ControlKind::Label:
    case ControlKind::TransparentLabel:
        // Without SS_NOTIFY a label lets the mouse through to what lies below it.
        style |= SS_LEFT | SS_NOPREFIX;
        break;
    case ControlKind::EditBox:
        className = WC_EDITW;
        style |= ES_LEFT | ES_AUTOHSCROLL;
        extendedStyle = WS_EX_CLIENTEDGE;
        break;
    case ControlKind::Button:
        className = WC_BUTTONW;
        style |= BS_PUSHBUTTON;
        break;
    case ControlKind::WebBrowser:
        className = browserAreaClass;
        style |= WS_CLIPCHILDREN;
        text.clear();
        break;
    }
    if (control.tabStop &&
        (control.kind == ControlKind::EditBox || control.kind == ControlKind::Button ||
         control.kind == ControlKind::WebBrowser))
        style |= WS_TABSTOP;
    // The identifier is the state's index in the vector plus the offset, so the third state gets
    // 102; this relies on the reserve in createControls.
    auto identifier = static_cast<INT_PTR>(firstControlIdentifier + (&state - controls.data()));
    const ScreenArea& place = state.stored.place;
    // A negative width or height is created as zero. A failed creation leaves the state with a
    // null window, which property reads and writes then pass over.
    state.window = CreateWindowExW(extendedStyle, className, text.c_str(), style, place.left,
                                   place.top, std::max(place.width, 0), std::max(place.height, 0),
                                   parentWindowOf(control), reinterpret_cast<HMENU>(identifier),
                                   GetModuleHandleW(nullptr), nullptr);
    if (!state.window)
        return;
    SendMessageW(state.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (control.kind == ControlKind::TransparentLabel)
        // It covers its siblings: an empty shape lets them draw and take the mouse, while it
        // keeps its place and size.
        SetWindowRgn(state.window, CreateRectRgn(0, 0, 0, 0), FALSE);
    if (control.kind == ControlKind::EditBox)
        subclassEditBox(state.window);
    if (control.kind == ControlKind::WebBrowser) {
        state.browser = std::make_unique<BrowserHost>();
        // Without a browser host the state keeps no browser, yet navigate still records the
        // address, so the url property reads it back.
        if (!state.browser->create(state.window))
            state.browser.reset();
        navigate(state, control.text);
    }
}

void Win32WindowRuntime::setPlace(ControlState& state) {
    // A negative size is kept as written and shows as nothing.
    const ScreenArea& place = state.stored.place;
    MoveWindow(state.window, place.left, place.top, std::max(place.width, 0),
               std::max(place.height, 0), TRUE);
}

// The address is kept as written even without a browser; an empty one loads about:blank in the
// control.
void Win32WindowRuntime::navigate(ControlState& state, const Text& address) {
    state.url = address;
    if (state.browser)
        state.browser->navigate(address.empty() ? std::wstring(L"about:blank")
                                                : wideFromText(address));
}
