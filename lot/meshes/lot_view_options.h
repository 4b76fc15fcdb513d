// LotViewOptions: what the house meshes are built for: how walls stand (up, cut away or
// down), which levels are shown, whether roofs are, and for the cutaway the view's
// direction, the eye and what the view is centred on. The lot view fills it
// (lot/view/lot_view_state.h); the scene build reads it.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "scene/vector_types.h"

namespace qvt {

struct LotViewOptions {
    int wallMode = 0;                // 0 walls up, 1 cut away, 2 down
    simd_float2 viewDirection{1, 0};  // on the ground plane, from the eye toward the target
    int level = INT_MAX;             // the visible lot level (0 the ground); INT_MAX every level
    int upperLevel = INT_MAX;        // a level below `level` shown with it; INT_MAX none
    bool showRoofs = true;
    // The cutaway's: the eye, an anchor to cut sight lines from, and the points and rooms the
    // view is centred on (cut around the points when cutAroundPoints).
    bool hasEyePosition = false;
    simd_float3 eyePosition{};
    std::optional<simd_float3> cutawayAnchor;
    bool cutAroundPoints = false;
    std::vector<simd_float3> focusPoints;
    std::vector<uint16_t> focusRooms;

    // Every level when `level` is INT_MAX; else `level` itself and those from upperLevel up
    // to below it.
    bool showsLevel(int32_t l) const { return level == INT_MAX || l == level || (upperLevel <= l && l < level); }

    friend bool operator==(const LotViewOptions&, const LotViewOptions&) = default;
};

}  // namespace qvt
