#pragma once

#include <string>

// Why something failed at the platform's edge, for a developer or a user who asks: with
// QUORVEL_DEBUG=1 in the environment each report is one line on standard error; without it
// nothing is printed. Plain C++, for every backend.

// True when the environment holds QUORVEL_DEBUG=1; read at each call.
bool diagnosticsWanted();

// Prints "quorvel: `where`: `why`" as one line (control characters inside, line breaks among
// them, become spaces) when diagnosticsWanted(); does nothing otherwise.
void reportFailure(const char* where, const std::string& why);
