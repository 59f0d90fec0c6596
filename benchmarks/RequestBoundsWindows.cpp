// The request bounds on Windows, one row per run: a loopback server misbehaves as the row
// says, fetchPage fetches from it, and the program prints the bytes it got, the time it took
// and the process's peak working set before and after. Built and run under Wine by
// windows-request-bounds.sh.
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <string>

#include "tests/support/LoopbackServer.h"
#include "tests/support/RequestBounds.h"
#include "tests/support/Wait.h"
#include "web/PageRequest.h"

namespace {

double peakWorkingSetMiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024 * 1024);
}

} // namespace

int main(int argc, char** argv) {
    const std::string row = argc == 2 ? argv[1] : "";
    const std::string block(64 * 1024, 'b');
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
    const std::string promise = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
    LoopbackServer::Handler handler;
    bool testBounds = false; // the tests' bounds: 1 s a wait, 2.5 s a request
    if (row == "one-byte-page") {
        handler = replyWith(httpResponse("x"));
    } else if (row == "1GiB") {
        handler = sendForever(head + "Content-Length: 1073741824\r\n\r\n", block);
    } else if (row == "endless") {
        handler = sendForever(head + "\r\n", block);
    } else if (row == "byte-a-second" || row == "byte-a-second-test-bounds") {
        handler = sendForever(promise, "x", 1000);
        testBounds = row != "byte-a-second";
    } else if (row == "byte-per-200ms-test-bounds") {
        handler = sendForever(promise, "x", 200);
        testBounds = true;
    } else {
        std::fprintf(stderr,
                     "usage: %s one-byte-page|1GiB|endless|byte-a-second"
                     "[-test-bounds]|byte-per-200ms-test-bounds\n",
                     argv[0]);
        return 2;
    }
    LoopbackServer server(handler);
    const double before = peakWorkingSetMiB();
    const long long start = monotonicMilliseconds();
    Bytes body;
    if (testBounds) {
        RequestBounds bounds(1000, 2500);
        body = fetchPage(server.url("/page"));
    } else {
        body = fetchPage(server.url("/page"));
    }
    const long long elapsed = monotonicMilliseconds() - start;
    std::printf("%s: %zu bytes in %.2f s; peak working set %.1f MiB (%.1f MiB before)\n",
                row.c_str(), body.size(), static_cast<double>(elapsed) / 1000, peakWorkingSetMiB(),
                before);
    return 0;
}
