#include "platform/window/win32/BrowserHostWin32.h"

// A stand-in until the control's container is here: it keeps the address and shows nothing.

struct BrowserHost::Site {
    std::wstring address;
};

BrowserHost::BrowserHost() = default;

BrowserHost::~BrowserHost() {
    destroy();
}

bool BrowserHost::create(HWND) {
    if (!site)
        site = new Site;
    return true;
}

void BrowserHost::destroy() {
    delete site;
    site = nullptr;
}

void BrowserHost::navigate(const std::wstring& address) {
    if (site)
        site->address = address;
}

std::wstring BrowserHost::location() const {
    return site ? site->address : std::wstring();
}

void BrowserHost::resize(int, int) {}

bool BrowserHost::translateAccelerator(MSG&) {
    return false;
}
