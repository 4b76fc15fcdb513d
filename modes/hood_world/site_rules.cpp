/*
 * Judges whether a lot's rectangle or a decoration may stand at a place, and on which ground
 * heights. For an existing lot, findLotFacing tries the facings through checkLotMove, which first
 * runs checkLotSite and then feeds its edge heights to checkLotGround. A new lot goes through
 * checkNewLotSite to the same checkLotSite. Rules run in a fixed order and the first one broken
 * supplies the reason, so moving a rule changes what is reported. Rectangles are in tiles and
 * half-open, decoration bounds and road corners in world units of 10 per tile, and edges 0 to 3
 * mean x0, y1, x1 and y0.
 */
#include "modes/hood_world/site_rules.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qvt::hood {
namespace {

// Plain % keeps the sign of a negative value, so the second step lifts it: -1 gives -1 + 4 = 3.
// The result is a valid index into the four edges even for facing - orientation.
int mod4(int64_t v) { return static_cast<int>(((v % 4) + 4) % 4); }

// Lot heights are stored as raw 32-bit words; copying the bytes reads them as floats without
// breaking aliasing rules.
float floatOf(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Callers add positions and sizes in 64 bits and narrow only here, so a huge record value
// saturates at the limit instead of wrapping to a plausible tile.
int32_t clampTile(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kTileLimit, kTileLimit)); }

// The cells the rules treat as the terrain: its cells, within its height grid should the
// two disagree, so that no walk over a lot's vertices leaves the heights.
int64_t gridCellsX(const Terrain& t) { return std::min<int64_t>(t.cellsX, t.columns > 0 ? int64_t{t.columns} - 1 : 0); }
// Rows count vertices, one more than the cells between them: 129 rows bound 128 cells. A grid with
// no rows gives 0 cells, not -1.
int64_t gridCellsY(const Terrain& t) { return std::min<int64_t>(t.cellsY, t.rows > 0 ? int64_t{t.rows} - 1 : 0); }

// A refusal starts from a fresh verdict, so edges and heights already worked out are dropped and
// frontEdge stays -1.
SiteCheck refuse(std::string reason) {
    SiteCheck check;
    check.reason = std::move(reason);
    return check;
}

// The lot's tiles are multiplied by 10 to print in the same world units as the decoration's
// bounds. Text beyond the buffer is cut off by snprintf, not written past it.
std::string inTheWay(const char* kind, const Decoration& item, const TileRect& rect) {
    char text[200];
    const DecorPlacement& p = item.placement;
    std::snprintf(text, sizeof text,
                  "objects in the way (%s 0x%08x at (%.1f, %.1f), bounds (%.1f, %.1f)-(%.1f, %.1f), lot (%.0f, %.0f)-(%.0f, "
                  "%.0f))",
                  kind, item.guid, p.x, p.y, p.x0, p.y0, p.x1, p.y1, rect.x0 * 10.0, rect.y0 * 10.0, rect.x1 * 10.0,
                  rect.y1 * 10.0);
    return text;
}

// The first decoration of the list standing in the rectangle that the lot may not hold.
std::optional<std::string> decorationInTheWay(const SiteContext& context, const std::vector<Decoration>& items,
                                              const char* kind, const TileRect& rect) {
    const double wx0 = rect.x0 * 10.0, wy0 = rect.y0 * 10.0, wx1 = rect.x1 * 10.0, wy1 = rect.y1 * 10.0;
    for (const Decoration& item : items) {
        const DecorPlacement& p = item.placement;
        // The coarse tile test comes first, then the exact bounds. Both must meet the lot, so an
        // item that shares a tile but whose bounds stop short of the lot does not block it. Bounds
        // that just touch the border do count.
        if (!overlaps(p.tiles(), rect)) continue;
        if (p.x1 < wx0 || p.x0 > wx1 || p.y1 < wy0 || p.y0 > wy1) continue;
        // A GUID absent from the map is treated as not allowed, so an unknown decoration blocks
        // the lot.
        const auto allowed = context.allowedInLot.find(item.guid);
        if (allowed != context.allowedInLot.end() && allowed->second) continue;
        return inTheWay(kind, item, rect);
    }
    return std::nullopt;
}

