/*
 * Keeps a control's place, tag and MousePointer in the backend: of copies the form's place, while
 * read and write serve those six property numbers and answer false for any other, so the caller
 * can turn to the window system.
 */
#include "platform/window/StoredProperties.h"

StoredProperties StoredProperties::of(const ControlForm& control) {
    StoredProperties stored;
    stored.place = {control.left, control.top, control.width, control.height};
    return stored;
}

bool StoredProperties::read(int number, PropertyValue& value) const {
    switch (number) {
    case Property::left:
        value = place.left;
        return true;
    case Property::top:
        value = place.top;
        return true;
    case Property::width:
        value = place.width;
        return true;
    case Property::height:
        value = place.height;
        return true;
    case Property::tag:
        value = tag;
        return true;
    case Property::MousePointer:
        value = mousePointer;
        return true;
    }
    return false;
}

bool StoredProperties::write(int number, const PropertyValue& value) {
    switch (number) {
    case Property::left:
        // Text values go through propertyAsInt, so "12px" stores 12 and "abc" stores 0.
        place.left = propertyAsInt(value);
        return true;
    case Property::top:
        place.top = propertyAsInt(value);
        return true;
    case Property::width:
        place.width = propertyAsInt(value);
        return true;
    case Property::height:
        place.height = propertyAsInt(value);
        return true;
    case Property::tag:
        // The tag keeps the value as written, int or Text, unconverted.
        tag = value;
        return true;
    case Property::MousePointer:
        mousePointer = propertyAsInt(value);
        return true;
    }
    return false;
}
