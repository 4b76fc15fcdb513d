// The ground: one height field over level 0's corners, with holes where a basement has a
// floor; and the same surface cut to the tiles one terrain paint covers.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/mesh_data.h"

namespace qvt {

struct Lot;
struct LotLightMapLayout;

// A paint layer: one byte a grid point, row by row, cellSize tiles apart.
struct TerrainPaintMask {
    uint32_t width = 0, height = 0;
    float cellSize = 1;
    std::vector<uint8_t> cells;

    // Some cell of the tile's span, its far edge included, is not 0.
    bool covers(uint32_t tileX, uint32_t tileY) const;
};

// Vertices column by column, corner (i, j) vertex i × (height + 1) + j, with light-map
// coordinates of level 0.
MeshData buildTerrainMesh(const Lot& lot, const LotLightMapLayout& layout);
MeshData buildTerrainPaintMesh(const Lot& lot, const LotLightMapLayout& layout, const TerrainPaintMask& mask);

}  // namespace qvt
