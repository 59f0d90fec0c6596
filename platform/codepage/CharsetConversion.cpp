#include "platform/codepage/CharsetConversion.h"

#include <algorithm>

#include "platform/codepage/IconvConverter.h"

namespace {

// The character of `reader`'s source set at `bytes`: the shortest run it reads whole, else the
// longest run it still takes for a beginning (a broken or cut-off character), at least one byte.
std::size_t characterLength(IconvConverter& reader, const unsigned char* bytes, std::size_t left) {
    constexpr std::size_t longestCharacter = 8;
    std::size_t begun = 1;
    for (std::size_t length = 1; length <= std::min(left, longestCharacter); ++length) {
        const IconvConverter::Reading reading = reader.read(bytes, length);
        if (reading == IconvConverter::Reading::whole)
            return length;
        if (reading == IconvConverter::Reading::broken)
            return begun;
        begun = length;
    }
    return begun;
}

} // namespace

std::string convertCharset(const std::string& bytes, const std::string& from,
                           const std::string& to) {
    IconvConverter reader("UTF-32LE", from.c_str());
    IconvConverter converter(to.c_str(), from.c_str());
    if (!reader.ready() || !converter.ready())
        return {};
    std::string output;
    converter.convertAll(
        bytes,
        [&reader](const unsigned char* at, std::size_t left, std::string& out) {
            out += '?';
            return characterLength(reader, at, left);
        },
        output);
    return output;
}
