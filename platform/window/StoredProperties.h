#pragma once

#include "platform/window/WindowRuntime.h"

// What a backend keeps of a control itself instead of asking the window system: its place as
// last written (a negative size as written too), its tag and its MousePointer.
struct StoredProperties {
    ScreenArea place{};
    PropertyValue tag = Text{};
    int mousePointer = 0;

    // A control as the form creates it: at its place, without a tag.
    static StoredProperties of(const ControlForm& control);
    // The value of the property `number` when it is kept here; false for the others.
    bool read(int number, PropertyValue& value) const;
    // Keeps `value` as the property `number` when that is kept here; false for the others.
    bool write(int number, const PropertyValue& value);
};

// True for left, top, width and height: a written one moves the control.
inline bool isPlaceProperty(int number) {
    return number >= Property::left && number <= Property::height;
}
