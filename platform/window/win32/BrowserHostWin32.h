#pragma once

#include <functional>
#include <string>

#include <windows.h>

// The system's WebBrowser control (CLSID_WebBrowser, IWebBrowser2) hosted in place in a child
// window of ours, through a small OLE container of our own: client site, in-place site and
// frame, and the control's navigation events through IDispatch.
class BrowserHost {
  public:
    BrowserHost();
    ~BrowserHost();
    BrowserHost(const BrowserHost&) = delete;
    BrowserHost& operator=(const BrowserHost&) = delete;

    // Creates the control filling the client area of `parent`, a child window that the runtime
    // made for it. COM must be initialised on this thread. False when the control cannot be
    // made; the host then stays empty and every other call does nothing.
    bool create(HWND parent);
    // Deactivates and releases the control; called before `parent` is destroyed.
    void destroy();

    // Navigates to `address`.
    void navigate(const std::wstring& address);
    // The address shown; while none is shown yet, the one last asked for.
    std::wstring location() const;
    // Fits the control to a new size of its parent's client area.
    void resize(int width, int height);
    // Lets the control handle a keyboard message bound for one of its windows (its own
    // accelerators, Tab inside a page); true when it took the message.
    bool translateAccelerator(MSG& message);

    // Called when a navigation fails: the address and the status the control gave.
    std::function<void(const std::wstring& address, long status)> navigationFailed;

  private:
    struct Site;
    Site* site = nullptr;
};
