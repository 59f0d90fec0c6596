#include "tests/support/Services.h"

#include <windows.h>

bool onWindowsServices() {
    return true;
}

bool runsUnderWine() {
    // Wine's ntdll exports its version; Windows' has no such function.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
