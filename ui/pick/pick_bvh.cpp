/*
 * Builds a tree of boxes over a model's triangles and casts rays through it. buildPickBvh collects
 * the triangles, lets Builder fix the tree's shape from their centroids, reorders the triangles to
 * match the leaves and calls refit for the boxes. When only vertex positions move, refit alone
 * brings the boxes up to date, and raycast then reads corners straight from the model. The tree
 * stores indices rather than positions, so refit and raycast must be given the model whose
 * topology it was built for.
 */
#include "ui/pick/pick_bvh.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "ui/pick/pick_math.h"

namespace qvt {
namespace {

constexpr uint32_t kLeafSize = 8;
// The median split halves the count at each level, and a traversal keeps at most one waiting
// sibling per level. Even a 32-bit triangle count stays well below 64 entries.
constexpr size_t kStackDepth = 64;

bool holdsShadow(const ObjectModel::Part& part) {
    return part.partName.find("shadow") != std::string::npos || part.materialName.find("shadow") != std::string::npos;
}

// An index past the positions reads as the origin instead of reading outside the array.
simd_float3 vertex(const MeshData& mesh, uint32_t index) {
    return index < mesh.positions.size() ? mesh.positions[index] : simd_float3{};
}

// The three corners; false when the triangle lies outside the model's indices.
bool corners(const ObjectModel& model, const std::pair<uint32_t, uint32_t>& triangle, std::array<simd_float3, 3>& out) {
    if (triangle.first >= model.parts.size()) return false;
    const MeshData& mesh = model.parts[triangle.first].mesh;
    // Widened to size_t before the addition, so that an offset near the 32-bit limit cannot wrap
    // round and pass the check.
    if (size_t{triangle.second} + 2 >= mesh.indices.size()) return false;
    for (int k = 0; k < 3; ++k) out[static_cast<size_t>(k)] = vertex(mesh, mesh.indices[triangle.second + static_cast<uint32_t>(k)]);
    return true;
}

void grow(simd_float4& lo, simd_float4& hi, const simd_float3& p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z), 0};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z), 0};
}

constexpr float kHuge = std::numeric_limits<float>::max();

// Sorts only the permutation in order; centroids stay where they are. Nodes are appended parent
// first, then the whole left subtree, then the right, and both refit and raycast rely on that
// order.
struct Builder {
    std::vector<simd_float3> centroids;
    std::vector<uint32_t> order;
    std::vector<PickBvh::Node>& nodes;

    void build(uint32_t first, uint32_t count) {
        // An index, not a reference: the recursive calls append to nodes and may move its storage.
        const auto self = static_cast<uint32_t>(nodes.size());
        nodes.push_back({});
        if (count <= kLeafSize) {
            nodes[self].first = first;
            nodes[self].count = count;
            return;
        }
        simd_float4 lo{kHuge, kHuge, kHuge, 0}, hi{-kHuge, -kHuge, -kHuge, 0};
        for (uint32_t i = first; i < first + count; ++i) grow(lo, hi, centroids[order[i]]);
        const float sx = hi.x - lo.x, sy = hi.y - lo.y, sz = hi.z - lo.z;
        // The longest side wins, ties going to x and then y. Sides of 2, 5 and 3 give axis 1.
        const int axis = sx >= sy && sx >= sz ? 0 : sy >= sz ? 1 : 2;
        const uint32_t half = count / 2;
        // Only a partition about the middle is needed, not a full sort. The split is by count, so
        // triangles with equal centroids still divide and the recursion ends. With 20 triangles
        // the root splits 10 and 10, and each half 5 and 5: seven nodes, the root's right child
        // being node 4.
        std::nth_element(order.begin() + first, order.begin() + first + half, order.begin() + first + count,
                         [&](uint32_t a, uint32_t b) {
                             return pick::component(centroids[a], axis) < pick::component(centroids[b], axis);
                         });
        build(first, half);
        // The right child's index is known only now, when the left subtree has been appended in
        // full.
        nodes[self].first = static_cast<uint32_t>(nodes.size());
        nodes[self].count = 0;
        build(first + half, count - half);
    }
};

}  // namespace

// Only counts enter the hash, so moving vertices leaves it unchanged, while two topologies with
// equal counts hash alike. Overflow wraps, as unsigned arithmetic does.
uint64_t pickTopologyHash(const ObjectModel& model) {
    uint64_t hash = model.parts.size();
    for (const ObjectModel::Part& part : model.parts)
        hash = hash * 1000003u + part.mesh.positions.size() + 31u * part.mesh.indices.size();
    return hash;
}

