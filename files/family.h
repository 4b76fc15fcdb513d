// Families of a neighborhood package: one FAMI per family (instance = family id) with its
// lot, funds and the character GUIDs of its members, and the one family ties record that
// lists each Tavi's relations to other Tavis. Readers throw FormatError.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qvt::hood {

inline constexpr uint32_t kFamiType = 0x46414D49;
inline constexpr uint32_t kFamilyTiesType = 0x8C870743;
inline constexpr uint32_t kFamiVersion = 0x4E;

struct FamilyRecord {
    uint32_t version = kFamiVersion;
    uint32_t word1 = 0;
    uint32_t lotId = 0;         // 0: the family lives on no lot
    uint32_t familyNumber = 0;  // the family's own id
    uint32_t funds = 0;
    uint32_t word5 = 0;
    uint32_t word6 = 0;
    std::vector<uint32_t> members;  // character GUIDs, in file order
    uint32_t trailingWord = 0;

    bool operator==(const FamilyRecord&) const = default;

    // The FAMI body: what readFami reads back to this record.
    std::vector<uint8_t> serialize() const;
};

// One relation of one Tavi in the neighborhood's flattened list, in record order.
struct FamilyTie {
    int16_t tavi = 0;
    int16_t other = 0;
    int32_t type = 0;  // 0 and 1 parent, 2 spouse, 3 sibling, 4 child

    bool operator==(const FamilyTie&) const = default;
};

struct FamilyTies {
    struct Tie {
        uint32_t type = 0;
        int16_t other = 0;

        bool operator==(const Tie&) const = default;
    };
    struct Tavi {
        int16_t neighborId = 0;
        uint32_t value = 0;
        std::vector<Tie> ties;

        bool operator==(const Tavi&) const = default;
    };

    uint32_t version = 1;
    std::vector<Tavi> tavis;

    bool operator==(const FamilyTies&) const = default;
};

// "read past end at offset N", "FAMI: bad magic", "FAMI: unsupported version 0x4F",
// "FAMI members: bad count N", "FAMI: N trailing bytes".
FamilyRecord readFami(std::span<const uint8_t> bytes);
// "read past end at offset N", "family ties: unsupported version 2", "family ties: bad
// count N", "family ties of a Tavi: bad count N", "family ties: unknown type 5",
// "family ties: N trailing bytes".
FamilyTies readFamilyTies(std::span<const uint8_t> bytes);

// Names for diagnostics: tie types ("parent", "spouse", ...) and relation kinds 0 to 9;
// "?" for any other value.
std::string_view familyTieTypeName(uint32_t type);
std::string_view relationKindName(uint32_t kind);

}  // namespace qvt::hood
