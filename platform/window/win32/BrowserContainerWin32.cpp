/*
 * Answers the control's OLE calls for the one child window held in `window`. Every interface query
 * returns this same object, cast to the base that carries the asked-for interface, with a
 * reference added, so the client site, in-place site, frame and UI handler share one count. Most
 * calls simply accept with S_OK or decline with E_NOTIMPL or S_FALSE. Only GetWindow,
 * CanInPlaceActivate and GetWindowContext read `window`, and each falls back to a failure or empty
 * values once detach has set it to null.
 */
#include "platform/window/win32/BrowserContainerWin32.h"

BrowserContainer::BrowserContainer(HWND window) : window(window) {}

HRESULT BrowserContainer::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    // A direct cast to IOleWindow or IOleInPlaceUIWindow would be ambiguous, since more than one
    // base derives from them; casting through one named base picks a single vtable, and the shared
    // methods are implemented once either way.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite)
        *object = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
        *object = static_cast<IOleInPlaceSite*>(this);
    else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
        *object = static_cast<IOleInPlaceFrame*>(this);
    else if (iid == IID_IDocHostUIHandler)
        *object = static_cast<IDocHostUIHandler*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The reference added here belongs to the caller, which releases it.
    AddRef();
    return S_OK;
}

ULONG BrowserContainer::AddRef() {
    // Interlocked, so a reference taken or dropped on another thread still leaves the count exact.
    return InterlockedIncrement(&references);
}

ULONG BrowserContainer::Release() {
    LONG left = InterlockedDecrement(&references);
    // Once the count reaches 0 the object is gone, so nothing after the delete may touch a member;
    // the local `left` is returned instead.
    if (left == 0)
        delete this;
    return left;
}

// The client site: there is no document to save and no container to enumerate.
HRESULT BrowserContainer::SaveObject() {
    return E_NOTIMPL;
}

HRESULT BrowserContainer::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker)
        *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT BrowserContainer::GetContainer(IOleContainer** container) {
    if (container)
        *container = nullptr;
    // E_NOINTERFACE rather than E_NOTIMPL: there is no container object at all. The out-parameter
    // is nulled first so the caller never reads garbage.
    return E_NOINTERFACE;
}

HRESULT BrowserContainer::ShowObject() {
    return S_OK;
}

HRESULT BrowserContainer::OnShowWindow(WINBOOL) {
    return S_OK;
}

HRESULT BrowserContainer::RequestNewObjectLayout() {
    return E_NOTIMPL;
}

HRESULT BrowserContainer::GetWindow(HWND* result) {
    if (!result)
        return E_POINTER;
    *result = window;
    // After detach the out-parameter is still written, as null, and E_FAIL tells the control there
    // is no window.
    return window ? S_OK : E_FAIL;
}

HRESULT BrowserContainer::ContextSensitiveHelp(WINBOOL) {
    return E_NOTIMPL;
}

// The in-place site: the control fills our window's client area.
HRESULT BrowserContainer::CanInPlaceActivate() {
    // S_FALSE after detach refuses activation without reporting an error.
    return window ? S_OK : S_FALSE;
}

HRESULT BrowserContainer::OnInPlaceActivate() {
    return S_OK;
}

HRESULT BrowserContainer::OnUIActivate() {
    return S_OK;
}

HRESULT BrowserContainer::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                           RECT* position, RECT* clip,
                                           OLEINPLACEFRAMEINFO* frameInfo) {
    if (!frame || !document || !position || !clip || !frameInfo)
        return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The frame handed out is this same object, so it carries a reference the caller releases; the
    // document window is null, as there is no separate one.
    AddRef();
    *document = nullptr;
    // After detach both rectangles stay all zero, so the control is placed in an empty area.
    RECT area{};
    if (window)
        GetClientRect(window, &area);
    *position = area;
    *clip = area;
    // The caller has set cb; the rest is ours to fill.
    frameInfo->fMDIApp = FALSE;
    // Found by walking up from our child window, for example to the main window that holds it.
    frameInfo->hwndFrame = window ? GetAncestor(window, GA_ROOT) : nullptr;
    frameInfo->haccel = nullptr;
    // No accelerator table is offered, so the entry count is 0 to match the null handle.
    frameInfo->cAccelEntries = 0;
    return S_OK;
}

HRESULT BrowserContainer::Scroll(SIZE) {
    return E_NOTIMPL;
}

