#pragma once

#include "text/Text.h"

// Whole-address requests through the HTTP layer (WinInet, or ours over curl), which both
// window backends share.

// True when a GET of `address` (http or https) opens through the HTTP layer, whatever the
// status; what the connectivity test asks of its fixed public address.
bool addressOpens(const Text& address);

// The body of a GET of `address` through the HTTP layer; empty when it is not an http or https
// address or when opening or reading fails.
Bytes readWholeFile(const Text& address);
