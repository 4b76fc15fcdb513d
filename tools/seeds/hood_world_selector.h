// The first byte of a hood_world fuzz input: what the rest is.
#pragma once

#include <cstdint>

namespace qvt::seeds {

enum class HoodWorldSelector : uint8_t {
    Terrain,        // a terrain resource
    Occupants,      // an occupants resource
    SavedCamera,    // a saved camera resource
    TerrainConfig,  // the three texts, each ended by a zero byte (the last may run to the end)
    // A terrain and an occupants resource, each after its u32 length, then the rule inputs:
    // per lot a byte of x, of y, of width, of depth and of facing, up to four lots; the first
    // is the lot placed, the others stand in the neighborhood.
    SiteRules,
};

inline constexpr uint8_t kHoodWorldSelectorCount = 5;

}  // namespace qvt::seeds
