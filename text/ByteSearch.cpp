#include "text/ByteSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

const char* findBytes(const char* haystack, std::size_t size, const char* needle,
                      std::size_t needleSize) {
    const char* const end = haystack + size;
    // Each place holding the first byte costs a comparison of up to the needle's length; on
    // repetitive text those add up to the text's length times the needle's. Once they outweigh
    // the bytes passed, the rest goes to a Boyer-Moore search, which stays linear.
    std::size_t compared = 0;
    for (const char* at = haystack; static_cast<std::size_t>(end - at) >= needleSize; ++at) {
        // Only a place holding the first byte is compared further.
        at = static_cast<const char*>(
            std::memchr(at, needle[0], static_cast<std::size_t>(end - at) - needleSize + 1));
        if (at == nullptr) {
            return nullptr;
        }
        if (std::memcmp(at + 1, needle + 1, needleSize - 1) == 0) {
            return at;
        }
        compared += needleSize;
        if (compared > static_cast<std::size_t>(at - haystack) + linearSearchSlack) {
            const char* hit =
                std::search(at + 1, end, std::boyer_moore_searcher(needle, needle + needleSize));
            return hit == end ? nullptr : hit;
        }
    }
    return nullptr;
}

const char* findLastByte(const char* data, std::size_t size, char byte) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    const std::uint64_t pattern = ones * static_cast<unsigned char>(byte);
    std::size_t end = size;
    // Eight bytes at a time from the back: a block holds the byte exactly when the block
    // XOR the byte repeated holds a zero byte, which the test below finds without fail.
    for (; end >= 8; end -= 8) {
        std::uint64_t block;
        std::memcpy(&block, data + end - 8, 8);
        block ^= pattern;
        if (((block - ones) & ~block & highs) != 0) {
            break;
        }
    }
    while (end > 0) {
        --end;
        if (data[end] == byte) {
            return data + end;
        }
    }
    return nullptr;
}
