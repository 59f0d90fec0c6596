// The bounded stand-ins for WinInet that platform/http/WinInet.h names on Windows.
//
// WinInet cannot be trusted to end a call that a bound cuts short: under Wine, closing a
// request's handle from another thread neither ends a read that a slow server feeds nor a
// redirect loop. So a request's blocking calls run on a thread of the request's own while the
// caller waits for them until the request's deadline (BoundedHandleWindows.h); past it, the
// caller gets its failure at once and the thread closes the request's handles when WinInet
// lets go of its call. Redirects are followed here, at most requestRedirectLimit of them.
#define QUORVEL_UNBOUNDED_WININET
#include "platform/http/WinInet.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/http/BoundedHandleWindows.h"
#include "platform/http/RedirectsWindows.h"
#include "platform/http/RequestLimits.h"

namespace {

// The request's thread reads this much at a time: handing each of the caller's small reads
// over to it would cost more than the reading itself.
constexpr DWORD readAhead = 64 * 1024;

std::atomic<DWORD> defaultWaitMs{requestWaitLimitMs};
std::atomic<DWORD> defaultExchangeMs{requestExchangeLimitMs};

BOOL failWith(DWORD error) {
    SetLastError(error);
    return FALSE;
}

void applyWaitBound(HINTERNET system, DWORD waitMs) {
    for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                         INTERNET_OPTION_RECEIVE_TIMEOUT})
        InternetSetOptionA(system, option, &waitMs, sizeof waitMs);
}

HINTERNET adopt(std::unique_ptr<BoundedHandle> record) {
    if (record->system == nullptr)
        return nullptr;
    applyWaitBound(record->system, record->waitMs);
    registerHandle(record.get());
    return record.release();
}

std::unique_ptr<BoundedHandle> childOf(const BoundedHandle& parent) {
    auto child = std::make_unique<BoundedHandle>();
    child->waitMs = parent.waitMs;
    child->exchangeMs = parent.exchangeMs;
    child->internet = parent.internet;
    child->cutShort = parent.cutShort;
    return child;
}

// Opens a connection and a request for `address` in place of the record's request; its wait
// bounds, method and flags carry over. Null when that fails or a bound cancelled the request.
HINTERNET openRedirect(BoundedHandle* record, const std::string& address) {
    UrlParts parts;
    if (!crackUrl(address.c_str(), parts))
        return nullptr;
    DWORD flags = (record->flags & ~INTERNET_FLAG_SECURE) | INTERNET_FLAG_NO_AUTO_REDIRECT;
    if (parts.secure)
        flags |= INTERNET_FLAG_SECURE;
    HINTERNET connection = InternetConnectA(record->internet, parts.host, parts.port, nullptr,
                                            nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    LPCSTR anyType[] = {"*/*", nullptr};
    HINTERNET request = connection == nullptr ? nullptr
                                              : HttpOpenRequestA(connection, record->verb.c_str(),
                                                                 parts.object.c_str(), nullptr,
                                                                 nullptr, anyType, flags, 0);
    if (request == nullptr) {
        if (connection != nullptr)
            InternetCloseHandle(connection);
        return nullptr;
    }
    applyWaitBound(request, record->waitMs);
    InternetCloseHandle(std::exchange(record->system, request));
    if (record->connection != nullptr)
        InternetCloseHandle(record->connection);
    record->connection = connection;
    return request;
}

// Sends the request and follows its redirects, at most requestRedirectLimit of them; on the
// request's thread.
BOOL sendFollowing(BoundedHandle* record, const std::string& headers, std::string optional) {
    auto sendOnce = [&](HINTERNET request) {
        return HttpSendRequestA(request, headers.c_str(), static_cast<DWORD>(headers.size()),
                                optional.empty() ? nullptr : optional.data(),
                                static_cast<DWORD>(optional.size()));
    };
    HINTERNET system = record->system;
    BOOL sent = sendOnce(system);
    for (int redirects = 0; sent && (record->flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;) {
        std::string next = redirectTarget(system, record->url, record->flags);
        if (next.empty())
            break;
        if (++redirects > requestRedirectLimit) {
            SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
            return FALSE;
        }
        // Only 307 and 308 repeat the method and its body.
        if (!redirectKeepsMethod(system)) {
            record->verb = "GET";
            optional.clear();
        }
        system = openRedirect(record, next);
        if (system == nullptr)
            return FALSE;
        record->url = next;
        sent = sendOnce(system);
    }
    return sent;
}

BOOL send(BoundedHandle* record, LPCSTR headers, DWORD headersLength, LPVOID optional,
          DWORD optionalLength) {
    std::string block;
    if (headers != nullptr)
        block.assign(headers, headersLength == DWORD(-1) ? std::strlen(headers) : headersLength);
    std::string body;
    if (optional != nullptr)
        body.assign(static_cast<const char*>(optional), optionalLength);
    if (!beginRequest(record))
        return failWith(ERROR_INTERNET_OPERATION_CANCELLED);
    bool inTime = runBounded(record, [record, block, body] {
        record->result = sendFollowing(record, block, body);
        record->error = GetLastError();
    });
    if (!inTime)
        return failWith(ERROR_INTERNET_OPERATION_CANCELLED);
    if (!record->result && record->error == ERROR_INTERNET_OPERATION_CANCELLED)
        markCancelled(record);
    SetLastError(record->error);
    return record->result;
}

} // namespace

HINTERNET boundedInternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass,
                               DWORD flags) {
    auto record = std::make_unique<BoundedHandle>();
    record->waitMs = defaultWaitMs.load();
    record->exchangeMs = defaultExchangeMs.load();
    record->system = InternetOpenA(agent, accessType, proxy, proxyBypass, flags);
    record->internet = record->system;
    return adopt(std::move(record));
}

