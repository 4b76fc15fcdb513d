/*
 * Builds the ground's triangles from the lot's height field. Both public builders go through
 * groundMesh, which lays down the vertices of the full corner grid and then adds two triangles for
 * each tile that has no basement floor under it and that the caller's test accepts. The plain
 * terrain accepts every tile, while a paint layer asks its mask, so both share the same vertex
 * numbering and heights.
 */
#include "lot/meshes/terrain_mesh.h"

#include <algorithm>
#include <cmath>

#include "lot/house/lot.h"
#include "lot/house/wall_geometry.h"
#include "render/lightmap/light_map_layout.h"
#include "scene/matrix.h"

namespace qvt {
namespace {

using house_geometry::saturatingInt;

MeshData groundVertices(const Lot& lot, const LotLightMapLayout& layout) {
    MeshData mesh;
    // Normals at the lot's edge ask for corners one step outside, so indices from -1 are let
    // through to elevation.
    const auto h = [&](int64_t i, int64_t j) {
        return lot.elevation(0, static_cast<int32_t>(std::clamp<int64_t>(i, -1, INT32_MAX)),
                             static_cast<int32_t>(std::clamp<int64_t>(j, -1, INT32_MAX)));
    };
    const size_t count = (size_t{lot.width} + 1) * (size_t{lot.height} + 1);
    mesh.positions.reserve(count);
    mesh.normals.reserve(count);
    mesh.uvs.reserve(count);
    mesh.uvs2.reserve(count);
    for (int64_t i = 0; i <= int64_t{lot.width}; ++i) {
        for (int64_t j = 0; j <= int64_t{lot.height}; ++j) {
            // The height differences span two tiles, hence the 2 in z. Ground rising 1 a tile
            // along x gives (-2, 0, 2), normalised to about (-0.71, 0, 0.71).
            const simd_float3 n = m4::normalise({-(h(i + 1, j) - h(i - 1, j)), -(h(i, j + 1) - h(i, j - 1)), 2});
            const auto x = static_cast<float>(i), y = static_cast<float>(j);
            mesh.addLitVertex({x, y, h(i, j)}, n, x, y, layout.texel(0, x, y));
        }
    }
    return mesh;
}

// Some level below the ground has a floor on the tile.
bool aboveBasement(const Lot& lot, uint32_t x, uint32_t y) {
    for (int64_t level = lot.firstLevel; level < 0 && level < int64_t{lot.firstLevel} + lot.levelCount; ++level) {
        const uint16_t* q = lot.tileQuarters(static_cast<int32_t>(level), x, y);
        if (q[0] != 0 || q[1] != 0 || q[2] != 0 || q[3] != 0) return true;
    }
    return false;
}

template <typename Covered>
MeshData groundMesh(const Lot& lot, const LotLightMapLayout& layout, Covered&& covered) {
    MeshData mesh = groundVertices(lot, layout);
    const uint64_t column = uint64_t{lot.height} + 1;
    for (uint32_t x = 0; x < lot.width; ++x) {
        for (uint32_t y = 0; y < lot.height; ++y) {
            if (aboveBasement(lot, x, y) || !covered(x, y)) continue;
            // With height 3 a column holds 4 vertices, so tile (1, 2) has a = 6 and b = 10, and
            // its triangles are 6, 10, 11 and 6, 11, 7. Both wind counter-clockwise seen from
            // above.
            const auto a = static_cast<uint32_t>(x * column + y), b = static_cast<uint32_t>((x + 1) * column + y);
            mesh.addTriangle(a, b, b + 1);
            mesh.addTriangle(a, b + 1, a + 1);
        }
    }
    return mesh;
}

}  // namespace

bool TerrainPaintMask::covers(uint32_t tileX, uint32_t tileY) const {
    if (width == 0 || height == 0 || !(cellSize > 0)) return false;
    const double s = cellSize;
    const auto span = [&](uint32_t tile, uint32_t cellCount, int64_t& first, int64_t& last) {
        // With cellSize 0.5, tile 3 spans grid points 6 to 8. The clamp makes tiles beyond the
        // grid read its last row or column.
        first = std::clamp<int64_t>(saturatingInt(std::floor(tile / s)), 0, int64_t{cellCount} - 1);
        last = std::clamp<int64_t>(saturatingInt(std::ceil((static_cast<double>(tile) + 1) / s)), 0, int64_t{cellCount} - 1);
    };
    int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    span(tileX, width, x0, x1);
    span(tileY, height, y0, y1);
    for (int64_t row = y0; row <= y1; ++row)
        for (int64_t col = x0; col <= x1; ++col) {
            const uint64_t index = static_cast<uint64_t>(row) * width + static_cast<uint64_t>(col);
            // Tolerates a cell array shorter than width × height: absent cells count as unpainted.
            if (index < cells.size() && cells[index] != 0) return true;
        }
    return false;
}

MeshData buildTerrainMesh(const Lot& lot, const LotLightMapLayout& layout) {
    return groundMesh(lot, layout, [](uint32_t, uint32_t) { return true; });
}

MeshData buildTerrainPaintMesh(const Lot& lot, const LotLightMapLayout& layout, const TerrainPaintMask& mask) {
    return groundMesh(lot, layout, [&](uint32_t x, uint32_t y) { return mask.covers(x, y); });
}

}  // namespace qvt
