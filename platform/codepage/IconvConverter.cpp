/*
 * Wraps one iconv descriptor. Every conversion call first resets it to the initial state, so calls
 * never depend on one another. convertWhole serves fixed, all-or-nothing conversions. convertAll
 * streams input through a stack buffer and hands each refused run to a callback that appends a
 * substitute and says how far to skip. read probes how the source set takes a short run of bytes.
 */
#include "platform/codepage/IconvConverter.h"

#include <algorithm>
#include <cerrno>

namespace {

// iconv signals failure by returning (size_t)-1.
constexpr std::size_t failed = static_cast<std::size_t>(-1);

} // namespace

IconvConverter::IconvConverter(const char* to, const char* from)
    : descriptor(iconv_open(to, from)) {}

IconvConverter::~IconvConverter() {
    if (ready())
        iconv_close(descriptor);
}

bool IconvConverter::ready() const {
    return descriptor != reinterpret_cast<iconv_t>(-1);
}

std::size_t IconvConverter::convertWhole(const void* input, std::size_t length, void* output,
                                         std::size_t room) {
    if (!ready())
        return 0;
    // Clears any shift state or partial character left by an earlier call.
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    char* in = static_cast<char*>(const_cast<void*>(input));
    char* out = static_cast<char*>(output);
    std::size_t outLeft = room;
    // A stop for lack of room still leaves `length` nonzero, so a too-small `room` gives 0 like a
    // refusal.
    if (iconv(descriptor, &in, &length, &out, &outLeft) == failed || length != 0)
        return 0;
    return room - outLeft;
}

void IconvConverter::convertAll(std::string_view input, const Refusal& refusal,
                                std::string& output) {
    if (!ready())
        return;
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    char buffer[4096];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(descriptor, &in, &inLeft, &out, &outLeft);
        // What converted before a stop is appended first, so the refusal's substitute lands after
        // it in order.
        output.append(buffer, static_cast<std::size_t>(out - buffer));
        // E2BIG only means the buffer filled; the next pass starts with an empty buffer.
        if (result != failed || errno == E2BIG)
            continue;
        const std::size_t asked =
            refusal(reinterpret_cast<const unsigned char*>(in), inLeft, output);
        // At least one byte keeps the loop moving even if `refusal` returns 0. At most `inLeft`
        // keeps it inside the input: asking 5 with 3 left skips 3.
        const std::size_t skip = std::clamp<std::size_t>(asked, 1, inLeft);
        in += skip;
        inLeft -= skip;
    }
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(descriptor, nullptr, nullptr, &out, &outLeft); // the closing shift sequence, if any
    output.append(buffer, static_cast<std::size_t>(out - buffer));
}

IconvConverter::Reading IconvConverter::read(const unsigned char* bytes, std::size_t length) {
    if (!ready())
        return Reading::broken;
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    char buffer[64];
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(descriptor, &in, &length, &out, &outLeft) != failed)
        return Reading::whole;
    // EINVAL means the bytes stop inside a character; any other error counts as broken.
    return errno == EINVAL ? Reading::begun : Reading::broken;
}