HINTERNET boundedInternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT port,
                                  LPCSTR userName, LPCSTR password, DWORD service, DWORD flags,
                                  DWORD_PTR context) {
    BoundedHandle* parent = lookUp(internet);
    if (parent == nullptr)
        return nullptr;
    auto record = childOf(*parent);
    record->host = serverName != nullptr ? serverName : "";
    record->port = port;
    record->system = InternetConnectA(parent->system, serverName, port, userName, password, service,
                                      flags, context);
    return adopt(std::move(record));
}

// The system's request follows no redirect itself: Wine would follow them without end.
HINTERNET boundedHttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName,
                                  LPCSTR version, LPCSTR referrer, LPCSTR* acceptTypes, DWORD flags,
                                  DWORD_PTR context) {
    BoundedHandle* parent = lookUp(connection);
    if (parent == nullptr)
        return nullptr;
    auto record = childOf(*parent);
    record->verb = verb != nullptr && *verb != '\0' ? verb : "GET";
    record->flags = flags;
    bool secure = (flags & INTERNET_FLAG_SECURE) != 0;
    INTERNET_PORT port = parent->port != 0 ? parent->port
                         : secure          ? INTERNET_DEFAULT_HTTPS_PORT
                                           : INTERNET_DEFAULT_HTTP_PORT;
    std::string object = objectName != nullptr ? objectName : "";
    record->url = std::string(secure ? "https://" : "http://") + parent->host + ":" +
                  std::to_string(port) + (object.empty() || object[0] != '/' ? "/" : "") + object;
    record->system = HttpOpenRequestA(parent->system, verb, objectName, version, referrer,
                                      acceptTypes, flags | INTERNET_FLAG_NO_AUTO_REDIRECT, context);
    return adopt(std::move(record));
}

BOOL boundedHttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength,
                             LPVOID optional, DWORD optionalLength) {
    BoundedHandle* record = lookUp(request);
    if (record == nullptr)
        return failWith(ERROR_INVALID_HANDLE);
    return send(record, headers, headersLength, optional, optionalLength);
}

BOOL boundedInternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) {
    if (bytesRead != nullptr)
        *bytesRead = 0;
    BoundedHandle* record = lookUp(file);
    if (record == nullptr || bytesRead == nullptr || (buffer == nullptr && bytesToRead > 0))
        return failWith(ERROR_INVALID_HANDLE);
    if (isCancelled(record))
        return failWith(ERROR_INTERNET_OPERATION_CANCELLED);
    if (record->next == record->buffer.size() && !record->failurePending && bytesToRead > 0) {
        bool inTime = runBounded(record, [record] {
            record->buffer.resize(readAhead);
            record->bytes = 0;
            record->result =
                InternetReadFile(record->system, record->buffer.data(), readAhead, &record->bytes);
            record->error = GetLastError();
            record->buffer.resize(record->bytes);
        });
        if (!inTime)
            return failWith(ERROR_INTERNET_OPERATION_CANCELLED);
        record->next = 0;
        record->failurePending = !record->result;
        if ((record->bodyBytes += record->bytes) > requestBodyLimit) {
            markCancelled(record);
            return failWith(ERROR_INTERNET_OPERATION_CANCELLED);
        }
    }
    DWORD count = static_cast<DWORD>(
        std::min<std::size_t>(bytesToRead, record->buffer.size() - record->next));
    if (count == 0 && record->failurePending) {
        record->failurePending = false;
        return failWith(record->error);
    }
    std::memcpy(buffer, record->buffer.data() + record->next, count);
    record->next += count;
    *bytesRead = count;
    return TRUE;
}

