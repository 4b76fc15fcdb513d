// Skirt walls round foundations and decks, pool walls round pools: both worked out again
// from the tiles after every edit, as plain wall segments of their own kinds.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "modes/build/tools/lot_builder.h"

namespace qvt {
namespace {

constexpr uint32_t kPoolWallKind = 29;

struct Boundary {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool isNew = false;
};

// The sides of tile (x, y) in the order they are tested: left, right, lower, upper; the
// neighbour across each, then the side's two corners.
struct Side {
    int32_t nx, ny, x0, y0, x1, y1;
};
constexpr Side kSides[4] = {
    {-1, 0, 0, 0, 0, 1},
    {1, 0, 1, 0, 1, 1},
    {0, -1, 0, 0, 1, 0},
    {0, 1, 0, 1, 1, 1},
};

int32_t rounded(float v) { return static_cast<int32_t>(std::lround(std::clamp(v, -1e9f, 1e9f))); }

bool isSkirtKind(uint32_t kind) { return kind == 4 || kind == 16 || kind == 23; }

using TileSet = std::set<std::pair<int32_t, int32_t>>;

// The tile at the segment's lower end, or the one across it (below a segment along x, left
// of one along y), is one of the tiles.
bool bordersTiles(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const TileSet& tiles) {
    const int64_t lx = std::min(x0, x1), ly = std::min(y0, y1);
    const auto has = [&](int64_t x, int64_t y) {
        return x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX &&
               tiles.count({static_cast<int32_t>(x), static_cast<int32_t>(y)}) != 0;
    };
    if (has(lx, ly)) return true;
    if (y0 == y1) return has(lx, ly - 1);
    if (x0 == x1) return has(lx - 1, ly);
    return false;
}

bool sameBoundary(const Boundary& b, const LotWall& wall) {
    const int32_t ax = rounded(wall.x1), ay = rounded(wall.y1), bx = rounded(wall.x2), by = rounded(wall.y2);
    return (ax == b.x0 && ay == b.y0 && bx == b.x1 && by == b.y1) ||
           (ax == b.x1 && ay == b.y1 && bx == b.x0 && by == b.y0);
}

}  // namespace

void LotBuilder::rebuildSkirtWalls(int kind, const std::set<std::pair<int32_t, int32_t>>& tiles, bool build) {
    if (tiles.empty()) return;
    TileSet region;
    for (const auto& [x, y] : tiles)
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dy = -1; dy <= 1; ++dy) region.insert({x + dx, y + dy});

    std::vector<Boundary> kept;
    for (const auto& [x, y] : region) {
        if (!isFoundationTile(x, y)) continue;
        const bool isNew = build && tiles.count({x, y}) != 0;
        for (const Side& side : kSides) {
            if (isFoundationTile(x + side.nx, y + side.ny)) continue;
            const Boundary b{x + side.x0, y + side.y0, x + side.x1, y + side.y1, isNew};
            if (bordersTiles(b.x0, b.y0, b.x1, b.y1, tiles)) kept.push_back(b);
        }
    }

    std::vector<RunSegment> stale;
    for (const LotWall& wall : lot.walls) {
        if (wall.level1 != 0 || !isSkirtKind(wall.type)) continue;
        const int32_t ax = rounded(wall.x1), ay = rounded(wall.y1), bx = rounded(wall.x2), by = rounded(wall.y2);
        if (!bordersTiles(ax, ay, bx, by, tiles)) continue;
        if (std::any_of(kept.begin(), kept.end(), [&](const Boundary& b) { return sameBoundary(b, wall); })) continue;
        stale.push_back({ax, ay, bx, by});
    }
    for (const RunSegment& s : stale) lot.removeWall(0, s.x0, s.y0, s.x1, s.y1, &pendingRoomEdits);

    for (const Boundary& b : kept) {
        if (lot.findWallSegment(0, b.x0, b.y0, b.x1, b.y1)) continue;
        const FoundationStyle style = foundationStyle(b.isNew ? kind : Foundation);
        const uint32_t pattern = lot.wallPatternNames.idOf(style.skirtPattern, 0);
        lot.addWall(0, b.x0, b.y0, b.x1, b.y1, style.wallKind, pattern | (pattern << 16));
    }
}

void LotBuilder::rebuildPoolWalls() {
    if (!(lot.firstLevel <= -1 && int64_t{lot.firstLevel} + lot.levelCount >= 0)) return;
    // Only the pools' own tiles on the lot can be pool tiles: they are visited in the order of
    // a walk over the whole lot (x outer, y inner) without walking it.
    TileSet poolTiles;
    for (const LotPool& pool : lot.pools) {
        if (pool.level != 0) continue;
        const auto span = [](float from, int32_t size, uint32_t limit) {
            const double lo = std::max(0.0, std::ceil(double{from} - 0.01));
            const double hi = std::min(static_cast<double>(limit), std::ceil(double{from} + static_cast<double>(size) - 0.01));
            return std::pair<int64_t, int64_t>{static_cast<int64_t>(lo), static_cast<int64_t>(std::max(lo, hi))};
        };
        const auto [xa, xb] = span(pool.x, pool.sizeX, lot.width);
        const auto [ya, yb] = span(pool.y, pool.sizeY, lot.height);
        for (int64_t x = xa; x < xb; ++x)
            for (int64_t y = ya; y < yb; ++y)
                if (isPoolTile(static_cast<int32_t>(x), static_cast<int32_t>(y)))
                    poolTiles.insert({static_cast<int32_t>(x), static_cast<int32_t>(y)});
    }
    const auto inPool = [&](int32_t x, int32_t y) { return poolTiles.count({x, y}) != 0; };
    std::vector<Boundary> segments;
    for (const auto& [x, y] : poolTiles)
        for (const Side& side : kSides)
            if (!inPool(x + side.nx, y + side.ny))
                segments.push_back({x + side.x0, y + side.y0, x + side.x1, y + side.y1, false});

    std::vector<RunSegment> stale;
    for (const LotWall& wall : lot.walls) {
        if (wall.level1 != -1 || wall.type != kPoolWallKind) continue;
        if (std::any_of(segments.begin(), segments.end(), [&](const Boundary& b) { return sameBoundary(b, wall); }))
            continue;
        stale.push_back({rounded(wall.x1), rounded(wall.y1), rounded(wall.x2), rounded(wall.y2)});
    }
    for (const RunSegment& s : stale) lot.removeWall(-1, s.x0, s.y0, s.x1, s.y1, &pendingRoomEdits);

    const uint32_t pattern = lot.wallPatternNames.idOf("wall_poolroundedlipblue", 0);
    for (const Boundary& b : segments)
        if (!lot.findWallSegment(-1, b.x0, b.y0, b.x1, b.y1))
            lot.addWall(-1, b.x0, b.y0, b.x1, b.y1, kPoolWallKind, pattern | (pattern << 16));
}

}  // namespace qvt
