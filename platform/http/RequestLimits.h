#pragma once

// The bounds on every request the program makes, whatever the server does. Both HTTP layers
// enforce them: ours over libcurl on Linux, and the stand-ins around WinInet on Windows.

// The longest wait for a connection or for any progress of the response, in milliseconds.
inline constexpr unsigned long longestWaitMs = 60000;
// The longest whole request, in milliseconds: connecting, every redirect and the final body.
inline constexpr unsigned long longestRequestMs = 75000;
// The most redirects one request follows.
inline constexpr int mostRedirects = 20;
// The largest body a request may deliver, in bytes; one byte more fails the request.
inline constexpr long long largestBody = 64LL * 1024 * 1024;