// Roads and bridges alike.
template <typename Visit>
void forEachRoad(const Occupants& occupants, Visit&& visit) {
    // Visitors get references to the occupants' own records, not copies, which lets checkLotSite
    // keep pointers to them after the walk.
    for (const Road& road : occupants.roads) visit(road);
    for (const Bridge& bridge : occupants.bridges) visit(static_cast<const Road&>(bridge));
}

// True when the road's outer side lies on the given lot edge and the road does not reach past
// either end of it. A road longer than the edge is therefore not counted, even if it covers the
// edge.
bool onEdge(const TileRect& road, const TileRect& lot, int edge) {
    const bool ySpan = road.y0 >= lot.y0 && road.y1 <= lot.y1;
    const bool xSpan = road.x0 >= lot.x0 && road.x1 <= lot.x1;
    switch (edge) {
        case 0: return road.x0 == lot.x0 && ySpan;
        case 1: return road.y1 == lot.y1 && xSpan;
        case 2: return road.x1 == lot.x1 && ySpan;
        default: return road.y0 == lot.y0 && xSpan;
    }
}

}  // namespace

// With 3.14 for pi, 30 degrees gives about 0.5770 where the true tangent is 0.5774, so a slope
// between the two is refused.
float lotSlopeTangent(float degrees) { return std::tan(degrees * 3.14f / 180.0f); }

void setSiteTunables(SiteContext& context, const TerrainConfig& config) {
    // Converted to a tangent once here because checkLotSite compares it with rise over run; the
    // talus angle below is passed on unconverted.
    context.maxLotSlope = lotSlopeTangent(config.maxLotSlope);
    context.smoothingTalusAngle = config.smoothingTalusAngle;
    context.smoothingPasses = config.numberOfSmoothingPasses;
}

// Both maps are emptied first, so a GUID missing from the new flags keeps no entry from an earlier
// call.
void setDecorFlags(SiteContext& context, const std::map<uint32_t, DecorFlags>& flags) {
    context.allowedInLot.clear();
    context.removeOnLotPlop.clear();
    for (const auto& [guid, f] : flags) {
        context.allowedInLot[guid] = f.allowedInLot;
        context.removeOnLotPlop[guid] = f.removeOnLotPlop;
    }
}

TileRect footprint(const LotInfo& lot) {
    // Only the parity matters: a half turn keeps the sides, a quarter turn swaps them. A lot 3
    // wide and 5 deep with orientation 0 covers 5 by 3 tiles at facing 1 or 3. The difference may
    // be negative, and its lowest bit still tells odd from even.
    const bool turned = ((lot.facing - lot.orientation) & 1) != 0;
    const int64_t x = lot.x, y = lot.y;
    const int64_t w = turned ? lot.depth : lot.width, d = turned ? lot.width : lot.depth;
    return {clampTile(x), clampTile(y), clampTile(x + w), clampTile(y + d)};
}

// The result points into the neighborhood's lot list, so it holds only while that list is
// unchanged; null means no overlap.
const Lot* findOverlappingLot(const Neighborhood& neighborhood, const TileRect& rect, uint32_t ignoredLotId) {
    for (const Lot& lot : neighborhood.lots) {
        if (lot.id != ignoredLotId && overlaps(footprint(lot.info), rect)) return &lot;
    }
    return nullptr;
}

