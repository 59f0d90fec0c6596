#include "platform/diagnostics/Diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool diagnosticsWanted() {
    const char* value = std::getenv("QUORVEL_DEBUG");
    return value && std::strcmp(value, "1") == 0;
}

void reportFailure(const char* where, const std::string& why) {
    if (!diagnosticsWanted())
        return;
    std::string line = "quorvel: ";
    line += where;
    line += ": ";
    // A page's address could carry a terminal's escape sequence or a second line.
    for (char c : why)
        line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    line += '\n';
    // One write, so that lines of two threads never interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
