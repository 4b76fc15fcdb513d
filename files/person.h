// A Tavi's description in a neighborhood package (SDSC, instance = neighbor id): its
// person data, character GUID and the neighbor ids it has relationships with; and the
// order in which the writers store such id lists.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qvt::hood {

inline constexpr uint32_t kSdscType = 0xAACE2EFB;
inline constexpr uint32_t kSdnaType = 0xEBFEE33F;  // a property set of genetic values
inline constexpr uint32_t kSdscVersion = 0x20;
inline constexpr size_t kPersonDataSize = 170;
inline constexpr size_t kPersonFamilyId = 61;  // the person data entry that holds the family id

struct PersonBlock {
    uint32_t firstWord = 0;
    uint32_t version = 0;  // kSdscVersion once read
    uint32_t word2 = 0;
    std::array<int16_t, kPersonDataSize> personData{};
    uint16_t neighborId = 0;  // the loader holds it to the instance
    uint32_t characterGuid = 0;  // the OBJD GUID of the Tavi's character package
    uint32_t word3 = 0;
    std::vector<uint32_t> relationIds;  // neighbor ids
    uint8_t lastByte = 0;

    bool operator==(const PersonBlock&) const = default;

    // The SDSC body: what readSdsc reads back to this record.
    std::vector<uint8_t> serialize() const;
};

// "read past end at offset N", "SDSC: unsupported version 0x1F", "SDSC relations: bad
// count N", "SDSC: N trailing bytes". The neighbor id is not checked here.
PersonBlock readSdsc(std::span<const uint8_t> bytes);

// The hash behind uniqueIdsInHashOrder.
uint32_t hashId(uint32_t value);

}  // namespace qvt::hood

namespace qvt {

// The distinct values in the order of a chained hash set of them (53 buckets to begin
// with, growing through a fixed prime table, each value put at the front of its bucket),
// read bucket by bucket: the order in which relation id lists are stored.
std::vector<uint32_t> uniqueIdsInHashOrder(std::span<const uint32_t> values);

}  // namespace qvt
