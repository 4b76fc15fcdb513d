// The first byte of a neighborhood_records fuzz input: which reader takes the rest.
#pragma once

#include <cstdint>

namespace qvt::seeds {

enum class NeighborhoodRecordSelector : uint8_t {
    Ngbh,
    Nid,
    Fami,
    FamilyTies,
    Sdsc,
    Srel,         // the first four bytes are the instance
    LotInfo,
    CatalogLotInfo,
    KeyList,      // 3IDR
    HashOrder,    // u32 values through uniqueIdsInHashOrder
    LotFileName,  // text through lotIdFromFileName
    PropertyUint, // text through propertyUint
};

inline constexpr uint8_t kNeighborhoodRecordSelectorCount = 12;

}  // namespace qvt::seeds
