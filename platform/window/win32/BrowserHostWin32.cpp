#include "platform/window/win32/BrowserHostWin32.h"

#include <utility>

#include <ole2.h>

#include <exdisp.h>

#include "platform/window/win32/BrowserContainerWin32.h"
#include "platform/window/win32/BrowserEventsWin32.h"

struct BrowserHost::Site {
    HWND parent = nullptr;
    BrowserContainer* container = nullptr;
    IOleObject* object = nullptr;
    IWebBrowser2* browser = nullptr;
    BrowserEvents* events = nullptr;
    IConnectionPoint* eventSource = nullptr;
    DWORD eventCookie = 0;
    std::wstring asked;
    // The last navigation asked for has reached its page; until then the control still
    // reports the page before it.
    bool arrived = false;
};

namespace {

template <class Interface> void release(Interface*& pointer) {
    if (pointer)
        pointer->Release();
    pointer = nullptr;
}

// COM identity: the same object whatever interface pointer reached it.
bool sameObject(IUnknown* first, IUnknown* second) {
    IUnknown* firstIdentity = nullptr;
    IUnknown* secondIdentity = nullptr;
    bool same =
        SUCCEEDED(first->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&firstIdentity))) &&
        SUCCEEDED(
            second->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&secondIdentity))) &&
        firstIdentity == secondIdentity;
    release(firstIdentity);
    release(secondIdentity);
    return same;
}

std::wstring fromBstr(BSTR text) {
    std::wstring result = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return result;
}

} // namespace

BrowserHost::BrowserHost() = default;

BrowserHost::~BrowserHost() {
    destroy();
}

bool BrowserHost::create(HWND parent) {
    destroy();
    if (!IsWindow(parent))
        return false;
    site = new Site;
    site->parent = parent;
    site->container = new BrowserContainer(parent);
    RECT area{};
    GetClientRect(parent, &area);
    bool made =
        SUCCEEDED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                   reinterpret_cast<void**>(&site->object))) &&
        SUCCEEDED(site->object->SetClientSite(static_cast<IOleClientSite*>(site->container))) &&
        SUCCEEDED(site->object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr,
                                       static_cast<IOleClientSite*>(site->container), 0, parent,
                                       &area)) &&
        SUCCEEDED(site->object->QueryInterface(IID_IWebBrowser2,
                                               reinterpret_cast<void**>(&site->browser)));
    if (!made) {
        destroy();
        return false;
    }
    // No script error boxes or other dialogs of the control's own over the player.
    site->browser->put_Silent(VARIANT_TRUE);

    // The events only refine location() and report failures: a control without them still
    // shows pages.
    site->events = new BrowserEvents;
    site->events->navigated = [this](IDispatch* frame, const std::wstring&) {
        if (!frame || sameObject(frame, site->browser))
            site->arrived = true;
    };
    site->events->failed = [this](IDispatch* frame, const std::wstring& address, long status) {
        if (frame && !sameObject(frame, site->browser))
            return; // a frame inside the page
        if (auto report = navigationFailed)
            report(address.empty() ? site->asked : address, status);
    };
    IConnectionPointContainer* sources = nullptr;
    if (SUCCEEDED(site->browser->QueryInterface(IID_IConnectionPointContainer,
                                                reinterpret_cast<void**>(&sources)))) {
        if (SUCCEEDED(sources->FindConnectionPoint(DIID_DWebBrowserEvents2, &site->eventSource)) &&
            FAILED(site->eventSource->Advise(site->events, &site->eventCookie)))
            release(site->eventSource);
        release(sources);
    }
    return true;
}

void BrowserHost::destroy() {
    // Taken first, so that a call from inside one of the control's events finds no host.
    Site* old = std::exchange(site, nullptr);
    if (!old)
        return;
    if (old->events)
        old->events->detach();
    if (old->eventSource)
        old->eventSource->Unadvise(old->eventCookie);
    release(old->eventSource);
    release(old->events);
    release(old->browser);
    if (old->object) {
        IOleInPlaceObject* inPlace = nullptr;
        if (SUCCEEDED(old->object->QueryInterface(IID_IOleInPlaceObject,
                                                  reinterpret_cast<void**>(&inPlace))))
            inPlace->InPlaceDeactivate();
        release(inPlace);
        old->object->Close(OLECLOSE_NOSAVE);
        old->object->SetClientSite(nullptr);
    }
    release(old->object);
    // The control may hold on to its site a little longer; it must not reach our window.
    old->container->detach();
    release(old->container);
    delete old;
}

void BrowserHost::navigate(const std::wstring& address) {
    if (!site)
        return;
    site->asked = address;
    site->arrived = false;
    VARIANT target, none;
    VariantInit(&none);
    VariantInit(&target);
    V_VT(&target) = VT_BSTR;
    V_BSTR(&target) = address.empty()
                          ? SysAllocString(L"about:blank")
                          : SysAllocStringLen(address.data(), static_cast<UINT>(address.size()));
    site->browser->Navigate2(&target, &none, &none, &none, &none);
    VariantClear(&target);
}

std::wstring BrowserHost::location() const {
    if (!site)
        return {};
    if (!site->arrived)
        return site->asked;
    BSTR shown = nullptr;
    if (FAILED(site->browser->get_LocationURL(&shown)))
        shown = nullptr;
    std::wstring address = fromBstr(shown);
    return address.empty() || address == L"about:blank" ? site->asked : address;
}

void BrowserHost::resize(int width, int height) {
    if (!site)
        return;
    IOleInPlaceObject* inPlace = nullptr;
    if (FAILED(site->object->QueryInterface(IID_IOleInPlaceObject,
                                            reinterpret_cast<void**>(&inPlace))))
        return;
    RECT area{0, 0, width, height};
    inPlace->SetObjectRects(&area, &area);
    release(inPlace);
}

bool BrowserHost::translateAccelerator(MSG& message) {
    if (!site || message.message < WM_KEYFIRST || message.message > WM_KEYLAST)
        return false;
    if (message.hwnd != site->parent && !IsChild(site->parent, message.hwnd))
        return false;
    IOleInPlaceActiveObject* active = nullptr;
    if (FAILED(site->browser->QueryInterface(IID_IOleInPlaceActiveObject,
                                             reinterpret_cast<void**>(&active))))
        return false;
    bool taken = active->TranslateAccelerator(&message) == S_OK;
    release(active);
    return taken;
}