SiteCheck checkLotSite(const SiteContext& context, const TileRect& rect, uint32_t ignoredLotId,
                       const LotInfo* beachLot) {
    if (!context.terrain || !context.occupants || !context.neighborhood) return refuse("off the terrain");
    const Terrain& terrain = *context.terrain;
    const Occupants& occupants = *context.occupants;
    const float water = terrain.waterHeight();

    // Comes before any walk over the rectangle: it bounds the vertex loops below and guarantees at
    // least one tile each way, so that no edge is empty. x1 may equal the cell count, since the
    // last vertex has that index.
    if (rect.x0 < 0 || rect.y0 < 0 || rect.x1 > gridCellsX(terrain) || rect.y1 > gridCellsY(terrain) ||
        rect.x1 - rect.x0 <= 0 || rect.y1 - rect.y0 <= 0) {
        return refuse("off the terrain");
    }

    // The roads of the lot's rectangle, with their tiles: the rules below look no further.
    struct RoadAt {
        const Road* road;
        TileRect tiles;
    };
    std::vector<RoadAt> roads;
    forEachRoad(occupants, [&](const Road& road) {
        const TileRect tiles = road.placement.tiles();
        if (overlaps(tiles, rect)) roads.push_back({&road, tiles});
    });
    const auto isRoadTile = [&](int32_t x, int32_t y) {
        for (const RoadAt& r : roads)
            if (x >= r.tiles.x0 && x < r.tiles.x1 && y >= r.tiles.y0 && y < r.tiles.y1) return true;
        return false;
    };

    // The rectangle without its outer ring of tiles. Another lot may not touch this part at all,
    // but may share ring tiles that carry a road, as when two lots lie on both sides of one road.
    // A 4 by 5 rectangle has an inner part of 2 by 3; one only 2 tiles wide has none, and each
    // shared tile must then be road.
    const TileRect inner{rect.x0 + 1, rect.y0 + 1, rect.x1 - 1, rect.y1 - 1};
    for (const Lot& lot : context.neighborhood->lots) {
        if (lot.id == ignoredLotId) continue;
        const TileRect other = footprint(lot.info);
        if (!inner.empty() && overlaps(inner, other)) return refuse("another lot");
        const TileRect shared = intersection(other, rect);
        for (int32_t y = shared.y0; y < shared.y1; ++y)
            for (int32_t x = shared.x0; x < shared.x1; ++x)
                if (!isRoadTile(x, y)) return refuse("another lot");
    }

    if (auto blocked = decorationInTheWay(context, occupants.flora, "flora", rect)) return refuse(*blocked);
    if (auto blocked = decorationInTheWay(context, occupants.props, "prop", rect)) return refuse(*blocked);

    // A beach lot is expected to reach the water and gets its own test further down. The loops
    // include x1 and y1 because n tiles have n + 1 vertices; a vertex exactly at water level
    // passes.
    if (!beachLot) {
        for (int32_t y = rect.y0; y <= rect.y1; ++y)
            for (int32_t x = rect.x0; x <= rect.x1; ++x)
                if (terrain.vertexHeight(x, y) < water) return refuse("water");
    }

    if (roads.empty()) return refuse("no road");

    {
        // The slope is measured on one line only, from the highest vertex to the lowest. If they
        // lie 3 and 4 tiles apart, the run is 5 tiles or 50 units, and a rise of 30 gives 0.6,
        // over the default limit of about 0.577. Among equal heights the first vertex found is
        // kept.
        Vertex high{rect.x0, rect.y0}, low = high;
        float highest = terrain.vertexHeight(rect.x0, rect.y0), lowest = highest;
        for (int32_t y = rect.y0; y <= rect.y1; ++y)
            for (int32_t x = rect.x0; x <= rect.x1; ++x) {
                const float h = terrain.vertexHeight(x, y);
                if (h > highest) highest = h, high = {x, y};
                if (h < lowest) lowest = h, low = {x, y};
            }
        // On flat ground both are still the first vertex, and the distance would be a division by
        // zero.
        if (high != low) {
            const double dx = high.first - low.first, dy = high.second - low.second;
            const float slope = static_cast<float>((highest - lowest) / (10.0 * std::sqrt(dx * dx + dy * dy)));
            if (context.maxLotSlope < slope) return refuse("too steep");
        }
    }

    const int32_t across = rect.x1 - rect.x0, down = rect.y1 - rect.y0;
    // Edges 0 and 2 run along y, 1 and 3 along x. Cells are numbered going round the lot, so the
    // last cell of an edge is the same corner tile as the first cell of the next; the corner rule
    // below depends on this.
    const std::array<int32_t, 4> edgeLength{down, across, down, across};
    std::array<std::vector<bool>, 4> marked;
    for (int e = 0; e < 4; ++e) marked[e].assign(static_cast<size_t>(edgeLength[e]), false);
    const auto mark = [&](int edge, int32_t from, int32_t to) {  // cells from..to - 1
        for (int32_t c = std::max(from, 0); c < std::min(to, edgeLength[edge]); ++c) marked[edge][c] = true;
    };
    for (const RoadAt& r : roads) {
        const TileRect piece = intersection(r.tiles, rect);
        // Refuses a road reaching past the outer ring. For a lot over x 0 to 4, a piece over x 0
        // to 1 fails the test 0 + 1 < 1 and so stays legal. In a lot 2 tiles wide, a piece
        // covering both columns counts as crossing it.
        if (piece.x0 < rect.x1 - 1 && rect.x0 + 1 < piece.x1 && piece.y0 < rect.y1 - 1 && rect.y0 + 1 < piece.y1) {
            return refuse("a road through the lot");
        }
        // A road with fewer than two of its four low bits set counts as an end piece.
        if (std::popcount(static_cast<unsigned>(r.road->flagA & 0xF)) < 2) return refuse("a road end on the lot");
        // These are four separate tests, not alternatives: a piece on a corner tile marks both
        // edges that meet there. Edges 2 and 3 count from the far end, hence the reversed
        // differences.
        if (piece.x0 == rect.x0) mark(0, piece.y0 - rect.y0, piece.y1 - rect.y0);
        if (piece.y1 == rect.y1) mark(1, piece.x0 - rect.x0, piece.x1 - rect.x0);
        if (piece.x1 == rect.x1) mark(2, rect.y1 - piece.y1, rect.y1 - piece.y0);
        if (piece.y0 == rect.y0) mark(3, rect.x1 - piece.x1, rect.x1 - piece.x0);
    }

    SiteCheck check;
    // An edge must be covered by road completely or, apart from its two corner cells, not at all.
    // With 5 cells, a road on only cell 2 refuses the lot, while one on cell 0 is left to the
    // corner rule. all_of is true for an empty range, so that case is excluded by hand.
    for (int e = 0; e < 4; ++e) {
        const std::vector<bool>& cells = marked[e];
        check.roadOnEdge[e] = !cells.empty() && std::all_of(cells.begin(), cells.end(), [](bool m) { return m; });
        if (check.roadOnEdge[e]) continue;
        for (size_t c = 1; c + 1 < cells.size(); ++c)
            if (cells[c]) return refuse("roads beside the lot");
    }
    if (std::none_of(check.roadOnEdge.begin(), check.roadOnEdge.end(), [](bool full) { return full; })) {
        return refuse("no road along an edge");
    }
    for (int e = 0; e < 4; ++e) {
        if (check.roadOnEdge[e] || marked[e].empty()) continue;
        // The corner cells of an edge without a road are also the ends of its neighbours.
        if (marked[e].front() && !check.roadOnEdge[(e + 3) % 4]) return refuse("roads beside the lot");
        if (marked[e].back() && !check.roadOnEdge[(e + 1) % 4]) return refuse("roads beside the lot");
    }
    // Takes the lowest-numbered road edge. One exists, because the rectangle was refused above
    // otherwise, so frontEdge is a valid index from here on.
    for (int e = 0; e < 4; ++e) {
        if (check.roadOnEdge[e]) {
            check.frontEdge = e;
            break;
        }
    }

    // The middle of the rectangle in world units: (x0 + x1) / 2 * 10 is (x0 + x1) * 5. It stands
    // in for the edge height when no road lies wholly within a covered edge.
    const float centre = terrain.heightAt(static_cast<float>((rect.x0 + rect.x1) * 5.0),
                                          static_cast<float>((rect.y0 + rect.y1) * 5.0));
    for (int e = 0; e < 4; ++e) {
        if (!check.roadOnEdge[e]) continue;
        double sum = 0;
        int points = 0;
        for (const RoadAt& r : roads) {
            if (!onEdge(r.tiles, rect, e)) continue;
            for (const RoadCorner& corner : r.road->corners) sum += corner.z;
            points += 4;
        }
        // The mean z of the corners of the roads on the edge, four to a road, less 0.4.
        check.edgeHeight[e] = points ? static_cast<float>(sum / points) - 0.4f : centre;
    }
    check.frontHeight = check.edgeHeight[check.frontEdge];

    if (beachLot) {
        int beachEdge = -1;
        // Counting down and overwriting leaves the lowest-numbered road edge.
        for (const int e : {3, 2, 1, 0})
            if (check.roadOnEdge[e]) beachEdge = e;
        const float h = check.edgeHeight[beachEdge];
        // The road side may lie at most 10 above the water and must be within 1 of the height the
        // lot's record carries.
        if (h > water + 10 || std::fabs(h - beachLot->floatValue) > 1) return refuse("not a beach");
        bool wet = false;
        const bool column = beachEdge % 2 == 0;
        // The vertex line opposite the road: with the road at x0 it is x1, walked along y. One
        // vertex at or below water level is enough.
        const int32_t line = beachEdge == 0 ? rect.x1 : beachEdge == 1 ? rect.y0 : beachEdge == 2 ? rect.x0 : rect.y1;
        const int32_t from = column ? rect.y0 : rect.x0, to = column ? rect.y1 : rect.x1;
        for (int32_t k = from; k <= to && !wet; ++k) {
            wet = (column ? terrain.vertexHeight(line, k) : terrain.vertexHeight(k, line)) <= water;
        }
        if (!wet) return refuse("not a beach");
    }

    check.fits = true;
    return check;
}

