/*
 * Builds and runs a GTK message dialog from a Windows-style number. buttonsOf and iconOf decode
 * the button set and the icon from the style's masks. showMessageBox then adds the buttons in
 * order, picks the default from the default bits and decides whether the close button may answer.
 * It runs the dialog until a button answer arrives. openBox tracks the innermost box being shown;
 * each run saves and restores it, so nested boxes unwind in order, and openMessageBoxWindow
 * reports its X window.
 */
#include "platform/window/gtk/MessageBoxGtk.h"

#include <string>
#include <vector>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/diagnostics/Diagnostics.h"
#include "platform/window/WindowRuntime.h"
#include "platform/window/gtk/Utf8CrossingGtk.h"

namespace {

struct Button {
    const char* label; // GTK's own translations apply where GTK has the label
    int answer;
};

// An unknown button set is reported and falls back to OK, so every box has at least one button.
std::vector<Button> buttonsOf(int style) {
    const Button ok{"_OK", boxOk}, cancel{"_Cancel", boxCancel}, yes{"_Yes", boxYes},
        no{"_No", boxNo}, abort{"_Abort", boxAbort}, retry{"_Retry", boxRetry},
        ignore{"_Ignore", boxIgnore}, tryAgain{"_Try Again", boxTryAgain},
        resume{"C_ontinue", boxContinue};
    switch (style & BoxStyle::buttonsMask) {
    case BoxStyle::okCancel:
        return {ok, cancel};
    case BoxStyle::abortRetryIgnore:
        return {abort, retry, ignore};
    case BoxStyle::yesNoCancel:
        return {yes, no, cancel};
    case BoxStyle::yesNo:
        return {yes, no};
    case BoxStyle::retryCancel:
        return {retry, cancel};
    case BoxStyle::cancelTryContinue:
        return {cancel, tryAgain, resume};
    case BoxStyle::ok:
        return {ok};
    default:
        // Windows refuses such a box; here it still says its text, with OK.
        reportFailure("message box",
                      "style " + std::to_string(style) + " names no set of buttons; showing OK");
        return {ok};
    }
}

struct Icon {
    GtkMessageType type;
    const char* name;
};

// No icon bits, or an unknown value, gives a plain dialog with no image.
Icon iconOf(int style) {
    switch (style & BoxStyle::iconMask) {
    case BoxStyle::iconStop:
        return {GTK_MESSAGE_ERROR, "dialog-error"};
    case BoxStyle::iconQuestion:
        return {GTK_MESSAGE_QUESTION, "dialog-question"};
    case BoxStyle::iconExclamation:
        return {GTK_MESSAGE_WARNING, "dialog-warning"};
    case BoxStyle::iconInformation:
        return {GTK_MESSAGE_INFO, "dialog-information"};
    default:
        return {GTK_MESSAGE_OTHER, nullptr};
    }
}

GtkWidget* openBox = nullptr;

} // namespace

int showMessageBox(const Text& text, int style, const Text& title) {
    std::vector<Button> buttons = buttonsOf(style);
    Icon icon = iconOf(style);
    GtkWidget* box =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, icon.type, GTK_BUTTONS_NONE, nullptr);
    g_object_set(box, "text", utf8FromText(text).c_str(), nullptr);
    // An empty title is replaced by a fixed default title.
    gtk_window_set_title(GTK_WINDOW(box), utf8FromText(title.empty() ? "信息：" : title).c_str());
    if (icon.name) {
        // Message dialogs show no icon unless given one.
        GtkWidget* image = gtk_image_new_from_icon_name(icon.name, GTK_ICON_SIZE_DIALOG);
        gtk_widget_show(image);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box), image);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    for (const Button& button : buttons)
        gtk_dialog_add_button(GTK_DIALOG(box), g_dgettext("gtk30", button.label), button.answer);
    // Bits 8 and 9 choose the default. 0x100 shifts to index 1, the second button. 0x200 on a
    // Yes/No box gives index 2, past its two buttons, so it is reported and the first button is
    // used.
    std::size_t defaultIndex = static_cast<std::size_t>((style & BoxStyle::defaultMask) >> 8);
    if (defaultIndex >= buttons.size()) {
        reportFailure("message box", "style " + std::to_string(style) +
                                         " makes a missing button the default; the first is");
        defaultIndex = 0;
    }
    gtk_dialog_set_default_response(GTK_DIALOG(box), buttons[defaultIndex].answer);
    gtk_widget_grab_focus(
        gtk_dialog_get_widget_for_response(GTK_DIALOG(box), buttons[defaultIndex].answer));

    // Like Windows, the box closes without a button only when Cancel or a lone OK answers.
    int closeAnswer = -1;
    // Yes/No and Abort/Retry/Ignore have no Cancel and more than one button, so closeAnswer stays
    // -1 and the window offers no close button.
    for (const Button& button : buttons)
        if (button.answer == boxCancel)
            closeAnswer = boxCancel;
    if (buttons.size() == 1)
        closeAnswer = buttons[0].answer;
    gtk_window_set_deletable(GTK_WINDOW(box), closeAnswer >= 0);
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    // A box that blocks the program must not open behind a window that stays on top.
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);

    // The box that was shown when this one opened; restoring it afterwards makes
    // openMessageBoxWindow name it again once this one closes.
    GtkWidget* outerBox = openBox;
    openBox = box;
    int answer = -1;
    // gtk_dialog_run gives a negative response when the box is closed without a button. That
    // counts as closeAnswer, and when there is none the box runs again until a button, whose
    // answers are 0 or more, is chosen.
    while (answer < 0) {
        int response = gtk_dialog_run(GTK_DIALOG(box));
        answer = response >= 0 ? response : closeAnswer;
    }
    openBox = outerBox;
    gtk_widget_destroy(box);
    // The box is gone from the screen when the caller goes on, not a moment later.
    gdk_display_sync(gdk_display_get_default());
    return answer;
}

unsigned long openMessageBoxWindow() {
    // Until the dialog is realized it has no X window to report.
    if (!openBox || !gtk_widget_get_realized(openBox))
        return 0;
    return gdk_x11_window_get_xid(gtk_widget_get_window(openBox));
}