PickBvh buildPickBvh(const ObjectModel& model) {
    PickBvh bvh;
    bvh.topologyHash = pickTopologyHash(model);
    for (size_t p = 0; p < model.parts.size(); ++p) {
        const ObjectModel::Part& part = model.parts[p];
        if (holdsShadow(part)) continue;
        for (size_t offset = 0; offset + 2 < part.mesh.indices.size(); offset += 3)
            bvh.triangles.emplace_back(static_cast<uint32_t>(p), static_cast<uint32_t>(offset));
    }
    // Without triangles there are no nodes either, and raycast then answers none.
    if (bvh.triangles.empty()) return bvh;
    Builder builder{{}, {}, bvh.nodes};
    builder.centroids.reserve(bvh.triangles.size());
    for (const auto& triangle : bvh.triangles) {
        std::array<simd_float3, 3> c{};
        corners(model, triangle, c);
        builder.centroids.push_back(pick::scale(pick::add(pick::add(c[0], c[1]), c[2]), 1.0f / 3.0f));
    }
    builder.order.resize(bvh.triangles.size());
    for (uint32_t i = 0; i < builder.order.size(); ++i) builder.order[i] = i;
    builder.build(0, static_cast<uint32_t>(bvh.triangles.size()));
    std::vector<std::pair<uint32_t, uint32_t>> ordered;
    ordered.reserve(bvh.triangles.size());
    // Puts the triangles in leaf order, so that a leaf's first and count address them directly and
    // the permutation can be dropped.
    for (const uint32_t i : builder.order) ordered.push_back(bvh.triangles[i]);
    bvh.triangles = std::move(ordered);
    bvh.refit(model);
    return bvh;
}

bool PickBvh::refit(const ObjectModel& model) {
    std::array<simd_float3, 3> c{};
    // All triangles are checked before any box is written; this is what leaves the boxes untouched
    // on failure.
    for (const auto& triangle : triangles)
        if (!corners(model, triangle, c)) return false;
    // A child's index is greater than its parent's, so walking backwards finishes both children's
    // boxes before the parent joins them.
    for (size_t n = nodes.size(); n-- > 0;) {
        Node& node = nodes[n];
        // The box starts inside out, so the first point grown into it sets both corners.
        simd_float4 lo{kHuge, kHuge, kHuge, 0}, hi{-kHuge, -kHuge, -kHuge, 0};
        if (node.count > 0) {
            for (uint32_t i = node.first; i < node.first + node.count && i < triangles.size(); ++i) {
                corners(model, triangles[i], c);
                for (const simd_float3& p : c) grow(lo, hi, p);
            }
        } else {
            for (const size_t child : {n + 1, size_t{node.first}}) {
                if (child >= nodes.size()) continue;
                grow(lo, hi, pick::xyz(nodes[child].min));
                grow(lo, hi, pick::xyz(nodes[child].max));
            }
        }
        node.min = lo;
        node.max = hi;
    }
    return true;
}

std::optional<float> PickBvh::raycast(const ObjectModel& model, const simd_float3& origin,
                                      const simd_float3& direction) const {
    if (nodes.empty()) return std::nullopt;
    // A zero component gives an infinite inverse, which the slab arithmetic below can use as it
    // is.
    const simd_float3 inverse{1.0f / direction.x, 1.0f / direction.y, 1.0f / direction.z};
    std::optional<float> best;
    std::array<uint32_t, kStackDepth> stack{};
    size_t depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const uint32_t index = stack[--depth];
        if (index >= nodes.size()) continue;
        const Node& node = nodes[index];
        // Starting at 0 rejects boxes wholly behind the origin, and a ray that starts inside a box
        // enters it at 0.
        float nearest = 0, farthest = kHuge;
        for (int axis = 0; axis < 3; ++axis) {
            const float o = pick::component(origin, axis), inv = pick::component(inverse, axis);
            float t0 = (pick::component(pick::xyz(node.min), axis) - o) * inv;
            float t1 = (pick::component(pick::xyz(node.max), axis) - o) * inv;
            if (t0 > t1) std::swap(t0, t1);
            // A ray along a slab's plane gives NaN: it neither narrows nor misses there.
            if (t0 == t0) nearest = std::max(nearest, t0);
            if (t1 == t1) farthest = std::min(farthest, t1);
        }
        // Boxes entered no nearer than the best hit are skipped, since nothing inside them can
        // improve it.
        if (!(nearest <= farthest) || (best && !(nearest < *best))) continue;
        if (node.count == 0) {
            if (depth + 2 <= kStackDepth) {
                // The right child is pushed first, so the left one is visited first. The order
                // affects only how much is pruned, not the result.
                stack[depth++] = node.first;
                stack[depth++] = index + 1;
            }
            continue;
        }
        std::array<simd_float3, 3> c{};
        for (uint32_t i = node.first; i < node.first + node.count && i < triangles.size(); ++i) {
            if (!corners(model, triangles[i], c)) continue;
            pick::TriangleHit hit;
            if (pick::rayTriangle(origin, direction, c[0], c[1], c[2], hit) && (!best || hit.distance < *best))
                best = hit.distance;
        }
    }
    return best;
}

}  // namespace qvt
