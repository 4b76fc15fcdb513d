// Shared by the house edits: corners read from the file's floats, segment matching and
// vertex lookups.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "lot/house/lot.h"

namespace qvt::house_geometry {

// Corners beyond this are not walked: a stored float of 1e9 would be a billion steps.
inline constexpr float kCornerLimit = 1048576.0f;

// The nearest integer corner of a stored coordinate; none for NaN, infinities and values
// beyond kCornerLimit.
inline std::optional<int32_t> cornerOf(float v) {
    if (!(std::fabs(v) <= kCornerLimit)) return std::nullopt;
    return static_cast<int32_t>(std::lround(v));
}

// A stored coordinate the meshes take: finite and within kCornerLimit.
inline bool usableCoordinate(float v) { return std::fabs(v) <= kCornerLimit; }

// A float as an integer the way every conversion of the meshes takes it: NaN as 0, values
// beyond the range of int32_t saturated.
inline int32_t saturatingInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(v);
}
inline int32_t saturatingFloor(double v) { return saturatingInt(std::floor(v)); }
// Halves away from zero.
inline int32_t saturatingRound(double v) { return saturatingInt(std::round(v)); }

// A stored coordinate lies on an integer corner within 0.001.
inline bool liesOn(float v, int32_t corner) { return std::fabs(double{v} - corner) <= 0.001; }

// A stored segment (its first end on level storedLevel) on the query segment either way round.
inline bool segmentMatches(float sx1, float sy1, float sx2, float sy2, int32_t storedLevel, int32_t level, int32_t x1,
                           int32_t y1, int32_t x2, int32_t y2) {
    if (storedLevel != level) return false;
    return (liesOn(sx1, x1) && liesOn(sy1, y1) && liesOn(sx2, x2) && liesOn(sy2, y2)) ||
           (liesOn(sx1, x2) && liesOn(sy1, y2) && liesOn(sx2, x1) && liesOn(sy2, y1));
}

// The graph's vertices by id; of a repeated id the later one.
inline std::unordered_map<uint32_t, const WallGraph::Vertex*> vertexMap(const WallGraph& graph) {
    std::unordered_map<uint32_t, const WallGraph::Vertex*> map;
    map.reserve(graph.vertices.size());
    for (const WallGraph::Vertex& v : graph.vertices) map[v.id] = &v;
    return map;
}

// What keeps the quarters of a lot apart under a graph's walls: the tile edges along x and
// along y that a wall covers, by level and corner, and each tile's diagonals (bit 1 the
// one rising with x and y, bit 2 the other).
struct QuarterBarriers {
    QuarterBarriers(const Lot& lot, const WallGraph& graph);
    size_t edgeSlot(int64_t level, int64_t x, int64_t y) const {
        return static_cast<size_t>((level * (w + 1) + x) * (h + 1) + y);
    }
    int64_t tile(int64_t level, int64_t x, int64_t y) const { return (level * w + x) * h + y; }

    int64_t w = 0, h = 0, levels = 0;
    std::vector<uint8_t> xEdges, yEdges, diagonals;
};

// Whether the two quarters (indices of a four-a-tile grid) lie in one region of
// Lot::quarterRegions, found without labelling the whole lot.
bool quartersJoined(const Lot& lot, const WallGraph& graph, uint32_t a, uint32_t b);

// The side normal of the direction from (x1, y1) to (x2, y2): the right side's (uy, -ux)
// of the unit direction, or the left side's; each component rounded to an integer unless
// the segment is diagonal. None for a segment shorter than 1e-4.
struct SideNormal {
    float x = 0, y = 0;
};
inline std::optional<SideNormal> sideNormal(float x1, float y1, float x2, float y2, bool left) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length >= 1e-4f)) return std::nullopt;
    const float ux = dx / length, uy = dy / length;
    SideNormal n{uy, -ux};
    if (!(std::fabs(ux) > 0.3f && std::fabs(uy) > 0.3f)) {
        n.x = std::round(n.x);
        n.y = std::round(n.y);
    }
    if (left) n = {-n.x, -n.y};
    return n;
}

}  // namespace qvt::house_geometry
