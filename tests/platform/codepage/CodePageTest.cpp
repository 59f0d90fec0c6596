#include "tests/platform/codepage/CodePageCalls.h"
#include "tests/support/Services.h"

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
    // A lead byte before a byte that is no trail: Wine takes both as one unknown character; our
    // layer keeps the second byte, so that markup after a stray lead survives.
    const bool pairSwallowsNoTrail = onWindowsServices();
    const Case cases[] = {
        {"ASCII", "a\x7F", u"a\x7F"},
        {"0x80 is the euro sign", "\x80", u"€"},
        {"0xFF alone is private use",
         "\xFF"
         "a",
         u"\xF8F5"
         "a"},
        {"lowest code", "\x81\x40", u"丂"},
        {"highest lead", "\xFE\x4F", u"\xFA29"},
        {"first user-defined area begins private use", "\xAA\xA1", u"\xE000"},
        {"first user-defined area ends", "\xAF\xFE", u"\xE233"},
        {"second user-defined area", "\xF8\xA1", u"\xE234"},
        {"lead 0xFE with trail 0xFE ends the second area", "\xFE\xFE", u"\xE4C5"},
        {"third user-defined area", "\xA1\x40", u"\xE4C6"},
        {"third user-defined area ends", "\xA7\xA0", u"\xE765"},
        {"then unassigned codes in order", "\xA2\xAB", u"\xE766"},
        {"last unassigned code", "\xFE\xA0", u"\xE864"},
        {"trail 0x3F is no trail", "\x81\x3F", pairSwallowsNoTrail ? u"?" : u"??"},
        {"trail 0x7E", "\x81\x7E", u"亊"},
        {"trail 0x7F is no trail", "\x81\x7F", pairSwallowsNoTrail ? u"?" : u"?\x7F"},
        {"trail 0x80", "\x81\x80", u"亐"},
        {"stray lead before ASCII", "\xD6\n", pairSwallowsNoTrail ? u"?" : u"?\n"},
        {"half a character at the end", "a\xD6", u"a?"},
        {"zero byte converts", std::string("\xD6\xD0\0a", 4), std::u16string(u"中\0a", 3)},
        {"ideographic space", "\xA1\xA1", u"\x3000"},
    };
    for (const Case& c : cases) {
        const std::u16string wide = toWide(936, c.bytes);
        EXPECT_EQ(wide, c.wide) << c.what;
        // Every character read back writes the same code again.
        if (c.wide.size() == 1 && c.wide != u"?") {
            EXPECT_EQ(toMultiByte(936, wide), c.bytes) << c.what;
        }
    }
}

TEST(CodePage, Utf8DecodesLikeWindows) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string wide;
    };
    // Wine 8 replaces a sequence whose second byte is out of range for its lead together with
    // that byte; Windows, as our layer, replaces each byte of it (the maximal subpart).
    const bool wineUtf8 = onWindowsServices();
    const Case cases[] = {
        {"ASCII", "ab", u"ab"},
        {"three bytes", "\xE4\xB8\xAD", u"中"},
        {"four bytes give a pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80",
         wineUtf8 ? u"\xFFFD\xFFFD\xFFFD" : u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"overlong two bytes", "\xC0\xAF", u"\xFFFD\xFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF",
         wineUtf8 ? u"\xFFFD\xFFFD" : u"\xFFFD\xFFFD\xFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", wineUtf8 ? u"\xFFFD\xFFFD" : u"\xFFFD\xFFFD\xFFFD"},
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

// GBK holds nothing beyond the BMP, and code page 936 replaces units, not characters: each
// character there, tag characters included, becomes "??".
TEST(CodePage, EveryCharacterBeyondTheBmpBecomesOneQuestionMarkAUnit) {
    std::u16string wide;
    for (std::uint32_t character = 0x10000; character <= 0x10FFFF; ++character) {
        wide += static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
        wide += static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
    }
    EXPECT_TRUE(toMultiByte(936, wide) == std::string(wide.size(), '?'));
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
        {"a pair is one ? a unit", u"\xD83D\xDE00", "\xF0\x9F\x98\x80", "??"},
        {"a tag character too", u"\xDB40\xDC01", "\xF3\xA0\x80\x81", "??"},
        {"private use of a user-defined code", u"\xE000", "\xEE\x80\x80", "\xAA\xA1"},
        {"private use of 0xFF", u"\xF8F5", "\xEF\xA3\xB5", "\xFF"},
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
    // Wine composes a base with one mark only, and gives a composed letter that GBK lacks its
    // best-fit neighbour (our layer has no best-fit table).
    const bool wine = onWindowsServices();
    const Case cases[] = {
        {"e acute", u"e\x0301", "\xA8\xA6", "e?"},
        {"a macron", u"a\x0304", "\xA8\xA1", "a?"},
        {"u caron", u"u\x030C", "\xA8\xB3", "u?"},
        {"u diaeresis then acute", u"u\x0308\x0301", wine ? "\xA8\xB9?" : "\xA8\xB6", "u??"},
        {"precomposed u diaeresis plus grave", u"\x00FC\x0300", "\xA8\xB8", "\xA8\xB9?"},
        {"e circumflex", u"e\x0302", "\xA8\xBA", "e?"},
        {"cyrillic io", u"\x0435\x0308", "\xA7\xD7", "\xA7\xD6?"},
        {"capital E acute is not in GBK", u"E\x0301", wine ? "\xA8\xA6" : "E?", "E?"},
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
    // Wine takes any negative length for -1, and converts every code page of the system; our
    // layer knows only the code pages the program uses.
    const bool wine = onWindowsServices();
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -2, wide, 8), wine ? 3 : 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, 2, wide, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", 2, nullptr, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "ab", 2, wide, 8), wine ? 2 : 0);
    EXPECT_EQ(WideCharToMultiByte(12345, 0, u"a", 1, bytes, 8, nullptr, nullptr), 0);
    // The system code page is 936.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xD6\xD0", 2, wide, 8), 1);
    EXPECT_EQ(wide[0], u'中');
    // UTF-8 refuses a default character and flags, as Windows does; Wine 8 does not check.
    BOOL used = 7;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 8, nullptr, &used), wine ? 1 : 0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_COMPOSITECHECK, u"a", 1, bytes, 8, nullptr, nullptr),
              wine ? 1 : 0);
    // A default character of the caller's replaces '?', and the caller learns it was used.
    EXPECT_EQ(WideCharToMultiByte(936, 0, u"a\x0E01", 2, bytes, 8, "*", &used), 2);
    EXPECT_EQ(std::string(bytes, 2), "a*");
    EXPECT_EQ(used, 1);
    EXPECT_EQ(WideCharToMultiByte(936, 0, u"a", 1, bytes, 8, nullptr, &used), 1);
    EXPECT_EQ(used, 0);
}
} // namespace