HRESULT BrowserContainer::OnUIDeactivate(WINBOOL) {
    return S_OK;
}

HRESULT BrowserContainer::OnInPlaceDeactivate() {
    return S_OK;
}

HRESULT BrowserContainer::DiscardUndoState() {
    return E_NOTIMPL;
}

HRESULT BrowserContainer::DeactivateAndUndo() {
    return E_NOTIMPL;
}

// The host decides the control's size (BrowserHost::resize); a wish of the page is ignored.
HRESULT BrowserContainer::OnPosRectChange(const RECT*) {
    return S_OK;
}

// The frame: no toolbars, menus or status bar to share with the control.
HRESULT BrowserContainer::GetBorder(RECT*) {
    // The control gets no border space, so it keeps none for toolbars.
    return INPLACE_E_NOTOOLSPACE;
}

HRESULT BrowserContainer::RequestBorderSpace(const BORDERWIDTHS*) {
    return INPLACE_E_NOTOOLSPACE;
}

HRESULT BrowserContainer::SetBorderSpace(const BORDERWIDTHS*) {
    return OLE_E_INVALIDRECT;
}

HRESULT BrowserContainer::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) {
    return S_OK;
}

HRESULT BrowserContainer::InsertMenus(HMENU, OLEMENUGROUPWIDTHS*) {
    return E_NOTIMPL;
}

HRESULT BrowserContainer::SetMenu(HMENU, HOLEMENU, HWND) {
    return S_OK;
}

HRESULT BrowserContainer::RemoveMenus(HMENU) {
    return E_NOTIMPL;
}

HRESULT BrowserContainer::SetStatusText(LPCOLESTR) {
    return S_OK;
}

HRESULT BrowserContainer::EnableModeless(WINBOOL) {
    return S_OK;
}

HRESULT BrowserContainer::TranslateAccelerator(MSG*, WORD) {
    // S_FALSE: the frame takes no keystroke, so the control handles it itself.
    return S_FALSE;
}

// The document host: the page's own context menu, as on Linux, and no sunken border
// around the player.
HRESULT BrowserContainer::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) {
    // S_FALSE means the host showed no menu, so the control shows its own; S_OK would suppress it.
    return S_FALSE;
}

HRESULT BrowserContainer::GetHostInfo(DOCHOSTUIINFO* info) {
    if (!info)
        return E_POINTER;
    // Overwrites whatever flags the caller put there; without a no-scroll flag the page keeps its
    // scroll bars.
    info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

HRESULT BrowserContainer::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*,
                                 IOleInPlaceFrame*, IOleInPlaceUIWindow*) {
    return S_OK;
}

HRESULT BrowserContainer::HideUI() {
    return S_OK;
}

HRESULT BrowserContainer::UpdateUI() {
    return S_OK;
}

HRESULT BrowserContainer::OnDocWindowActivate(WINBOOL) {
    return S_OK;
}

HRESULT BrowserContainer::OnFrameWindowActivate(WINBOOL) {
    return S_OK;
}

HRESULT BrowserContainer::ResizeBorder(const RECT*, IOleInPlaceUIWindow*, WINBOOL) {
    return S_OK;
}

HRESULT BrowserContainer::TranslateAccelerator(MSG*, const GUID*, DWORD) {
    return S_FALSE;
}

HRESULT BrowserContainer::GetOptionKeyPath(LPOLESTR* key, DWORD) {
    if (key)
        *key = nullptr;
    // A null key with S_FALSE leaves the control on its default settings.
    return S_FALSE;
}

HRESULT BrowserContainer::GetDropTarget(IDropTarget*, IDropTarget** replacement) {
    if (replacement)
        *replacement = nullptr;
    // The null replacement keeps the control's own drop target.
    return E_NOTIMPL;
}

HRESULT BrowserContainer::GetExternal(IDispatch** external) {
    if (external)
        *external = nullptr;
    // Nothing is offered to the page as its external object.
    return S_FALSE;
}

HRESULT BrowserContainer::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) {
    if (translated)
        *translated = nullptr;
    // The address is used as the control gave it.
    return S_FALSE;
}

HRESULT BrowserContainer::FilterDataObject(IDataObject*, IDataObject** replacement) {
    if (replacement)
        *replacement = nullptr;
    // The data object goes on unchanged.
    return S_FALSE;
}