// The size excludes the road row, which is added on the facing side. A 3 by 4 size at (10, 10)
// gives x 9 to 13, y 10 to 14 at facing 0, and x 10 to 14, y 10 to 14 at facing 1. At x 0 and
// facing 0 the row falls on x -1, which checkLotSite refuses.
TileRect lotRectWithRoad(LotSize size, int32_t x, int32_t y, int facing) {
    facing &= 3;
    const bool odd = facing & 1;
    const int64_t w = odd ? size.depth : size.width, d = odd ? size.width : size.depth;
    TileRect rect{clampTile(x), clampTile(y), clampTile(int64_t{x} + w), clampTile(int64_t{y} + d)};
    switch (facing) {
        case 0: rect.x0 -= 1; break;
        case 1: rect.y1 += 1; break;
        case 2: rect.x1 += 1; break;
        default: rect.y0 -= 1; break;
    }
    return rect;
}

SiteCheck checkNewLotSite(const SiteContext& context, LotSize size, int32_t x, int32_t y, int facing) {
    facing &= 3;
    SiteCheck check = checkLotSite(context, lotRectWithRoad(size, x, y, facing), 0, nullptr);
    if (check.fits && !check.roadOnEdge[facing]) return refuse("no road along the lot's front");
    // checkLotSite names the lowest-numbered road edge as the front; on a corner site that may be
    // another side than the requested one, so both front fields are set again.
    if (check.fits) {
        check.frontEdge = facing;
        check.frontHeight = check.edgeHeight[facing];
    }
    return check;
}

