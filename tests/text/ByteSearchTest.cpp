#include "text/ByteSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// The plain answers, one byte at a time.
std::size_t referenceFind(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle);
}

std::size_t referenceLast(std::string_view data, char byte) {
    return data.rfind(byte);
}

std::size_t offsetOf(const char* hit, const std::string& data) {
    return hit == nullptr ? std::string::npos : static_cast<std::size_t>(hit - data.data());
}

TEST(ByteSearch, FindsTheLastByteInEveryPlaceOfABlock) {
    // Every length up to three blocks of eight, the byte at every place, alone or twice, and
    // bytes whose high bit is set, which the block test must not confuse with others.
    for (char byte : {'a', '\0', '\x80', '\xff', '\x7f'}) {
        for (std::size_t size = 0; size <= 24; ++size) {
            for (std::size_t place = 0; place <= size; ++place) {
                std::string data(size, static_cast<char>(byte ^ 1));
                if (place < size)
                    data[place] = byte;
                if (place + 3 < size)
                    data[place + 3] = byte;
                ASSERT_EQ(offsetOf(findLastByte(data.data(), size, byte), data),
                          referenceLast(data, byte))
                    << int(byte) << " size " << size << " place " << place;
            }
        }
    }
}

TEST(ByteSearch, FindsTheFirstNeedle) {
    struct Row {
        std::string haystack, needle;
    } rows[] = {
        {"abc", "abc"},
        {"abc", "abcd"},      // longer than the haystack
        {"xxab", "ab"},       // at the very end
        {"aab", "ab"},        // a false start on the first byte
        {"abababac", "abac"}, // a false start that overlaps the match
        {"a\r\r\n", "\r\n"},  // line breaks
        {std::string("a\0b\0c", 5), std::string("\0c", 2)},
        {"\xb0\xa1\xb0\xa2", "\xa1\xb0"}, // bytes only; characters are the caller's
        {"abc", "d"},
        // Repetitive text, where every place is a false start: past the slack the search changes
        // its way, and must find the same needle, or none.
        {std::string(20000, 'a') + "b", std::string(300, 'a') + "b"},
        {std::string(20000, 'a') + "b", std::string(300, 'a') + "c"},
        {std::string(linearSearchSlack, 'a') + "ab", "aab"},
        {std::string(4000, 'a') + "ba" + std::string(400, 'a'), std::string(399, 'a') + "ba"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(offsetOf(findBytes(row.haystack.data(), row.haystack.size(), row.needle.data(),
                                     row.needle.size()),
                           row.haystack),
                  referenceFind(row.haystack, row.needle))
            << row.haystack.substr(0, 40) << " / " << row.needle.substr(0, 40);
    }
}

} // namespace
