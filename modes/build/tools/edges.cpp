// The tests of one tile edge before a wall, fence or arch goes on it: what already stands
// on or at the edge, the lot's border and locked tiles, the ground, what holds it up, and
// Tavis and objects beside it.
#include <algorithm>
#include <cmath>

#include "modes/build/tools/lot_builder.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Bit n stands for wall type n: checkEdge shifts 1u by the type and tests it here. Type 1 is in
// the mask and can hold up an edge above it, type 2 is not.
constexpr uint32_t kHoldingWallTypes = 0xC087EA;

// The negated comparison also catches NaN, which fails each comparison and so comes out as
// INT32_MIN. Values that pass fit an int32_t, so the cast cannot overflow. Halves round away from
// zero: 2.5 gives 3.
int32_t roundCorner(float v) {
    if (!(std::fabs(v) < 2e9f)) return v > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(std::lround(v));
}

struct SideTile {
    int32_t x, y;
};

// The tiles beside an edge: the second is absent (equal to the first) for a diagonal.
std::pair<SideTile, SideTile> sideTiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool& diagonal) {
    // Both coordinates must differ. An edge from (3,5) to (4,4) is diagonal and lies in the one
    // tile (3,4).
    diagonal = x0 != x1 && y0 != y1;
    if (diagonal) {
        const SideTile t{std::min(x0, x1), std::min(y0, y1)};
        return {t, t};
    }
    // The tile on the lower x side comes first, and checkEdge's quarter masks rely on that order.
    // The edge (4,2)-(4,3) gives (3,2) and (4,2).
    if (x0 == x1 && y0 != y1) return {{x0 - 1, std::min(y0, y1)}, {x0, std::min(y0, y1)}};
    // Here the lower y side comes first: (2,5)-(3,5) gives (2,4) and (2,5). An edge of no length
    // ends up here too.
    return {{std::min(x0, x1), y0 - 1}, {std::min(x0, x1), y0}};
}

// Gives the parts of one multi-tile object the same number, so that two tiles can be compared for
// a shared object. A lead word of zero means the object answers for itself.
int16_t groupOf(const vm::Object& o) {
    return o.data[vm::data::MultiTileLead] != 0 ? o.data[vm::data::MultiTileLead] : o.id;
}

}  // namespace