SiteCheck checkLotMove(const SiteContext& context, const LotInfo& lot, uint32_t ignoredLotId, int32_t x, int32_t y,
                       int facing) {
    facing &= 3;
    // Works on a copy, with negative positions raised to 0 because the record's fields are
    // unsigned. Only position and facing change; the orientation stays, so footprint can tell
    // whether the sides swap.
    LotInfo moved = lot;
    moved.x = static_cast<uint32_t>(std::max(x, 0));
    moved.y = static_cast<uint32_t>(std::max(y, 0));
    moved.facing = static_cast<uint8_t>(facing);
    SiteCheck check = checkLotSite(context, footprint(moved), ignoredLotId, (lot.kind & kBeachLotBit) ? &lot : nullptr);
    if (!check.fits) return check;
    for (int i = 0; i < 4; ++i) {
        // The bits of roadEdges are numbered in the base facing, so each is turned along with the
        // lot: with orientation 1 and facing 3, bit 1 lands on edge 3. The match must be exact, so
        // a road on an edge without a bit refuses the move too.
        const bool bit = (lot.roadEdges >> i) & 1;
        if (bit != check.roadOnEdge[mod4(int64_t{i} + facing - lot.orientation)]) {
            return refuse("its roads are not on its road edges");
        }
    }
    // Gets the unturned record with the new facing beside it, since the stored heights are laid
    // out in the base facing.
    const GroundCheck ground = checkLotGround(context, lot, ignoredLotId, static_cast<int32_t>(moved.x),
                                              static_cast<int32_t>(moved.y), facing, check);
    if (!ground.ok) return refuse(ground.reason);
    return check;
}

