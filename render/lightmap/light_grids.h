// The floor half of the light-map bake: for every level a grid of half-tile cells that
// knows floors, walls, diagonal walls and rooms, lit by the diffusion lights and spread
// from cell to cell (walls stop it), then drawn as 8 by 8 texels a tile. The wall half
// (wall_runs.h) shares the lights, the settings and the lit grids.
//
// Directions 0 to 7 are the cell offsets (0, -1), (-1, -1), (-1, 0), (-1, +1), (0, +1),
// (+1, +1), (+1, 0), (+1, -1); odd ones are diagonals, the opposite of d is (d + 4) mod 8,
// and bit d of a mask stands for direction d.
#pragma once

#include <cstdint>
#include <vector>

#include "render/lightmap/light_map_layout.h"
#include "scene/vector_types.h"

namespace qvt {

// One lamp, window or door as the grids receive it.
struct DiffusionLight {
    simd_float3 colour{};
    float x = 0, y = 0;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;  // the tile square centred on it
    int32_t level = 0;
    uint16_t room = 0;  // its lit room, 0 outdoors
    float falloff = 1;
    float floorIntensityScale = 1, wallIntensityScale = 1, interfloorFalloff = 0.5f;
    uint8_t isDirectional = 0;
    float directionAngle = 0;
    float directionalFalloff = 0;
};

struct LightGridSettings {
    simd_float3 insideFloorAmbient{}, outsideFloorAmbient{}, insideWallAmbient{}, outsideWallAmbient{};
    float floorThreshold = 0.4f, wallThreshold = 0.4f;
    int32_t propagationSteps = 50;
    float brightWallFloorContribution = 1.0f, darkWallFloorContribution = 0.5f;
    float wallTexelScale = 0.5f;
    uint8_t fadeRunEnds = 1, floorFromGrid = 1;
};

struct LightCellLayer {
    simd_float3 colour{};
    uint8_t openMask = 0xFF;
    uint8_t targetLayerMask = 0;  // bit d: the link towards d arrives in the neighbour's layer 1
    uint8_t outside = 1;
    uint8_t present = 0;
    uint8_t changed = 0;
    uint8_t changedThisPass = 0;
    int16_t room = 0;
};

struct LightCell {
    LightCellLayer layers[2];
};

class LevelLightGrid {
public:
    int32_t level = 0;
    int32_t width = 0, height = 0;    // tiles
    std::vector<LightCell> cells;     // (2 width) × (2 height), row by row
    std::vector<uint8_t> tileHasFloor;  // y × width + x
    std::vector<uint8_t> tileDiagonal;  // 0 none, 1 (x+1, y)-(x, y+1), 2 (x, y)-(x+1, y+1)
    simd_float3 insideFloorAmbient{}, outsideFloorAmbient{};
    float floorThreshold = 0.4f;
    int32_t propagationSteps = 50;

    // Floors, walls, rooms and the links between the layers of neighbouring cells.
    void build(const LotLightMapLayout& layout, int32_t level, const LightGridSettings& settings);
    // The ambients, then the lights that reach this level seeded and spread, in groups of
    // like falloff, the smallest first.
    void lightFloors(const LotLightMapLayout& layout, const std::vector<DiffusionLight>& lights);
    // (8 width) × (8 height) texels of R, G, B and a mask byte of 1 where one was drawn.
    void rasterize(std::vector<uint8_t>& rgbOut, std::vector<uint8_t>& maskOut) const;

    LightCell* cellAt(int cx, int cy);
    const LightCell* cellAt(int cx, int cy) const;
    // The layer that layer `layer` of (cx, cy) links to towards d; null when it is closed
    // that way or the neighbour is off the grid.
    const LightCellLayer* linked(int cx, int cy, int layer, int d) const;

private:
    struct Rect {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool empty() const { return x1 < x0 || y1 < y0; }
        void widen(int cx, int cy);
    };
    bool seed(const LotLightMapLayout& layout, const DiffusionLight& light, Rect& changed);
    void propagate(float stepFactor, Rect rect);
    int pull(int cx, int cy, const int* directions, int count, bool onlyChanged, float stepFactor);
};

// One lit grid a level, in level order.
std::vector<LevelLightGrid> buildLevelLightGrids(const LotLightMapLayout& layout,
                                                 const std::vector<DiffusionLight>& lights,
                                                 const LightGridSettings& settings);

// The byte of a light value: clamp(nearbyint(256 v), 0, 255), NaN as 0.
uint8_t lightByte(float v);

}  // namespace qvt