// Returns 0 for a free edge, otherwise a code. The first test that fails decides the code, so
// changing the order changes what is reported. Here li counts from zero, one less than checkEdge's
// level. checkEdge passes mode 1 for a fence and 0 for a wall; mode 2 alone tests touching walls
// and the slope.
int LotBuilder::testEdge(int32_t li, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int mode) const {
    bool diagonal = false;
    const auto [a, b] = sideTiles(x0, y0, x1, y1, diagonal);
    auto inGrid = [&](SideTile t) {
        return t.x >= 0 && t.y >= 0 && int64_t{t.x} < lot.width && int64_t{t.y} < lot.height;
    };
    // Mode 1 needs just one side on the lot, so a fence can run along the border. On a lot 64
    // tiles wide, the edge at x = 64 has tiles 63 and 64 beside it: mode 1 passes, the others
    // return 64.
    if (mode == 1 ? !(inGrid(a) || inGrid(b)) : !(inGrid(a) && inGrid(b))) return 64;
    bool wallOn = false, fenceOn = false, wallTouches = false, fenceTouches = false;
    bool archOn = false, archTouches = false;
    // The ends may be given in either direction. Flags are set and not cleared, so seeing the same
    // wall from both corners does no harm.
    auto classify = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by, bool& on, bool& touches) {
        if ((ax == x0 && ay == y0 && bx == x1 && by == y1) || (ax == x1 && ay == y1 && bx == x0 && by == y0)) {
            on = true;
        } else if ((ax == x0 && ay == y0) || (ax == x1 && ay == y1) || (bx == x0 && by == y0) ||
                   (bx == x1 && by == y1)) {
            touches = true;
        }
    };
    // Only walls with an end at one of the edge's corners are on it or touch it.
    for (const auto& [cx, cy] : {std::pair{x0, y0}, std::pair{x1, y1}})
        for (const LotWall& wall : lot.walls.atCorner(cx, cy)) {
            if (wall.level1 != li) continue;
            // Types above 255 count as fences, the rest as walls, and the two kinds get separate
            // flags because the modes treat them differently.
            const bool fence = wall.type > 255;
            classify(roundCorner(wall.x1), roundCorner(wall.y1), roundCorner(wall.x2), roundCorner(wall.y2),
                     fence ? fenceOn : wallOn, fence ? fenceTouches : wallTouches);
        }
    for (const ArchSegment& arch : lot.archSegments()) {
        if (arch.level != li) continue;
        classify(arch.x1, arch.y1, arch.x2, arch.y2, archOn, archTouches);
    }
    // A wall on the edge stops each mode. A fence there is let through in mode 2 and an arch in
    // mode 1, while an arch that merely touches stops mode 0 alone.
    if (wallOn) return 65;
    if (mode == 2 && wallTouches) return 80;
    if (fenceOn && mode != 2) return 65;
    if (archOn && mode != 1) return 65;
    if (mode == 0 && archTouches) return 77;
    auto blocked = [&](SideTile t) { return !inGrid(t) || isLocked(li, t.x, t.y); };
    // As with the border, mode 1 fails only if both sides are locked or off the lot; the other
    // modes fail on one.
    if (mode == 1 ? (blocked(a) && blocked(b)) : (blocked(a) || blocked(b))) return 69;
    if (mode == 2 && hasLevel(li) && std::fabs(lot.elevation(li, x0, y0) - lot.elevation(li, x1, y1)) > 0.001f)
        return 73;
    return 0;
}

