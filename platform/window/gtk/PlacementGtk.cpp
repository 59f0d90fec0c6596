/*
 * Lets a GtkLayout give each child an exact rectangle. placeChild stores the wanted place on the
 * child, requests that size and puts or moves the child. After each allocation of the layout,
 * allocatePlaces reallocates every visible placed child to its stored place. Group box areas are
 * placement areas that also paint their styled background.
 */
#include "platform/window/gtk/PlacementGtk.h"

#include <algorithm>

namespace {

// The ScreenArea stored under this key lives on the child and is freed with it.
constexpr const char* placeKey = "quorvel-place";

// GtkLayout has just given its children their minimum sizes; give them their places instead.
void allocatePlaces(GtkWidget* area, GdkRectangle*, gpointer) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(area));
    for (GList* item = children; item; item = item->next) {
        auto* child = static_cast<GtkWidget*>(item->data);
        auto* place = static_cast<ScreenArea*>(g_object_get_data(G_OBJECT(child), placeKey));
        // Hidden children, and children never placed, keep the allocation the layout gave them.
        if (!place || !gtk_widget_get_visible(child))
            continue;
        GtkRequisition minimum;
        gtk_widget_get_preferred_size(child, &minimum, nullptr);
        GtkAllocation allocation{place->left, place->top, place->width, place->height};
        // Entries and buttons draw padding and borders that cannot shrink below their
        // minimum; only labels are cut to their place.
        if (!GTK_IS_LABEL(child)) {
            // For example, a button placed 40 by 10 that needs 60 by 30 gets 60 by 30 at its
            // place's corner.
            allocation.width = std::max(allocation.width, minimum.width);
            allocation.height = std::max(allocation.height, minimum.height);
        }
        gtk_widget_size_allocate(child, &allocation);
    }
    g_list_free(children);
}

gboolean paintBackground(GtkWidget* widget, cairo_t* cairo, gpointer) {
    gtk_render_background(gtk_widget_get_style_context(widget), cairo, 0, 0,
                          gtk_widget_get_allocated_width(widget),
                          gtk_widget_get_allocated_height(widget));
    // FALSE lets the children still draw over the background.
    return FALSE;
}

} // namespace

GtkWidget* newPlacementArea() {
    GtkWidget* area = gtk_layout_new(nullptr, nullptr);
    g_signal_connect_after(area, "size-allocate", G_CALLBACK(allocatePlaces), nullptr);
    return area;
}

void placeChild(GtkWidget* area, GtkWidget* child, const ScreenArea& wanted) {
    auto* place = static_cast<ScreenArea*>(g_object_get_data(G_OBJECT(child), placeKey));
    if (!place) {
        place = new ScreenArea{};
        g_object_set_data_full(G_OBJECT(child), placeKey, place,
                               [](gpointer data) { delete static_cast<ScreenArea*>(data); });
    }
    *place = {wanted.left, wanted.top, std::max(wanted.width, 0), std::max(wanted.height, 0)};
    gtk_widget_set_size_request(child, place->width, place->height);
    // gtk_layout_put only adds a child, so a child already in this area is moved instead.
    if (gtk_widget_get_parent(child) == area)
        gtk_layout_move(GTK_LAYOUT(area), child, place->left, place->top);
    else
        gtk_layout_put(GTK_LAYOUT(area), child, place->left, place->top);
    gtk_widget_queue_resize(child);
}

GtkWidget* newGroupBoxArea() {
    GtkWidget* area = newPlacementArea();
    gtk_style_context_add_class(gtk_widget_get_style_context(area), "quorvel-group-box");
    g_signal_connect(area, "draw", G_CALLBACK(paintBackground), nullptr);
    return area;
}
