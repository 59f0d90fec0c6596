#include "platform/window/win32/WindowClassesWin32.h"

#include <commctrl.h>

#include "platform/window/win32/RuntimeWin32.h"

namespace {

LRESULT CALLBACK formProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return win32Runtime().handleMessage(window, message, wParam, lParam);
}

LRESULT CALLBACK editProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR) {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
        win32Runtime().editKeyDown(edit, wParam);
    // A one-line edit box beeps at Enter, which the program answers itself.
    if (message == WM_CHAR && wParam == VK_RETURN)
        return 0;
    return DefSubclassProc(edit, message, wParam, lParam);
}

void registerClass(const wchar_t* name, UINT style) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = formProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = name;
    if (name == mainWindowClass) {
        // The program's icon is its first icon resource.
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(1));
        windowClass.hIconSm = static_cast<HICON>(
            LoadImageW(windowClass.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                       GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    }
    RegisterClassExW(&windowClass);
}

} // namespace

void registerWindowClasses() {
    registerClass(mainWindowClass, CS_HREDRAW | CS_VREDRAW);
    registerClass(groupBoxClass, CS_HREDRAW | CS_VREDRAW);
    registerClass(browserAreaClass, 0);
}

HFONT createFormFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW font{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        font = metrics.lfMessageFont;
    // The form was drawn for 9 points (12 pixels) of a Chinese font; asking for the character
    // set lets the system pick a face that has the captions' characters on any system locale.
    font.lfHeight = -12;
    font.lfWidth = 0;
    font.lfCharSet = GB2312_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    return CreateFontIndirectW(&font);
}

void subclassEditBox(HWND edit) {
    SetWindowSubclass(edit, editProcedure, 1, 0);
}
