#include "text/PiecewiseConversion.h"

#include "platform/codepage/CodePage.h"

#include <bit>
#include <memory>

namespace {

constexpr std::size_t pieceBytes = 16 * 1024;

// A piece ends right after three ASCII bytes in a row. In UTF-8 an ASCII byte is a whole
// character and ends any broken sequence before it; in GBK it is never a lead byte, so whatever
// it ends (a character of its own, a pair, or a stray lead with it) the next byte starts a
// character. Three of them keep any sequence clear of the piece's end as well: Wine's UTF-8
// decoder takes a sequence cut short by the end of its input together with the bytes that
// follow it, up to the length its lead byte announces. Text without such a run for a whole
// piece goes on to the next.
std::size_t pieceEnd(std::string_view rest) {
    if (rest.size() <= pieceBytes) {
        return rest.size();
    }
    constexpr std::size_t run = 3;
    const auto endsRun = [&](std::size_t end) {
        for (std::size_t i = end - run; i < end; ++i) {
            if (static_cast<unsigned char>(rest[i]) >= 0x80) {
                return false;
            }
        }
        return true;
    };
    for (std::size_t end = pieceBytes; end >= run; --end) {
        if (endsRun(end)) {
            return end;
        }
    }
    for (std::size_t end = pieceBytes + 1; end <= rest.size(); ++end) {
        if (endsRun(end)) {
            return end;
        }
    }
    return rest.size();
}

// A buffer for one piece, grown only for a piece longer than usual.
template <typename Unit> class PieceBuffer {
  public:
    Unit* reserve(std::size_t count) {
        if (count > capacity_) {
            capacity_ = count;
            units_ = std::make_unique_for_overwrite<Unit[]>(count);
        }
        return units_.get();
    }

  private:
    std::unique_ptr<Unit[]> units_;
    std::size_t capacity_ = 0;
};

} // namespace

bool appendUtf16(std::string_view bytes, std::uint32_t codePage, Bytes& out) {
    const bool utf8 = codePage == CP_UTF8;
    if (!utf8 && codePage != 936 && codePage != CP_ACP) {
        return false;
    }
    // At most one unit a byte.
    out.reserve(out.size() + bytes.size() * 2);
    PieceBuffer<char16_t> buffer;
    while (!bytes.empty()) {
        const std::size_t length = pieceEnd(bytes);
        char16_t* units = buffer.reserve(length);
        const int count = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(length),
                                              units, static_cast<int>(length));
        if constexpr (std::endian::native == std::endian::big) {
            for (int i = 0; i < count; ++i) {
                units[i] = static_cast<char16_t>(units[i] << 8 | units[i] >> 8);
            }
        }
        out.append(reinterpret_cast<const char*>(units), static_cast<std::size_t>(count) * 2);
        bytes.remove_prefix(length);
    }
    return true;
}

Text gbkFromUtf8(std::string_view bytes) {
    // Each UTF-8 character gives at most as many GBK bytes as it has.
    Text out;
    out.reserve(bytes.size());
    PieceBuffer<char> converted;
    while (!bytes.empty()) {
        const std::size_t length = pieceEnd(bytes);
        char* piece = converted.reserve(length);
        const int written = Utf8ToGbk(bytes.data(), static_cast<int>(length), piece);
        out.append(piece, static_cast<std::size_t>(written));
        bytes.remove_prefix(length);
    }
    return out;
}
