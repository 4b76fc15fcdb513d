// The first byte of a build_catalog fuzz input: which part of the catalog reads the rest.
#pragma once

#include <cstdint>

namespace qvt::seeds {

enum class CatalogSelector : uint8_t {
    FloorPatterns,
    WallPatterns,
    FenceArches,
    Fences,
    TerrainIni,
    RoofPattern,      // the rest: one property set of each kind, read through an index
    Fence,
    PatternMaterial,
};

inline constexpr uint8_t kCatalogSelectorCount = 8;

}  // namespace qvt::seeds
