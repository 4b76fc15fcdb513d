// The first byte of a hood_files fuzz input: which of the neighborhood's files the rest is.
#pragma once

#include <cstdint>

namespace qvt::seeds {

enum class HoodFilesSelector : uint8_t {
    Decoration,   // one decoration property set, beside a valid one
    TerrainTexts, // "NeighborhoodTerrain.ini", "Neighborhood.ini" and "Terrain.ini", each
                  // ended by a zero byte (the last may run to the end), an empty one absent
    Pivot,        // the neighborhood camera's pivot text
    BinLot,       // a package of the Lots & Houses bin
    LotTemplate,  // the lot template of a lot of 3 by 3 tiles and its road row (both ways)
    LotPackage,   // lot 1's package
};

inline constexpr uint8_t kHoodFilesSelectorCount = 6;

}  // namespace qvt::seeds
