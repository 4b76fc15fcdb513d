// PickBvh: the bounding-volume hierarchy over the posed triangles of a live model (a
// Tavi), built once per topology and refitted to the current vertex positions.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "scene/object_model.h"
#include "scene/vector_types.h"

namespace qvt {

struct PickBvh {
    struct Node {
        simd_float4 min{};
        simd_float4 max{};
        uint32_t first = 0;  // a leaf's first triangle; an inner node's right child
        uint32_t count = 0;  // 0 for an inner node, whose left child follows it
    };
    std::vector<std::pair<uint32_t, uint32_t>> triangles;  // (part, first-index offset)
    std::vector<Node> nodes;
    uint64_t topologyHash = 0;

    // The boxes to the model's current positions, leaves first. False, with nothing
    // changed, when a triangle no longer lies within its part's indices: the hierarchy
    // was built for another topology and must be built anew.
    bool refit(const ObjectModel& model);
    // The nearest ray parameter of a triangle hit, without alpha test.
    std::optional<float> raycast(const ObjectModel& model, const simd_float3& origin, const simd_float3& direction) const;
};

// The number of parts, then for each part hash × 1000003 + vertex count + 31 × index count.
uint64_t pickTopologyHash(const ObjectModel& model);

// Over every triangle of the parts whose mesh or material name holds no "shadow"; leaves
// of at most 8 triangles, split at the median centroid on the longest side.
PickBvh buildPickBvh(const ObjectModel& model);

}  // namespace qvt
