/*
 * Creates the process-wide runtime once, then drives a single main window through its life.
 * loadWindow builds the window and controls from a form and raises the created and size-changed
 * events. The message loops run until the window goes, and forgetWindow clears every per-window
 * state. Handlers run through runHandler, so a close asked for while handlers are nested is posted
 * as a message and carried out afterwards.
 */
#include "platform/window/win32/RuntimeWin32.h"

#include <cstdio>

#include <commctrl.h>
#include <ole2.h>

#include "platform/window/win32/WideTextWin32.h"
#include "platform/window/win32/WindowClassesWin32.h"

WindowRuntime& initRuntime() {
    // Never destroyed: the process ends through ExitProcess or the end of main, and the
    // control's COM objects must not be released after COM has gone.
    static Win32WindowRuntime* runtime = [] {
        // The WebBrowser control lives in a single-threaded apartment with OLE's services
        // (drag and drop, the clipboard, in-place activation).
        OleInitialize(nullptr);
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        registerWindowClasses();
        return new Win32WindowRuntime;
    }();
    return *runtime;
}

Win32WindowRuntime& win32Runtime() {
    // The cast holds because the only runtime initRuntime creates is a Win32WindowRuntime.
    return static_cast<Win32WindowRuntime&>(initRuntime());
}

void Win32WindowRuntime::runHandler(const std::function<void()>& handler) {
    // handlers.run reports whether a queued close is due now; posting the message lets the close
    // come from the message loop instead of from inside the handler's caller.
    if (handlers.run(handler) && window)
        PostMessageW(window, closeQueuedMessage, 0, 0);
}

