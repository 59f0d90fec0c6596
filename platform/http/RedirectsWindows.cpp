/*
 * Reads a sent WinInet request's status and Location header to decide whether and where it
 * redirects, and splits an http or https address into host, port, security and object so the next
 * connection can be opened. redirectTarget and redirectKeepsMethod each query the status of the
 * request they are given, so both need a request that has already been sent.
 */
#include "platform/http/RedirectsWindows.h"

namespace {

// Zero when the status cannot be queried, which neither caller treats as a redirect.
DWORD statusOf(HINTERNET request) {
    DWORD status = 0, size = sizeof status;
    HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                   nullptr);
    return status;
}

} // namespace

bool crackUrl(const char* address, UrlParts& result) {
    char path[INTERNET_MAX_PATH_LENGTH] = {}, extra[INTERNET_MAX_PATH_LENGTH] = {};
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = result.host;
    parts.dwHostNameLength = sizeof result.host;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof path;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = sizeof extra;
    if (!InternetCrackUrlA(address, 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS))
        return false;
    result.port = parts.nPort;
    result.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    // An empty path becomes "/", and the extra part (query or fragment) follows the path, so the
    // object is the whole request target.
    result.object = std::string(*path != '\0' ? path : "/") + extra;
    return true;
}

bool redirectKeepsMethod(HINTERNET request) {
    DWORD status = statusOf(request);
    return status == 307 || status == 308;
}

std::string redirectTarget(HINTERNET request, const std::string& address, DWORD flags) {
    DWORD status = statusOf(request);
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return {};
    char location[INTERNET_MAX_URL_LENGTH], combined[INTERNET_MAX_URL_LENGTH];
    DWORD locationLength = sizeof location, combinedLength = sizeof combined;
    const char* current = address.c_str();
    // A relative Location is resolved against the current address; failing to read or combine it
    // gives an empty target, which ends the redirects.
    if (!HttpQueryInfoA(request, HTTP_QUERY_LOCATION, location, &locationLength, nullptr) ||
        !InternetCombineUrlA(current, location, combined, &combinedLength, ICU_NO_ENCODE))
        return {};
    std::string target = combined;
    bool wasSecure = _strnicmp(current, "https:", 6) == 0;
    bool secure = _strnicmp(combined, "https:", 6) == 0;
    if (!secure && _strnicmp(combined, "http:", 5) != 0)
        return {};
    // A switch between http and https is followed only when the caller's flags ignore redirects in
    // that direction.
    if (secure != wasSecure && (flags & (secure ? INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS
                                                : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP)) == 0)
        return {};
    return target;
}
