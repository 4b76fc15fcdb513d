/*
 * Writes a slot table in one pass: a fixed 64-byte name, a header word, an optional tag, the
 * version and the entry count, then each entry as a 16-bit type and its 32-bit members.
 */
#include "tests/support/slot_table_builder.h"

#include <cmath>
#include <stdexcept>

#include "res/byte_writer.h"

namespace qvt::test {

std::vector<uint8_t> buildSlot(const SlotTable& table) {
    if (table.name.size() > 64) throw std::invalid_argument("SLOT name longer than 64 bytes");
    std::vector<uint8_t> out;
    appendFixedString(out, table.name, 64);
    appendU32(out, table.headerWord);
    if (table.tagged) appendBytes(out, "TOLS");
    appendU32(out, table.version);
    appendU32(out, static_cast<uint32_t>(table.entries.size()));
    if (table.version < 1 || table.version > 71) return out;  // for tests of the version check
    // The type takes 2 bytes and each member 4, so an entry size of 70 gives 17 members.
    const int stored = static_cast<int>((slotEntrySize(table.version) - 2) / 4);
    for (const SlotEntry& e : table.entries) {
        appendU16(out, static_cast<uint16_t>(e.type));
        for (int m = 1; m <= stored; ++m) {
            if (table.version < 4 && m <= 2) {
                const float position = m == 1 ? e.x : e.y;
                // A position of -1.3 scales to -20.8 and is stored as -21 in two's complement.
                appendU32(out, static_cast<uint32_t>(static_cast<int32_t>(std::lround(position * 16.0f))));
            } else {
                appendU32(out, slotMemberBits(e, m));
            }
        }
    }
    return out;
}

}  // namespace qvt::test
