#include "tests/platform/codepage/CodePageCalls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The UTF-8 bytes of one scalar value.
std::string utf8Of(std::uint32_t character) {
    auto byte = [](std::uint32_t value) { return static_cast<char>(value); };
    if (character < 0x80)
        return {byte(character)};
    if (character < 0x800)
        return {byte(0xC0 | character >> 6), byte(0x80 | (character & 0x3F))};
    if (character < 0x10000)
        return {byte(0xE0 | character >> 12), byte(0x80 | (character >> 6 & 0x3F)),
                byte(0x80 | (character & 0x3F))};
    return {byte(0xF0 | character >> 18), byte(0x80 | (character >> 12 & 0x3F)),
            byte(0x80 | (character >> 6 & 0x3F)), byte(0x80 | (character & 0x3F))};
}

TEST(CodePage, GbkBytesAtTheEdges) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string wide;
    };
    const Case cases[] = {
        {"ASCII", "a\x7F", u"a\x7F"},
        {"0x80 is the euro sign", "\x80", u"€"},
        {"0xFF is no character",
         "\xFF"
         "a",
         u"?a"},
        {"lowest code", "\x81\x40", u"丂"},
        {"highest lead", "\xFE\x4F", u"\xFA29"},
        {"lead 0xFE with trail 0xFE is unmapped", "\xFE\xFE", u"?"},
        {"trail 0x3F is no trail: the ? survives", "\x81\x3F", u"??"},
        {"trail 0x7E", "\x81\x7E", u"亊"},
        {"trail 0x7F is no trail", "\x81\x7F", u"?\x7F"},
        {"trail 0x80", "\x81\x80", u"亐"},
        {"stray lead keeps the next ASCII", "\xD6\n", u"?\n"},
        {"half a character at the end", "a\xD6", u"a?"},
        {"zero byte converts", std::string("\xD6\xD0\0a", 4), std::u16string(u"中\0a", 3)},
        {"ideographic space", "\xA1\xA1", u"\x3000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toWide(936, c.bytes), c.wide) << c.what;
    }
}

TEST(CodePage, Utf8DecodesLikeWindows) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string wide;
    };
    const Case cases[] = {
        {"ASCII", "ab", u"ab"},
        {"three bytes", "\xE4\xB8\xAD", u"中"},
        {"four bytes give a pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"overlong two bytes", "\xC0\xAF", u"\xFFFD\xFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
        {"lone continuation",
         "a\x80"
         "b",
         u"a\xFFFD"
         "b"},
        {"truncated at the end: one replacement", "a\xE4\xB8", u"a\xFFFD"},
        {"broken sequence rereads the breaker",
         "\xE4\xB8"
         "a",
         u"\xFFFD"
         "a"},
        {"invalid lead 0xFF", "\xFF", u"\xFFFD"},
        {"zero byte", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toWide(CP_UTF8, c.bytes), c.wide) << c.what;
    }
}

// Every scalar value, one after another in one text, both ways between UTF-8 and UTF-16.
TEST(CodePage, EveryScalarValueCrossesBetweenUtf8AndUtf16) {
    std::string utf8;
    std::u16string utf16;
    for (std::uint32_t character = 1; character <= 0x10FFFF; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF) {
            continue;
        }
        std::u16string units;
        if (character < 0x10000) {
            units = std::u16string(1, static_cast<char16_t>(character));
        } else {
            units = {static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10)),
                     static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF))};
        }
        utf8 += utf8Of(character);
        utf16 += units;
    }
    EXPECT_TRUE(toWide(CP_UTF8, utf8) == utf16);
    EXPECT_TRUE(toMultiByte(CP_UTF8, utf16) == utf8);
    EXPECT_TRUE(straightToGbk(utf8) == toMultiByte(936, utf16));
}

