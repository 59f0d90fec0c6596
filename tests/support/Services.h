#pragma once

// Whether the tests run on Windows' own services (code pages, WinInet, COM) rather than on the
// Linux layers, for the few rows where the two answer differently and neither is wrong.
// The build chooses the definition.
bool onWindowsServices();

// Whether those Windows services are Wine's, for the rows where Wine answers otherwise than
// Windows does.
bool runsUnderWine();

// Connections that one failed TLS handshake takes: Wine's WinInet tries once more in a
// compatible mode.
inline int tlsHandshakeAttempts() {
    return onWindowsServices() ? 2 : 1;
}
