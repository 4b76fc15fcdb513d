// Arches: single tile edges of the arch graph (kind 19), which takes no walls.
#include <algorithm>
#include <utility>
#include <cstdlib>

#include "lot/house/lot.h"
#include "lot/house/wall_geometry.h"

namespace qvt {
namespace {

using namespace house_geometry;

constexpr uint32_t kArchKind = 19;

}  // namespace

// Gives the first graph of this kind, or null when the lot has none. The pointer aims into
// wallGraphs, so growing that vector invalidates it.
const WallGraph* Lot::archGraph() const {
    const auto found = std::find_if(wallGraphs.begin(), wallGraphs.end(),
                                    [](const WallGraph& g) { return g.instance == kArchKind; });
    return found == wallGraphs.end() ? nullptr : &*found;
}

// Shares the const search. The cast is sound because this overload is chosen only for a Lot that
// is not const.
WallGraph* Lot::archGraph() { return const_cast<WallGraph*>(std::as_const(*this).archGraph()); }

bool Lot::addArch(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The distances must sum to 1: (2,3) to (3,3) passes, while a diagonal gives 2 and a single
    // point 0. Widening to 64 bits before subtracting keeps far-apart coordinates from
    // overflowing.
    if (std::abs(int64_t{x2} - x1) + std::abs(int64_t{y2} - y1) != 1) return false;
    if (hasArchAt(level, x1, y1, x2, y2)) return false;
    // A lot without walls has no graphs yet: the first arch makes them, as the first wall does.
    makeWallGraphs();
    // Fetched only after makeWallGraphs, since graphs added there could move the vector's
    // elements.
    WallGraph* graph = archGraph();
    if (!graph) return false;
    const uint32_t a = graph->vertexAt(static_cast<float>(x1), static_cast<float>(y1), level);
    const uint32_t b = graph->vertexAt(static_cast<float>(x2), static_cast<float>(y2), level);
    // The header keeps the next unused edge id; the new arch takes it and the counter moves on by
    // one.
    int32_t& next = graph->header[WallGraph::kNextEdgeId];
    const auto id = static_cast<uint32_t>(next);
    graph->items.push_back({id, a, 0, b, 0});
    next = static_cast<int32_t>(id + 1);
    return true;
}

bool Lot::removeArch(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    WallGraph* graph = archGraph();
    if (!graph) return false;
    const auto vertices = vertexMap(*graph);
    const size_t before = graph->items.size();
    // An item with an end missing from the vertex map is kept. Only items are erased; the vertices
    // they used stay in the graph.
    std::erase_if(graph->items, [&](const WallGraph::Item& item) {
        const auto from = vertices.find(item.firstVertex);
        const auto to = vertices.find(item.secondVertex);
        return from != vertices.end() && to != vertices.end() &&
               segmentMatches(from->second->x, from->second->y, to->second->x, to->second->y, from->second->level,
                              level, x1, y1, x2, y2);
    });
    return graph->items.size() != before;
}

std::vector<ArchSegment> Lot::archSegments() const {
    std::vector<ArchSegment> segments;
    for (const WallGraph& graph : wallGraphs) {
        // Collects from every graph of the kind, whereas archGraph stops at the first.
        if (graph.instance != kArchKind) continue;
        const auto vertices = vertexMap(graph);
        for (const WallGraph::Item& item : graph.items) {
            const auto from = vertices.find(item.firstVertex);
            const auto to = vertices.find(item.secondVertex);
            if (from == vertices.end() || to == vertices.end()) continue;
            const WallGraph::Vertex& a = *from->second;
            const WallGraph::Vertex& b = *to->second;
            if (a.level != b.level) continue;
            const auto x1 = cornerOf(a.x), y1 = cornerOf(a.y), x2 = cornerOf(b.x), y2 = cornerOf(b.y);
            // A vertex coordinate for which cornerOf has no value drops the whole segment.
            if (!x1 || !y1 || !x2 || !y2) continue;
            segments.push_back({a.level, *x1, *y1, *x2, *y2});
        }
    }
    return segments;
}

bool Lot::hasArchAt(int32_t level, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    for (const ArchSegment& s : archSegments()) {
        if (s.level != level) continue;
        // Direction doesn't count, so addArch also refuses an existing edge given from its other
        // end.
        if ((s.x1 == x1 && s.y1 == y1 && s.x2 == x2 && s.y2 == y2) ||
            (s.x1 == x2 && s.y1 == y2 && s.x2 == x1 && s.y2 == y1)) {
            return true;
        }
    }
    return false;
}

}  // namespace qvt