TEST(CodePage, Utf16EncodesToUtf8AndGbk) {
    struct Case {
        const char* what;
        std::u16string wide;
        std::string utf8, gbk;
    };
    const Case cases[] = {
        {"ASCII", u"a", "a", "a"},
        {"chinese", u"中", "\xE4\xB8\xAD", "\xD6\xD0"},
        {"euro", u"€", "\xE2\x82\xAC", "\x80"},
        {"two-byte UTF-8", u"é", "\xC3\xA9", "\xA8\xA6"},
        {"pair is one character", u"\xD83D\xDE00", "\xF0\x9F\x98\x80", "?"},
        {"lone high surrogate",
         u"\xD83D"
         "a",
         "\xEF\xBF\xBD"
         "a",
         "?a"},
        {"lone low surrogate", u"\xDE00", "\xEF\xBF\xBD", "?"},
        {"high surrogate at the end", u"a\xD83D", "a\xEF\xBF\xBD", "a?"},
        {"replacement character", u"\xFFFD", "\xEF\xBF\xBD", "?"},
        {"missing in GBK",
         u"a\x0E01"
         "b",
         "a\xE0\xB8\x81"
         "b",
         "a?b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toMultiByte(CP_UTF8, c.wide), c.utf8) << c.what;
        EXPECT_EQ(toMultiByte(936, c.wide), c.gbk) << c.what;
    }
}

TEST(CodePage, CompositeCheckComposesWhereGbkHasTheLetter) {
    struct Case {
        const char* what;
        std::u16string wide;
        std::string composed, separate;
    };
    const Case cases[] = {
        {"e acute", u"e\x0301", "\xA8\xA6", "e?"},
        {"a macron", u"a\x0304", "\xA8\xA1", "a?"},
        {"u caron", u"u\x030C", "\xA8\xB3", "u?"},
        {"u diaeresis then acute", u"u\x0308\x0301", "\xA8\xB6", "u??"},
        {"precomposed u diaeresis plus grave", u"\x00FC\x0300", "\xA8\xB8", "\xA8\xB9?"},
        {"e circumflex", u"e\x0302", "\xA8\xBA", "e?"},
        {"cyrillic io", u"\x0435\x0308", "\xA7\xD7", "\xA7\xD6?"},
        {"capital E acute is not in GBK", u"E\x0301", "E?", "E?"},
        {"a tilde is not in GBK", u"a\x0303", "a?", "a?"},
        {"mark with no base", u"\x0301", "?", "?"},
        {"chinese then mark", u"中\x0301", "\xD6\xD0?", "\xD6\xD0?"},
        {"plain text unchanged", u"abc", "abc", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toMultiByte(936, c.wide, WC_COMPOSITECHECK), c.composed) << c.what;
        EXPECT_EQ(toMultiByte(936, c.wide), c.separate) << c.what;
    }
}

TEST(CodePage, WindowsCallingConvention) {
    char16_t wide[8] = {};
    char bytes[8] = {};
    // -1 takes the NUL along.
    EXPECT_EQ(MultiByteToWideChar(936, 0, "\xD6\xD0", -1, nullptr, 0), 2);
    EXPECT_EQ(MultiByteToWideChar(936, 0, "\xD6\xD0", -1, wide, 8), 2);
    EXPECT_EQ(std::u16string(wide, 2), std::u16string(u"中\0", 2));
    EXPECT_EQ(WideCharToMultiByte(936, 0, u"中", -1, nullptr, 0, nullptr, nullptr), 3);
    EXPECT_EQ(WideCharToMultiByte(936, 0, u"中", -1, bytes, 8, nullptr, nullptr), 3);
    EXPECT_EQ(std::string(bytes, 3), std::string("\xD6\xD0\0", 3));
    // A buffer too small fails; so do a zero length, a bad length, and unknown code pages.
    EXPECT_EQ(WideCharToMultiByte(936, 0, u"中", 1, bytes, 1, nullptr, nullptr), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", 2, wide, 1), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", 0, wide, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -2, wide, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, 2, wide, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", 2, nullptr, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "ab", 2, wide, 8), 0);
    EXPECT_EQ(WideCharToMultiByte(12345, 0, u"a", 1, bytes, 8, nullptr, nullptr), 0);
    // The system code page is 936.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xD6\xD0", 2, wide, 8), 1);
    EXPECT_EQ(wide[0], u'中');
    // UTF-8 refuses a default character and flags, as Windows does.
    BOOL used = 7;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 8, nullptr, &used), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_COMPOSITECHECK, u"a", 1, bytes, 8, nullptr, nullptr),
              0);
    // A default character of the caller's replaces '?', and the caller learns it was used.
    EXPECT_EQ(WideCharToMultiByte(936, 0, u"a\x0E01", 2, bytes, 8, "*", &used), 2);
    EXPECT_EQ(std::string(bytes, 2), "a*");
    EXPECT_EQ(used, 1);
    EXPECT_EQ(WideCharToMultiByte(936, 0, u"a", 1, bytes, 8, nullptr, &used), 1);
    EXPECT_EQ(used, 0);
}
} // namespace
