#include "tests/support/MessageWait.h"

#include <windows.h>

#include "tests/support/Wait.h"

bool waitPumpingMessages(const std::function<bool()>& done, int timeoutMs) {
    return waitUntil(done, timeoutMs, [] {
        // Sleeps until a message arrives or 20 ms pass, then empties the queue.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    });
}
