// The bounded stand-ins for WinInet that platform/http/WinInet.h names on Windows.
//
// WinInet cannot be trusted to end a call that a bound cuts short: under Wine, closing a
// request's handle from another thread neither ends a read that a slow server feeds nor a
// redirect loop. So a request's blocking calls run on a thread of the request's own while the
// caller waits for them until the request's deadline; past it, the caller gets its failure at
// once and the thread closes the request's handles when WinInet lets go of its call. The
// handles the stand-ins give out are records of their own around the system's handles.
#define QUORVEL_UNBOUNDED_WININET
#include "platform/http/WinInet.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/http/RequestLimits.h"

namespace {

using Clock = std::chrono::steady_clock;

struct BoundedHandle {
    HINTERNET system = nullptr;
    DWORD waitMs = longestWaitMs, exchangeMs = longestRequestMs;
    HINTERNET internet = nullptr;   // the system's Internet handle above a connection or request
    HINTERNET connection = nullptr; // a request's own connection (InternetOpenUrlA, a redirect)
    std::string host;               // a connection's server and port (0: the scheme's)
    INTERNET_PORT port = 0;
    std::string url;  // where a request goes, after the redirects so far
    std::string verb; // a request's, and the caller's flags
    DWORD flags = 0;
    Clock::time_point deadline = Clock::time_point::max();
    long long bodyBytes = 0;
    bool cancelled = false; // a bound passed: no call reaches the system's handles any more
    // Whether a request under the same Internet handle was cancelled; shared by the tree.
    std::shared_ptr<bool> cutShort = std::make_shared<bool>(false);

    // The request's thread and the call it runs; guarded by registryLock.
    std::thread worker;
    std::function<void()> job;
    bool jobDone = true;
    bool closing = false;    // the caller closed the record
    bool workerOwns = false; // ... while a cut-short call ran: the thread deletes it
    std::condition_variable changed;
    // What the last call gave back.
    BOOL result = FALSE;
    DWORD error = 0, bytes = 0;
    // Body bytes read ahead of the caller, from `next` on; read on the request's thread, used on
    // the caller's.
    std::vector<char> buffer;
    std::size_t next = 0;
    bool failurePending = false; // the read that filled the buffer failed after its bytes
};

// The request's thread reads this much at a time: handing each of the caller's small reads
// over to it would cost more than the reading itself.
constexpr DWORD readAhead = 64 * 1024;

std::atomic<DWORD> defaultWaitMs{longestWaitMs};
std::atomic<DWORD> defaultExchangeMs{longestRequestMs};

std::mutex registryLock;
std::unordered_set<BoundedHandle*> liveHandles;

BoundedHandle* lookUp(HINTERNET handle) {
    std::lock_guard lock(registryLock);
    auto record = static_cast<BoundedHandle*>(handle);
    return liveHandles.count(record) != 0 ? record : nullptr;
}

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
    std::lock_guard lock(registryLock);
    liveHandles.insert(record.get());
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

// With registryLock held.
void cancel(BoundedHandle* record) {
    record->cancelled = true;
    *record->cutShort = true;
}

void closeSystemHandles(BoundedHandle* record) {
    if (record->system != nullptr)
        InternetCloseHandle(std::exchange(record->system, nullptr));
    if (record->connection != nullptr)
        InternetCloseHandle(std::exchange(record->connection, nullptr));
}

void work(BoundedHandle* record) {
    std::unique_lock lock(registryLock);
    for (;;) {
        record->changed.wait(lock, [&] { return record->job || record->closing; });
        if (!record->job)
            break;
        auto job = std::exchange(record->job, nullptr);
        lock.unlock();
        job();
        lock.lock();
        record->jobDone = true;
        record->changed.notify_all();
    }
    if (record->workerOwns) {
        lock.unlock();
        closeSystemHandles(record);
        delete record;
    }
}

// Runs `job` on the request's thread and waits for it until the request's deadline. False
// when the deadline passed first, or had passed before: the request is cancelled.
bool runBounded(BoundedHandle* record, std::function<void()> job) {
    std::unique_lock lock(registryLock);
    if (record->cancelled)
        return false;
    if (!record->worker.joinable())
        record->worker = std::thread(work, record);
    record->job = std::move(job);
    record->jobDone = false;
    record->changed.notify_all();
    if (record->changed.wait_until(lock, record->deadline, [&] { return record->jobDone; }))
        return true;
    cancel(record);
    return false;
}

bool isCancelled(BoundedHandle* record) {
    std::lock_guard lock(registryLock);
    return record->cancelled;
}

struct UrlParts {
    char host[INTERNET_MAX_HOST_NAME_LENGTH] = {};
    INTERNET_PORT port = 0;
    std::string object; // path and query
    bool secure = false;
};

// An http or https address in parts; false for anything else.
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
    result.object = std::string(*path != '\0' ? path : "/") + extra;
    return true;
}

