// SREL: the relationship values of one Tavi towards another, one resource per ordered pair
// (instance = from << 16 | to), in neighborhood and lot packages alike.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qvt::hood {

inline constexpr uint32_t kSrelType = 0xCC364C2A;

struct Relationship {
    int16_t from = 0;      // high half of the instance
    int16_t to = 0;        // low half of the instance
    uint32_t header = 2;   // first word of the resource
    std::vector<int32_t> values;       // the counted values
    std::vector<int32_t> extraValues;  // every further whole word; never written back

    bool operator==(const Relationship&) const = default;

    // The SREL body: header, value count, values.
    std::vector<uint8_t> serialize() const;
};

// Throws FormatError: "read past end at offset N", "SREL: n values in m bytes".
Relationship readSrel(std::span<const uint8_t> bytes, uint32_t instance);

}  // namespace qvt::hood
