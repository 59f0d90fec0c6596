#include "platform/window/win32/RuntimeWin32.h"

#include <shellapi.h>
#include <wininet.h>

#include "generated/BuildConstants.h"
#include "platform/window/WebAddress.h"
#include "platform/window/WebRequests.h"
#include "platform/window/win32/WideTextWin32.h"

// What the program asks of the network and the desktop's browser.

bool Win32WindowRuntime::isOnline() {
    DWORD connection = 0;
    if (!InternetGetConnectedState(&connection, 0))
        return false;
    return addressOpens(onlineProbeAddress);
}

bool Win32WindowRuntime::openInBrowser(const Text& address) {
    // Never the shell's general opener with whatever a web page said: only web addresses.
    if (!isWebAddress(address))
        return false;
    HINSTANCE result = ShellExecuteW(nullptr, L"open", wideFromText(address).c_str(), nullptr,
                                     nullptr, SW_SHOWNORMAL);
    // Above 32 is success; the smaller numbers are errors.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

Bytes Win32WindowRuntime::httpReadFile(const Text& address) {
    return readWholeFile(address);
}

Bytes Win32WindowRuntime::convertEncoding(const Bytes& bytes, const Text& from, const Text& to) {
    return convertCodePages(bytes, from, to);
}