DWORD statusOf(HINTERNET request) {
    DWORD status = 0, size = sizeof status;
    HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                   nullptr);
    return status;
}

bool keepsMethod(HINTERNET request) {
    DWORD status = statusOf(request);
    return status == 307 || status == 308;
}

// Where a redirect response sends the request, as a whole address; empty when the response is
// no redirect, or when it changes between http and https without the flag that allows it.
std::string redirectTarget(HINTERNET request, const std::string& address, DWORD flags) {
    DWORD status = statusOf(request);
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return {};
    char location[INTERNET_MAX_URL_LENGTH], combined[INTERNET_MAX_URL_LENGTH];
    DWORD locationLength = sizeof location, combinedLength = sizeof combined;
    const char* current = address.c_str();
    if (!HttpQueryInfoA(request, HTTP_QUERY_LOCATION, location, &locationLength, nullptr) ||
        !InternetCombineUrlA(current, location, combined, &combinedLength, ICU_NO_ENCODE))
        return {};
    std::string target = combined;
    bool wasSecure = _strnicmp(current, "https:", 6) == 0;
    bool secure = _strnicmp(combined, "https:", 6) == 0;
    if (!secure && _strnicmp(combined, "http:", 5) != 0)
        return {};
    if (secure != wasSecure && (flags & (secure ? INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS
                                                : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP)) == 0)
        return {};
    return target;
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

// Sends the request and follows its redirects, at most mostRedirects of them; on the request's
// thread.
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
        if (++redirects > mostRedirects) {
            SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
            return FALSE;
        }
        // Only 307 and 308 repeat the method and its body.
        if (!keepsMethod(system)) {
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
    {
        std::lock_guard lock(registryLock);
        if (record->cancelled)
            return failWith(ERROR_INTERNET_OPERATION_CANCELLED);
        record->deadline = Clock::now() + std::chrono::milliseconds(record->exchangeMs);
        record->bodyBytes = 0;
        record->buffer.clear();
        record->next = 0;
        record->failurePending = false;
    }
    bool inTime = runBounded(record, [record, block, body] {
        record->result = sendFollowing(record, block, body);
        record->error = GetLastError();
    });
    if (!inTime)
        return failWith(ERROR_INTERNET_OPERATION_CANCELLED);
    if (!record->result && record->error == ERROR_INTERNET_OPERATION_CANCELLED) {
        std::lock_guard lock(registryLock);
        cancel(record);
    }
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
        if ((record->bodyBytes += record->bytes) > largestBody) {
            std::lock_guard lock(registryLock);
            cancel(record);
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
    auto record = static_cast<BoundedHandle*>(internet);
    bool slowClose = false;
    {
        std::lock_guard lock(registryLock);
        if (liveHandles.erase(record) == 0)
            return failWith(ERROR_INVALID_HANDLE);
        record->closing = true;
        record->changed.notify_all();
        if (!record->jobDone) {
            // A call cut short still runs: its thread closes and deletes the record after it.
            record->workerOwns = true;
            record->worker.detach();
            return TRUE;
        }
        // Closing a handle whose request was cut short may take Wine long: it reads what is
        // left of the body first, even from a parent handle.
        slowClose = *record->cutShort;
    }
    auto finish = [record] {
        if (record->worker.joinable())
            record->worker.join();
        closeSystemHandles(record);
        delete record;
    };
    if (slowClose)
        std::thread(finish).detach();
    else
        finish();
    return TRUE;
}
