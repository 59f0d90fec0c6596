/*
 * Translates between Windows virtual-key codes and X keysyms: contiguous runs (digits, letters,
 * keypad digits, F1 to F24) by offset arithmetic, every other key by a linear search of two fixed
 * tables. The forward direction uses namedKeys only, so each code yields one keysym, the left-hand
 * one for modifiers, while the reverse direction also accepts keysymAliases, folding right-hand
 * modifiers, keypad Enter and ISO_Left_Tab onto the same codes. virtualKeyOfEvent first looks the
 * hardware keycode up again with no modifiers and group 0, so Shift and the layout group do not
 * change its result.
 */
#include "platform/window/gtk/VirtualKeysGtk.h"

#include <X11/keysym.h>

namespace {

// One row of either table: a virtual-key code and the keysym it pairs with.
struct KeyPair {
    int virtualKey;
    unsigned long keysym;
};

// Keys whose codes are not a run of letters, digits or function keys.
constexpr KeyPair namedKeys[] = {
    {0x08, XK_BackSpace},  {0x09, XK_Tab},          {0x0C, XK_Clear},      {0x0D, XK_Return},
    {0x10, XK_Shift_L},    {0x11, XK_Control_L},    {0x12, XK_Alt_L},      {0x13, XK_Pause},
    {0x14, XK_Caps_Lock},  {0x1B, XK_Escape},       {0x20, XK_space},      {0x21, XK_Prior},
    {0x22, XK_Next},       {0x23, XK_End},          {0x24, XK_Home},       {0x25, XK_Left},
    {0x26, XK_Up},         {0x27, XK_Right},        {0x28, XK_Down},       {0x2C, XK_Print},
    {0x2D, XK_Insert},     {0x2E, XK_Delete},       {0x5B, XK_Super_L},    {0x5C, XK_Super_R},
    {0x5D, XK_Menu},       {0x6A, XK_KP_Multiply},  {0x6B, XK_KP_Add},     {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal}, {0x6F, XK_KP_Divide},    {0x90, XK_Num_Lock},   {0x91, XK_Scroll_Lock},
    {0xBA, XK_semicolon},  {0xBB, XK_equal},        {0xBC, XK_comma},      {0xBD, XK_minus},
    {0xBE, XK_period},     {0xBF, XK_slash},        {0xC0, XK_grave},      {0xDB, XK_bracketleft},
    {0xDC, XK_backslash},  {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
};

// Keys that the lookup from keysym also accepts, beside the table above.
constexpr KeyPair keysymAliases[] = {
    {0x0D, XK_KP_Enter},  {0x09, XK_ISO_Left_Tab}, {0x10, XK_Shift_R},
    {0x11, XK_Control_R}, {0x12, XK_Alt_R},        {0x12, XK_Meta_L},
};

} // namespace

unsigned long keysymFromVirtualKey(int virtualKey) {
    // Digit and letter codes equal their ASCII values; letters map to lowercase keysyms, e.g. 'C'
    // (0x43) gives XK_a + 2, XK_c.
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + (virtualKey - '0');
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + (virtualKey - 'A');
    // 0x60 to 0x69 map by offset, e.g. 0x63 gives XK_KP_3.
    if (virtualKey >= 0x60 && virtualKey <= 0x69) // numeric keypad 0-9
        return XK_KP_0 + (virtualKey - 0x60);
    // 24 codes, e.g. 0x7B gives XK_F1 + 11, XK_F12.
    if (virtualKey >= 0x70 && virtualKey <= 0x87) // F1-F24
        return XK_F1 + (virtualKey - 0x70);
    for (const KeyPair& pair : namedKeys)
        if (pair.virtualKey == virtualKey)
            return pair.keysym;
    return 0; // NoSymbol
}

int virtualKeyFromKeysym(unsigned long keysym) {
    if (keysym >= XK_0 && keysym <= XK_9)
        return static_cast<int>('0' + (keysym - XK_0));
    // Both cases give one code, as there is one key per letter: XK_q and XK_Q both give 'Q'.
    if (keysym >= XK_a && keysym <= XK_z)
        return static_cast<int>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z)
        return static_cast<int>('A' + (keysym - XK_A));
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return static_cast<int>(0x60 + (keysym - XK_KP_0));
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return static_cast<int>(0x70 + (keysym - XK_F1));
    for (const KeyPair& pair : namedKeys)
        if (pair.keysym == keysym)
            return pair.virtualKey;
    // Aliases are searched only after namedKeys, so a keysym found in both takes the main table's
    // code.
    for (const KeyPair& pair : keysymAliases)
        if (pair.keysym == keysym)
            return pair.virtualKey;
    return 0;
}

int virtualKeyOfEvent(const GdkEventKey* event) {
    guint keyval = event->keyval;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
    // Looking the keycode up with modifier state 0 and group 0 gives the unshifted key, e.g.
    // Shift+1 arrives as XK_exclam but comes back as XK_1.
    gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode,
                                        static_cast<GdkModifierType>(0), 0, &keyval, nullptr,
                                        nullptr, nullptr);
    return virtualKeyFromKeysym(keyval);
}

int shiftStateOfEvent(const GdkEventKey* event) {
    // Only Shift, Control and Mod1 (normally Alt) count; e.g. Ctrl+Alt gives 2 | 4 = 6.
    return ((event->state & GDK_SHIFT_MASK) ? 1 : 0) | ((event->state & GDK_CONTROL_MASK) ? 2 : 0) |
           ((event->state & GDK_MOD1_MASK) ? 4 : 0);
}
