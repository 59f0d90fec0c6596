#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "text/Text.h"

// The window and its controls, as the logic names them.
enum class Control {
    MainWindow,
    AddressBar,
    AddressLabel,
    AddressEdit,
    PlayButton,
    BarOverlay,
    PlayerView
};

// Property numbers: 0-7 common to the window and every control, from 8 by kind.
namespace Property {
inline constexpr int left = 0, top = 1, width = 2, height = 3, tag = 4, visible = 5, disable = 6,
                     MousePointer = 7;
inline constexpr int content = 8;      // edit box
inline constexpr int url = 11;         // web browser
inline constexpr int alwaysOnTop = 29; // window
} // namespace Property

using PropertyValue = std::variant<int, Text>;

// A native window or control handle (the X11 window id on Linux, the HWND on Windows).
using WindowHandle = std::uintptr_t;

enum class ControlKind { GroupBox, Label, EditBox, Button, TransparentLabel, WebBrowser };

enum class MenuItemKind { Command, Check, Radio, Submenu };

// One item of a context menu.
struct MenuItem {
    Text caption;
    MenuItemKind kind = MenuItemKind::Command;
    bool checked = false;        // check and radio items
    std::vector<MenuItem> items; // a submenu's
    std::function<void()> chosen;
};

// One control as the form defines it; places are relative to the parent's client area.
struct ControlForm {
    Control id;
    ControlKind kind;
    Control parent;
    int left, top, width, height;
    Text text; // caption, or the initial url of a web browser
    bool tabStop;
    std::function<void(int keyCode, int shiftState)> keyPressed;
    std::function<void()> clicked;
    std::function<void(int eventId, int eventData)> feedback;
    // The control's context menu, asked for each time the user opens it (right click, Shift+F10,
    // the Menu key) on the control or on its children that have no menu of their own; empty: none.
    std::function<std::vector<MenuItem>()> contextMenu;
};

struct WindowForm {
    Text caption;
    int width, height; // frame included
    // Where the frame's top-left corner opens, unless centred on the primary monitor.
    int left = 0, top = 0;
    bool centred = true;
    int opacity = 100;                 // percent, 100 opaque
    std::vector<ControlForm> controls; // in stacking order, bottom first
    // The tab stop that has the keyboard focus when the window opens; MainWindow: the
    // platform chooses.
    Control firstFocus = Control::MainWindow;
    std::function<void()> created;
    std::function<void()> sizeChanged;
    // Raised once when the window is about to close, while its place can still be read.
    std::function<void()> closing;
};

// A rectangle in pixels: a monitor's work area, a window's frame, a control's place.
struct ScreenArea {
    int left, top, width, height;
};

// Settings by name; names and values are plain texts.
using SettingValues = std::map<Text, Text>;

// messageBox styles, as Windows numbers them (MB_*): one set of buttons plus one icon, plus
// flags.
namespace BoxStyle {
inline constexpr int ok = 0, okCancel = 1, abortRetryIgnore = 2, yesNoCancel = 3, yesNo = 4,
                     retryCancel = 5, cancelTryContinue = 6;
inline constexpr int buttonsMask = 0xF, iconMask = 0xF0, defaultMask = 0xF00;
inline constexpr int iconStop = 16, iconQuestion = 32, iconExclamation = 48,
                     iconInformation = 64;
inline constexpr int defaultSecond = 0x100, defaultThird = 0x200;
inline constexpr int systemModal = 0x1000, taskModal = 0x2000;
} // namespace BoxStyle

// messageBox results: the Windows button identifier less one.
inline constexpr int boxOk = 0, boxCancel = 1, boxAbort = 2, boxRetry = 3, boxIgnore = 4,
                     boxYes = 5, boxNo = 6, boxTryAgain = 9, boxContinue = 10;

// The title of the program's own message boxes.
inline constexpr char programBoxTitle[] = "Dravik提示：";

// Windows virtual-key codes the program names.
namespace VirtualKey {
inline constexpr int enter = 13, escape = 27, f10 = 121, f11 = 122;
} // namespace VirtualKey

