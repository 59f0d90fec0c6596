#pragma once

#include <functional>

// waitUntil for a thread that owns windows or COM objects in a single-threaded apartment:
// between the checks it dispatches the thread's messages, so that the windows, the controls
// and COM's calls into this thread go on working while the test waits.
bool waitPumpingMessages(const std::function<bool()>& done, int timeoutMs);
