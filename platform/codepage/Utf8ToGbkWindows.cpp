#include "platform/codepage/CodePage.h"

#include <memory>

int Utf8ToGbk(const char* utf8, int utf8Length, char* gbk) {
    if (utf8Length <= 0) {
        return 0;
    }
    // At most one unit a byte, and each unit gives at most as many GBK bytes as its UTF-8 had.
    const auto wide =
        std::make_unique_for_overwrite<wchar_t[]>(static_cast<std::size_t>(utf8Length));
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8, utf8Length, wide.get(), utf8Length);
    if (units == 0) {
        return 0;
    }
    return WideCharToMultiByte(936, 0, wide.get(), units, gbk, utf8Length, nullptr, nullptr);
}
