// Wall and floor coverings: patterns on wall sides chosen by room, round a room or along a
// run, and floor patterns on the quarters of a rectangle of tiles.
#include <algorithm>
#include <cmath>
#include <set>

#include "modes/build/tools/lot_builder.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Saturates where lround would go beyond int's range; NaN fails the comparison and gives
// INT32_MIN.
int32_t roundCorner(float v) {
    if (!(std::fabs(v) < 2e9f)) return v > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(std::lround(v));
}

// coverWallFaces does not test this itself, so whoever gathers the faces must leave out the walls
// that fail it.
bool coverable(const LotWall& wall) { return wall.type < 256 && wall.type != 4; }

// A negative cost reads as money back, and zero as a price.
std::string moneyText(int32_t cost) {
    return cost >= 0 ? " for " + formatPrice(cost) : ", " + formatPrice(-cost) + " back";
}

// A running float price rounded to the nearest whole amount, halves away from zero.
int32_t roundedPrice(double price) {
    // Clamped before the cast, which is undefined for a double outside int's range.
    return static_cast<int32_t>(std::clamp(std::round(price), double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace

// Prices the faces, checks the money, writes the patterns, then charges and commits. A null
// pattern strips the faces to "blank" for a part refund. Having nothing to change counts as
// success.
BuildEditResult LotBuilder::coverWallFaces(std::vector<WallFace> faces, const BuildCatalogEntry* pattern,
                                           const std::string& text) {
    BuildEditResult result;
    LotArchitecture before = snapshot();
    // idOf works on a copy, which moves into the lot once the price is known to be affordable, so
    // a refused edit leaves the lot's names alone.
    LotStringMap names = lot.wallPatternNames;
    const std::string name = pattern ? pattern->guidText() : "blank";
    const uint16_t id = names.idOf(name, 0);
    double price = 0;
    // The filter also adds up the price: faces whose wall is gone or that already carry the
    // pattern drop out unpriced, and the rest are paid for.
    std::erase_if(faces, [&](const WallFace& face) {
        const auto wall = std::find_if(lot.walls.begin(), lot.walls.end(),
                                       [&](const LotWall& w) { return int64_t{w.id} == int64_t{face.wall}; });
        if (wall == lot.walls.end()) return true;
        const uint16_t current = face.side == 0 ? wall->pattern1 : wall->pattern2;
        if (current == id) return true;
        if (pattern) {
            price += pattern->cost;
        } else if (const auto it = names.find(current); it != names.end()) {
            // Each side gives back 80 percent, cut to a whole amount: a cost of 7 gives 5.6, so 5.
            // Covering over an old pattern gives nothing back for it.
            price -= std::trunc(0.8 * patternCost(it->second, 0));
        }
        return false;
    });
    result.ok = true;
    if (faces.empty()) {
        result.message = "no wall faces to change " + text;
        return result;
    }
    const int32_t cost = roundedPrice(price);
    result.cost = cost;
    if (!vm.canAfford(cost)) {
        result.ok = false;
        result.cost = 0;
        result.message = "not enough money (" + formatPrice(cost) + ")";
        return result;
    }
    lot.wallPatternNames = std::move(names);
    // Kept under the same name the refund above looks a cost up by.
    if (pattern) patternCosts[name] = pattern->cost;
    for (const WallFace& face : faces) {
        for (LotWall& wall : lot.walls) {
            if (int64_t{wall.id} != int64_t{face.wall}) continue;
            (face.side == 0 ? wall.pattern1 : wall.pattern2) = id;
            wall.inLayer = true;
        }
    }
    result.count = static_cast<int32_t>(faces.size());
    // INT32_MIN has no positive counterpart in an int, so the largest int is paid in its place.
    vm.adjustFunds(cost == INT32_MIN ? INT32_MAX : -cost);
    applyPending();
    commitEdit(std::move(before), cost, {}, {});
    result.message = std::to_string(result.count) + " wall sides " + text + " " +
                     (pattern ? "covered with " + pattern->name : std::string("uncovered")) + moneyText(cost);
    return result;
}

// Spreads from the clicked face to faces that meet it at a wall end, carry the same old pattern
// and look into the same room, then from those on. A face with another pattern is left out and
// stops the spread there.
BuildEditResult LotBuilder::coverWallsRoundRoom(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                                int32_t sideSign, const BuildCatalogEntry* pattern) {
    BuildEditResult result;
    const int32_t li = level - 1;
    const LotWall* clicked = lot.findWallSegment(li, x0, y0, x1, y1);
    if (!clicked || !coverable(*clicked)) {
        result.message = "no wall face there";
        return result;
    }
    // The side is given relative to the direction asked for, so it flips if the wall is stored the
    // other way round: a positive sign means pattern1 on a wall stored in that direction and
    // pattern2 on a reversed one.
    const bool same = roundCorner(clicked->x1) == x0 && roundCorner(clicked->y1) == y0;
    const int slot = (sideSign >= 0) == same ? 0 : 1;
    const auto key11 = lot.roomGrids.find(11);
    // One grid is chosen for the whole search, since the room numbers compared below must come
    // from the same grid.
    const uint32_t key = key11 != lot.roomGrids.end() && !key11->second.empty() ? 11 : 9;
    const int room = lot.roomBesideWall(*clicked, slot == 1, key);
    const uint16_t t = slot == 0 ? clicked->pattern1 : clicked->pattern2;
    std::vector<WallFace> faces{{static_cast<int32_t>(clicked->id), slot}};
    // Keyed by wall and side, so both sides of a wall can be taken but each just once, which is
    // what ends the search.
    std::set<std::pair<uint32_t, int>> collected{{clicked->id, slot}};
    // These pointers into lot.walls hold because the walls are not touched until the search is
    // over.
    std::vector<const LotWall*> stack{clicked};
    while (!stack.empty()) {
        const LotWall* r = stack.back();
        stack.pop_back();
        const int32_t ends[2][2] = {{roundCorner(r->x1), roundCorner(r->y1)}, {roundCorner(r->x2), roundCorner(r->y2)}};
        // The wall itself is among the others, so its second side joins too when it has the same
        // pattern and room, as on a wall ending inside the room.
        for (const LotWall& other : lot.walls) {
            if (other.level1 != li || !coverable(other)) continue;
            const int32_t mine[2][2] = {{roundCorner(other.x1), roundCorner(other.y1)},
                                        {roundCorner(other.x2), roundCorner(other.y2)}};
            bool shares = false;
            for (const auto& a : mine)
                for (const auto& b : ends) shares = shares || (a[0] == b[0] && a[1] == b[1]);
            if (!shares) continue;
            for (int s = 0; s < 2; ++s) {
                if ((s == 0 ? other.pattern1 : other.pattern2) != t) continue;
                if (lot.roomBesideWall(other, s == 1, key) != room) continue;
                if (!collected.insert({other.id, s}).second) continue;
                faces.push_back({static_cast<int32_t>(other.id), s});
                stack.push_back(&other);
            }
        }
    }
    return coverWallFaces(std::move(faces), pattern, "round room " + std::to_string(room));
}

// Covers the sides that look into the tile's room, wherever they stand on the level and whatever
// pattern they carry.
BuildEditResult LotBuilder::coverRoomWalls(int32_t level, int32_t x, int32_t y, const BuildCatalogEntry* pattern) {
    BuildEditResult result;
    const int32_t li = level - 1;
    int room = 0;
    if (!lot.rooms.empty() && hasLevel(li) && x >= 0 && y >= 0 && int64_t{x} < lot.width && int64_t{y} < lot.height) {
        const uint64_t entry = static_cast<uint64_t>(lot.tileIndex(li - lot.firstLevel, x, y));
        // Takes the first quarter with a room number, so on a tile split between two rooms the
        // lower quarter decides.
        for (int q = 0; q < 4 && room == 0; ++q)
            if (4 * entry + uint64_t(q) < lot.rooms.size()) room = lot.rooms[4 * entry + uint64_t(q)];
    }
    if (room == 0) {
        result.message = "no room there";
        return result;
    }
    std::vector<WallFace> faces;
    for (const LotWall& wall : lot.walls) {
        if (wall.level1 != li || !coverable(wall)) continue;
        // Both sides are tested, so a wall standing inside the room is covered on both.
        for (int s = 0; s < 2; ++s)
            if (lot.roomBesideWall(wall, s == 1, 9) == room) faces.push_back({static_cast<int32_t>(wall.id), s});
    }
    return coverWallFaces(std::move(faces), pattern, "of room " + std::to_string(room));
}

// Parts of the run without a coverable wall are passed over, so a run may cross gaps.
BuildEditResult LotBuilder::paintWallRun(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                         int32_t selector, const BuildCatalogEntry* pattern) {
    std::vector<WallFace> faces;
    for (const RunSegment& s : splitRun(x0, y0, x1, y1, &lot)) {
        const LotWall* wall = lot.findWallSegment(level - 1, s.x0, s.y0, s.x1, s.y1);
        if (!wall || !coverable(*wall)) continue;
        const int d = roundCorner(wall->x1) == s.x0 && roundCorner(wall->y1) == s.y0 ? 0 : 2;
        for (int i = 0; i < 2; ++i) {
            // The codes are 2 and 0, swapped when the wall is stored against the run, so a
            // selector keeps to one side of the whole run. Selector 1 matches code 2, -1 matches
            // code 0, and 0 takes both sides. On a wall stored along the run, 1 picks pattern1.
            const int code = i == 0 ? (d ^ 2) : d;
            if (selector == 0 || int64_t{code} == int64_t{selector} + 1)
                faces.push_back({static_cast<int32_t>(wall->id), i});
        }
    }
    return coverWallFaces(std::move(faces), pattern, "along the run");
}

// Gathers the quarters to change first, then checks the money and writes. Each mask bit stands for
// one quarter of a tile, and a null pattern clears the floor. Laying on the ground also levels it,
// which is why the early exits after that step restore the snapshot.
BuildEditResult LotBuilder::paintFloor(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                       const BuildCatalogEntry* pattern, int mask, int rotation) {
    BuildEditResult result;
    const int32_t li = level - 1;
    if (!hasLevel(li)) {
        result.message = "no such level";
        return result;
    }
    if (rotation != 1 && rotation != 2 && rotation != 4 && rotation != 8) rotation = 1;
    // The clipping below counts on a last tile at width - 1 and height - 1, so there must be at
    // least one tile each way.
    if (lot.width == 0 || lot.height == 0) {
        result.ok = true;
        result.message = "nothing to change";
        return result;
    }
    // A rectangle wholly off the lot ends with its minimum above its maximum, and the loops then
    // do nothing.
    const int64_t xmin = std::max<int64_t>(0, std::min(x0, x1)), xmax = std::min<int64_t>(std::max(x0, x1), lot.width - 1);
    const int64_t ymin = std::max<int64_t>(0, std::min(y0, y1)), ymax = std::min<int64_t>(std::max(y0, y1), lot.height - 1);
    // Must be taken before the levelling, or restore could not bring the old ground back.
    LotArchitecture before = snapshot();
    if (pattern && li == 0 && !lot.elevations.empty() && lot.holdsEveryCorner()) {
        const auto rx = static_cast<int32_t>(std::clamp<int64_t>(x0, 0, lot.width - 1));
        const auto ry = static_cast<int32_t>(std::clamp<int64_t>(y0, 0, lot.height - 1));
        // The mean of the corners of the tile the drag began on, not of the whole rectangle:
        // corners 0, 0, 1 and 1 give 0.5. Dragging the other way can therefore give another
        // height.
        const float h = (lot.elevation(0, rx, ry) + lot.elevation(0, rx + 1, ry) + lot.elevation(0, rx, ry + 1) +
                         lot.elevation(0, rx + 1, ry + 1)) /
                        4;
        // Corners where a ground level wall ends keep their height, so a tile beside such a wall
        // can still fail the flatness test below.
        std::set<std::pair<int32_t, int32_t>> held;
        for (const LotWall& wall : lot.walls) {
            if (wall.level1 != 0) continue;
            held.insert({roundCorner(wall.x1), roundCorner(wall.y1)});
            held.insert({roundCorner(wall.x2), roundCorner(wall.y2)});
        }
        const uint64_t depth = uint64_t{lot.height} + 1;
        for (int64_t cx = xmin; cx <= xmax + 1; ++cx)
            for (int64_t cy = ymin; cy <= ymax + 1; ++cy) {
                if (held.count({static_cast<int32_t>(cx), static_cast<int32_t>(cy)})) continue;
                // The same order as the other corner arrays: level, then x, then y. Just the
                // ground level's entry is written.
                const uint64_t at = (static_cast<uint64_t>(0 - lot.firstLevel) * (uint64_t{lot.width} + 1) +
                                     static_cast<uint64_t>(cx)) * depth + static_cast<uint64_t>(cy);
                if (at < lot.elevations.size()) lot.elevations[at] = h;
            }
    }
    LotStringMap names = lot.floorPatternNames;
    // Id 0 stands for no floor.
    const uint16_t id = pattern ? names.idOf(pattern->guidText(), 1) : 0;
    struct Edit {
        int32_t x, y;
        int quarter;
    };
    std::vector<Edit> edits;
    double price = 0;
    int code = 0;
    for (int64_t x = xmin; x <= xmax; ++x) {
        for (int64_t y = ymin; y <= ymax; ++y) {
            const auto tx = static_cast<int32_t>(x), ty = static_cast<int32_t>(y);
            if (!isEditable(tx, ty, 0)) {
                // A refused tile is skipped and the rest go on. The code is overwritten each time
                // and reported just when no quarter is left to change.
                code = 69;
                continue;
            }
            if (pattern && li == 0) {
                auto e = [&](int32_t cx, int32_t cy) { return lot.elevation(0, cx, cy); };
                // Three comparisons tie all four corners together: the two diagonals, then one
                // edge that joins them.
                if (std::fabs(e(tx, ty) - e(tx + 1, ty + 1)) > 0.01f || std::fabs(e(tx + 1, ty) - e(tx, ty + 1)) > 0.01f ||
                    std::fabs(e(tx, ty) - e(tx + 1, ty)) > 0.01f) {
                    code = 83;
                    continue;
                }
            }
            // Clearing needs no support, so this test is for laying alone.
            if (pattern && !floorIsSupported(level, tx, ty)) {
                code = 82;
                continue;
            }
            const uint16_t* quarters = lot.tileQuarters(li, static_cast<uint32_t>(tx), static_cast<uint32_t>(ty));
            for (int q = 0; q < 4; ++q) {
                if (!(mask & (1 << q))) continue;
                const uint16_t current = quarters[q];
                // The same pattern with another turn still counts as a change, at full price. When
                // clearing, a quarter that is already empty is passed over.
                if (current == id && (!pattern || lot.floorQuarterTurn(li, tx, ty, q) == rotation)) continue;
                const auto named = names.find(current);
                const std::string currentName = current != 0 && named != names.end() ? named->second : std::string();
                // Road patterns on the ground level are neither covered nor cleared.
                if (li == 0 && isRoadPattern(currentName)) continue;
                // A quarter costs a fourth of the pattern. The refund is 80 percent of the whole
                // tile rounded down, then a fourth of that: a cost of 7 gives 5, so 1.25 a
                // quarter. The fractions add up and are rounded once at the end.
                if (pattern)
                    price += 0.25 * pattern->cost;
                else if (current != 0)
                    price -= 0.25 * std::floor(0.8 * patternCost(currentName, 1));
                edits.push_back({tx, ty, q});
            }
        }
    }
    // Undoes the levelling too. The result is a success if no tile was refused, and otherwise
    // carries the last refused tile's code.
    if (edits.empty()) {
        restore(before);
        result.ok = code == 0;
        result.errorCode = code;
        result.message = code == 83 ? "the ground is not flat" : code == 82 ? "nothing holds the floor up" : "nothing to change";
        return result;
    }
    const int32_t cost = roundedPrice(price);
    result.cost = cost;
    // The ground may already be levelled here, so a refusal has to put it back.
    if (!vm.canAfford(cost)) {
        restore(before);
        result.cost = 0;
        result.message = "not enough money (" + formatPrice(cost) + ")";
        return result;
    }
    lot.floorPatternNames = std::move(names);
    if (pattern) patternCosts[pattern->guidText()] = pattern->cost;
    for (const Edit& e : edits) {
        lot.setFloorQuarter(li, e.x, e.y, e.quarter, id);
        // A cleared quarter goes back to turn 1.
        lot.setFloorQuarterTurn(li, e.x, e.y, e.quarter, static_cast<uint16_t>(id == 0 ? 1 : rotation));
    }
    result.count = static_cast<int32_t>(edits.size());
    vm.adjustFunds(cost == INT32_MIN ? INT32_MAX : -cost);
    applyPending();
    // Commits with the snapshot from before the levelling, so the ground change belongs to the
    // same edit as the floor.
    commitEdit(std::move(before), cost, {}, {});
    result.ok = true;
    result.message = std::to_string(result.count) + " quarter tiles " +
                     (pattern ? "floored with " + pattern->name : std::string("cleared")) + moneyText(cost);
    return result;
}

}  // namespace qvt
