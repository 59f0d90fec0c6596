#include "tests/platform/codepage/CodePageCalls.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <random>
#include <string>

// The Linux layer's code pages held to glibc's own answers, over every code. Where glibc refuses
// a code, Windows' code page 936 has a private-use character (U+E000-U+E864, and U+F8F5 for 0xFF)
// that converts back to the same code.

namespace {

constexpr const char* nativeUtf16 =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// glibc's own answer for one conversion, or nullopt-like false when it refuses.
class DirectIconv {
  public:
    DirectIconv(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
    ~DirectIconv() { iconv_close(descriptor_); }
    bool convert(const void* input, std::size_t length, std::string& output) {
        iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
        char buffer[16];
        char* in = static_cast<char*>(const_cast<void*>(input));
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(descriptor_, &in, &length, &out, &outLeft) == static_cast<std::size_t>(-1) ||
            length != 0) {
            return false;
        }
        output.assign(buffer, sizeof buffer - outLeft);
        return true;
    }

  private:
    iconv_t descriptor_;
};

TEST(CodePage, EveryDoubleByteCodeMatchesIconvBothWays) {
    DirectIconv decoder(nativeUtf16, "CP936");
    int mapped = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) {
                continue;
            }
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            std::string expected;
            const std::u16string wide = toWide(936, code);
            if (!decoder.convert(code.data(), 2, expected)) {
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
    iconv_t descriptor = iconv_open(nativeUtf16, "CP936");
    std::u16string wide(bytes.size(), u'\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* out = reinterpret_cast<char*>(wide.data());
    std::size_t outLeft = wide.size() * 2;
    while (inLeft > 0 && iconv(descriptor, &in, &inLeft, &out, &outLeft) == std::size_t(-1)) {
        const auto lead = static_cast<unsigned char>(in[0]);
        const auto next = inLeft >= 2 ? static_cast<unsigned char>(in[1]) : 0;
        const bool pair =
            lead >= 0x81 && lead <= 0xFE && next >= 0x40 && next <= 0xFE && next != 0x7F;
        const std::size_t skip = pair ? 2 : 1;
        const std::u16string alone = toWide(936, std::string(in, skip));
        const bool privateUse = alone.size() == 1 && alone[0] >= 0xE000 && alone[0] <= 0xF8FF;
        std::memcpy(out, privateUse ? alone.data() : u"?", 2);
        out += 2;
        outLeft -= 2;
        in += skip;
        inLeft -= skip;
    }
    iconv_close(descriptor);
    wide.resize(wide.size() - outLeft / 2);
    return wide;
}

// glibc's streaming answer for whole UTF-16 input: each unit it refuses becomes one '?', or the
// code of its private-use character. Surrogates never reach glibc, which takes a pair as one
// character: Windows replaces each unit.
std::string encodedByIconv(const std::u16string& wide) {
    iconv_t descriptor = iconv_open("CP936", nativeUtf16);
    std::string bytes(wide.size() * 2, '\0');
    char* out = bytes.data();
    std::size_t outLeft = bytes.size();
    std::size_t start = 0;
    while (start < wide.size()) {
        std::size_t end = start;
        while (end < wide.size() && (wide[end] < 0xD800 || wide[end] > 0xDFFF)) {
            ++end;
        }
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(wide.data() + start));
        std::size_t inLeft = (end - start) * 2;
        while (inLeft > 0 && iconv(descriptor, &in, &inLeft, &out, &outLeft) == std::size_t(-1)) {
            char16_t unit;
            std::memcpy(&unit, in, 2);
            const std::string alone = unit >= 0xE000 && unit <= 0xF8FF
                                          ? toMultiByte(936, std::u16string(1, unit))
                                          : std::string("?");
            std::memcpy(out, alone.data(), alone.size());
            out += alone.size();
            outLeft -= alone.size();
            in += 2;
            inLeft -= 2;
        }
        if (end < wide.size()) {
            *out++ = '?';
            --outLeft;
        }
        start = end + 1;
    }
    iconv_close(descriptor);
    bytes.resize(bytes.size() - outLeft);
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
    DirectIconv encoder("CP936", nativeUtf16);
    for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            continue;
        }
        const std::u16string wide(1, static_cast<char16_t>(unit));
        std::string expected;
        if (encoder.convert(wide.data(), 2, expected)) {
            ASSERT_EQ(toMultiByte(CP_ACP, wide), expected) << std::hex << unit;
        } else if ((unit >= 0xE000 && unit <= 0xE864) || unit == 0xF8F5) {
            ASSERT_EQ(toWide(CP_ACP, toMultiByte(CP_ACP, wide)), wide) << std::hex << unit;
        } else {
            ASSERT_EQ(toMultiByte(CP_ACP, wide), "?") << std::hex << unit;
        }
    }
}
} // namespace
