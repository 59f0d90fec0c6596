/*
 * Polls a condition until it holds or a steady-clock deadline passes, sleeping 20 ms or running
 * the caller's step between checks.
 */
#include "tests/support/Wait.h"

#include <chrono>
#include <thread>

long long monotonicMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs,
               const std::function<void()>& between) {
    long long deadline = monotonicMilliseconds() + timeoutMs;
    while (!done()) {
        // Checked once more past the deadline, so a condition met during the last pause still
        // counts.
        if (monotonicMilliseconds() >= deadline)
            return done();
        if (between)
            between();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
