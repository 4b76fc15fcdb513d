// The queries the lot's scene build and the views ask of the house: its bottom, its top
// level, storeys of standard height, the room under a point and the deck corners.
#include <algorithm>
#include <climits>
#include <cmath>

#include "lot/house/lot.h"
#include "lot/house/wall_geometry.h"

namespace qvt {

using house_geometry::saturatingRound;

// Answers read-only questions about the lot from its level range, corner elevations, walls,
// objects and per-quarter arrays. A level becomes an array index by subtracting the array's first
// level, and each tile holds four entries, one per quarter. isShownAtLevel leans on
// hasStandardFloorHeight, roomAt on viewRooms, and wallTouchesDeck on cornerTouchesDeck. Level
// sums are widened to 64 bits or guarded, so extreme level numbers do not wrap.
float Lot::bottomElevation() const {
    const bool hasGround = firstLevel <= 0 && int64_t{firstLevel} + levelCount > 0;
    const bool basement = firstLevel < 0 && levelCount > 0;
    float lowestBasement = 0;
    float lowestGround = INFINITY;
    for (uint32_t i = 0; i <= width; ++i) {
        for (uint32_t j = 0; j <= height; ++j) {
            const auto x = static_cast<int32_t>(std::min<uint32_t>(i, INT32_MAX));
            const auto y = static_cast<int32_t>(std::min<uint32_t>(j, INT32_MAX));
            lowestGround = std::min(lowestGround, hasGround ? elevation(0, x, y) : 0.0f);
            if (basement) lowestBasement = std::min(lowestBasement, elevation(firstLevel, x, y));
        }
    }
    // With ground at 0 and a basement floor at -3 this gives min(-3.5, -1.5) = -3.5.
    // lowestBasement starts at 0, so the result is never above -0.5, even on raised ground.
    return std::min(lowestBasement - 0.5f, lowestGround - 1.5f);
}

int32_t Lot::topLevel() const {
    int32_t top = firstLevel;
    for (const LotWall& wall : walls)
        if (wall.type != 3) top = std::max(top, wall.level1);
    const int64_t last = int64_t{firstLevel} + levelCount - 1;
    const uint64_t tiles = uint64_t{width} * height;
    for (int64_t level = int64_t{top} + 1; level <= last; ++level) {
        const uint64_t begin = static_cast<uint64_t>(level - firstLevel) * tiles * 4;
        // A floor array shorter than the level range makes the scan of the levels past its end
        // empty.
        const uint64_t end = std::min<uint64_t>(begin + tiles * 4, floorQuarters.size());
        for (uint64_t i = begin; i < end; ++i) {
            if (floorQuarters[i] != 0) {
                // The break leaves just the quarter loop, so a floored level above an empty one
                // still raises the result.
                top = static_cast<int32_t>(level);
                break;
            }
        }
    }
    return top;
}

// False for the first level, which has no storey below to measure from; true for a tile off the
// lot.
bool Lot::hasStandardFloorHeight(int32_t level, int32_t x, int32_t y) const {
    const int64_t index = int64_t{level} - firstLevel;
    if (index < 1 || index >= levelCount) return false;
    if (x < 0 || y < 0 || x >= int64_t{width} || y >= int64_t{height}) return true;
    // All four corners must rise 3 ± 0.05 from the level below. The negated comparison also
    // rejects NaN.
    for (const auto& [cx, cy] : {std::pair{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}})
        if (!(std::fabs(elevation(level, cx, cy) - elevation(level - 1, cx, cy) - 3.0f) < 0.05f)) return false;
    return true;
}

bool Lot::isShownAtLevel(int32_t level, float x, float y, float z, int32_t limit) const {
    if (level == INT32_MAX) return true;
    const auto clampTo = [](float v, uint32_t size) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, static_cast<float>(size)); };
    x = clampTo(x, width);
    y = clampTo(y, height);
    const int64_t index = int64_t{level} - firstLevel;
    const bool isLevel = index >= 0 && index < levelCount;
    // Above the limit, a point on or over a floored tile of standard height is hidden; 0.5 of
    // slack below the floor still counts as on it.
    if (limit < level && isLevel && z >= heightAt(level, x, y) - 0.5f && width > 0 && height > 0) {
        // x may equal width after the clamp, so the far edge falls to the last tile.
        const uint32_t tx = std::min(width - 1, static_cast<uint32_t>(x));
        const uint32_t ty = std::min(height - 1, static_cast<uint32_t>(y));
        const uint16_t* quarters = tileQuarters(level, tx, ty);
        const bool floored = quarters[0] != 0 || quarters[1] != 0 || quarters[2] != 0 || quarters[3] != 0;
        if (floored && hasStandardFloorHeight(level, static_cast<int32_t>(tx), static_cast<int32_t>(ty))) return false;
    }
    const int64_t above = index + 1;
    // A point belongs to the level until 0.5 below the next floor: with that floor at 3, z = 2.4
    // is shown and 2.5 is not.
    if (above >= 0 && above < levelCount && level < INT32_MAX) return z < heightAt(level + 1, x, y) - 0.5f;
    return true;
}

