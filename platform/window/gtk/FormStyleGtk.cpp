#include "platform/window/gtk/FormStyleGtk.h"

#include <gtk/gtk.h>

namespace {

// The form's texts are small: 9 points of a CJK font, as the Windows form was drawn, and
// entries and buttons without the theme's tall padding so that they fit their places.
constexpr const char* formStyle = R"css(
.quorvel-form label, .quorvel-form entry, .quorvel-form button {
    font-family: "WenQuanYi Zen Hei", sans-serif;
    font-size: 12px;
}
.quorvel-form entry { min-height: 0; padding-top: 0; padding-bottom: 0; }
.quorvel-form button { min-height: 0; min-width: 0; padding: 0 4px; }
.quorvel-group-box { background-color: @theme_bg_color; }
)css";

} // namespace

void installFormStyle() {
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, formStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}