void Win32WindowRuntime::loadWindow(const WindowForm& windowForm) {
    // Loading again replaces the previous window. The form is then copied in, and the controls'
    // states point into this copy.
    if (window)
        DestroyWindow(window);
    form = windowForm;
    handlers.reset();
    loaded = false;
    // The value -1 matches no real client size, so no size counts as already reported.
    reportedWidth = reportedHeight = -1;
    if (!font)
        font = createFormFont();

    int left = form.left, top = form.top;
    if (form.centred) {
        std::vector<ScreenArea> areas = monitorWorkAreas();
        ScreenArea area = areas.empty() ? ScreenArea{0, 0, GetSystemMetrics(SM_CXSCREEN),
                                                     GetSystemMetrics(SM_CYSCREEN)}
                                        : areas.front();
        // Centres on the first work area, the primary monitor: a 1920-wide area and an 800-wide
        // form give left = area.left + 560.
        left = area.left + (area.width - form.width) / 2;
        top = area.top + (area.height - form.height) / 2;
    }
    // The form's size is the frame's; children are clipped so that the client area's own
    // painting never covers them.
    window = CreateWindowExW(0, mainWindowClass, wideFromText(form.caption).c_str(),
                             WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, left, top, form.width,
                             form.height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return;
    createControls();
    setWindowOpacity(Control::MainWindow, form.opacity);

    if (form.created)
        runHandler(form.created);
    // The created handler can leave no window behind; nothing more is done then.
    if (!window)
        return;
    // A close queued during created keeps the window hidden.
    if (!handlers.closeQueued()) {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
        HWND first = form.firstFocus != Control::MainWindow ? windowOf(form.firstFocus) : nullptr;
        // The first focus is set only on a control that takes tab stops.
        if (first && (GetWindowLongW(first, GWL_STYLE) & WS_TABSTOP))
            SetFocus(first);
    }
    loaded = true;
    raiseSizeChanged();
}

void Win32WindowRuntime::runMessageLoop() {
    if (!window)
        return;
    looping = true;
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on error, and both end the loop, as does the window
    // being forgotten.
    while (window && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (takeKeyboardMessage(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    looping = false;
}

bool Win32WindowRuntime::runPendingMessage() {
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (!takeKeyboardMessage(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

void Win32WindowRuntime::raiseSizeChanged() {
    reportedWidth = clientWidth(Control::MainWindow);
    reportedHeight = clientHeight(Control::MainWindow);
    if (window && form.sizeChanged)
        runHandler(form.sizeChanged);
}

void Win32WindowRuntime::raiseClosing() {
    if (!window || !handlers.firstClosing())
        return;
    if (form.closing)
        form.closing();
}

void Win32WindowRuntime::destroyWindow(Control target) {
    if (target != Control::MainWindow || !window)
        return;
    // Closing is deferred: only a posted message follows, and only when queueClose returns true.
    if (handlers.queueClose())
        PostMessageW(window, closeQueuedMessage, 0, 0);
}

void Win32WindowRuntime::closeNow() {
    raiseClosing();
    if (window)
        DestroyWindow(window);
}

void Win32WindowRuntime::forgetWindow() {
    // Hotkeys are unregistered while the window handle is still the one they were registered on.
    for (const HotkeyReceiver& entry : hotkeyReceivers)
        UnregisterHotKey(window, entry.identifier);
    hotkeyReceivers.clear();
    // The control's site goes while its window is still there.
    for (ControlState& state : controls)
        if (state.browser)
            state.browser->destroy();
    controls.clear();
    windowState = {};
    window = nullptr;
    lastFocus = nullptr;
    handlers.closed();
    if (looping)
        PostQuitMessage(0);
}

void Win32WindowRuntime::exitProgram(int code) {
    // Flushes every C output stream first, because the process ends at once without returning from
    // main.
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(code));
}

int Win32WindowRuntime::clientWidth(Control target) {
    HWND handle = windowOf(target);
    RECT area{};
    // The client rectangle starts at 0, 0, so its right edge is the width; an unknown control or a
    // failed call gives 0.
    return handle && GetClientRect(handle, &area) ? area.right : 0;
}

int Win32WindowRuntime::clientHeight(Control target) {
    HWND handle = windowOf(target);
    RECT area{};
    return handle && GetClientRect(handle, &area) ? area.bottom : 0;
}

int Win32WindowRuntime::registerHotkey(WindowHandle owner, WindowHandle receiver, int modifiers,
                                       int key) {
    Control ownerControl, receiverControl;
    if (!findControl(owner, ownerControl) || !findControl(receiver, receiverControl))
        return 0;
    // The program's 1 Ctrl, 2 Shift, 4 Alt as Windows numbers them.
    UINT systemModifiers = ((modifiers & 1) ? MOD_CONTROL : 0) | ((modifiers & 2) ? MOD_SHIFT : 0) |
                           ((modifiers & 4) ? MOD_ALT : 0);
    // An identifier is used up even when the registration fails.
    int identifier = nextHotkey++;
    if (!RegisterHotKey(windowOf(ownerControl), identifier, systemModifiers,
                        static_cast<UINT>(key)))
        return 0;
    hotkeyReceivers.push_back({identifier, receiverControl});
    return identifier;
}

void Win32WindowRuntime::raiseHotkey(int identifier) {
    for (const HotkeyReceiver& entry : hotkeyReceivers) {
        if (entry.identifier != identifier)
            continue;
        const ControlState* state = stateOf(entry.receiver);
        const ControlForm* control = state ? state->form : nullptr;
        if (control && control->feedback)
            runHandler([&] { control->feedback(identifier, 0); });
        return;
    }
}

int Win32WindowRuntime::messageBox(const Text& text, int style, const Text& title) {
    UINT flags = static_cast<UINT>(style);
    if (!(flags & MB_SYSTEMMODAL))
        flags |= MB_TASKMODAL;
    std::wstring wideText = wideFromText(text);
    std::wstring wideTitle = wideFromText(title.empty() ? Text("信息：") : title);
    // No owner: the box is a window of its own, opaque whatever the main window's opacity.
    int answer = MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(), flags);
    // The answer is shifted down by one, so IDOK (1) gives 0; a failed call, which returns 0,
    // gives boxCancel.
    return answer > 0 ? answer - 1 : boxCancel;
}
