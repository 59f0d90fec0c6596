/*
 * Converts between the program's GBK byte texts and the UTF-16 that the wide Windows calls use,
 * always through code page 936 rather than the system's. Each direction first asks for the needed
 * length, then fills a string of exactly that size. A failed conversion gives length 0 and so an
 * empty result.
 */
#include "platform/window/win32/WideTextWin32.h"

#include <windows.h>

#include "text/Text.h"

namespace {

constexpr UINT gbkCodePage = 936;

// The code page a character-set name stands for; 0 when the program does not know it.
UINT codePageNamed(const Text& name) {
    Text lower = toLower(name);
    if (lower == "utf-8" || lower == "utf8")
        return CP_UTF8;
    if (lower == "gbk" || lower == "cp936")
        return gbkCodePage;
    return 0;
}

std::wstring toWide(UINT codePage, const std::string& bytes) {
    if (bytes.empty())
        return {};
    int length = static_cast<int>(bytes.size());
    // With no buffer this call only returns the number of units needed; 0 on failure leaves the
    // result empty.
    int units = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    if (units > 0)
        MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(), units);
    return wide;
}

std::string fromWide(UINT codePage, const std::wstring& wide) {
    if (wide.empty())
        return {};
    int length = static_cast<int>(wide.size());
    // UTF-8 has every character and takes no default.
    const char* replacement = codePage == CP_UTF8 ? nullptr : "?";
    int bytes =
        WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, replacement, nullptr);
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    if (bytes > 0)
        WideCharToMultiByte(codePage, 0, wide.data(), length, narrow.data(), bytes, replacement,
                            nullptr);
    return narrow;
}

} // namespace

std::wstring wideFromText(const Text& text) {
    return toWide(gbkCodePage, text);
}

Text textFromWide(const std::wstring& wide) {
    return fromWide(gbkCodePage, wide);
}

Text windowText(HWND window) {
    int length = GetWindowTextLengthW(window);
    // One extra unit for the terminating NUL that GetWindowTextW writes.
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    int copied = GetWindowTextW(window, wide.data(), length + 1);
    // Drops the NUL and any unused room; a failed read (0) gives an empty text.
    wide.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return textFromWide(wide);
}

Bytes convertCodePages(const Bytes& bytes, const Text& from, const Text& to) {
    UINT fromPage = codePageNamed(from), toPage = codePageNamed(to);
    if (fromPage == 0 || toPage == 0)
        return {};
    // For example, GBK to UTF-8 widens with page 936 and narrows with CP_UTF8, which takes no '?'
    // default.
    return fromWide(toPage, toWide(fromPage, bytes));
}