GroundCheck checkLotGround(const SiteContext& context, const LotInfo& lot, uint32_t ignoredLotId, int32_t x, int32_t y,
                           int facing, const SiteCheck& siteCheck) {
    GroundCheck ground;
    // A failure also empties the heights, so a caller cannot pick up a half-built set.
    const auto fail = [&](const char* reason) {
        ground.ok = false;
        ground.reason = reason;
        ground.heights.clear();
        return ground;
    };
    facing &= 3;
    const uint64_t width = lot.width, depth = lot.depth;
    // Heights are stored row by row, width + 1 to a row. The count is checked before any is
    // indexed, in 64 bits so the product cannot wrap.
    if (lot.heights.size() != (width + 1) * (depth + 1)) return fail("the lot has no height per vertex");
    // The stored heights are added to the ground height at the front road, so the lot rises or
    // sinks with its new road.
    const float base = siteCheck.roadOnEdge[facing] ? siteCheck.edgeHeight[facing] : 0.0f;
    const int turn = mod4(int64_t{facing} - lot.orientation);
    const int baseFacing = lot.orientation & 3;
    // The two vertex lines on either side of the road row, in the base facing. Their heights are
    // recorded like the others, but they skip the neighbour checks below.
    const auto inRoadBand = [&](uint64_t i, uint64_t h) {
        switch (baseFacing) {
            case 0: return i <= 1;
            case 1: return h + 1 >= depth;
            case 2: return i + 1 >= width;
            default: return h <= 1;
        }
    };

    struct Moved {
        Vertex at;
        float height;
    };
    std::vector<Moved> outside;
    for (uint64_t h = 0; h <= depth; ++h) {
        for (uint64_t i = 0; i <= width; ++i) {
            const float height = base + floatOf(lot.heights[h * (width + 1) + i]);
            int64_t dx = 0, dy = 0;
            // Turns the vertex with the lot. For width 3 and depth 5, a quarter turn sends (0, 0)
            // to (0, 3) and (3, 5) to (5, 0), filling the 5 by 3 footprint. Edge 0 thereby becomes
            // edge 1, in step with the road-edge test in checkLotMove.
            switch (turn) {
                case 0: dx = static_cast<int64_t>(i), dy = static_cast<int64_t>(h); break;
                case 1: dx = static_cast<int64_t>(h), dy = static_cast<int64_t>(width - i); break;
                case 2: dx = static_cast<int64_t>(width - i), dy = static_cast<int64_t>(depth - h); break;
                default: dx = static_cast<int64_t>(depth - h), dy = static_cast<int64_t>(i); break;
            }
            const Vertex at{clampTile(x + dx), clampTile(y + dy)};
            // The turn keeps vertices apart, so a repeat arises only where clampTile folds several
            // onto the limit.
            const auto [it, added] = ground.heights.emplace(at, height);
            if (!added && it->second != height) return fail("the roads cannot follow the lot's ground");
            if (!inRoadBand(i, h)) outside.push_back({at, height});
        }
    }

    const Terrain* terrain = context.terrain;
    for (const Moved& v : outside) {
        // A vertex that moves by no more than 0.01 counts as unchanged and affects no neighbour.
        if (!terrain || !(std::fabs(terrain->vertexHeight(v.at.first, v.at.second) - v.height) > 0.01f)) continue;
        // The four tiles that meet at the vertex.
        const TileRect round{v.at.first - 1, v.at.second - 1, v.at.first + 1, v.at.second + 1};
        if (context.neighborhood) {
            for (const Lot& other : context.neighborhood->lots) {
                if (other.id != ignoredLotId && overlaps(footprint(other.info), round)) {
                    return fail("the ground would change under another lot");
                }
            }
        }
        if (!context.occupants) continue;
        bool conflict = false;
        forEachRoad(*context.occupants, [&](const Road& road) {
            if (conflict) return;
            const TileRect t = road.placement.tiles();
            if (!overlaps(t, round)) return;
            const bool atX0 = v.at.first == t.x0, atX1 = v.at.first == t.x1;
            const bool atY0 = v.at.second == t.y0, atY1 = v.at.second == t.y1;
            // Only a vertex at a corner of the road's rectangle carries on to its other corners.
            if (!((atX0 || atX1) && (atY0 || atY1))) return;
            const int32_t otherX = atX0 ? t.x1 : t.x0, otherY = atY0 ? t.y1 : t.y0;
            const bool xAxis = road.flagA & 0x5, yAxis = road.flagA & 0xA;
            std::vector<Vertex> shared;
            // Picks the corners that must take the same height. For a road over (4, 4) to (5, 5)
            // and a vertex at (4, 4), bits of 0x5 alone tie (4, 5), bits of 0xA alone tie (5, 4),
            // and both together level all four.
            if (xAxis && yAxis) {
                shared = {{otherX, v.at.second}, {v.at.first, otherY}, {otherX, otherY}};
            } else if (xAxis) {
                shared = {{v.at.first, otherY}};
            } else if (yAxis) {
                shared = {{otherX, v.at.second}};
            }
            for (const Vertex& corner : shared) {
                // The map already holds the lot's own vertices and earlier road corners, so a
                // corner claimed at two different heights is a conflict. The comparison is exact.
                const auto [it, added] = ground.heights.emplace(corner, v.height);
                if (!added && it->second != v.height) conflict = true;
            }
        });
        if (conflict) return fail("the roads cannot follow the lot's ground");
    }
    ground.ok = true;
    return ground;
}

