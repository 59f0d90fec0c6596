#pragma once

#include <string>
#include <string_view>

// Plain literals are compiled to GBK; a text that must stay UTF-8 (a page as a server sends it,
// a string as GTK gives it) is spelt with u8 and taken as its bytes here.
inline std::string utf8(std::u8string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}
