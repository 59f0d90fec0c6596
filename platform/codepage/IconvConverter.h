#pragma once

#include <cstddef>
#include <functional>
#include <iconv.h>
#include <string>
#include <string_view>

// One glibc iconv conversion, from the character set named `from` to the one named `to`
// (iconv's names: "CP936", "UTF-8", "WCHAR_T", ...). Each call starts from the initial state.
// The only holder of iconv in the program: the code-page tables are read through it, and the
// conversions between named character sets run on it.
class IconvConverter {
  public:
    IconvConverter(const char* to, const char* from);
    ~IconvConverter();
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // False when iconv does not know one of the names: every call then gives nothing.
    bool ready() const;

    // Converts all of `length` bytes at `input` into `output`; the bytes written, or 0 when
    // iconv refuses any of it or `room` is too small.
    std::size_t convertWhole(const void* input, std::size_t length, void* output, std::size_t room);

    // Called where iconv refuses the bytes at `at` (`left` of them remain): appends what
    // stands for them to `output` and returns how many bytes that takes, at least one.
    using Refusal =
        std::function<std::size_t(const unsigned char* at, std::size_t left, std::string& output)>;
    // Appends all of `input` converted to `output`, each refused sequence as `refusal` says.
    void convertAll(std::string_view input, const Refusal& refusal, std::string& output);

    enum class Reading { whole, begun, broken };
    // How the source set reads exactly `length` bytes on their own: as whole characters, as the
    // beginning of one, or not at all.
    Reading read(const unsigned char* bytes, std::size_t length);

  private:
    iconv_t descriptor;
};