BOOL boundedHttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength,
                           LPDWORD index) {
    BoundedHandle* record = lookUp(request);
    if (record == nullptr)
        return failWith(ERROR_INVALID_HANDLE);
    if (isCancelled(record))
        return failWith(ERROR_INTERNET_OPERATION_CANCELLED);
    return HttpQueryInfoA(record->system, infoLevel, buffer, bufferLength, index);
}

// A connection and a GET request of the request's own, as WinInet's own InternetOpenUrlA makes
// them, so that connecting too runs within the request's bounds.
HINTERNET boundedInternetOpenUrlA(HINTERNET internet, LPCSTR url, LPCSTR headers,
                                  DWORD headersLength, DWORD flags, DWORD_PTR context) {
    BoundedHandle* parent = lookUp(internet);
    if (parent == nullptr || url == nullptr)
        return nullptr;
    UrlParts parts;
    if (!crackUrl(url, parts))
        return nullptr;
    if (parts.secure)
        flags |= INTERNET_FLAG_SECURE;
    auto record = childOf(*parent);
    record->verb = "GET";
    record->flags = flags;
    record->url = url;
    record->connection = InternetConnectA(parent->system, parts.host, parts.port, nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, context);
    LPCSTR anyType[] = {"*/*", nullptr};
    if (record->connection != nullptr)
        record->system =
            HttpOpenRequestA(record->connection, "GET", parts.object.c_str(), nullptr, nullptr,
                             anyType, flags | INTERNET_FLAG_NO_AUTO_REDIRECT, context);
    if (record->system == nullptr) {
        closeSystemHandles(record.get());
        return nullptr;
    }
    HINTERNET request = adopt(std::move(record));
    if (!send(static_cast<BoundedHandle*>(request), headers, headersLength, nullptr, 0)) {
        DWORD error = GetLastError();
        boundedInternetCloseHandle(request);
        SetLastError(error);
        return nullptr;
    }
    return request;
}

BOOL boundedInternetSetOptionA(HINTERNET internet, DWORD option, LPVOID buffer,
                               DWORD bufferLength) {
    bool waitBound = option == INTERNET_OPTION_CONNECT_TIMEOUT ||
                     option == INTERNET_OPTION_SEND_TIMEOUT ||
                     option == INTERNET_OPTION_RECEIVE_TIMEOUT;
    BoundedHandle* record = internet != nullptr ? lookUp(internet) : nullptr;
    if (internet != nullptr && (record == nullptr || isCancelled(record)))
        return FALSE;
    if (!waitBound && option != INTERNET_OPTION_EXCHANGE_TIMEOUT)
        return InternetSetOptionA(record != nullptr ? record->system : nullptr, option, buffer,
                                  bufferLength);
    if (buffer == nullptr || bufferLength < sizeof(DWORD))
        return FALSE;
    DWORD value = *static_cast<DWORD*>(buffer);
    if (value == 0)
        return FALSE; // waits stay bounded
    // One bound for the three waits, as on Linux. WinInet's own default for the process
    // reaches no handle under Wine, so each handle gets it when it is opened.
    if (record == nullptr) {
        (waitBound ? defaultWaitMs : defaultExchangeMs).store(value);
        return TRUE;
    }
    if (!waitBound) {
        record->exchangeMs = value;
        return TRUE;
    }
    record->waitMs = value;
    return InternetSetOptionA(record->system, option, &value, sizeof value);
}

BOOL boundedInternetCloseHandle(HINTERNET internet) {
    return closeHandle(static_cast<BoundedHandle*>(internet)) ? TRUE
                                                              : failWith(ERROR_INVALID_HANDLE);
}
