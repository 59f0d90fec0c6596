#include "platform/window/win32/BrowserEventsWin32.h"

#include <exdisp.h>
#include <exdispid.h>

namespace {

// Argument `index` in the event's own order (DISPPARAMS holds them last first), through
// any by-reference VARIANT; null when the event brought fewer.
const VARIANT* argument(const DISPPARAMS* parameters, UINT index) {
    if (!parameters || index >= parameters->cArgs || parameters->cNamedArgs != 0)
        return nullptr;
    const VARIANT* value = &parameters->rgvarg[parameters->cArgs - 1 - index];
    if (V_VT(value) == (VT_VARIANT | VT_BYREF))
        value = V_VARIANTREF(value);
    return value;
}

IDispatch* frameArgument(const DISPPARAMS* parameters) {
    const VARIANT* value = argument(parameters, 0);
    return value && V_VT(value) == VT_DISPATCH ? V_DISPATCH(value) : nullptr;
}

std::wstring addressArgument(const DISPPARAMS* parameters) {
    const VARIANT* value = argument(parameters, 1);
    if (!value || V_VT(value) != VT_BSTR || !V_BSTR(value))
        return {};
    return std::wstring(V_BSTR(value), SysStringLen(V_BSTR(value)));
}

long statusArgument(const DISPPARAMS* parameters) {
    const VARIANT* value = argument(parameters, 3);
    VARIANT number;
    VariantInit(&number);
    if (!value || FAILED(VariantChangeType(&number, const_cast<VARIANT*>(value), 0, VT_I4)))
        return 0;
    return V_I4(&number);
}

// FileDownload(ActiveDocument, Cancel): nothing is ever saved from the player area. A
// response the control cannot show in place (a Flash movie, now that Windows has no Flash
// Player) would otherwise ask the user where to save it; the area stays blank instead.
void cancelSaving(const DISPPARAMS* parameters) {
    const VARIANT* inPlace = argument(parameters, 0);
    const VARIANT* cancel = argument(parameters, 1);
    if (inPlace && V_VT(inPlace) == VT_BOOL && V_BOOL(inPlace) != VARIANT_FALSE)
        return;
    if (cancel && V_VT(cancel) == (VT_BOOL | VT_BYREF) && V_BOOLREF(cancel))
        *V_BOOLREF(cancel) = VARIANT_TRUE;
}

} // namespace

void BrowserEvents::detach() {
    navigated = nullptr;
    failed = nullptr;
}

HRESULT BrowserEvents::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG BrowserEvents::AddRef() {
    return InterlockedIncrement(&references);
}

ULONG BrowserEvents::Release() {
    LONG left = InterlockedDecrement(&references);
    if (left == 0)
        delete this;
    return left;
}

HRESULT BrowserEvents::GetTypeInfoCount(UINT* count) {
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT BrowserEvents::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT BrowserEvents::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT BrowserEvents::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*,
                              EXCEPINFO*, UINT*) {
    // A callback may end the host and with it this sink's last outside reference; the copies
    // and the reference held here outlive that.
    AddRef();
    if (member == DISPID_NAVIGATECOMPLETE2 || member == DISPID_DOCUMENTCOMPLETE) {
        if (auto callback = navigated)
            callback(frameArgument(parameters), addressArgument(parameters));
    } else if (member == DISPID_NAVIGATEERROR) {
        if (auto callback = failed)
            callback(frameArgument(parameters), addressArgument(parameters),
                     statusArgument(parameters));
    } else if (member == DISPID_FILEDOWNLOAD) {
        cancelSaving(parameters);
    }
    Release();
    return S_OK;
}
