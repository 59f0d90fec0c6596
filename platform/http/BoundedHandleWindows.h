#pragma once

// The handles that the bounded WinInet stand-ins (BoundedWinInetWindows.cpp) give out: records
// around the system's handles, with a thread per request that runs its blocking calls while
// the caller waits no longer than the request's deadline.
#include <windows.h>

#include <wininet.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/RequestLimits.h"

using Clock = std::chrono::steady_clock;

struct BoundedHandle {
    HINTERNET system = nullptr;
    DWORD waitMs = requestWaitLimitMs, exchangeMs = requestExchangeLimitMs;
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
    // The request's thread and the call it runs; guarded by the records' lock.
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

// Makes `record` known, so that lookUp finds it.
void registerHandle(BoundedHandle* record);
// The record behind a handle given out, or null for a closed or foreign handle.
BoundedHandle* lookUp(HINTERNET handle);
// Starts a request's time afresh, with nothing read yet; false when it was cancelled.
bool beginRequest(BoundedHandle* record);
// Runs `job` on the request's thread and waits for it until the request's deadline. False
// when the deadline passed first, or had passed before: the request is cancelled.
bool runBounded(BoundedHandle* record, std::function<void()> job);
// Cancels the request: no later call reaches its system handles.
void markCancelled(BoundedHandle* record);
bool isCancelled(BoundedHandle* record);
// Closes the record's system handles (a request's, and its own connection).
void closeSystemHandles(BoundedHandle* record);
// Forgets the record and closes it, at once or, when WinInet may keep the caller waiting, on
// a thread of its own. False for a closed or foreign handle.
bool closeHandle(BoundedHandle* record);
