/*
 * Grabs key combinations on the X root window and turns their presses into callbacks. add maps a
 * virtual key to a keycode, learns the lock modifiers' masks once, grabs every lock combination
 * under an X error trap and, on the first success, installs filterRootEvent on the root window.
 * The filter passes each key event to takeKeyEvent, which matches keycode and held modifiers
 * against the stored hotkeys and queues a press for reportPress on the GLib idle queue. removeAll
 * ungrabs everything and removes the filter; the destructor calls it.
 */
#include "platform/window/gtk/GlobalHotkeysGtk.h"

#include <memory>
#include <string>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/diagnostics/Diagnostics.h"
#include "platform/window/gtk/VirtualKeysGtk.h"

namespace {

// Null when there is no default display or it is not X11; add refuses every hotkey then.
Display* xDisplay() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return nullptr;
    return gdk_x11_display_get_xdisplay(display);
}

// The modifier bits whose keys include the one carrying `keysym`; 0 when no key has it. With
// NumLock on Mod2, for example, the result is 1 << 4, that is 0x10.
unsigned maskOfKeysym(Display* display, KeySym keysym) {
    KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0)
        return 0;
    unsigned mask = 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[modifier * map->max_keypermod + k] == code)
                mask |= 1u << modifier;
    XFreeModifiermap(map);
    return mask;
}

// Other bits of `modifiers` are ignored: 5 gives ControlMask | Mod1Mask, and 8 gives 0, a grab
// with no modifier.
unsigned modifierMaskOf(int modifiers) {
    unsigned mask = 0;
    if (modifiers & 1)
        mask |= ControlMask;
    if (modifiers & 2)
        mask |= ShiftMask;
    if (modifiers & 4)
        mask |= Mod1Mask;
    return mask;
}

// Why no hotkey came of virtual key `virtualKey` with `modifiers`, for QUORVEL_DEBUG=1.
void reportRefusal(int modifiers, int virtualKey, const std::string& why) {
    reportFailure("hotkey", "virtual key " + std::to_string(virtualKey) + " with modifiers " +
                                std::to_string(modifiers) + ": " + why);
}

// The X server's own name of error `code`.
std::string xErrorText(Display* display, int code) {
    char text[128] = "";
    XGetErrorText(display, code, text, sizeof text);
    return std::to_string(code) + " " + text;
}

struct PendingPress {
    GlobalHotkeys::PressHandler onPress;
    int identifier;
};

gboolean reportPress(gpointer pending) {
    // Takes ownership of what takeKeyEvent allocated, so it is freed once the handler returns.
    std::unique_ptr<PendingPress> press(static_cast<PendingPress*>(pending));
    press->onPress(press->identifier);
    return G_SOURCE_REMOVE;
}

// Returning GDK_FILTER_REMOVE keeps GDK from handling a grabbed key any further.
GdkFilterReturn filterRootEvent(GdkXEvent* xEvent, GdkEvent*, gpointer hotkeys) {
    auto* event = static_cast<XEvent*>(xEvent);
    if (event->type != KeyPress && event->type != KeyRelease)
        return GDK_FILTER_CONTINUE;
    bool ours = static_cast<GlobalHotkeys*>(hotkeys)->takeKeyEvent(
        event->xkey.keycode, event->xkey.state, event->type == KeyPress);
    return ours ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

} // namespace

GlobalHotkeys::~GlobalHotkeys() {
    removeAll();
}

// Every combination of the lock modifiers, so that a lit NumLock or CapsLock does not hide
// the key from the grab.
void GlobalHotkeys::grab(const Hotkey& hotkey, bool on) const {
    Display* display = xDisplay();
    Window root = DefaultRootWindow(display);
    // Walks every subset of lockMasks once, from all of them down to 0: 0x12 gives 0x12, 0x10,
    // 0x02, 0. Without the break at 0, (0 - 1) & lockMasks would start over at the full mask.
    for (unsigned subset = lockMasks;; subset = (subset - 1) & lockMasks) {
        if (on)
            XGrabKey(display, static_cast<int>(hotkey.keycode), hotkey.modifierMask | subset, root,
                     False, GrabModeAsync, GrabModeAsync);
        else
            XUngrabKey(display, static_cast<int>(hotkey.keycode), hotkey.modifierMask | subset,
                       root);
        if (subset == 0)
            break;
    }
}