FacingChoice findLotFacing(const SiteContext& context, const LotInfo& lot, int32_t x, int32_t y,
                           uint32_t ignoredLotId, int preferredFacing) {
    std::array<bool, 4> tried{};
    std::vector<int> order;
    if (preferredFacing >= 0) order.push_back(preferredFacing & 3);
    // The preferred facing can come up again here, and the tried flags skip it: preferred 2 with
    // orientation 1 lists 2, 1, 2, 3, 0 and checks 2, 1, 3, 0.
    for (int i = 0; i < 4; ++i) order.push_back(mod4(int64_t{i} + lot.orientation));
    for (const int facing : order) {
        if (tried[facing]) continue;
        tried[facing] = true;
        SiteCheck check = checkLotMove(context, lot, ignoredLotId, x, y, facing);
        if (check.fits) return {true, facing, std::move(check)};
    }
    return {};
}

LotSize emptyLotSize(int choice) {
    static constexpr LotSize kSizes[] = {{2, 3}, {3, 3}, {4, 3}, {3, 4}, {4, 4}, {5, 3}, {3, 5}, {5, 4}, {4, 5}, {5, 5}};
    // A choice of -1 gives 2 by 3 and one of 12 gives 5 by 5.
    return kSizes[std::clamp(choice, 0, 9)];
}

