// The main window's settings: how it opens, what its menu does, what closing saves.
#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "tests/app/RecordingRuntime.h"

namespace {

// Captions of the address bar's context menu items that the tests look up: the remember check, the
// opacity submenu and the restore-defaults command.
const Text remember = "记住窗口位置和大小", opacity = "透明度", defaults = "恢复默认";

// Matches RecordingRuntime's default monitor: a 1280 x 1024 work area at the origin.
const ScreenArea primary{0, 0, 1280, 1024};

// A settings file with remember on, keyed by the names the window reads; opacity is 100 unless
// given.
SettingValues remembered(int left, int top, int width, int height, int percent = 100) {
    return {{"remember", "1"},
            {"opacity", std::to_string(percent)},
            {"left", std::to_string(left)},
            {"top", std::to_string(top)},
            {"width", std::to_string(width)},
            {"height", std::to_string(height)}};
}

std::vector<MenuItem> barMenu(const WindowForm& form) {
    // Calls the AddressBar's contextMenu callback, so each call builds the menu afresh from the
    // current state; gives an empty list when the form has no such control or menu.
    for (const ControlForm& control : form.controls)
        if (control.id == Control::AddressBar && control.contextMenu)
            return control.contextMenu();
    return {};
}

// The item at `path` of captions; null when there is none.
const MenuItem* find(const std::vector<MenuItem>& items, const std::vector<Text>& path) {
    const std::vector<MenuItem>* level = &items;
    const MenuItem* found = nullptr;
    // Matches one caption per level and then descends into the match's items; when captions
    // repeat, the last match wins, and an empty path gives null because `found` starts as null.
    for (const Text& caption : path) {
        found = nullptr;
        for (const MenuItem& item : *level)
            if (item.caption == caption)
                found = &item;
        if (!found)
            return nullptr;
        level = &found->items;
    }
    return found;
}

// The menu as a person reads it: "[x]" a check, "(x)" a radio item, submenus in braces.
Text describe(const std::vector<MenuItem>& items) {
    // For example, the opacity submenu gives "透明度 {(x) 100 % | ( ) 90 % | ...}"; items are joined
    // by " | ", and an item of any other kind shows only its caption.
    Text line;
    for (const MenuItem& item : items) {
        if (!line.empty())
            line += " | ";
        if (item.kind == MenuItemKind::Check)
            line += item.checked ? "[x] " : "[ ] ";
        if (item.kind == MenuItemKind::Radio)
            line += item.checked ? "(x) " : "( ) ";
        line += item.caption;
        if (item.kind == MenuItemKind::Submenu)
            line += " {" + describe(item.items) + "}";
    }
    return line;
}

// The window's frame as the runtime reports it.
void standAt(RecordingRuntime& runtime, ScreenArea frame) {
    // The frame is served through readProperty, so mainWindowForm and the closing handler read it
    // as the window's current place.
    runtime.properties[{Control::MainWindow, Property::left}] = frame.left;
    runtime.properties[{Control::MainWindow, Property::top}] = frame.top;
    runtime.properties[{Control::MainWindow, Property::width}] = frame.width;
    runtime.properties[{Control::MainWindow, Property::height}] = frame.height;
}

TextArray settingsWrites(const TextArray& log) {
    TextArray writes;
    // rfind from position 0 only matches at the start, so this keeps lines beginning with
    // "settings" or "opacity" and drops everything else.
    for (const Text& line : log)
        if (line.rfind("settings", 0) == 0 || line.rfind("opacity", 0) == 0)
            writes.push_back(line);
    return writes;
}

TEST(WindowSettings, TheWindowOpensAsTheSavedSettingsSay) {
    struct Case {
        const char* name;
        SettingValues file;
        std::vector<ScreenArea> monitors;
        ScreenArea opened; // left and top only when not centred
        bool centred;
        int opacity;
    };
    // The frame expected whenever the saved place is not used; those cases are centred, so only
    // the 685 x 485 size is compared.
    const ScreenArea asToday{0, 0, 685, 485};
    // A second monitor to the right of the primary, starting at x 1280.
    const ScreenArea right{1280, 0, 1920, 1080};
    // The half-on rule traced: at left 880, an 800-wide window spans 880 to 1680, so 400 columns,
    // exactly half, lie on the 1280-wide primary and the place is kept; at 881 only 399 do, so the
    // window is centred. Top -300 leaves 300 of 600 rows on screen, and -301 leaves 299. A window
    // too large is cut to the work area, 1280 x 997. A zero or huge size, or a file cut off before
    // the size, falls back to the default frame.
    const Case cases[] = {
        {"no file", {}, {primary}, asToday, true, 100},
        {"defaults saved", {{"remember", "0"}, {"opacity", "100"}}, {primary}, asToday, true, 100},
        {"translucent", {{"remember", "0"}, {"opacity", "70"}}, {primary}, asToday, true, 70},
        {"remembered place",
         remembered(100, 50, 800, 600, 80),
         {primary},
         {100, 50, 800, 600},
         false,
         80},
        {"a place, no longer remembered",
         {{"remember", "0"}, {"left", "100"}, {"top", "50"}, {"width", "800"}, {"height", "600"}},
         {primary},
         asToday,
         true,
         100},
        {"on the second monitor",
         remembered(1500, 100, 800, 600),
         {primary, right},
         {1500, 100, 800, 600},
         false,
         100},
        {"the second monitor removed",
         remembered(1500, 100, 800, 600),
         {primary},
         {0, 0, 800, 600},
         true,
         100},
        // Centred, cut to the primary's work area below its panel.
        {"larger than the monitor left",
         remembered(1300, 0, 2000, 1500),
         {{0, 27, 1280, 997}},
         {0, 0, 1280, 997},
         true,
         100},
        // Half the window on the monitor is enough; a column less is not.
        {"exactly half on",
         remembered(880, 0, 800, 600),
         {primary},
         {880, 0, 800, 600},
         false,
         100},
        {"a column less than half",
         remembered(881, 0, 800, 600),
         {primary},
         {0, 0, 800, 600},
         true,
         100},
        {"half above the top",
         remembered(100, -300, 800, 600),
         {primary},
         {100, -300, 800, 600},
         false,
         100},
        {"a row more above the top",
         remembered(100, -301, 800, 600),
         {primary},
         {0, 0, 800, 600},
         true,
         100},
        {"no monitor known", remembered(100, 50, 800, 600), {}, {0, 0, 800, 600}, true, 100},
        // Nonsense takes the defaults, value by value.
        {"corrupt values",
         {{"remember", "yes"}, {"opacity", "85"}, {"left", "abc"}, {"width", "-3"}},
         {primary},
         asToday,
         true,
         100},
        {"opacity written otherwise", {{"opacity", "080"}}, {primary}, asToday, true, 100},
        {"opacity with its sign", {{"opacity", "80 %"}}, {primary}, asToday, true, 100},
        {"truncated after the top",
         {{"remember", "1"}, {"opacity", "90"}, {"left", "100"}, {"top", "50"}},
         {primary},
         asToday,
         true,
         90},
        {"no size", remembered(100, 50, 0, 600), {primary}, asToday, true, 100},
        {"beyond any screen", remembered(100, 50, 800, 600000), {primary}, asToday, true, 100},
    };
    for (const Case& c : cases) {
        RecordingRuntime runtime;
        runtime.settings = c.file;
        runtime.monitors = c.monitors;
        WindowForm form = mainWindowForm(runtime);
        // Left and top are compared only when the window is not centred; size and opacity are
        // checked in every case.
        EXPECT_EQ(form.centred, c.centred) << c.name;
        if (!c.centred) {
            EXPECT_EQ(form.left, c.opened.left) << c.name;
            EXPECT_EQ(form.top, c.opened.top) << c.name;
        }
        EXPECT_EQ(form.width, c.opened.width) << c.name;
        EXPECT_EQ(form.height, c.opened.height) << c.name;
        EXPECT_EQ(form.opacity, c.opacity) << c.name;
        // Opening changes nothing.
        EXPECT_EQ(runtime.log, TextArray{}) << c.name;
        // The stored settings must still equal the file as given, so opening neither repairs nor
        // rewrites corrupt values.
        EXPECT_EQ(runtime.settings, c.file) << c.name;
    }
}

TEST(WindowSettings, MenuChoicesTakeEffectAtOnceAndAreSaved) {
    struct Case {
        const char* name;
        SettingValues file;
        bool writable;
        std::vector<std::vector<Text>> choices;
        TextArray effects;
        Text menuAfter;
    };
    // The menu with nothing chosen, remember unchecked and 100 % selected; "remembering, then not"
    // and "back to the defaults" must return to it.
    const Text asNew =
        "[ ] 记住窗口位置和大小 | 透明度 {(x) 100 % | ( ) 90 % | ( ) 80 % | ( ) 70 % | "
        "( ) 60 %} | 恢复默认";
    // Remembering saves the frame from standAt, 120, 40, 700 x 500, with every key in name order.
    // An opacity choice first logs the effect "opacity N" and then saves it. Restoring defaults
    // sets opacity back to 100 and remember to 0, even from a file holding 60.
    const Case cases[] = {
        {"an opacity",
         {},
         true,
         {{opacity, "80 %"}},
         {"opacity 80", "settings opacity=80 remember=0"},
         "[ ] 记住窗口位置和大小 | 透明度 {( ) 100 % | ( ) 90 % | (x) 80 % | ( ) 70 % | "
         "( ) 60 %} | 恢复默认"},
        // The window stands at 120, 40 with a frame of 700 x 500.
        {"remembering",
         {},
         true,
         {{remember}},
         {"settings height=500 left=120 opacity=100 remember=1 top=40 width=700"},
         "[x] 记住窗口位置和大小 | 透明度 {(x) 100 % | ( ) 90 % | ( ) 80 % | ( ) 70 % | "
         "( ) 60 %} | 恢复默认"},
        {"remembering, then not",
         {},
         true,
         {{remember}, {remember}},
         {"settings height=500 left=120 opacity=100 remember=1 top=40 width=700",
          "settings opacity=100 remember=0"},
         asNew},
        {"back to the defaults",
         remembered(5, 6, 700, 500, 60),
         true,
         {{defaults}},
         {"opacity 100", "settings opacity=100 remember=0"},
         asNew},
        // The choice holds for this run though it cannot be kept.
        {"a folder that cannot be written",
         {},
         false,
         {{opacity, "60 %"}},
         {"opacity 60", "settings opacity=60 remember=0 refused"},
         "[ ] 记住窗口位置和大小 | 透明度 {( ) 100 % | ( ) 90 % | ( ) 80 % | ( ) 70 % | "
         "(x) 60 %} | 恢复默认"},
    };
    for (const Case& c : cases) {
        RecordingRuntime runtime;
        runtime.settings = c.file;
        runtime.settingsWritable = c.writable;
        // Every case stands the window at 120, 40 with a 700 x 500 frame, the numbers the expected
        // remember lines carry.
        standAt(runtime, {120, 40, 700, 500});
        WindowForm form = mainWindowForm(runtime);
        for (const std::vector<Text>& path : c.choices) {
            // Each opening asks afresh, as the user's right click does.
            std::vector<MenuItem> menu = barMenu(form);
            // A path such as {opacity, "80 %"} picks an item inside the submenu; ASSERT ends the
            // case when the item is missing or has no chosen callback.
            const MenuItem* item = find(menu, path);
            ASSERT_TRUE(item && item->chosen) << c.name << " " << path.back();
            // The next choice builds a new menu, so a second remember toggle sees the checked
            // state the first one left.
            item->chosen();
        }
        // Only settings and opacity lines are compared; any other lines the choices log are
        // ignored.
        EXPECT_EQ(settingsWrites(runtime.log), c.effects) << c.name;
        // The menu is built once more after all choices, to show its checks follow the choices
        // even when saving was refused.
        EXPECT_EQ(describe(barMenu(form)), c.menuAfter) << c.name;
    }
}

TEST(WindowSettings, ClosingSavesThePlaceOnlyWhileItIsRemembered) {
    struct Case {
        const char* name;
        SettingValues file;
        TextArray effects;
    };
    // With remember on, closing saves the current frame, 120, 40, 700 x 500, over the file's 5, 6,
    // 300 x 200 and keeps opacity 90; with remember off, or with no file, nothing is written.
    const Case cases[] = {
        // Everything else was saved when it changed: no file appears unasked.
        {"not remembered", {{"remember", "0"}, {"opacity", "90"}}, {}},
        {"no file", {}, {}},
        {"remembered",
         remembered(5, 6, 300, 200, 90),
         {"settings height=500 left=120 opacity=90 remember=1 top=40 width=700"}},
    };
    for (const Case& c : cases) {
        RecordingRuntime runtime;
        runtime.settings = c.file;
        standAt(runtime, {120, 40, 700, 500});
        WindowForm form = mainWindowForm(runtime);
        // ASSERT ends the case before the call when the form has no closing handler.
        ASSERT_TRUE(form.closing) << c.name;
        form.closing();
        EXPECT_EQ(settingsWrites(runtime.log), c.effects) << c.name;
    }
}

} // namespace
