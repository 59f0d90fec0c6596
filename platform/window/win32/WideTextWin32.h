#pragma once

#include <string>

#include <windows.h>

#include "text/Text.h"

// Program texts are GBK (code page 936) whatever the system's code page; the window system
// speaks UTF-16 through the W functions. Every text crosses here.

// `text` as UTF-16.
std::wstring wideFromText(const Text& text);

// UTF-16 as a GBK Text; a character GBK lacks becomes '?'.
Text textFromWide(const std::wstring& wide);

// The text of `window` (a caption, an edit box's content) as a GBK Text.
Text windowText(HWND window);

// `bytes` converted from the character set named `from` to the one named `to` ("UTF-8",
// "GBK", in any case) through the system's code pages. Each character that `to` lacks becomes
// '?'. Empty when a name is unknown.
Bytes convertCodePages(const Bytes& bytes, const Text& from, const Text& to);
