#pragma once

// Addresses and redirects for the bounded WinInet stand-ins (BoundedWinInetWindows.cpp), on
// the system's own WinInet.
#include <windows.h>

#include <wininet.h>

#include <string>

struct UrlParts {
    char host[INTERNET_MAX_HOST_NAME_LENGTH] = {};
    INTERNET_PORT port = 0;
    std::string object; // path and query
    bool secure = false;
};

// An http or https address in parts; false for anything else.
bool crackUrl(const char* address, UrlParts& result);

// Where the response of `request`, sent to `address`, redirects it, as a whole address; empty
// when it is no redirect, or when it changes between http and https without the flag in
// `flags` that allows it.
std::string redirectTarget(HINTERNET request, const std::string& address, DWORD flags);

// Whether the redirect repeats the method and its body (307 and 308); the others turn it into
// a GET without a body.
bool redirectKeepsMethod(HINTERNET request);
