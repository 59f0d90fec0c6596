#include "platform/window/gtk/ContextMenuGtk.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/window/gtk/Utf8CrossingGtk.h"

namespace {

using Runner = std::function<void(const std::function<void()>&)>;

// What a shown menu needs while it is open: its items (their actions) and the way to run them.
struct MenuData {
    std::vector<MenuItem> items;
    Runner run;
};

constexpr char runKey[] = "quorvel-run";

GtkWidget* shownMenu = nullptr;

void onActivate(GtkMenuItem* widget, gpointer item) {
    auto* menuItem = static_cast<const MenuItem*>(item);
    auto* run = static_cast<const Runner*>(g_object_get_data(G_OBJECT(widget), runKey));
    // A radio item that gives way to the chosen one is activated too, and is then off.
    if (GTK_IS_RADIO_MENU_ITEM(widget) &&
        !gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget)))
        return;
    if (run && menuItem->chosen)
        (*run)(menuItem->chosen);
}

GtkWidget* buildMenu(const std::vector<MenuItem>& items, const Runner& run) {
    GtkWidget* menu = gtk_menu_new();
    GSList* radioGroup = nullptr;
    std::vector<std::pair<GtkWidget*, const MenuItem*>> choosable;
    for (const MenuItem& item : items) {
        std::string caption = utf8FromText(item.caption);
        GtkWidget* widget = nullptr;
        switch (item.kind) {
        case MenuItemKind::Command:
        case MenuItemKind::Submenu:
            widget = gtk_menu_item_new_with_label(caption.c_str());
            break;
        case MenuItemKind::Check:
            widget = gtk_check_menu_item_new_with_label(caption.c_str());
            break;
        case MenuItemKind::Radio:
            widget = gtk_radio_menu_item_new_with_label(radioGroup, caption.c_str());
            radioGroup = gtk_radio_menu_item_get_group(GTK_RADIO_MENU_ITEM(widget));
            break;
        }
        if (item.kind == MenuItemKind::Check || item.kind == MenuItemKind::Radio)
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
        if (item.kind == MenuItemKind::Submenu)
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), buildMenu(item.items, run));
        else
            choosable.emplace_back(widget, &item);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    }
    // Only now: setting a radio item activates the one it turns off, and showing the state
    // must choose nothing.
    for (auto [widget, item] : choosable) {
        g_object_set_data(G_OBJECT(widget), runKey, const_cast<Runner*>(&run));
        g_signal_connect(widget, "activate", G_CALLBACK(onActivate), const_cast<MenuItem*>(item));
    }
    gtk_widget_show_all(menu);
    return menu;
}

gboolean destroyMenu(gpointer menu) {
    if (shownMenu == menu)
        shownMenu = nullptr;
    gtk_widget_destroy(GTK_WIDGET(menu));
    g_object_unref(menu);
    return G_SOURCE_REMOVE;
}

} // namespace

void showContextMenu(const std::vector<MenuItem>& items, GtkWidget* owner, const GdkEvent* trigger,
                     std::function<void(const std::function<void()>&)> run) {
    if (items.empty())
        return;
    if (shownMenu)
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(shownMenu));
    auto* data = new MenuData{items, std::move(run)};
    GtkWidget* menu = buildMenu(data->items, data->run);
    g_object_ref_sink(menu);
    g_object_set_data_full(G_OBJECT(menu), "quorvel-menu", data,
                           [](gpointer held) { delete static_cast<MenuData*>(held); });
    // The chosen item is activated after the menu closes: destroy it once that has run.
    g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* closed, gpointer) {
                         g_idle_add(destroyMenu, closed);
                     }),
                     nullptr);
    gtk_menu_attach_to_widget(GTK_MENU(menu), owner, nullptr);
    shownMenu = menu;
    if (trigger) {
        gtk_menu_popup_at_pointer(GTK_MENU(menu), trigger);
        return;
    }
    gtk_menu_popup_at_widget(GTK_MENU(menu), owner, GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST,
                             nullptr);
    // Opened from the keyboard, the keyboard goes on in it.
    gtk_menu_shell_select_first(GTK_MENU_SHELL(menu), FALSE);
}

GtkWidget* openContextMenu() {
    return shownMenu;
}
