#include "tests/support/interaction_table_builder.h"

#include <stdexcept>

#include "res/byte_writer.h"

namespace qvt::test {

std::vector<uint8_t> buildTtab(const Ttab& table, const TtabLayout& layout) {
    if (table.name.size() > 64) throw std::invalid_argument("TTAB name longer than 64 bytes");
    if (table.entries.size() > 0xFFFF) throw std::invalid_argument("too many TTAB entries");
    std::vector<uint8_t> out;
    appendFixedString(out, table.name, 64);
    appendU32(out, table.headerWord);
    appendU32(out, table.version);
    appendU32(out, table.headerWord2);
    appendU16(out, static_cast<uint16_t>(table.entries.size()));
    const uint32_t v = table.version;
    const size_t motiveTables = v < 68 ? 1 : 7;
    for (const TtabEntry& e : table.entries) {
        if (e.motives.size() > motiveTables) throw std::invalid_argument("more TTAB motive tables than the version holds");
        appendU16(out, e.actionTree);
        appendU16(out, e.checkTree);
        for (size_t m = 0; m < motiveTables; ++m) {
            appendU32(out, m < e.motives.size() ? static_cast<uint32_t>(e.motives[m].size()) : 0);
        }
        appendU16(out, e.a);
        appendU16(out, e.b);
        for (const uint32_t field : {e.c, e.d, e.e, e.f, e.g}) appendU32(out, field);
        if (v > 68) appendU16(out, e.h);
        if (v > 69) appendU32(out, e.i);
        if (v > 73) appendU32(out, e.j);
        if (v > 75) {
            appendU32(out, e.k);
            appendU32(out, e.l);
        }
        for (const auto& motives : e.motives) {
            for (const TtabMotive& motive : motives) {
                appendU16(out, motive.z);
                appendU16(out, motive.w);
                appendU16(out, motive.k);
            }
        }
    }
    if (!table.trailingText.empty() || layout.alwaysWriteText) {
        out.insert(out.end(), size_t{layout.zeroStepsBeforeText} * 6, 0);
        if (layout.textLength == TtabLayout::TextLength::U8) {
            if (table.trailingText.size() > 255) throw std::invalid_argument("TTAB text too long for a u8 length");
            appendU8(out, static_cast<uint8_t>(table.trailingText.size()));
        } else {
            appendU32(out, static_cast<uint32_t>(table.trailingText.size()));
        }
        appendBytes(out, table.trailingText);
    }
    return out;
}

std::vector<uint8_t> buildShortTtab(const std::string& name, uint16_t version) {
    if (name.size() > 64) throw std::invalid_argument("TTAB name longer than 64 bytes");
    std::vector<uint8_t> out;
    appendFixedString(out, name, 64);
    appendU16(out, 0);
    appendU16(out, version);
    return out;
}

}  // namespace qvt::test
