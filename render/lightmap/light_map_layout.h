// LotLightMapLayout: where everything of a lot lies in its light-map atlas, 8 texels a tile
// side. The scene build resets it from the Lot; the floor meshes name the light set of
// every floor quarter, the wall meshes register each wall face as a chart below the
// levels' areas, and every mesh takes its light-map coordinates from it. It also carries
// what the light computation needs of the lot: rooms and floors by quarter, corner
// elevations, wall lines, and the ground's occluder heights and sun-shadow walls that the
// scene build fills. Per-tile tables are indexed as the Lot's: tile (x, y) of level index L
// is entry (L × tileWidth + x) × tileHeight + y, quarter q element 4 × entry + q.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/vector_types.h"

namespace qvt {

struct Lot;

// The quarter of the tile that holds (x, y) as the tile's diagonals cut it (0 the low-x
// edge's, 1 the high-y edge's, 2 the high-x edge's, 3 the low-y edge's), from the point's
// fractional parts.
int quarterOfPoint(float x, float y);

// One wall face in the atlas. Its rectangle has a one-texel border: texel column j lies at
// (j - 0.5) × 0.125 along the face, texel row i at top - (i - 0.5) × 0.125.
struct LightMapChart {
    float originX = 0, originY = 0;  // the face's start at floor height
    float directionX = 0, directionY = 0;  // unit, along the face
    float normalX = 0, normalY = 0;        // unit, out of the face
    float width = 0;                        // along the face
    float bottom = 0, top = 0;
    int32_t level = 0;
    uint16_t room = 0;  // on the face's side
    uint16_t lightSet = 0;
    uint32_t atlasX = 0, atlasY = 0;  // the rectangle's top-left texel
    uint32_t texelWidth = 0, texelHeight = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the face's ends on the floor plan

    friend bool operator==(const LightMapChart&, const LightMapChart&) = default;
};

struct LightMapWallLine {
    int32_t level = 0;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const LightMapWallLine&, const LightMapWallLine&) = default;
};

struct LotLightMapLayout {
    uint32_t atlasWidth = 0;
    uint32_t atlasHeight = 0;  // the levels' areas, then the charts' shelves below them
    uint32_t tileWidth = 0, tileHeight = 0;
    int32_t firstLevel = 0;
    int32_t levelCount = 0;
    std::vector<uint16_t> roomQuarters;      // 4 a tile, 0 outside
    std::vector<float> elevations;           // the Lot's corner grid
    std::vector<uint16_t> floorQuarters;     // 4 a tile, 0 no floor
    std::vector<uint16_t> lightSetQuarters;  // 4 a tile, 0 none
    std::vector<std::string> lightSetNames = {""};
    std::vector<simd_float3> lightSetTints = {{1, 1, 1}};
    std::vector<LightMapChart> charts;  // in order of registration
    std::vector<LightMapWallLine> wallLines;
    // One a ground texel (tileWidth × 8 by tileHeight × 8, row by row): the highest upper
    // floor or roof over it, -1e9 where none is.
    std::vector<float> occluderHeights;
    // Walls that cast sun shadows: x0, y0, x1, y1, the top at the first end and the second.
    std::vector<std::array<float, 6>> shadowWalls;
    uint32_t shelfX = 0, shelfY = 0, shelfHeight = 0;
    std::vector<uint16_t> outsideRooms;     // ascending
    std::vector<uint16_t> outsideRoomsAlt;  // of the alternative room grid; kept, not read

    // Rebuilds the layout from the lot: sizes, rooms (the alternative grid roomGrids[11]
    // when it matches rooms), elevations, floors, no light sets and no charts, the wall
    // lines and the outside rooms (half or more of their quarters without floor).
    void reset(const Lot& lot);
    // 0 for the empty name; else the name's index, appended with tint (1, 1, 1) when new.
    uint16_t lightSetFor(const std::string& name);
    // The atlas texel of a floor point: (x × 8, L × tileHeight × 8 + y × 8), L the level's
    // index clamped to the layout's levels.
    simd_float2 texel(int32_t level, float x, float y) const;
    // Places the chart on the shelves below the levels' areas and appends it; its index.
    // A size that is not finite counts as 0; neither side is wider than the atlas.
    uint32_t addChart(LightMapChart chart);
    // The texel of a point of a chart's face, its distance along the face from the origin
    // and its height: the chart's rectangle inside its border.
    simd_float2 chartTexel(uint32_t chart, float distance, float height) const;
    // The tile entry and quarter of the point; -1 off the layout's levels or tiles.
    int64_t quarterAt(int32_t level, float x, float y, int& quarter) const;
    // 0 off the lot or without rooms.
    uint16_t roomAt(int32_t level, float x, float y) const;
    // Whether the quarter has a floor; false off the lot.
    bool hasFloor(int32_t level, float x, float y) const;
    // The tint of the quarter's light set; (1, 1, 1) off the lot or past the table.
    simd_float3 tintAt(int32_t level, float x, float y) const;
    // The light grids' view of the quarters, cut along the tile's diagonals by
    // quarterOfPoint. Ground or floor: false off the lot, true on level 0, else the floor
    // quarter under the point.
    bool hasFloorOrGround(int32_t level, float x, float y) const;
    // The room of the point's quarter; 0 off the lot's levels and tiles.
    uint16_t gridRoomAt(int32_t level, float x, float y) const;
    // gridRoomAt, 0 for the outside rooms.
    uint16_t litRoomAt(int32_t level, float x, float y) const;
    // Room 0 and the outside rooms.
    bool isOutsideRoom(int32_t level, uint16_t room) const;
    // The bilinear floor height; level × 3.0 off the layout's levels.
    float elevationAt(int32_t level, float x, float y) const;

    friend bool operator==(const LotLightMapLayout&, const LotLightMapLayout&) = default;
};

}  // namespace qvt
