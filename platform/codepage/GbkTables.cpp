#include "platform/codepage/GbkTables.h"

#include <cwchar>
#include <memory>

#include "platform/codepage/IconvConverter.h"

namespace {

// glibc's CP936 is Windows code page 936 (GBK with the euro sign at 0x80) without the codes that
// Windows gives private-use characters.
constexpr const char* gbk = "CP936";
// glibc's own wide form: one conversion step instead of two through UTF-16, the same mapping.
constexpr const char* wide = "WCHAR_T";

// One conversion per code: iconv stops at the first refusal, and a refusal inside a long
// input costs it far more than a short call.
bool fillDecoding(GbkTables& tables) {
    IconvConverter decoder(wide, gbk);
    if (!decoder.ready()) {
        return false;
    }
    // A code beyond the BMP would take two units; GBK has none, so such an answer counts as a
    // refusal rather than being cut.
    wchar_t unit = 0;
    const auto decodes = [&](const char* bytes, std::size_t length) {
        return decoder.convertWhole(bytes, length, &unit, sizeof unit) == sizeof unit &&
               unit <= 0xFFFF;
    };
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char single = static_cast<char>(byte);
        const bool known = !isGbkLeadByte(byte) && decodes(&single, 1);
        tables.loneHighByteUnits[byte - 0x80] = known ? static_cast<char16_t>(unit) : u'?';
    }
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int next = 0; next <= 0xFF; ++next) {
            const char pair[] = {static_cast<char>(lead), static_cast<char>(next)};
            tables.pairUnits[lead - 0x81][next] =
                decodes(pair, 2) ? static_cast<char16_t>(unit) : 0;
        }
    }
    return true;
}

bool fillEncoding(GbkTables& tables) {
    IconvConverter encoder(gbk, wide);
    if (!encoder.ready()) {
        return false;
    }
    for (std::uint32_t unit = 0x80; unit <= 0xFFFF; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            continue;
        }
        const wchar_t character = static_cast<wchar_t>(unit);
        unsigned char code[4];
        const std::size_t length =
            encoder.convertWhole(&character, sizeof character, code, sizeof code);
        if (length == 1) {
            tables.codes[unit] = code[0];
        } else if (length == 2) {
            tables.codes[unit] = static_cast<std::uint16_t>(code[0] << 8 | code[1]);
        }
    }
    return true;
}

// Windows' code page 936 goes beyond glibc's: its user-defined areas (AAA1-AFFE, F8A1-FEFE,
// A140-A7A0), then every other pair glibc leaves unassigned in code order, take the private-use
// characters from U+E000 on, and 0xFF alone is U+F8F5.
void fillPrivateUse(GbkTables& tables) {
    char16_t next = 0xE000;
    const auto assign = [&](int lead, int trail) {
        char16_t& unit = tables.pairUnits[lead - 0x81][trail];
        if (unit == 0 && isGbkTrailByte(static_cast<unsigned char>(trail))) {
            unit = next++;
            tables.codes[unit] = static_cast<std::uint16_t>(lead << 8 | trail);
        }
    };
    const auto area = [&](int firstLead, int lastLead, int firstTrail, int lastTrail) {
        for (int lead = firstLead; lead <= lastLead; ++lead) {
            for (int trail = firstTrail; trail <= lastTrail; ++trail) {
                assign(lead, trail);
            }
        }
    };
    area(0xAA, 0xAF, 0xA1, 0xFE);
    area(0xF8, 0xFE, 0xA1, 0xFE);
    area(0xA1, 0xA7, 0x40, 0xA0);
    area(0x81, 0xFE, 0x40, 0xFE);
    tables.loneHighByteUnits[0xFF - 0x80] = 0xF8F5;
    tables.codes[0xF8F5] = 0xFF;
}

} // namespace

const GbkTables& gbkTables() {
    static const std::unique_ptr<GbkTables> tables = [] {
        auto made = std::make_unique<GbkTables>(); // zeroed: nothing known yet
        made->complete = fillDecoding(*made) && fillEncoding(*made);
        if (made->complete) {
            fillPrivateUse(*made);
        }
        return made;
    }();
    return *tables;
}
