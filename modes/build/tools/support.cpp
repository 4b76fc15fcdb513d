// What holds a floor, a wall or a stair up on a storey above the ground: a floor-holding
// array or object below, walls below, or the middle of a flat roof.
#include <cmath>

#include "modes/build/tools/lot_builder.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Answers whether something on a given level has anything to rest on in the storey beneath. Levels
// here count the ground as 1, while house levels start at 0, so the storey beneath is house level
// `level - 2`. hasSupport joins the three basic tests: floor-holding grid or object, wall, and
// flat roof. floorIsSupported adds a search around the tile for floors that extend from a
// neighbour, and stairStoreyError asks hasSupport about the level above a stair. All of it only
// reads the lot.
constexpr uint16_t kFloorHoldingType = 5;
constexpr uint16_t kStairType = 10;

}  // namespace

// Bits 0 to 3 of the mask pick the tile quarters tested in the grid; an object on the tile counts
// whatever the mask. The object with the id `ignored` is passed over.
bool LotBuilder::supportBelow(int32_t level, int32_t x, int32_t y, int mask, int16_t ignored) const {
    if (level <= 1) return true;
    if (x < 0 || y < 0 || int64_t{x} >= lot.width || int64_t{y} >= lot.height) return false;
    const int32_t below = level - 2;
    if (!hasLevel(below)) return false;
    if (const auto it = lot.roomGrids.find(10); it != lot.roomGrids.end()) {
        const int64_t entry = lot.tileIndex(below - lot.firstLevel, x, y);
        for (int q = 0; q < 4; ++q) {
            // Four values are stored for each tile, so quarter 2 of entry 7 is at 30. A grid
            // shorter than the lot reads as empty past its end.
            const uint64_t at = 4 * static_cast<uint64_t>(entry) + static_cast<uint64_t>(q);
            if ((mask & (1 << q)) && at < it->second.size() && it->second[at] != 0) return true;
        }
    }
    for (const int16_t id : vm.objectsOnTile({x, y, level - 1})) {
        const vm::Object* object = vm.objectById(id);
        if (object && id != ignored && object->definitionWord(7) == kFloorHoldingType) return true;
    }
    return false;
}

// Mask bits name the tile's sides: 1 is the edge at x, 2 at y + 1, 4 at x + 1 and 8 at y.
// floorIsSupported relies on the same numbering.
bool LotBuilder::wallSupport(int32_t level, int32_t x, int32_t y, int mask) const {
    const int32_t li = level - 2;
    auto holds = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
        const LotWall* wall = lot.findWallSegment(li, ax, ay, bx, by);
        return wall && wall->type < 256 && wall->type != 3;
    };
    // A diagonal wall crosses the tile itself, so it holds for any mask.
    if (holds(x, y, x + 1, y + 1) || holds(x + 1, y, x, y + 1)) return true;
    if ((mask & 1) && holds(x, y, x, y + 1)) return true;
    if ((mask & 2) && holds(x, y + 1, x + 1, y + 1)) return true;
    if ((mask & 4) && holds(x + 1, y + 1, x + 1, y)) return true;
    if ((mask & 8) && holds(x + 1, y, x, y)) return true;
    return false;
}

bool LotBuilder::flatRoofSupport(int32_t level, int32_t x, int32_t y) const {
    for (const LotRoof& roof : lot.roofs) {
        if (roof.type != 6 || int64_t{roof.level} != int64_t{level} - 2) continue;
        const float lo[2] = {std::fmin(roof.x1, roof.x2), std::fmin(roof.y1, roof.y2)};
        const float hi[2] = {std::fmax(roof.x1, roof.x2), std::fmax(roof.y1, roof.y2)};
        // Far corners of a damaged lot file are clamped before they are truncated.
        auto whole = [](float v) { return static_cast<int64_t>(std::fmax(-1e9f, std::fmin(1e9f, v))); };
        // The outer three tiles on each side do not hold. A roof from 0 to 10 supports tiles 3 to
        // 6, and one six tiles wide supports none.
        if (int64_t{x} >= whole(lo[0]) + 3 && int64_t{x} < whole(hi[0]) - 3 && int64_t{y} >= whole(lo[1]) + 3 &&
            int64_t{y} < whole(hi[1]) - 3)
            return true;
    }
    return false;
}