int GlobalHotkeys::add(int modifiers, int virtualKey, PressHandler onPress) {
    Display* display = xDisplay();
    if (!display) {
        reportRefusal(modifiers, virtualKey, "no X11 display");
        return 0;
    }
    KeySym keysym = keysymFromVirtualKey(virtualKey);
    KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (keycode == 0) {
        reportRefusal(modifiers, virtualKey, "no key of the keyboard map has it");
        return 0;
    }
    // Worked out at the first add that finds a keycode; LockMask is never 0, so the masks are not
    // looked up again.
    if (lockMasks == 0)
        lockMasks =
            LockMask | maskOfKeysym(display, XK_Num_Lock) | maskOfKeysym(display, XK_Scroll_Lock);
    Hotkey hotkey{nextIdentifier, keycode, modifierMaskOf(modifiers), std::move(onPress)};
    // Two grabs of the same combination would both match in takeKeyEvent, and only the first would
    // ever be reported.
    for (const Hotkey& held : hotkeys) {
        if (held.keycode == hotkey.keycode && held.modifierMask == hotkey.modifierMask) {
            reportRefusal(modifiers, virtualKey, "this program holds it already");
            return 0;
        }
    }

    GdkDisplay* gdkDisplay = gdk_display_get_default();
    // XGrabKey reports errors asynchronously; XSync inside the trap makes them arrive before the
    // pop reads them.
    gdk_x11_display_error_trap_push(gdkDisplay);
    grab(hotkey, true);
    XSync(display, False);
    if (int error = gdk_x11_display_error_trap_pop(gdkDisplay); error != 0) {
        reportRefusal(modifiers, virtualKey,
                      "the X server refused the grab (error " + xErrorText(display, error) +
                          "): another program holds the key");
        // Someone else holds the key: take back the combinations that did succeed.
        gdk_x11_display_error_trap_push(gdkDisplay);
        grab(hotkey, false);
        gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
        return 0;
    }
    if (!filtering) {
        // The filter keeps `this`, so it must be removed before the object goes; removeAll does
        // that.
        gdk_window_add_filter(gdk_get_default_root_window(), filterRootEvent, this);
        filtering = true;
    }
    hotkeys.push_back(std::move(hotkey));
    // Identifiers only grow and are never reused, even after removeAll.
    return nextIdentifier++;
}

void GlobalHotkeys::removeAll() {
    // Nothing grabbed and no filter: a second call, or the destructor after removeAll, does
    // nothing.
    if (hotkeys.empty() && !filtering)
        return;
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (gdkDisplay) {
        gdk_x11_display_error_trap_push(gdkDisplay);
        for (const Hotkey& hotkey : hotkeys)
            grab(hotkey, false);
        gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    }
    hotkeys.clear();
    if (filtering) {
        gdk_window_remove_filter(gdk_get_default_root_window(), filterRootEvent, this);
        filtering = false;
    }
}

bool GlobalHotkeys::takeKeyEvent(unsigned keycode, unsigned state, bool press) {
    // Lock bits are stripped, so a press with NumLock lit still equals a mask stored without it,
    // and only Shift, Control and Alt take part.
    unsigned held = state & ~lockMasks & (ShiftMask | ControlMask | Mod1Mask);
    for (const Hotkey& hotkey : hotkeys) {
        if (hotkey.keycode != keycode || hotkey.modifierMask != held)
            continue;
        if (press) {
            // Reported as an event of its own, like a posted message, not inside GDK's filter.
            auto* pending = new PendingPress{hotkey.onPress, hotkey.identifier};
            g_idle_add_full(G_PRIORITY_DEFAULT, reportPress, pending, nullptr);
        }
        // A matching release is also taken from GDK, but only presses are reported.
        return true;
    }
    return false;
}
