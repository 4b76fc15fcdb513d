// Small light-map layouts built by hand for the bake's tests: flat floors, rooms, wall
// lines and wall-face charts, and lights standing on them.
#pragma once

#include <cmath>
#include <cstdint>

#include "lot/house/lot.h"
#include "render/lightmap/light_grids.h"
#include "render/lightmap/light_map_layout.h"
#include "tests/support/generated_lot.h"

namespace qvt::test {

// w × h tiles on `levels` levels from 0, floors everywhere, no rooms.
inline LotLightMapLayout flatLayout(uint32_t w, uint32_t h, int32_t levels = 1) {
    LotLightMapLayout layout;
    layout.reset(plainLot(w, h, levels));
    layout.roomQuarters.assign(layout.floorQuarters.size(), 0);
    return layout;
}

// Every quarter of the tiles [x0, x1) × [y0, y1) of the level in the room.
inline void setRooms(LotLightMapLayout& layout, int32_t level, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                     uint16_t room) {
    for (uint32_t x = x0; x < x1; ++x)
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t q = 0; q < 4; ++q)
                layout.roomQuarters[((static_cast<size_t>(level - layout.firstLevel) * layout.tileWidth + x) *
                                         layout.tileHeight +
                                     y) *
                                        4 +
                                    q] = room;
}

inline void clearFloors(LotLightMapLayout& layout, int32_t level, uint32_t x, uint32_t y) {
    for (uint32_t q = 0; q < 4; ++q)
        layout.floorQuarters[((static_cast<size_t>(level - layout.firstLevel) * layout.tileWidth + x) *
                                  layout.tileHeight +
                              y) *
                                 4 +
                             q] = 0;
}

inline void addLine(LotLightMapLayout& layout, int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    layout.wallLines.push_back({level, x0, y0, x1, y1});
}

// The face of the wall line (x0, y0)-(x1, y1) whose normal is (nx, ny), a storey high, in
// the room, as a chart.
inline uint32_t addFace(LotLightMapLayout& layout, int32_t level, float x0, float y0, float x1, float y1, float nx,
                        float ny, uint16_t room) {
    LightMapChart c;
    c.originX = x0;
    c.originY = y0;
    const float dx = x1 - x0, dy = y1 - y0;
    c.width = std::sqrt(dx * dx + dy * dy);
    c.directionX = dx / c.width;
    c.directionY = dy / c.width;
    c.normalX = nx;
    c.normalY = ny;
    c.bottom = static_cast<float>(level) * 3;
    c.top = c.bottom + 3;
    c.level = level;
    c.room = room;
    c.x0 = x0;
    c.y0 = y0;
    c.x1 = x1;
    c.y1 = y1;
    return layout.addChart(c);
}

inline DiffusionLight lightAt(float x, float y, int32_t level, uint16_t room, simd_float3 colour, float falloff) {
    DiffusionLight d;
    d.colour = colour;
    d.x = x;
    d.y = y;
    d.minX = x - 0.5f;
    d.minY = y - 0.5f;
    d.maxX = x + 0.5f;
    d.maxY = y + 0.5f;
    d.level = level;
    d.room = room;
    d.falloff = falloff;
    return d;
}

}  // namespace qvt::test
