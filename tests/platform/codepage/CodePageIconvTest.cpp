#include "tests/platform/codepage/CodePageCalls.h"

#include "platform/codepage/IconvConverter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

// The Linux layer's code pages held to glibc's own answers, over every code. Where glibc refuses
// a code, Windows' code page 936 has a private-use character (U+E000-U+E864, and U+F8F5 for 0xFF)
// that converts back to the same code.

namespace {

constexpr const char* nativeUtf16 =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// glibc's own answer for one conversion; false when it refuses.
bool convertDirectly(IconvConverter& converter, const void* input, std::size_t length,
                     std::string& output) {
    char buffer[16];
    const std::size_t written = converter.convertWhole(input, length, buffer, sizeof buffer);
    output.assign(buffer, written);
    return written != 0;
}

TEST(CodePage, EveryDoubleByteCodeMatchesIconvBothWays) {
    IconvConverter decoder(nativeUtf16, "CP936");
    int mapped = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) {
                continue;
            }
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            std::string expected;
            const std::u16string wide = toWide(936, code);
            if (!convertDirectly(decoder, code.data(), 2, expected)) {
                ASSERT_EQ(wide.size(), 1u) << std::hex << lead << ' ' << trail;
                EXPECT_TRUE(wide[0] >= 0xE000 && wide[0] <= 0xE864)
                    << std::hex << lead << ' ' << trail;
                EXPECT_EQ(toMultiByte(936, wide), code) << std::hex << lead << ' ' << trail;
                continue;
            }
            ++mapped;
            ASSERT_EQ(expected.size(), 2u);
            ASSERT_EQ(wide.size(), 1u) << std::hex << lead << ' ' << trail;
            EXPECT_EQ(std::memcmp(wide.data(), expected.data(), 2), 0)
                << std::hex << lead << ' ' << trail;
            EXPECT_EQ(toMultiByte(936, wide), code) << std::hex << lead << ' ' << trail;
        }
    }
    EXPECT_EQ(mapped, 21791); // code page 936 without its user-defined areas
}
// glibc's streaming answer for a whole GBK input: each sequence it refuses becomes one '?',
// taking the byte after a lead along when that could be a trail byte; a code that Windows
// gives a private-use character becomes what that code alone decodes to.
std::u16string decodedByIconv(const std::string& bytes) {
    IconvConverter decoder(nativeUtf16, "CP936");
    std::string units;
    decoder.convertAll(
        bytes,
        [](const unsigned char* at, std::size_t left, std::string& out) {
            const auto lead = at[0];
            const auto next = left >= 2 ? at[1] : 0;
            const bool pair =
                lead >= 0x81 && lead <= 0xFE && next >= 0x40 && next <= 0xFE && next != 0x7F;
            const std::size_t skip = pair ? 2 : 1;
            const std::u16string alone =
                toWide(936, std::string(reinterpret_cast<const char*>(at), skip));
            const bool privateUse = alone.size() == 1 && alone[0] >= 0xE000 && alone[0] <= 0xF8FF;
            out.append(reinterpret_cast<const char*>(privateUse ? alone.data() : u"?"), 2);
            return skip;
        },
        units);
    std::u16string wide(units.size() / 2, u'\0');
    std::memcpy(wide.data(), units.data(), wide.size() * 2);
    return wide;
}

// glibc's streaming answer for whole UTF-16 input: each unit it refuses becomes one '?', or the
// code of its private-use character. Surrogates never reach glibc, which takes a pair as one
// character: Windows replaces each unit.
std::string encodedByIconv(const std::u16string& wide) {
    IconvConverter encoder("CP936", nativeUtf16);
    std::string bytes;
    const auto refusal = [](const unsigned char* at, std::size_t, std::string& out) {
        char16_t unit;
        std::memcpy(&unit, at, 2);
        out += unit >= 0xE000 && unit <= 0xF8FF ? toMultiByte(936, std::u16string(1, unit))
                                                : std::string("?");
        return std::size_t{2};
    };
    std::size_t start = 0;
    while (start < wide.size()) {
        std::size_t end = start;
        while (end < wide.size() && (wide[end] < 0xD800 || wide[end] > 0xDFFF)) {
            ++end;
        }
        const std::string_view run(reinterpret_cast<const char*>(wide.data() + start),
                                   (end - start) * 2);
        encoder.convertAll(run, refusal, bytes);
        if (end < wide.size()) {
            bytes += '?';
        }
        start = end + 1;
    }
    return bytes;
}