std::optional<int> facingFromDrag(float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0;
    // The length is |dx| + |dy|, so a drag of 8 by 8 is just long enough.
    if (!std::isfinite(dx) || !std::isfinite(dy) || std::fabs(dx) + std::fabs(dy) < 16) return std::nullopt;
    const double pi = static_cast<double>(3.1415927410125732f);
    const double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
    // The 4.5 centres each quarter on an axis. A drag towards +x has angle 0 and gives 2.5, facing
    // 2; towards +y gives 1.5, facing 1; towards -y gives 3.5, facing 3. Towards -x gives 0.5 or
    // 4.5, depending on the sign of the angle, and mod4 brings both to 0.
    const float value = static_cast<float>(4.5 - 2 * (a + pi) / pi);
    return mod4(static_cast<int64_t>(std::floor(value)) + 4);
}

// The first rule broken decides the code, in the order 5, 1, 3 or 4, 2: a land decoration standing
// in a lot and in water reports 1.
int decorationSiteCode(const SiteContext& context, const DecorProduct& product, const DecorPlacement& occupant) {
    if (!context.terrain) return 5;
    const Terrain& terrain = *context.terrain;
    // A position that is no number stands nowhere in the neighborhood.
    if (!std::isfinite(occupant.x) || !std::isfinite(occupant.y) || occupant.x < 0 || occupant.y < 0 ||
        occupant.x > static_cast<float>(terrain.cellsX) * kCellSize ||
        occupant.y > static_cast<float>(terrain.cellsY) * kCellSize) {
        return 5;
    }
    const TileRect tiles = occupant.tiles();
    // A decoration that is removed when a lot is set down may not be put into one either, even if
    // it is allowed in lots.
    if ((!product.allowedInLot || product.removeOnLotPlop) && context.neighborhood &&
        findOverlappingLot(*context.neighborhood, tiles, 0)) {
        return 1;
    }
    // Surface 0 needs land, 1 needs water, and higher values skip this test.
    if (product.placementSurface <= 1 && !tiles.empty()) {
        const int code = product.placementSurface == 0 ? 3 : 4;
        // Must precede the loops: vertexHeight repeats the border heights outside the grid, so
        // tiles out there would otherwise be judged by the nearest border.
        if (tiles.x0 < 0 || tiles.y0 < 0 || tiles.x1 > gridCellsX(terrain) || tiles.y1 > gridCellsY(terrain)) {
            return code;
        }
        const float water = terrain.waterHeight();
        for (int32_t y = tiles.y0; y < tiles.y1; ++y)
            for (int32_t x = tiles.x0; x < tiles.x1; ++x) {
                int wet = 0;
                for (const auto& [cx, cy] : {Vertex{x, y}, Vertex{x + 1, y}, Vertex{x, y + 1}, Vertex{x + 1, y + 1}})
                    wet += terrain.vertexHeight(cx, cy) < water;
                // Land needs all four corners at or above the water, water all four below it. A
                // shore tile with two wet corners fails both.
                if (product.placementSurface == 0 ? wet > 0 : wet < 4) return code;
            }
    }
    if (!product.allowedOnRoad && context.occupants) {
        bool onRoad = false;
        forEachRoad(*context.occupants, [&](const Road& road) {
            const DecorPlacement& r = road.placement;
            if (onRoad || !overlaps(r.tiles(), tiles)) return;
            // Sharing a tile is not enough; the exact bounds must meet as well, and touching
            // counts.
            onRoad = !(r.x1 < occupant.x0 || r.x0 > occupant.x1 || r.y1 < occupant.y0 || r.y0 > occupant.y1);
        });
        if (onRoad) return 2;
    }
    return 0;
}

std::string decorationSiteProblem(const SiteContext& context, const DecorProduct& product,
                                  const DecorPlacement& occupant) {
    // Indexed by the code, so the order must follow decorationSiteCode.
    static constexpr const char* kProblems[] = {"",           "may not stand in a lot", "may not stand on a road",
                                                "needs land", "needs water",            "outside the neighborhood"};
    return kProblems[decorationSiteCode(context, product, occupant)];
}

std::filesystem::path familyThumbnailsPath(const Neighborhood& neighborhood) {
    return neighborhood.packagePath.parent_path() / "Thumbnails" / (neighborhood.name + "_FamilyThumbnails.package");
}

}  // namespace qvt::hood
