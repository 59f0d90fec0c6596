#include "platform/window/gtk/Utf8CrossingGtk.h"

#include <climits>
#include <cstring>

#include "platform/codepage/CodePage.h"

std::string utf8FromText(const Text& text) {
    if (text.empty() || text.size() > INT_MAX / 3)
        return {};
    const int length = static_cast<int>(text.size());
    std::u16string units(text.size(), u'\0'); // GBK gives at most one unit a byte
    units.resize(static_cast<std::size_t>(
        MultiByteToWideChar(936, 0, text.data(), length, units.data(), length)));
    if (units.empty())
        return {};
    const int unitCount = static_cast<int>(units.size());
    std::string utf8(units.size() * 3, '\0'); // UTF-8 takes at most three bytes a unit
    utf8.resize(static_cast<std::size_t>(WideCharToMultiByte(
        CP_UTF8, 0, units.data(), unitCount, utf8.data(), unitCount * 3, nullptr, nullptr)));
    return utf8;
}

Text textFromUtf8(const char* utf8) {
    const std::size_t length = utf8 ? std::strlen(utf8) : 0;
    if (length == 0 || length > INT_MAX)
        return {};
    Text text(length, '\0'); // GBK takes at most one byte a UTF-8 byte
    text.resize(static_cast<std::size_t>(Utf8ToGbk(utf8, static_cast<int>(length), text.data())));
    return text;
}