bool LotBuilder::hasSupport(int32_t level, int32_t x, int32_t y, int mask, int16_t ignored) const {
    return supportBelow(level, x, y, mask, ignored) || wallSupport(level, x, y, mask) || flatRoofSupport(level, x, y);
}

bool LotBuilder::floorIsSupported(int32_t level, int32_t x, int32_t y) const {
    const int32_t li = level - 1;
    if (level == 1 || li < 0) return true;
    if (x < 0 || y < 0 || int64_t{x} >= lot.width || int64_t{y} >= lot.height || !hasLevel(li)) return false;
    const float e = lot.elevation(li, x, y);
    // The floor must be flat: the other three corners have to match the height of the first before
    // any support is considered.
    for (const auto& [cx, cy] : {std::pair{x + 1, y}, std::pair{x, y + 1}, std::pair{x + 1, y + 1}})
        if (std::fabs(lot.elevation(li, cx, cy) - e) > 0.0001f) return false;
    if (hasSupport(level, x, y, 15, 0)) return true;
    auto inLot = [&](int32_t tx, int32_t ty) {
        return tx >= 0 && ty >= 0 && int64_t{tx} < lot.width && int64_t{ty} < lot.height;
    };
    struct Neighbour {
        int32_t dx, dy;
        int mask, quarter;
    };
    // Each neighbour's mask bit and quarter are the ones on the side shared with this tile: the
    // one at x - 1 is tested on its x + 1 edge, bit 4, quarter 2.
    static constexpr Neighbour kNeighbours[] = {{-1, 0, 4, 2}, {0, 1, 8, 3}, {1, 0, 1, 0}, {0, -1, 2, 1}};
    bool floored = false;
    for (const Neighbour& n : kNeighbours) {
        const int32_t nx = x + n.dx, ny = y + n.dy;
        if (!inLot(nx, ny)) continue;
        if (supportBelow(level, nx, ny, n.mask, 0)) return true;
        if (lot.tileQuarters(li, static_cast<uint32_t>(nx), static_cast<uint32_t>(ny))[n.quarter] != 0) floored = true;
    }
    // The wider search below counts only for a floor that continues one already laid next to it on
    // this level.
    if (!floored) return false;
    // The sum test drops just the four corners of the 5 by 5 square, leaving 21 tiles.
    for (int32_t i = -2; i <= 2; ++i)
        for (int32_t j = -2; j <= 2; ++j)
            if (std::abs(i) + std::abs(j) < 4 && inLot(x + i, y + j) && supportBelow(level, x + i, y + j, 15, 0))
                return true;
    // Walls reach one tile less than the grid and objects do: only the 3 by 3 square is searched.
    for (int32_t i = -1; i <= 1; ++i)
        for (int32_t j = -1; j <= 1; ++j)
            if (inLot(x + i, y + j) && wallSupport(level, x + i, y + j, 15)) return true;
    return false;
}

// Returns 48 when a stair part stands in a storey too high for it, otherwise 0. Failed placements
// and those inside a container are not judged.
int LotBuilder::stairStoreyError(const vm::PlacementResult& placement) const {
    if (!placement.ok || placement.container != 0) return 0;
    for (const vm::PartPlacement& part : placement.parts) {
        const vm::Object* object = vm.objectById(part.id);
        if (!object || object->definitionWord(7) != kStairType || (object->data[vm::data::Flags] & 0x20)) continue;
        if (part.x < 0 || part.y < 0) continue;
        const int32_t e = part.level;
        if (!hasLevel(e - 1) || !hasLevel(e)) continue;
        // Asking about level e + 1 looks at the stair's own storey, house level e - 1. Without
        // anything there to hold a floor above, the height is not checked.
        if (!hasSupport(e + 1, part.x, part.y, 15, 0)) continue;
        for (const auto& [cx, cy] : {std::pair{part.x, part.y}, std::pair{part.x + 1, part.y},
                                     std::pair{part.x, part.y + 1}, std::pair{part.x + 1, part.y + 1}})
            if (lot.elevation(e, cx, cy) - lot.elevation(e - 1, cx, cy) > 3.001f) return 48;
    }
    return 0;
}

}  // namespace qvt
