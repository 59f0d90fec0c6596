#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <windows.h>

#include "platform/window/HandlerNesting.h"
#include "platform/window/StoredProperties.h"
#include "platform/window/WindowRuntime.h"
#include "platform/window/win32/BrowserHostWin32.h"

// The window runtime over user32: the form as real windows and controls, the system's own
// boxes, menus, hotkeys, code pages and WinInet. It shows one window at a time.
class Win32WindowRuntime final : public WindowRuntime {
  public:
    void loadWindow(const WindowForm& form) override;
    void runMessageLoop() override;
    PropertyValue readProperty(Control target, int number) override;
    void writeProperty(Control target, int number, const PropertyValue& value) override;
    int clientWidth(Control window) override;
    int clientHeight(Control window) override;
    WindowHandle windowHandle(Control target) override;
    void destroyWindow(Control window) override;
    int messageBox(const Text& text, int style, const Text& title = {}) override;
    void exitProgram(int code) override;
    int registerHotkey(WindowHandle window, WindowHandle receiver, int modifiers, int key) override;
    bool isOnline() override;
    bool openInBrowser(const Text& address) override;
    Bytes httpReadFile(const Text& address) override;
    Bytes convertEncoding(const Bytes& bytes, const Text& from, const Text& to) override;
    std::vector<ScreenArea> monitorWorkAreas() override;
    void setWindowOpacity(Control window, int percent) override;
    SettingValues readSettings() override;
    bool writeSettings(const SettingValues& values) override;

    // The window or control `target`; null when it does not exist.
    HWND windowOf(Control target) const;
    // Dispatches one waiting message as the message loop does, without waiting for one; true
    // when one ran. For tests that let the window run while they wait.
    bool runPendingMessage();

    // The procedure of the main window and of the group boxes' areas.
    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // What the edit box does with a key before the control's own procedure.
    void editKeyDown(HWND edit, WPARAM key);

  private:
    struct ControlState {
        const ControlForm* form = nullptr; // in `form`; null for the window's own state
        HWND window = nullptr;
        StoredProperties stored;
        Text url; // a web browser's address as last written
        std::unique_ptr<BrowserHost> browser;
    };
    struct HotkeyReceiver {
        int identifier;
        Control receiver;
    };

    // Runs an event handler; a close queued meanwhile happens once the outermost one returns.
    void runHandler(const std::function<void()>& handler);
    void raiseSizeChanged();
    void raiseClosing();
    void closeNow();
    void raiseHotkey(int identifier);
    void forgetWindow();
    // Handles what the message loop sees before dispatching; true when `message` was taken.
    bool takeKeyboardMessage(MSG& message);
    // Moves the focus to the next (1) or previous (-1) tab stop.
    void moveFocus(int step);
    // Opens the context menu of the control `window` shows, or of the nearest of its parents that
    // has one: at `x`, `y` on the screen, or below the control when `fromKeyboard`. False when
    // none has a menu.
    bool openContextMenuOf(HWND window, int x, int y, bool fromKeyboard);

    void createControls();
    void createControl(ControlState& state);
    void setPlace(ControlState& state);
    void navigate(ControlState& state, const Text& address);
    HWND parentWindowOf(const ControlForm& control) const;
    ControlState* stateOf(Control target);
    const ControlState* stateOf(Control target) const;
    ControlState* stateOfWindow(HWND window);
    bool findControl(WindowHandle handle, Control& found) const;
    PropertyValue readWindowProperty(int number);
    void writeWindowProperty(int number, const PropertyValue& value);
    PropertyValue readControlProperty(ControlState& state, int number);
    void writeControlProperty(ControlState& state, int number, const PropertyValue& value);

    WindowForm form;
    HWND window = nullptr;
    HFONT font = nullptr;
    std::vector<ControlState> controls; // the form's controls, in its order; never reallocated
    ControlState windowState;           // the window's own tag and mouse pointer
    HWND lastFocus = nullptr;           // the control that had the focus when the window lost it
    int reportedWidth = -1, reportedHeight = -1; // as size changed last reported it
    bool alwaysOnTop = false;
    bool loaded = false;  // created has run and size changed been raised once
    bool looping = false; // runMessageLoop is running
    HandlerNesting handlers;
    int nextHotkey = 33001;
    std::vector<HotkeyReceiver> hotkeyReceivers;
};

// The runtime that initRuntime() prepared.
Win32WindowRuntime& win32Runtime();
