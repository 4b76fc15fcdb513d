// SLOT resources: an object's container slots (type 0) and routing slots (type 3), each
// entry read into the record of the latest version whatever version stored it.
// parseSlot throws FormatError on malformed data.
//
// Layout: the 64-byte name; u32 header word; optionally the tag "TOLS"; u32 version (1 to
// 71); u32 entry count (at most 65536); the entries; then nothing but padding.
//
// An entry is a u16 type and then 32-bit members, numbered from 1 in declaration order of
// SlotEntry. Each version stores the members up to a point and leaves the rest to defaults:
//
//   version  members stored                        bytes  defaults of the members not stored
//   1 to 3   1-12; x and y are signed sixteenths   50     13 0; 14 0.0; 15 0; 16 -3;
//   4        1-12                                  50       17 0; 18 from the flags (below);
//   5        1-13                                  54       19 -1; 20-22 1.0; 23 0.0
//   6        1-16                                  66
//   7        1-19                                  78
//   8-71     1-23                                  94
//
// Member 18 of versions before 7 comes from the flags word: -1 with bit 0x400, else 0 with
// bit 0x200, else -2.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qvt {

// Every member is 0 in a default-made entry; only the reader applies the defaults above.
struct SlotEntry {
    int16_t type = 0;          // 0 container slot, 3 routing slot
    float x = 0.0f;            // 1: offset in tiles (entry offset 2)
    float y = 0.0f;            // 2: (entry offset 6)
    int32_t height = 0;        // 3: container slot height 1-16, 13 fits every object
    int32_t word4 = 0;         // 4
    int32_t word5 = 0;         // 5
    int32_t word6 = 0;         // 6
    uint32_t flags = 0;        // 7: (entry offset 26)
    int32_t nameIndex = 0;     // 8: entry of the group's STR# 144 naming the slot, -1 none
    int32_t word9 = 0;         // 9
    int32_t word10 = 0;        // 10
    int32_t word11 = 0;        // 11
    int32_t word12 = 0;        // 12
    uint32_t placement = 0;    // 13: bit 0x20000 placed by a bone of the model (entry offset 50)
    float float14 = 0.0f;      // 14
    int32_t word15 = 0;        // 15
    int32_t facing = 0;        // 16: direction 0-7, -3 none
    int32_t word17 = 0;        // 17
    int32_t word18 = 0;        // 18
    int32_t word19 = 0;        // 19: an index, -1 none
    float minProximity = 0.0f;      // 20
    float maxProximity = 0.0f;      // 21
    float optimalProximity = 0.0f;  // 22
    float proximityStep = 0.0f;     // 23

    friend bool operator==(const SlotEntry&, const SlotEntry&) = default;
};

inline constexpr int kSlotMemberCount = 23;

// The 32 bits of member n (1 to 23) as stored in the latest version; 0 outside 1 to 23.
uint32_t slotMemberBits(const SlotEntry& entry, int member);
// Sets member n (1 to 23) from its 32 bits; does nothing outside 1 to 23.
void setSlotMemberBits(SlotEntry& entry, int member, uint32_t bits);

struct SlotTable {
    std::string name;
    uint32_t headerWord = 0;
    bool tagged = false;  // the header carries "TOLS"
    uint32_t version = 0;
    std::vector<SlotEntry> entries;
};

// Bytes of one entry as the version stores it (versions 1 to 71).
size_t slotEntrySize(uint32_t version);

// "SLOT: version N not supported", "bad slot count", "SLOT: N trailing bytes" and the
// ByteReader's messages.
SlotTable parseSlot(std::span<const uint8_t> bytes);

}  // namespace qvt