// Long texts in which runs of ASCII, table lookups and refusals take turns at every offset.
TEST(CodePage, LongMixedTextsConvertAsIconvDoes) {
    std::mt19937 random(14);
    const std::string bytes =
        "abcdefghijklmnopqrstuvwxyz0123456789 <>=\"\n\x81\xD6\xD0\xFE\x80\xFF\xA1\xB0\x40";
    const std::u16string units = u"abcdefghijklmnopqrstuvwxyz0123456789 <>\n中文€\x0E01\x0301\xFFFF"
                                 u"\xD83D\xDE00\xDB40\xDC01\xE000";
    // Broken, overlong and surrogate forms, a tag character and whole Chinese characters.
    const std::string utf8Bytes = "abcdefghijklmnopqrstuvwxyz <>\n\xE4\xB8\xAD\xE6\x96\x87"
                                  "\x80\xBF\xC3\xA9\xE0\xA0\xED\xF0\x9F\x98\x80\xF3\xA0\x80"
                                  "\x81\xFF";
    for (int round = 0; round < 300; ++round) {
        std::string gbk(random() % 3000, ' ');
        for (char& byte : gbk) {
            byte = bytes[random() % bytes.size()];
        }
        ASSERT_EQ(toWide(936, gbk), decodedByIconv(gbk)) << round;
        std::u16string wide(random() % 3000, u' ');
        for (char16_t& unit : wide) {
            unit = units[random() % units.size()];
        }
        ASSERT_EQ(toMultiByte(936, wide), encodedByIconv(wide)) << round;
        std::string utf8(random() % 3000, ' ');
        for (char& byte : utf8) {
            byte = utf8Bytes[random() % utf8Bytes.size()];
        }
        ASSERT_EQ(straightToGbk(utf8), toMultiByte(936, toWide(CP_UTF8, utf8))) << round;
    }
}

TEST(CodePage, EveryInputOfOneOrTwoBytesDecodesAsIconvDoes) {
    for (int first = 0; first <= 0xFF; ++first) {
        const std::string single(1, static_cast<char>(first));
        ASSERT_EQ(toWide(936, single), decodedByIconv(single)) << std::hex << first;
        for (int second = 0; second <= 0xFF; ++second) {
            const std::string bytes{static_cast<char>(first), static_cast<char>(second)};
            ASSERT_EQ(toWide(936, bytes), decodedByIconv(bytes))
                << std::hex << first << ' ' << second;
        }
    }
}

TEST(CodePage, EveryBmpCharacterMatchesIconvOrPrivateUseOrBecomesQuestionMark) {
    IconvConverter encoder("CP936", nativeUtf16);
    for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            continue;
        }
        const std::u16string wide(1, static_cast<char16_t>(unit));
        std::string expected;
        if (convertDirectly(encoder, wide.data(), 2, expected)) {
            ASSERT_EQ(toMultiByte(CP_ACP, wide), expected) << std::hex << unit;
        } else if ((unit >= 0xE000 && unit <= 0xE864) || unit == 0xF8F5) {
            ASSERT_EQ(toWide(CP_ACP, toMultiByte(CP_ACP, wide)), wide) << std::hex << unit;
        } else {
            ASSERT_EQ(toMultiByte(CP_ACP, wide), "?") << std::hex << unit;
        }
    }
}
} // namespace
