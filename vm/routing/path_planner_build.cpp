// The planner of a walk map: the rules that turn tiles, walls, doorways, ramps, stair
// links and cost rectangles into cell bits, cell costs and portals.
#include <algorithm>
#include <cmath>
#include <optional>

#include "vm/object.h"
#include "vm/routing/path_planner.h"
#include "vm/records/walk_map.h"

namespace qvt::vm {

namespace routing_internal {

namespace {
// Just under one cell (0.125), so a rectangle grown by it reaches exactly one cell further on each
// side. Tile 3 gives floor(8 * 2.87501) = 23 to ceil(8 * 4.12499) - 1 = 32: its own cells 24 to 31
// and one on either side.
constexpr float kMargin = 0.12499f;
}  // namespace

// Bits are only ORed in, so stamps may overlap in any order, but the tile loop assigns costs, so
// the cost rectangles must come after it. Skipped doorways, ramps and links leave no gap in the
// portal list, so a portal's place there is not its source's number; the index fields hold that.
PlannerCells plannerCellsOf(const WalkMap& map) {
    const uint32_t width = map.width(), height = map.height();
    const int base = map.baseLevel();
    PlannerCells cells(width, height, base, map.levelCount());

    const bool stairsStay = !stairsOutOfPlanner();
    const std::vector<WalkMap::Ramp>& ramps = map.ramps();
    std::vector<uint8_t> keptRamp(ramps.size(), 0);
    std::vector<uint8_t> linkedRamp(ramps.size(), 0);
    for (const WalkMap::StairLink& link : map.stairLinks()) {
        if (link.rampIndex < 0 || size_t(link.rampIndex) >= ramps.size()) continue;
        linkedRamp[size_t(link.rampIndex)] = 1;
        if (stairsStay) keptRamp[size_t(link.rampIndex)] = 1;
    }

    for (int li = 0; li < cells.levelCount; ++li) {
        const int level = base + li;
        std::vector<float>& costs = cells.costs[size_t(li)];
        std::vector<uint8_t>& bits = cells.bits[size_t(li)];
        for (uint32_t i = 0; i < width; ++i) {
            for (uint32_t j = 0; j < height; ++j) {
                const TilePos tile{int32_t(i), int32_t(j), level};
                for (int a = 0; a < 8; ++a) {
                    // Cost and foundation are read at the cell's centre: in tile 2 the first cell
                    // at 2.0625, the last at 2.9375.
                    const float px = float(i) + (float(a) + 0.5f) * 0.125f;
                    const size_t row = (size_t(i) * 8 + size_t(a)) * size_t(cells.cellsY);
                    for (int b = 0; b < 8; ++b) {
                        const float py = float(j) + (float(b) + 0.5f) * 0.125f;
                        const size_t at = row + size_t(j) * 8 + size_t(b);
                        costs[at] = map.sideCostNear(tile, px, py);
                        // ORed, not assigned, because an earlier tile's grown rectangle may
                        // already have blocked this cell.
                        if (map.foundationSideNear(tile, px, py)) bits[at] |= cell::Blocked;
                    }
                }
                const int ramp = map.rampAt(tile);
                // On a ramp tile the ramp alone decides, whatever isFreeFloor says: open when a
                // stair link names the ramp and stairs stay, blocked otherwise.
                if ((!map.isFreeFloor(tile) && ramp < 0) || (ramp >= 0 && !keptRamp[size_t(ramp)])) {
                    cells.stampRect(li, float(i) - kMargin, float(j) - kMargin, float(i) + 1 + kMargin,
                                    float(j) + 1 + kMargin, cell::Blocked);
                }
                cells.rooms[(size_t(li) * width + i) * height + j] = map.roomAt(tile);
            }
        }
        const float w = float(width), h = float(height);
        // The far coordinates lie off the grid and are clipped, which leaves one blocked cell
        // along each side of the lot.
        cells.stampRect(li, -1, -1, w + 1, kMargin, cell::Blocked);
        cells.stampRect(li, -1, h - kMargin, w + 1, h + 1, cell::Blocked);
        cells.stampRect(li, -1, -1, kMargin, h + 1, cell::Blocked);
        cells.stampRect(li, w - kMargin, -1, w + 1, h + 1, cell::Blocked);

        for (uint32_t x = 0; x <= width; ++x) {
            for (uint32_t y = 0; y < height; ++y) {
                // Line x is asked from both tiles that share it, and a wall seen from either
                // counts. The outer lines have one tile each: tile 0 for x = 0, tile width - 1 for
                // x = width.
                const bool wall = (x < width && map.wallBetween({int32_t(x), int32_t(y), level}, -1, 0)) ||
                                  (x > 0 && map.wallBetween({int32_t(x) - 1, int32_t(y), level}, 1, 0));
                if (!wall) continue;
                cells.wallsX[size_t(height) * (size_t(li) * (size_t(width) + 1) + x) + y] = 1;
                // One cell on each side of the line and one past each end: x = 3, y = 4 marks
                // cells 23 to 24 by 31 to 40.
                cells.stampRect(li, float(x) - kMargin, float(y) - kMargin, float(x) + kMargin, float(y) + 1 + kMargin,
                                cell::Wall);
            }
        }
        for (uint32_t x = 0; x < width; ++x) {
            for (uint32_t y = 0; y <= height; ++y) {
                const bool wall = (y < height && map.wallBetween({int32_t(x), int32_t(y), level}, 0, -1)) ||
                                  (y > 0 && map.wallBetween({int32_t(x), int32_t(y) - 1, level}, 0, 1));
                if (!wall) continue;
                cells.wallsY[(size_t(li) * width + x) * (size_t(height) + 1) + y] = 1;
                cells.stampRect(li, float(x) - kMargin, float(y) - kMargin, float(x) + 1 + kMargin, float(y) + kMargin,
                                cell::Wall);
            }
        }
    }

    // Subtracts in 64 bits so that a far-off level cannot overflow; it must pass before level -
    // base serves as an index.
    auto levelInMap = [&](int level) { return level >= base && int64_t(level) - base < cells.levelCount; };
    for (const WalkMap::DiagonalWall& wall : map.diagonalWalls()) {
        if (!levelInMap(wall.level)) continue;
        cells.stampSegment(wall.level - base, float(wall.x0), float(wall.y0), float(wall.x1), float(wall.y1));
    }
    const std::vector<WalkMap::Doorway>& doorways = map.doorways();
    for (size_t k = 0; k < doorways.size(); ++k) {
        const WalkMap::Doorway& d = doorways[k];
        if (!levelInMap(d.level)) continue;
        const float cx = float(d.x) + 0.5f, cy = float(d.y) + 0.5f;
        PlannerPortal portal;
        portal.levelA = portal.levelB = d.level;
        portal.doorwayIndex = int32_t(k);
        // Both ends stay in the doorway's own tile, 0.4 from its centre on opposite sides, and no
        // door line is stamped. Offset (1, 1) in tile (2, 2) puts them near (2.78, 2.78) and
        // (2.22, 2.22).
        if (d.onDiagonal) {
            const auto [ox, oy] = dirOffset(d.direction);
            const float length = std::sqrt(float(ox * ox + oy * oy));
            const float ux = float(ox) / length, uy = float(oy) / length;
            portal.ax = cx + 0.4f * ux, portal.ay = cy + 0.4f * uy;
            portal.bx = cx - 0.4f * ux, portal.by = cy - 0.4f * uy;
        } else {
            // Tile (4, 2) with offset (1, 0) has its edge middle at (5, 2.5), marks cells 39 to 40
            // by 15 to 24 and joins (4.5, 2.5) to (5.5, 2.5). A wall bit on those cells stays set
            // beside the door line.
            const auto [dx, dy] = dirOffset(d.direction + 4);
            const float mx = cx + 0.5f * float(dx), my = cy + 0.5f * float(dy);
            const int li = d.level - base;
            if (dx == 0) {
                cells.stampRect(li, mx - 0.5f - kMargin, my - kMargin, mx + 0.5f + kMargin, my + kMargin, cell::DoorLine);
            } else {
                cells.stampRect(li, mx - kMargin, my - 0.5f - kMargin, mx + kMargin, my + 0.5f + kMargin, cell::DoorLine);
            }
            portal.ax = cx, portal.ay = cy;
            portal.bx = cx + float(dx), portal.by = cy + float(dy);
        }
        cells.portals.push_back(portal);
    }

    for (size_t k = 0; k < ramps.size(); ++k) {
        const WalkMap::Ramp& r = ramps[k];
        // A ramp named by a stair link gets no portal here, because links make their own below.
        if (linkedRamp[k] || !map.contains({r.bottomX, r.bottomY, r.bottomLevel}) ||
            !map.contains({r.topX, r.topY, r.topLevel})) {
            continue;
        }
        const bool alongY = std::fabs(r.dirX) <= 0.5f;
        const float d = alongY ? r.dirY : r.dirX;
        const float o = alongY ? r.startY : r.startX;
        if (!(d != 0)) continue;
        // These are the end tiles' edges that face the ramp, turned below into distances from its
        // start. The 0.3 then carries each portal end off the steps and past that edge. With dirY
        // 1, startY 5, bottomY 4, topY 8 and 12 steps, s0 is -0.3 and s1 is 3.3, so the ends lie
        // at y 4.7 and 8.3, inside the end tiles.
        const float bottom = float(alongY ? r.bottomY : r.bottomX) + (d > 0 ? 1 : 0);
        const float top = float(alongY ? r.topY : r.topX) + (d > 0 ? 0 : 1);
        const float s0 = std::min(0.0f, (bottom - o) / d) - 0.3f;
        const float s1 = std::max(float(r.steps) * 0.25f, (top - o) / d) + 0.3f;
        PlannerPortal portal;
        portal.levelA = r.bottomLevel;
        portal.levelB = r.topLevel;
        portal.ax = r.startX + s0 * r.dirX, portal.ay = r.startY + s0 * r.dirY;
        portal.bx = r.startX + s1 * r.dirX, portal.by = r.startY + s1 * r.dirY;
        portal.rampIndex = int32_t(k);
        cells.portals.push_back(portal);
    }

    const std::vector<WalkMap::StairLink>& links = map.stairLinks();
    for (size_t k = 0; k < links.size(); ++k) {
        const WalkMap::StairLink& link = links[k];
        if (!levelInMap(link.levelA) || !levelInMap(link.levelB)) continue;
        // Filled by position, so the values must follow the field order of PlannerPortal.
        PlannerPortal portal{link.levelA, link.levelB, link.ax, link.ay, link.bx, link.by, 1.0f,
                             link.rampIndex, -1, int32_t(k), link.oneWay};
        cells.portals.push_back(portal);
    }

    for (const WalkMap::CostRect& rect : map.costRects()) {
        if (!levelInMap(rect.level)) continue;
        std::vector<float>& costs = cells.costs[size_t(rect.level - base)];
        const int32_t i0 = std::max(0, cellFloor(rect.x0)), i1 = std::min(cells.cellsX, cellCeil(rect.x1));
        const int32_t j0 = std::max(0, cellFloor(rect.y0)), j1 = std::min(cells.cellsY, cellCeil(rect.y1));
        for (int32_t i = i0; i < i1; ++i) {
            for (int32_t j = j0; j < j1; ++j) {
                float& c = costs[size_t(i) * size_t(cells.cellsY) + size_t(j)];
                // The highest cost wins: a cell at 1 under rectangles of 4 and 2 ends at 4.
                c = std::max(c, rect.cost);
            }
        }
    }
    return cells;
}

}  // namespace routing_internal

PathPlanner::PathPlanner(const WalkMap& map) : PathPlanner(routing_internal::plannerCellsOf(map)) {
    mapSerial_ = map.serial();
    stamp_ = static_cast<uint32_t>(map.changeCount());
}

}  // namespace qvt::vm
