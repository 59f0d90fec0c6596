/*
 * Reads, saves and applies the window settings, kept as name-to-text pairs in the runtime's store.
 * Reading checks every value strictly, so a store that is damaged or edited by hand falls back to
 * the default field by field. Saving always writes the remember flag and the opacity, and writes
 * the four frame values only while the place is remembered and known. Applying decides at start-up
 * whether the remembered frame is reused: it is only if at least half of it lies on one monitor's
 * work area.
 */
#include "app/WindowSettings.h"

#include <algorithm>
#include <string>

namespace {

constexpr char rememberName[] = "remember";
constexpr char opacityName[] = "opacity";
constexpr char leftName[] = "left", topName[] = "top", widthName[] = "width",
               heightName[] = "height";

// Beyond any screen: a file that says more is nonsense.
constexpr int farthest = 100000;

// The integer `values` hold under `name`, written as saveWindowSettings writes it; false when
// it is missing or written otherwise ("080", "8O", "80 %").
bool readInteger(const SettingValues& values, const char* name, int& number) {
    auto found = values.find(name);
    if (found == values.end())
        return false;
    // Converting back with to_string lets only the canonical form pass: "80" gives true, while
    // "080" parses to 80 but compares unequal and gives false. Note that number is written even
    // when the result is false.
    number = toInt(found->second);
    return std::to_string(number) == found->second && number >= -farthest && number <= farthest;
}

// Gives the area where two rectangles intersect, or zero when they only touch or lie apart. The
// result is long long because the product of two sides can exceed int.
long long overlap(const ScreenArea& a, const ScreenArea& b) {
    long long width = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
    long long height = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// For example, a 400x300 window with 200x300 of it on a monitor overlaps by 60000; twice that
// equals its area of 120000, so it counts. An empty monitor list gives false.
bool mostlyOnAMonitor(const ScreenArea& window, const std::vector<ScreenArea>& monitors) {
    long long area = static_cast<long long>(window.width) * window.height;
    for (const ScreenArea& monitor : monitors)
        if (2 * overlap(window, monitor) >= area)
            return true;
    return false;
}

} // namespace

WindowSettings readWindowSettings(WindowRuntime& runtime) {
    SettingValues values = runtime.readSettings();
    WindowSettings settings;
    int number = 0;
    // Only the exact value 1 turns remembering on; 0, any other number, or a missing value leave
    // it off.
    settings.rememberPlace = readInteger(values, rememberName, number) && number == 1;
    if (readInteger(values, opacityName, number) &&
        std::find(std::begin(windowOpacities), std::end(windowOpacities), number) !=
            std::end(windowOpacities))
        settings.opacity = number;
    ScreenArea& place = settings.place;
    // && stops at the first field that fails, but that field and the ones before it may already
    // hold numbers, which is why the place is reset below.
    settings.hasPlace =
        readInteger(values, leftName, place.left) && readInteger(values, topName, place.top) &&
        readInteger(values, widthName, place.width) &&
        readInteger(values, heightName, place.height) && place.width > 0 && place.height > 0;
    if (!settings.hasPlace)
        place = {0, 0, 0, 0};
    return settings;
}

bool saveWindowSettings(WindowRuntime& runtime, WindowSettings& settings) {
    // Without a window handle there is no frame to read, so the frame saved before is kept as it
    // is.
    if (settings.rememberPlace && runtime.windowHandle(Control::MainWindow) != 0) {
        settings.place = {
            readIntProperty(runtime, Control::MainWindow, Property::left), readIntProperty(runtime, Control::MainWindow, Property::top),
            readIntProperty(runtime, Control::MainWindow, Property::width), readIntProperty(runtime, Control::MainWindow, Property::height)};
        settings.hasPlace = settings.place.width > 0 && settings.place.height > 0;
    }
    SettingValues values{{rememberName, settings.rememberPlace ? "1" : "0"},
                         {opacityName, std::to_string(settings.opacity)}};
    if (settings.rememberPlace && settings.hasPlace) {
        values[leftName] = std::to_string(settings.place.left);
        values[topName] = std::to_string(settings.place.top);
        values[widthName] = std::to_string(settings.place.width);
        values[heightName] = std::to_string(settings.place.height);
    }
    return runtime.writeSettings(values);
}

void applyWindowSettings(const WindowSettings& settings, const std::vector<ScreenArea>& monitors,
                         WindowForm& form) {
    form.opacity = settings.opacity;
    if (!settings.rememberPlace || !settings.hasPlace)
        return;
    form.width = settings.place.width;
    form.height = settings.place.height;
    if (mostlyOnAMonitor(settings.place, monitors)) {
        form.left = settings.place.left;
        form.top = settings.place.top;
        form.centred = false;
        return;
    }
    // A monitor has gone, or the file was edited: back where a new window opens.
    form.centred = true;
    // The size is capped to the first monitor, which the header names as the primary; with no
    // monitors the remembered size stays.
    if (!monitors.empty()) {
        form.width = std::min(form.width, monitors.front().width);
        form.height = std::min(form.height, monitors.front().height);
    }
}
