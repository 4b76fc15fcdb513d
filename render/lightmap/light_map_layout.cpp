/*
 * Lays out one lot's light-map atlas and answers lookups for points on that lot. reset has to come
 * first, since it replaces the whole object before copying the lot's tables and deriving sizes,
 * wall lines and outside rooms. Light sets and charts are added afterwards, the charts moving a
 * shelf cursor held in shelfX, shelfY and shelfHeight. The lookups turn a level and a floor point
 * into a table index through quarterAt or gridQuarterIndex, and fall back to a neutral value where
 * no entry exists.
 */
#include "render/lightmap/light_map_layout.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "lot/house/lot.h"
#include "lot/house/wall_geometry.h"

namespace qvt {
namespace {

using house_geometry::saturatingRound;

// Texels of a chart side of that length: a texel each 0.125 and a border texel each end.
uint32_t sideTexels(float length, uint32_t limit) {
    // A length of 2.5 needs 20 texels plus 2 for the border, 22 in all; negative or non-finite
    // lengths leave the bare border of 2. Working in double and applying the limit before the cast
    // keeps huge lengths within uint32_t.
    const double cells = std::isfinite(length) ? std::ceil(std::max(0.0, double{length}) * 8.0) + 2.0 : 2.0;
    return static_cast<uint32_t>(std::min(cells, static_cast<double>(limit)));
}

uint32_t saturatingSum(uint64_t a, uint64_t b) { return static_cast<uint32_t>(std::min<uint64_t>(a + b, UINT32_MAX)); }

// A room's quarters, and how many of them lack a floor (or a room in the other grid).
struct RoomCount {
    uint64_t quarters = 0;
    uint64_t failing = 0;
};

}  // namespace

// Charts and light sets registered earlier are dropped, so indices handed out by addChart and
// lightSetFor before this call no longer apply.
void LotLightMapLayout::reset(const Lot& lot) {
    *this = {};
    tileWidth = lot.width;
    tileHeight = lot.height;
    firstLevel = lot.firstLevel;
    levelCount = lot.levelCount;
    const auto alternative = lot.roomGrids.find(11);
    // The alternative grid is accepted only at the same size as rooms, because the counting below
    // uses one index for both.
    const bool alternativeRooms = alternative != lot.roomGrids.end() && alternative->second.size() == lot.rooms.size();
    roomQuarters = alternativeRooms ? alternative->second : lot.rooms;
    elevations = lot.elevations;
    floorQuarters = lot.floorQuarters;
    lightSetQuarters.assign(floorQuarters.size(), 0);
    // The width has a floor of 256 texels: 20 tiles need 160 but still get 256, while 64 tiles get
    // 512. Charts can use the full width, as they lie below the levels' areas.
    atlasWidth = static_cast<uint32_t>(std::clamp<uint64_t>(uint64_t{tileWidth} * 8, 256, UINT32_MAX));
    atlasHeight = static_cast<uint32_t>(
        std::min<uint64_t>(static_cast<uint64_t>(std::max(levelCount, 0)) * tileHeight * 8, UINT32_MAX));
    // The first shelf begins right under the last level's area; shelfX and shelfHeight are already
    // 0 from the reset above.
    shelfY = atlasHeight;

    for (const LotWall& wall : lot.walls) {
        if (wall.type >= 256 || wall.type == 4 || wall.type == 16 || wall.type == 24) continue;
        wallLines.push_back({wall.level1, saturatingRound(wall.x1), saturatingRound(wall.y1), saturatingRound(wall.x2),
                             saturatingRound(wall.y2)});
    }

    std::map<uint16_t, RoomCount> counts;
    if (!alternativeRooms) {
        for (size_t i = 0; i < lot.rooms.size(); ++i) {
            if (lot.rooms[i] == 0) continue;
            RoomCount& c = counts[lot.rooms[i]];
            ++c.quarters;
            // A quarter beyond the end of the floor table counts as having no floor.
            c.failing += i >= floorQuarters.size() || floorQuarters[i] == 0;
        }
        // The map iterates in ascending room order, which gives outsideRooms the sorting that
        // isOutsideRoom's binary search needs. A tie counts as outside: 2 failing quarters of 4
        // pass the test.
        for (const auto& [room, c] : counts)
            if (2 * c.failing >= c.quarters) outsideRooms.push_back(room);
        outsideRoomsAlt = outsideRooms;
    } else {
        // Rooms are still numbered by lot.rooms here, and a quarter fails where the alternative
        // grid has 0. The test is strict, so 2 of 4 stays inside and 3 of 4 is outside.
        // outsideRooms stays empty on this path, which leaves room 0 as the one room isOutsideRoom
        // reports.
        for (size_t i = 0; i < lot.rooms.size(); ++i) {
            if (lot.rooms[i] == 0) continue;
            RoomCount& c = counts[lot.rooms[i]];
            ++c.quarters;
            c.failing += alternative->second[i] == 0;
        }
        for (const auto& [room, c] : counts)
            if (2 * c.failing > c.quarters) outsideRoomsAlt.push_back(room);
    }
}

uint16_t LotLightMapLayout::lightSetFor(const std::string& name) {
    if (name.empty()) return 0;
    // The search starts at 1 because entry 0 belongs to the empty name. Names and tints are
    // appended together so that one index serves both tables.
    for (size_t i = 1; i < lightSetNames.size(); ++i)
        if (lightSetNames[i] == name) return static_cast<uint16_t>(i);
    lightSetNames.push_back(name);
    lightSetTints.push_back({1, 1, 1});
    return static_cast<uint16_t>(lightSetNames.size() - 1);
}

simd_float2 LotLightMapLayout::texel(int32_t level, float x, float y) const {
    // Keeps the upper bound at 0 or more, since std::clamp needs ordered bounds even for a layout
    // without levels.
    const int64_t top = std::max<int64_t>(int64_t{levelCount} - 1, 0);
    const int64_t index = std::clamp<int64_t>(int64_t{level} - firstLevel, 0, top);
    // With tileHeight 64, the point (2.5, 3) on the second level lands at (20, 512 + 24) = (20,
    // 536).
    return {x * 8, static_cast<float>(static_cast<double>(index) * tileHeight * 8) + y * 8};
}

uint32_t LotLightMapLayout::addChart(LightMapChart chart) {
    chart.texelWidth = sideTexels(chart.width, atlasWidth);
    // The height is capped by the atlas width too, although the atlas itself can grow downwards.
    chart.texelHeight = sideTexels(chart.top - chart.bottom, atlasWidth);
    // Opens a new shelf when the chart would cross the right edge: at shelfX 250 in a 256 atlas, a
    // 10-texel chart wraps. shelfY must move past the tallest chart of the old shelf before
    // shelfHeight is cleared, or the shelves would overlap.
    if (uint64_t{shelfX} + chart.texelWidth > atlasWidth) {
        shelfY = saturatingSum(shelfY, shelfHeight);
        shelfHeight = 0;
        shelfX = 0;
    }
    chart.atlasX = shelfX;
    chart.atlasY = shelfY;
    shelfX = saturatingSum(shelfX, chart.texelWidth);
    shelfHeight = std::max(shelfHeight, chart.texelHeight);
    atlasHeight = std::max(atlasHeight, saturatingSum(shelfY, shelfHeight));
    charts.push_back(chart);
    return static_cast<uint32_t>(charts.size() - 1);
}

simd_float2 LotLightMapLayout::chartTexel(uint32_t chart, float distance, float height) const {
    if (chart >= charts.size()) return {};
    const LightMapChart& c = charts[chart];
    // The added 1 steps over the border, and rows grow downwards while heights grow upwards. For a
    // chart at (20, 512) with top 3, distance 0.5 and height 1 give (25, 529).
    return {static_cast<float>(c.atlasX) + 1 + distance * 8, (c.top - height) * 8 + static_cast<float>(c.atlasY) + 1};
}

// The negated comparisons also reject NaN. quarter is left untouched when the result is -1, so
// callers test the entry first.
int64_t LotLightMapLayout::quarterAt(int32_t level, float x, float y, int& quarter) const {
    const int64_t l = int64_t{level} - firstLevel;
    if (l < 0 || l >= levelCount || !(x >= 0) || !(y >= 0) || x >= static_cast<float>(tileWidth) ||
        y >= static_cast<float>(tileHeight))
        return -1;
    const auto tx = static_cast<int64_t>(std::floor(x)), ty = static_cast<int64_t>(std::floor(y));
    if (tx >= int64_t{tileWidth} || ty >= int64_t{tileHeight}) return -1;
    const float fx = x - (static_cast<float>(tx) + 0.5f), fy = y - (static_cast<float>(ty) + 0.5f);
    // The larger offset from the tile's centre picks the side: (2.1, 3.4) has offsets -0.4 and
    // -0.1, so quarter 0. Equal offsets go to a y side, and the exact centre to 3.
    quarter = std::fabs(fx) > std::fabs(fy) ? (fx < 0 ? 0 : 2) : (fy > 0 ? 1 : 3);
    return (l * tileWidth + tx) * tileHeight + ty;
}

uint16_t LotLightMapLayout::roomAt(int32_t level, float x, float y) const {
    int quarter = 0;
    const int64_t entry = quarterAt(level, x, y, quarter);
    if (entry < 0) return 0;
    const uint64_t index = static_cast<uint64_t>(entry) * 4 + static_cast<uint64_t>(quarter);
    return index < roomQuarters.size() ? roomQuarters[index] : 0;
}

bool LotLightMapLayout::hasFloor(int32_t level, float x, float y) const {
    int quarter = 0;
    const int64_t entry = quarterAt(level, x, y, quarter);
    if (entry < 0) return false;
    const uint64_t index = static_cast<uint64_t>(entry) * 4 + static_cast<uint64_t>(quarter);
    return index < floorQuarters.size() && floorQuarters[index] != 0;
}

// Goes from quarter to light set to tint, and each step that finds no entry yields the neutral
// tint.
simd_float3 LotLightMapLayout::tintAt(int32_t level, float x, float y) const {
    int quarter = 0;
    const int64_t entry = quarterAt(level, x, y, quarter);
    if (entry < 0) return {1, 1, 1};
    const uint64_t index = static_cast<uint64_t>(entry) * 4 + static_cast<uint64_t>(quarter);
    if (index >= lightSetQuarters.size()) return {1, 1, 1};
    const uint16_t set = lightSetQuarters[index];
    return set < lightSetTints.size() ? lightSetTints[set] : simd_float3{1, 1, 1};
}

// Compares the fractions with both diagonals: (2.1, 3.4) gives 0 and (2.9, 3.4) gives 2. Ties can
// differ from quarterAt, as the centre gives 1 here, so results of the two are not interchangeable
// on a diagonal.
int quarterOfPoint(float x, float y) {
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    if (fx <= fy) return fx + fy < 1 ? 0 : 1;
    return fx + fy >= 1 ? 2 : 3;
}

// The element of a four-a-tile table for (level, x, y) by quarterOfPoint; -1 off the lot.
static int64_t gridQuarterIndex(const LotLightMapLayout& layout, int32_t level, float x, float y) {
    const int64_t l = int64_t{level} - layout.firstLevel;
    if (l < 0 || l >= layout.levelCount || !(x >= 0) || !(y >= 0) || x >= static_cast<float>(layout.tileWidth) ||
        y >= static_cast<float>(layout.tileHeight))
        return -1;
    // Truncation equals floor here because negative coordinates have already been turned away.
    const auto tx = static_cast<int64_t>(x), ty = static_cast<int64_t>(y);
    return ((l * layout.tileWidth + tx) * layout.tileHeight + ty) * 4 + quarterOfPoint(x, y);
}

bool LotLightMapLayout::hasFloorOrGround(int32_t level, float x, float y) const {
    if (!(x >= 0) || !(y >= 0) || x >= static_cast<float>(tileWidth) || y >= static_cast<float>(tileHeight))
        return false;
    // Answered before the level range is looked at, so ground exists on level 0 whatever levels
    // the layout holds.
    if (level == 0) return true;
    const int64_t index = gridQuarterIndex(*this, level, x, y);
    return index >= 0 && static_cast<uint64_t>(index) < floorQuarters.size() &&
           floorQuarters[static_cast<size_t>(index)] != 0;
}

uint16_t LotLightMapLayout::gridRoomAt(int32_t level, float x, float y) const {
    if (roomQuarters.empty()) return 0;
    const int64_t index = gridQuarterIndex(*this, level, x, y);
    return index >= 0 && static_cast<uint64_t>(index) < roomQuarters.size() ? roomQuarters[static_cast<size_t>(index)]
                                                                            : 0;
}

uint16_t LotLightMapLayout::litRoomAt(int32_t level, float x, float y) const {
    const uint16_t room = gridRoomAt(level, x, y);
    return isOutsideRoom(level, room) ? 0 : room;
}

// The level is ignored because rooms are judged by their quarters across the whole lot.
bool LotLightMapLayout::isOutsideRoom(int32_t, uint16_t room) const {
    return room == 0 || std::binary_search(outsideRooms.begin(), outsideRooms.end(), room);
}

float LotLightMapLayout::elevationAt(int32_t level, float x, float y) const {
    const float standard = static_cast<float>(level) * 3.0f;
    const int64_t l = int64_t{level} - firstLevel;
    if (l < 0 || l >= levelCount || elevations.empty()) return standard;
    // Off the grid the clamped corners agree, so the point is clamped first.
    x = x > 0 ? std::min(x, static_cast<float>(tileWidth)) : 0.0f;
    // A NaN coordinate fails the comparison and becomes 0.
    y = y > 0 ? std::min(y, static_cast<float>(tileHeight)) : 0.0f;
    const auto ix = static_cast<int64_t>(std::floor(x)), iy = static_cast<int64_t>(std::floor(y));
    const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    const auto e = [&](int64_t cx, int64_t cy) {
        cx = std::clamp<int64_t>(cx, 0, tileWidth);
        cy = std::clamp<int64_t>(cy, 0, tileHeight);
        // Corners outnumber tiles by one on each axis, hence the + 1 strides, unlike the tile
        // tables. On the far edge ix + 1 is clamped back to the last corner, and a corner missing
        // from the table takes the standard height.
        const uint64_t index = static_cast<uint64_t>((l * (int64_t{tileWidth} + 1) + cx) * (int64_t{tileHeight} + 1) + cy);
        return index < elevations.size() ? elevations[index] : standard;
    };
    // Blends along x on both tile edges, then along y: corners of 3 and 4 with fx 0.25 and fy 0
    // give 3.25.
    return (e(ix + 1, iy) * fx + e(ix, iy) * (1 - fx)) * (1 - fy) + (e(ix + 1, iy + 1) * fx + e(ix, iy + 1) * (1 - fx)) * fy;
}

}  // namespace qvt
