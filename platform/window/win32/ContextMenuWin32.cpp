#include "platform/window/win32/ContextMenuWin32.h"

#include <string>

#include "platform/window/win32/WideTextWin32.h"

namespace {

// Adds `items` to `menu`; each item that can be chosen is numbered by its place in `choices`,
// from 1.
void addItems(HMENU menu, const std::vector<MenuItem>& items,
              std::vector<const MenuItem*>& choices) {
    UINT position = 0;
    for (const MenuItem& item : items) {
        std::wstring caption = wideFromText(item.caption);
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_ID;
        info.fType = MFT_STRING | (item.kind == MenuItemKind::Radio ? MFT_RADIOCHECK : 0);
        bool checkable = item.kind == MenuItemKind::Check || item.kind == MenuItemKind::Radio;
        info.fState = checkable && item.checked ? MFS_CHECKED : MFS_UNCHECKED;
        info.dwTypeData = caption.data();
        if (item.kind == MenuItemKind::Submenu) {
            info.fMask |= MIIM_SUBMENU;
            info.hSubMenu = CreatePopupMenu();
            addItems(info.hSubMenu, item.items, choices);
        } else {
            choices.push_back(&item);
            info.wID = static_cast<UINT>(choices.size());
        }
        InsertMenuItemW(menu, position++, TRUE, &info);
    }
}

} // namespace

void showContextMenu(const std::vector<MenuItem>& shownItems, HWND owner, int x, int y,
                     const std::function<void(const std::function<void()>&)>& run) {
    if (shownItems.empty())
        return;
    // The items' actions outlive whatever the caller held them in while the menu is open.
    std::vector<MenuItem> items = shownItems;
    std::vector<const MenuItem*> choices;
    HMENU menu = CreatePopupMenu();
    addItems(menu, items, choices);
    // The owner must be the foreground window, or the menu would not close on a click outside.
    SetForegroundWindow(owner);
    UINT chosen = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0, owner, nullptr));
    DestroyMenu(menu); // its submenus with it
    if (chosen > 0 && chosen <= choices.size() && choices[chosen - 1]->chosen)
        run(choices[chosen - 1]->chosen);
}
