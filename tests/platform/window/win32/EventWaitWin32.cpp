#include "tests/platform/window/win32/EventWaitWin32.h"

#include <windows.h>

#include "platform/window/win32/RuntimeWin32.h"
#include "tests/support/Wait.h"

bool runEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    return waitUntil(done, timeoutMs, [] {
        if (!win32Runtime().runPendingMessage())
            // Nothing to do until the next message, or a moment.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    });
}
