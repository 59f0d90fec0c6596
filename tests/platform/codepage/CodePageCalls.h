/*
 * Calls MultiByteToWideChar and WideCharToMultiByte on whole std::string and std::u16string values
 * in two passes: one with no buffer to learn the needed length, then one into a buffer of exactly
 * that size, expecting the same count back. straightToGbk instead makes one Utf8ToGbk call into a
 * buffer as long as the input and trims it to the count written.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage/CodePage.h"

// The code-page functions called on whole strings, as the tests of both builds call them.

inline std::u16string toWide(UINT codePage, const std::string& bytes) {
    // An empty input makes both calls return 0, giving an empty result.
    const int needed =
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(needed), u'\0');
    const int written = MultiByteToWideChar(codePage, 0, bytes.data(),
                                            static_cast<int>(bytes.size()), wide.data(), needed);
    EXPECT_EQ(written, needed);
    return wide;
}

// The flags go to both calls so that the length query and the conversion agree, e.g.
// WC_COMPOSITECHECK can shorten the output.
inline std::string toMultiByte(UINT codePage, const std::u16string& wide, DWORD flags = 0) {
    const int needed = WideCharToMultiByte(
        codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    const int written =
        WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()),
                            bytes.data(), needed, nullptr, nullptr);
    EXPECT_EQ(written, needed);
    return bytes;
}

// UTF-8 to GBK in the one pass that skips UTF-16.
inline std::string straightToGbk(const std::string& utf8) {
    // Sized to the input length, on the expectation that the output never exceeds it; resize trims
    // to the count Utf8ToGbk returns.
    std::string gbk(utf8.size(), '\0');
    const int written = Utf8ToGbk(utf8.data(), static_cast<int>(utf8.size()), gbk.data());
    gbk.resize(static_cast<std::size_t>(written));
    return gbk;
}
