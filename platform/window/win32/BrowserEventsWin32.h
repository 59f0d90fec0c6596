#pragma once

#include <functional>
#include <string>

#include <windows.h>

#include <ole2.h>

// The sink for the WebBrowser control's DWebBrowserEvents2, advised on its connection point.
// It hands on the two events the host keeps track of, each with the frame's browser object
// (the control itself for the top-level page) and the address, and refuses every download
// that would not be shown in place; every other event is accepted and ignored. A new sink holds one
// reference; the last Release deletes it.
class BrowserEvents final : public IDispatch {
  public:
    // A navigation reached its page (NavigateComplete2, DocumentComplete).
    std::function<void(IDispatch* frame, const std::wstring& address)> navigated;
    // A navigation failed (NavigateError) with the status the control gave.
    std::function<void(IDispatch* frame, const std::wstring& address, long status)> failed;

    BrowserEvents() = default;
    // Drops both callbacks; events that arrive later are ignored.
    void detach();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: events arrive through Invoke only.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override;

  private:
    ~BrowserEvents() = default;

    LONG references = 1;
};
