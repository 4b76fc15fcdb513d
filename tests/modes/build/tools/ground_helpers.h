// Corner heights and water of a test lot, set and read by absolute level.
#pragma once

#include <cstdint>

#include "lot/house/lot.h"

namespace qvt::test {

inline float& cornerOf(Lot& lot, int32_t level, int32_t x, int32_t y) {
    const int64_t l = int64_t{level} - lot.firstLevel;
    return lot.elevations[static_cast<size_t>((l * (lot.width + 1) + x) * (lot.height + 1) + y)];
}

inline float& waterOf(Lot& lot, int32_t x, int32_t y) {
    return lot.waterLevels[static_cast<size_t>(int64_t{y} * (lot.width + 1) + x)];
}

// Every ground corner 1.0 under its water-free ground.
inline void dryWater(Lot& lot) {
    lot.waterLevels.assign((uint64_t{lot.width} + 1) * (lot.height + 1), 0.0f);
    for (int32_t x = 0; x <= int32_t(lot.width); ++x)
        for (int32_t y = 0; y <= int32_t(lot.height); ++y) waterOf(lot, x, y) = lot.elevation(0, x, y) - 1.0f;
}

}  // namespace qvt::test
