#pragma once

// The User-Agent of every request the program makes unless a caller names its own.
inline constexpr char programUserAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
