#pragma once

#include <string>

// `bytes` converted from the character set named `from` to the one named `to` (iconv's
// names, "UTF-8", "GBK", ...). Each character that `to` lacks, and each broken sequence, becomes
// '?' and the rest is kept, as Windows converts. Empty when a name is unknown.
std::string convertCharset(const std::string& bytes, const std::string& from,
                           const std::string& to);
