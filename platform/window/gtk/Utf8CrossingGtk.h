#pragma once

#include <string>

#include "text/Text.h"

// Program texts are GBK; GTK, GIO and WebKit speak UTF-8. Every text crosses here, through the
// same code page 936 as the logic's own conversions, private-use characters included.

// `text` as UTF-8; a byte sequence that is not GBK becomes '?'.
std::string utf8FromText(const Text& text);

// UTF-8 from GTK as a GBK Text; each UTF-16 unit of a character GBK lacks becomes '?', as
// Windows converts. Null reads as empty.
Text textFromUtf8(const char* utf8);
