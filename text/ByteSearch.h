#pragma once

#include <cstddef>

// Byte searches that the C library of every system does not have (glibc's memmem and
// memrchr), at the speed of memchr where the bytes sought are rare.

// The first `needle` of `needleSize` bytes (not 0) in `haystack`, else null. Time linear in
// `size` whatever the bytes: once it has compared this many bytes more than it has passed, the
// search goes on as a Boyer-Moore search.
inline constexpr std::size_t linearSearchSlack = 1024;
const char* findBytes(const char* haystack, std::size_t size, const char* needle,
                      std::size_t needleSize);

// The last `byte` in the `size` bytes at `data`, else null.
const char* findLastByte(const char* data, std::size_t size, char byte);