int32_t Lot::initialViewLevel() const {
    for (const LotObject& object : objects) {
        if (object.position.x == 0 && object.position.y == 0) continue;
        if (levelCount <= 0) break;
        int32_t best = firstLevel;
        float nearest = INFINITY;
        for (int64_t level = firstLevel; level < int64_t{firstLevel} + levelCount; ++level) {
            const float distance =
                std::fabs(heightAt(static_cast<int32_t>(level), object.position.x, object.position.y) - object.position.z);
            // The margin lets the lower level win when two floors coincide.
            if (level == firstLevel || distance < nearest - 0.001f) {
                best = static_cast<int32_t>(level);
                nearest = distance;
            }
        }
        return best;
    }
    // Without a placed object the view starts at level 0 if the lot has it, otherwise at
    // firstLevel.
    return firstLevel > 0 || int64_t{firstLevel} + levelCount <= 0 ? firstLevel : 0;
}

const std::vector<uint16_t>& Lot::viewRooms() const {
    const auto alternative = roomGrids.find(11);
    return alternative != roomGrids.end() && alternative->second.size() == rooms.size() ? alternative->second : rooms;
}

uint16_t Lot::roomAt(int32_t level, float x, float y) const {
    const std::vector<uint16_t>& grid = viewRooms();
    // The negated tests turn NaN away before the casts below.
    if (grid.empty() || !(x >= 0) || !(y >= 0) || x >= static_cast<float>(width) || y >= static_cast<float>(height))
        return 0;
    const int64_t tx = static_cast<int64_t>(std::floor(x)), ty = static_cast<int64_t>(std::floor(y));
    const int64_t entry = tileEntry(level, tx, ty);
    if (entry < 0) return 0;
    const float fx = x - (static_cast<float>(tx) + 0.5f), fy = y - (static_cast<float>(ty) + 0.5f);
    // Quarters 0 to 3 face low x, high y, high x and low y. For (2.9, 4.4) fx = 0.4 and fy = -0.1,
    // so quarter 2; the exact centre gives 3.
    const int quarter = std::fabs(fx) > std::fabs(fy) ? (fx < 0 ? 0 : 2) : (fy > 0 ? 1 : 3);
    const uint64_t index = static_cast<uint64_t>(entry) * 4 + static_cast<uint64_t>(quarter);
    return index < grid.size() ? grid[index] : 0;
}

bool Lot::cornerTouchesDeck(int32_t level, int32_t x, int32_t y) const {
    const uint64_t tiles = uint64_t{width} * height;
    if (tiles == 0 || deckMarkers.empty()) return false;
    // The markers have their own first level, and their level count follows from the array size.
    const int64_t levels = static_cast<int64_t>(deckMarkers.size() / (tiles * 4));
    const int64_t l = int64_t{level} - deckMarkerFirstLevel;
    if (l < 0 || l >= levels) return false;
    // The tiles around the corner and their two quarters that meet there.
    const struct {
        int dx, dy, q0, q1;
    } around[] = {{-1, -1, 1, 2}, {0, -1, 0, 1}, {-1, 0, 2, 3}, {0, 0, 0, 3}};
    for (const auto& t : around) {
        const int64_t tx = int64_t{x} + t.dx, ty = int64_t{y} + t.dy;
        if (tx < 0 || ty < 0 || tx >= int64_t{width} || ty >= int64_t{height}) continue;
        const uint64_t entry = static_cast<uint64_t>(tileIndex(l, tx, ty)) * 4;
        if (deckMarkers[entry + static_cast<uint64_t>(t.q0)] == 4 || deckMarkers[entry + static_cast<uint64_t>(t.q1)] == 4)
            return true;
    }
    return false;
}

bool Lot::wallTouchesDeck(const LotWall& wall) const {
    // Each end is tested on its own level, and both must touch.
    return cornerTouchesDeck(wall.level1, saturatingRound(wall.x1), saturatingRound(wall.y1)) &&
           cornerTouchesDeck(wall.level2, saturatingRound(wall.x2), saturatingRound(wall.y2));
}

}  // namespace qvt