// Returns an empty string when the edge is free. The code is written only on failure, so a caller
// that reads it after success sees its own earlier value. Level counts from one.
std::string LotBuilder::checkEdge(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int* code,
                                  bool fence, bool skipFlatGround) const {
    auto fail = [&](int c, const char* message) {
        if (code) *code = c;
        return std::string(message);
    };
    const int32_t li = level - 1;
    if (!hasLevel(li)) return fail(64, "no such level");
    if (fence && li < 0) return fail(28, "no fences below the ground");
    // These are corners, not tiles, so a coordinate equal to the width or height is still allowed.
    if (std::min({x0, x1, y0, y1}) < 0 || int64_t{std::max(x0, x1)} > lot.width ||
        int64_t{std::max(y0, y1)} > lot.height)
        return fail(64, "out of the lot");
    bool diagonal = false;
    const auto [a, b] = sideTiles(x0, y0, x1, y1, diagonal);
    struct Record {
        SideTile tile;
        int mask;
    };
    std::vector<Record> records;
    if (diagonal) {
        // Swapping the ends flips both signs and leaves the product positive or negative as
        // before. (3,5)-(4,6) rises and gets masks 3 and 12, the two halves of the tile;
        // (3,6)-(4,5) falls and gets 6 and 9.
        const bool rising = (int64_t{x1} - x0) * (int64_t{y1} - y0) > 0;
        records = {{a, rising ? 3 : 6}, {a, rising ? 12 : 9}};
    } else if (x0 == x1 && y0 != y1) {
        // Each straight side needs just the quarter that borders the edge: bit 2 in the lower x
        // tile, bit 0 in the other.
        records = {{a, 4}, {b, 1}};
    } else {
        records = {{a, 2}, {b, 8}};
    }
    if (const int conflict = testEdge(li, x0, y0, x1, y1, fence ? 1 : 0)) {
        switch (conflict) {
            case 64: return fail(conflict, "out of the lot");
            case 69: return fail(conflict, "on a locked tile (the road strip)");
            case 77: return fail(conflict, "next to an arch");
            // Only 65 gets here, as modes 0 and 1 do not return 73 or 80.
            default: return fail(conflict, "a partition is on that edge");
        }
    }
    auto inLot = [&](SideTile t) {
        return t.x >= 0 && t.y >= 0 && int64_t{t.x} < lot.width && int64_t{t.y} < lot.height;
    };
    std::vector<SideTile> sides{a};
    if (!diagonal) sides.push_back(b);
    // A diagonal leaves one tile, and so does a border edge whose other tile is off the lot. The
    // object test at the end goes by this count.
    std::erase_if(sides, [&](SideTile t) { return !inLot(t); });

    const float rise = std::fabs(lot.elevation(li, x0, y0) - lot.elevation(li, x1, y1));
    if (fence) {
        const double length = std::hypot(double(x1) - x0, double(y1) - y0);
        // The limit is rise over length, so a straight edge of length 1 may rise about 1.73 and a
        // diagonal about 2.45. The length test avoids a division by zero.
        if (length > 0 && double(rise) / length > 1.7320508) return fail(49, "the terrain is too steep");
    } else if (li == 0 && !skipFlatGround && rise > 0.01f) {
        return fail(73, "the ground must be flat");
    }
    if (li > 0) {
        bool held = false;
        for (const Record& r : records) {
            // Must come before tileQuarters, since a negative coordinate would turn into a huge
            // unsigned one.
            if (!inLot(r.tile)) continue;
            const uint16_t* q = lot.tileQuarters(li, static_cast<uint32_t>(r.tile.x), static_cast<uint32_t>(r.tile.y));
            bool floored = false;
            for (int i = 0; i < 4; ++i) floored = floored || ((r.mask & (1 << i)) && q[i] != 0);
            // Support under one side is enough, from below, from a flat roof or from floor already
            // in one of the masked quarters.
            if (supportBelow(level, r.tile.x, r.tile.y, r.mask, 0) || flatRoofSupport(level, r.tile.x, r.tile.y) ||
                floored) {
                held = true;
                break;
            }
        }
        if (!held) {
            const LotWall* below = lot.findWallSegment(li - 1, x0, y0, x1, y1);
            // The last chance is a wall on the same edge one level down. Testing the type against
            // 23 first keeps the shift within the mask.
            if (!below || below->type > 23 || !(kHoldingWallTypes & (1u << below->type)))
                return fail(72, "nothing holds it up");
        }
    }
    for (const auto& [id, object] : vm.objects) {
        if (!object || !object->isPerson() || object->x < 0 || object->y < 0) continue;
        const vm::TilePos at = vm::tileAt(object->x, object->y, object->level);
        for (const SideTile& t : sides)
            if (at.x == t.x && at.y == t.y && at.level == level) return fail(75, "a Tavi is in the way");
    }
    // With a single tile, any object on it that is not a person blocks the edge.
    if (sides.size() == 1) {
        for (const int16_t id : vm.objectsOnTile({sides[0].x, sides[0].y, level})) {
            const vm::Object* o = vm.objectById(id);
            if (o && !o->isPerson()) return fail(12, "an object is in the way");
        }
    } else if (sides.size() == 2) {
        const std::vector<int16_t> first = vm.objectsOnTile({sides[0].x, sides[0].y, level});
        const std::vector<int16_t> second = vm.objectsOnTile({sides[1].x, sides[1].y, level});
        // With two tiles, an object blocks only if its group has parts on both, so that the edge
        // would cut through it. Two separate objects standing on either side pass.
        for (const int16_t i : first) {
            const vm::Object* p = vm.objectById(i);
            if (!p) continue;
            for (const int16_t j : second) {
                const vm::Object* q = vm.objectById(j);
                if (q && groupOf(*p) == groupOf(*q)) return fail(12, "an object is in the way");
            }
        }
    }
    return {};
}

}  // namespace qvt
