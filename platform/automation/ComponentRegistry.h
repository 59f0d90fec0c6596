#pragma once

#include <functional>
#include <string_view>

#include "platform/automation/Automation.h"

// Makes a new component object holding one reference; null when it cannot.
using ComponentFactory = std::function<IDispatch*()>;

// Names `factory` by `progId` (case does not count) for CLSIDFromProgID and
// CoCreateInstance; returns the factory it replaces, empty when there was none. An empty
// `factory` removes the name. "VBScript.RegExp" is registered from the start.
// On Windows it stands in for a component the system knows, on this thread: the factory it
// replaces first is the system's own, an empty one leaves the name that no object can be
// made of, and a name the system lacks is refused (empty result, nothing registered). COM
// stays initialised on the thread until the system's own factory is put back.
ComponentFactory registerComponent(std::u16string_view progId, ComponentFactory factory);
