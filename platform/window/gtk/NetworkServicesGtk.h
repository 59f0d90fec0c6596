#pragma once

#include "text/Text.h"

// Hands an http or https address to the user's default browser; anything else is refused.
// False when refused or when no browser could be started for it.
bool openWithDefaultBrowser(const Text& address);
