/*
 * Decodes a slot table into SlotEntry records of one shape, whichever version stored them.
 * parseSlot reads the header, takes the member count for the version from storedMembers, then
 * passes each entry's raw 32-bit words through setSlotMemberBits. Members the version lacks are
 * filled in afterwards, because one of them is worked out from the flags word just read.
 * slotMemberBits is the way back, from a record to the same raw words.
 */
#include "res/slot_table.h"

#include <bit>
#include <cstring>

#include "res/byte_reader.h"

namespace qvt {
namespace {

constexpr uint32_t kMaxVersion = 71;

// Members stored by each version (see the table in the header).
int storedMembers(uint32_t version) {
    // The tests run upwards, so the first bound above the version decides: version 6 fails the
    // first two and stores 16 members. Versions of 8 and above share the full count.
    if (version < 5) return 12;
    if (version < 6) return 13;
    if (version < 7) return 16;
    if (version < 8) return 19;
    return kSlotMemberCount;
}

uint32_t floatBits(float f) { return std::bit_cast<uint32_t>(f); }

// Bit 0x400 is tested first and wins when both are set: flags 0x600 give -1, not 0.
int32_t memberFromFlags(uint32_t flags) {
    if (flags & 0x400) return -1;
    if (flags & 0x200) return 0;
    return -2;
}

}  // namespace

// Floats are returned as their bit pattern, not converted to an integer: an x of 1.0 gives
// 0x3F800000. The numbering must match setSlotMemberBits case by case, or a value read through one
// and written through the other lands in a different field.
uint32_t slotMemberBits(const SlotEntry& e, int member) {
    switch (member) {
        case 1: return floatBits(e.x);
        case 2: return floatBits(e.y);
        case 3: return static_cast<uint32_t>(e.height);
        case 4: return static_cast<uint32_t>(e.word4);
        case 5: return static_cast<uint32_t>(e.word5);
        case 6: return static_cast<uint32_t>(e.word6);
        case 7: return e.flags;
        case 8: return static_cast<uint32_t>(e.nameIndex);
        case 9: return static_cast<uint32_t>(e.word9);
        case 10: return static_cast<uint32_t>(e.word10);
        case 11: return static_cast<uint32_t>(e.word11);
        case 12: return static_cast<uint32_t>(e.word12);
        case 13: return e.placement;
        case 14: return floatBits(e.float14);
        case 15: return static_cast<uint32_t>(e.word15);
        case 16: return static_cast<uint32_t>(e.facing);
        case 17: return static_cast<uint32_t>(e.word17);
        case 18: return static_cast<uint32_t>(e.word18);
        case 19: return static_cast<uint32_t>(e.word19);
        case 20: return floatBits(e.minProximity);
        case 21: return floatBits(e.maxProximity);
        case 22: return floatBits(e.optimalProximity);
        case 23: return floatBits(e.proximityStep);
        default: return 0;
    }
}

void setSlotMemberBits(SlotEntry& e, int member, uint32_t bits) {
    // Both readings of the word are made up front and each case picks the one its field needs;
    // flags and placement take the unsigned word itself.
    const auto i = static_cast<int32_t>(bits);
    const float f = std::bit_cast<float>(bits);
    switch (member) {
        case 1: e.x = f; break;
        case 2: e.y = f; break;
        case 3: e.height = i; break;
        case 4: e.word4 = i; break;
        case 5: e.word5 = i; break;
        case 6: e.word6 = i; break;
        case 7: e.flags = bits; break;
        case 8: e.nameIndex = i; break;
        case 9: e.word9 = i; break;
        case 10: e.word10 = i; break;
        case 11: e.word11 = i; break;
        case 12: e.word12 = i; break;
        case 13: e.placement = bits; break;
        case 14: e.float14 = f; break;
        case 15: e.word15 = i; break;
        case 16: e.facing = i; break;
        case 17: e.word17 = i; break;
        case 18: e.word18 = i; break;
        case 19: e.word19 = i; break;
        case 20: e.minProximity = f; break;
        case 21: e.maxProximity = f; break;
        case 22: e.optimalProximity = f; break;
        case 23: e.proximityStep = f; break;
        default: break;
    }
}

// The 2 is the type field, which has no member number. Version 7 stores 19 members, so an entry
// takes 2 + 4 * 19 = 78 bytes.
size_t slotEntrySize(uint32_t version) { return 2 + 4 * static_cast<size_t>(storedMembers(version)); }

SlotTable parseSlot(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes);
    SlotTable table;
    table.name = reader.readFixedString(64);
    table.headerWord = reader.readU32();
    // The comparison below reads the buffer directly, so four bytes must be known to be there.
    // Without the tag the offset stays put and the same four bytes are read as the version.
    reader.require(4);
    if (std::memcmp(reader.data + reader.offset, "TOLS", 4) == 0) {
        table.tagged = true;
        reader.offset += 4;
    }
    table.version = reader.readU32();
    if (table.version < 1 || table.version > kMaxVersion) {
        throw FormatError("SLOT: version " + std::to_string(table.version) + " not supported");
    }
    const uint32_t count = reader.readCount("slot");
    const int stored = storedMembers(table.version);
    // Checked before the resize, so a count larger than the data can hold fails before memory is
    // taken for it: 1000 entries of version 8 need 94000 bytes.
    reader.require(uint64_t{count} * slotEntrySize(table.version));
    table.entries.resize(count);
    for (SlotEntry& entry : table.entries) {
        entry.type = reader.readI16();
        for (int m = 1; m <= stored; ++m) {
            const uint32_t bits = reader.readU32();
            // Only members 1 and 2 are converted, and through a signed value: 24 becomes 1.5 and
            // 0xFFFFFFF8 becomes -0.5.
            if (table.version < 4 && m <= 2) {
                // Older versions store positions as signed sixteenths of a tile.
                const float position = static_cast<float>(static_cast<int32_t>(bits)) / 16.0f;
                (m == 1 ? entry.x : entry.y) = position;
            } else {
                setSlotMemberBits(entry, m, bits);
            }
        }
        // Only defaults other than zero need setting here; the rest already stand from SlotEntry's
        // initialisers.
        if (stored < 16) entry.facing = -3;
        if (stored < 19) {
            // The flags are member 7, which the smallest layout also stores, so they are set by
            // this point.
            entry.word18 = memberFromFlags(entry.flags);
            entry.word19 = -1;
        }
        if (stored < 23) {
            entry.minProximity = 1.0f;
            entry.maxProximity = 1.0f;
            entry.optimalProximity = 1.0f;
        }
    }
    expectEndOrPadding(reader, "SLOT");
    return table;
}

}  // namespace qvt
