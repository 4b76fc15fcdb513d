// Standing water on the ground level: one water level a ground corner, settled again around
// the corners whose ground just moved or that a water stroke touched.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "lot/house/lot.h"

namespace qvt {

// A ground corner is wet when its ground lies at most this far above its water level.
inline constexpr float kWetMargin = 0.25f;

// Grows the wet region connected to the corners (eight-way), gives each body of water the
// level 0.25 under the lowest dry ground around it (corners above that stay dry, 1.0 under
// their ground) and slopes the dry shore 0.1 under the water beside it. With follow off the
// corners are sources of water and a lot without water levels gets them, every corner dry;
// with follow on they are corners whose ground moved, wasWet telling whether they stood in
// water before, and a lot without water levels is left alone. A body with no dry corner
// around it keeps the levels it had.
void settleWater(Lot& lot, const std::vector<std::pair<int32_t, int32_t>>& corners, bool follow, bool wasWet);

}  // namespace qvt