// The services the window, its handlers and the start-up checks run on. Everything
// runs on the user-interface thread and is synchronous.
class WindowRuntime {
  public:
    virtual ~WindowRuntime() = default;

    // Creates the window and its controls, raises created, then size-changed while the
    // window still exists.
    virtual void loadWindow(const WindowForm& form) = 0;
    // Dispatches events until the last window has closed.
    virtual void runMessageLoop() = 0;

    // A Text read is a new value; a property the target lacks reads as 0.
    virtual PropertyValue readProperty(Control target, int number) = 0;
    // Writing url navigates; writing alwaysOnTop 1/0 keeps the window above others or not.
    virtual void writeProperty(Control target, int number, const PropertyValue& value) = 0;
    // The client area in pixels.
    virtual int clientWidth(Control window) = 0;
    virtual int clientHeight(Control window) = 0;
    virtual WindowHandle windowHandle(Control target) = 0;
    // Queues the closing: the window closes after the running handler returns.
    virtual void destroyWindow(Control window) = 0;
    // A modal box with the icon and buttons of the Windows style number; returns
    // boxOk...boxNo. An empty title reads "信息：". Other events still run while it is open.
    virtual int messageBox(const Text& text, int style, const Text& title = {}) = 0;
    // Ends the process with `code`.
    virtual void exitProgram(int code) = 0;
    // A global hotkey (modifiers: 1 Ctrl, 2 Shift, 4 Alt; key: a Windows virtual-key code)
    // registered on `window`; each press raises the feedback event of the control whose
    // handle is `receiver` with the identifier. Returns the identifier (33001 up), 0 on failure.
    virtual int registerHotkey(WindowHandle window, WindowHandle receiver, int modifiers,
                               int key) = 0;
    // A network connection is reported and a fixed public address opens.
    virtual bool isOnline() = 0;
    // Hands an http:// or https:// address to the default browser. False when it was refused:
    // not such an address, or no browser took it.
    virtual bool openInBrowser(const Text& address) = 0;
    // An HTTP GET: the body, empty on any failure.
    virtual Bytes httpReadFile(const Text& address) = 0;
    // The bytes converted between named character sets; empty on failure.
    virtual Bytes convertEncoding(const Bytes& bytes, const Text& from, const Text& to) = 0;

    // The work areas of the monitors (without panels and docks), the primary first; empty when
    // unknown.
    virtual std::vector<ScreenArea> monitorWorkAreas() = 0;
    // Makes the whole window `percent` % opaque at once, its controls included; 100: opaque.
    virtual void setWindowOpacity(Control window, int percent) = 0;
    // The user's saved settings; empty when there are none or they cannot be read.
    virtual SettingValues readSettings() = 0;
    // Replaces the saved settings as a whole: a later read sees the old ones or these, never a
    // part. False when they could not be saved.
    virtual bool writeSettings(const SettingValues& values) = 0;
};

// Prepares the platform's runtime; called once, before anything else.
WindowRuntime& initRuntime();

// An integer property of `target`; 0 when it reads as a Text.
inline int readIntProperty(WindowRuntime& runtime, Control target, int number) {
    PropertyValue value = runtime.readProperty(target, number);
    const int* integer = std::get_if<int>(&value);
    return integer ? *integer : 0;
}

// A Text property of `target`; empty when it reads as an integer.
inline Text readTextProperty(WindowRuntime& runtime, Control target, int number) {
    PropertyValue value = runtime.readProperty(target, number);
    Text* text = std::get_if<Text>(&value);
    return text ? std::move(*text) : Text{};
}

// A written value as a backend stores it: a Text written as a number reads as its leading
// decimal digits (0 when none), a number written as a Text as its decimal digits.
inline int propertyAsInt(const PropertyValue& value) {
    if (const int* number = std::get_if<int>(&value))
        return *number;
    return std::atoi(std::get<Text>(value).c_str());
}

inline Text propertyAsText(const PropertyValue& value) {
    if (const Text* text = std::get_if<Text>(&value))
        return *text;
    return std::to_string(std::get<int>(value));
}
