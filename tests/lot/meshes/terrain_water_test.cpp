#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lot/house/lot.h"
#include "lot/meshes/lot_mesh_map.h"
#include "lot/meshes/terrain_mesh.h"
#include "lot/meshes/water_meshes.h"
#include "render/lightmap/light_map_layout.h"
#include "tests/lot/meshes/vector_print.h"
#include "tests/support/house_edit_lot.h"

namespace qvt {
namespace {

LotLightMapLayout layoutOf(const Lot& lot) {
    LotLightMapLayout layout;
    layout.reset(lot);
    return layout;
}

TEST(TerrainMesh, AHeightFieldOverTheGroundsCornersColumnByColumn) {
    Lot lot = test::editLot(2, 1, 1);
    const MeshData flat = buildTerrainMesh(lot, layoutOf(lot));
    ASSERT_EQ(flat.positions.size(), 6u);
    EXPECT_EQ(flat.indices, (std::vector<uint32_t>{0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3}));
    for (const simd_float3& n : flat.normals) EXPECT_EQ(n, (simd_float3{0, 0, 1}));
    EXPECT_EQ(flat.positions[3], (simd_float3{1, 1, 0}));
    EXPECT_EQ(flat.uvs[3], (simd_float2{1, 1}));
    EXPECT_EQ(flat.uvs2[3], (simd_float2{8, 8}));

    lot.elevations[1 * 2 + 0] = 1;  // corner (1, 0) raised: its neighbours lean away
    const MeshData sloped = buildTerrainMesh(lot, layoutOf(lot));
    EXPECT_LT(sloped.normals[0].x, 0) << "one-sided at the edge";
    EXPECT_NEAR(sloped.normals[2].x, 0, 1e-6) << "central over (0, 0) and (2, 0)";
    EXPECT_GT(sloped.normals[3].y, 0);

    const Lot none = test::editLot(0, 3, 1);
    const MeshData column = buildTerrainMesh(none, layoutOf(none));
    EXPECT_EQ(column.positions.size(), 4u);
    EXPECT_TRUE(column.indices.empty());
}

TEST(TerrainMesh, BasementFloorsLeaveHolesAndPaintsCoverTheirCells) {
    Lot lot = test::editLot(3, 1, 2, -1);
    lot.setFloorQuarter(-1, 0, 0, 2, 5);
    const LotLightMapLayout layout = layoutOf(lot);
    EXPECT_EQ(buildTerrainMesh(lot, layout).indices.size(), 2u * 2 * 3);

    // Cells of a quarter tile: tile x spans columns 4x to 4x + 4, so column 4 is in two tiles.
    TerrainPaintMask mask{13, 5, 0.25f, std::vector<uint8_t>(13 * 5, 0)};
    mask.cells[4] = 200;
    EXPECT_TRUE(mask.covers(0, 0));
    EXPECT_TRUE(mask.covers(1, 0));
    EXPECT_FALSE(mask.covers(2, 0));
    EXPECT_FALSE(mask.covers(1, 2)) << "rows beyond the tile";
    const MeshData paint = buildTerrainPaintMesh(lot, layout, mask);
    EXPECT_EQ(paint.positions.size(), 8u) << "the ground's vertices";
    EXPECT_EQ(paint.indices.size(), 6u) << "tile 0 lies above the basement floor";
    EXPECT_FALSE((TerrainPaintMask{0, 0, 1, {}}).covers(0, 0));
}

TEST(WaterMeshes, OutdoorWaterWhereTheGroundLiesBelowIt) {
    Lot lot = test::editLot(2, 1, 1);
    LotMeshMap meshes;
    lot.buildWaterMeshes({}, meshes);
    EXPECT_TRUE(meshes.empty()) << "no water levels";
    lot.waterLevels.assign(5, 0.0f);
    lot.buildWaterMeshes({}, meshes);
    EXPECT_TRUE(meshes.empty()) << "level with the ground is no water";
    lot.waterLevels.pop_back();
    lot.buildWaterMeshes({}, meshes);
    EXPECT_TRUE(meshes.empty()) << "an array of the wrong size";

    lot.waterLevels.assign(6, 0.5f);
    lot.elevations[0] = -0.5f;  // corner (0, 0): a depth of 1
    lot.buildWaterMeshes({}, meshes);
    const MeshData& water = meshes.at(kTerrainWaterMesh);
    ASSERT_EQ(water.positions.size(), 8u) << "both tiles: the ground is at 0 elsewhere, below 0.5";
    // Vertices c3, c2, c1, c0 of the tile; its triangles by c0, c1, c2 and c0, c2, c3.
    EXPECT_EQ(water.positions[3], (simd_float3{0, 0, 0.5f}));
    EXPECT_EQ(water.uvs[1], (simd_float2{0.25f, 0.25f}));
    EXPECT_EQ((std::vector<uint32_t>(water.indices.begin(), water.indices.begin() + 6)), (std::vector<uint32_t>{3, 2, 1, 3, 1, 0}));
    EXPECT_TRUE(water.uvs2.empty());
    ASSERT_EQ(water.ints.size(), 8u);
    EXPECT_EQ(static_cast<uint32_t>(water.ints[3]), 0x40FFFFFFu) << "depth 1 under the default curve: 63.75";
    EXPECT_EQ(static_cast<uint32_t>(water.ints[0]), 0x20FFFFFFu) << "depth 0.5: 31.875";
    EXPECT_FLOAT_EQ(alphaAtDepth({}, -1), 0);
    EXPECT_FLOAT_EQ(alphaAtDepth({}, 9), 255);
    EXPECT_FLOAT_EQ(alphaAtDepth(WaterRenderParameters{{}}, 1), 255) << "no curve";
    EXPECT_EQ(waterDepthAt(lot, 5, 0), -std::numeric_limits<float>::infinity());
}

// Pools of one tile and of three by three, over a basement floor, on the ground at height 3.
struct PoolLot {
    Lot lot = test::editLot(5, 5, 2, 0);
    PoolLot() {
        for (float& e : lot.elevations) e += 3;
        for (int32_t x = 0; x < 5; ++x)
            for (int32_t y = 0; y < 5; ++y)
                for (int q = 0; q < 4; ++q) lot.setFloorQuarter(0, x, y, q, 1);
    }
    LotMeshMap build() const {
        LotMeshMap meshes;
        lot.buildWaterMeshes({}, meshes);
        return meshes;
    }
};

TEST(WaterMeshes, APoolOfOneTileHasFourLayersOfNineVertices) {
    PoolLot p;
    p.lot.pools = {{1, 1.4f, 2.5f, 1, 1, 1, 0.1f, 0, 0}};  // rounded to tile (1, 3)
    const LotMeshMap meshes = p.build();
    const float heights[] = {5.9f, 5.15f, 4.4f, 3.65f};
    for (int d = 0; d < 4; ++d) {
        const std::string name = d == 0 ? "water:pool" : "water:poollayer" + std::to_string(d);
        SCOPED_TRACE(name);
        const MeshData& layer = meshes.at(name);
        ASSERT_EQ(layer.positions.size(), 9u);
        EXPECT_EQ(layer.indices.size(), 24u);
        EXPECT_EQ(layer.positions[4], (simd_float3{1.5f, 3.5f, heights[d]}));
        for (size_t v = 0; v < 9; ++v) {
            const simd_float2 uv = layer.uvs[v];
            if (d == 0) EXPECT_EQ(uv, (simd_float2{layer.positions[v].x, layer.positions[v].y}));
            else EXPECT_EQ(uv, v == 4 ? (simd_float2{0.5f, 0.5f}) : (simd_float2{0, 0})) << v;
        }
    }
    EXPECT_EQ(meshes.count(kTerrainWaterMesh), 0u);
}

TEST(WaterMeshes, APoolsOutlineAndItsGapsAreRim) {
    PoolLot p;
    p.lot.pools = {{1, 1, 1, 1, 3, 3, 0.1f, 0, 0}};
    p.lot.setFloorQuarter(1, 3, 3, 0, 1);  // its far corner tile has a floor: no pool there
    const LotMeshMap meshes = p.build();
    const MeshData& layer = meshes.at("water:poollayer1");
    ASSERT_EQ(layer.positions.size(), 8u * 9);
    const auto uvAt = [&](float x, float y) {
        for (size_t i = 0; i < layer.positions.size(); ++i)
            if (layer.positions[i].x == x && layer.positions[i].y == y) return layer.uvs[i];
        ADD_FAILURE() << x << ", " << y;
        return simd_float2{};
    };
    EXPECT_EQ(uvAt(2, 2), (simd_float2{0.5f, 0.5f})) << "four pool tiles around it";
    EXPECT_EQ(uvAt(1, 1), (simd_float2{0, 0}));
    EXPECT_EQ(uvAt(2.5f, 1), (simd_float2{0, 0}));
    EXPECT_EQ(uvAt(3, 3), (simd_float2{0, 0})) << "beside the tile that is no pool";
    EXPECT_EQ(uvAt(3.5f, 3), (simd_float2{0, 0}));
    EXPECT_EQ(uvAt(2.5f, 2.5f), (simd_float2{0.5f, 0.5f}));
}

TEST(WaterMeshes, APoolReachingPastTheLotStopsAtItsEdgeHoweverLarge) {
    PoolLot p;
    p.lot.pools = {{1, 3, 4, 1, 5, 5, 0.1f, 0, 0}, {2, -1000, 0, 1, 2147483647, 2147483647, 0.1f, 0, 0},
                   {3, 0, 0, 1, -5, 7, 0.1f, 0, 0}, {4, NAN, 0, 1, 3, 3, 0.1f, 0, 0}};
    const LotMeshMap meshes = p.build();
    // The first: tiles (3, 4) and (4, 4); the second every tile of the lot; the third none;
    // the fourth, of a coordinate that is no number, is skipped.
    EXPECT_EQ(meshes.at("water:pool").positions.size(), 9u * (2 + 25));
}

// As the lot scene draws them: the same geometry, the surfaces with their own level's
// light-map texels, the pool's surface as clear as its depth over the pool's floor.
TEST(WaterMeshes, ShadedSurfacesTakeTheirLevelsTexelsAndThePoolTheAlphaOfItsDepth) {
    PoolLot p;
    p.lot.pools = {{1, 1, 3, 1, 1, 1, 0.1f, 0, 0}};
    p.lot.waterLevels.assign(36, 3.5f);  // half a unit over the ground
    WaterRenderParameters parameters;
    parameters.alphaVsDepth = {{0, 0}, {2, 200}};
    LotMeshMap plain;
    p.lot.buildWaterMeshes(parameters, plain);
    const LotLightMapLayout layout = layoutOf(p.lot);
    LotMeshMap shaded;
    buildShadedWaterMeshes(p.lot, parameters, layout, shaded);

    ASSERT_EQ(shaded.size(), plain.size());
    for (const auto& [name, mesh] : shaded) {
        SCOPED_TRACE(name);
        const MeshData& unshaded = plain.at(name);
        EXPECT_EQ(mesh.positions, unshaded.positions);
        EXPECT_EQ(mesh.indices, unshaded.indices);
        EXPECT_TRUE(unshaded.uvs2.empty());
        if (name.starts_with(kPoolLayerMesh)) {
            EXPECT_TRUE(mesh.uvs2.empty());
            EXPECT_TRUE(mesh.ints.empty());
            continue;
        }
        const bool pool = name == kPoolWaterMesh;
        ASSERT_EQ(mesh.uvs2.size(), mesh.positions.size());
        for (size_t v = 0; v < mesh.positions.size(); ++v)
            EXPECT_EQ(mesh.uvs2[v], layout.texel(pool ? 1 : 0, mesh.positions[v].x, mesh.positions[v].y)) << v;
        // 2.9 over the pool's floor is past the curve's last point; the outdoor water's 0.5
        // is a quarter of the way up.
        const auto colour = static_cast<int32_t>(pool ? 0xC8FFFFFFu : 0x32FFFFFFu);
        EXPECT_EQ(mesh.ints, std::vector<int32_t>(mesh.positions.size(), colour));
        if (!pool) {
            EXPECT_EQ(mesh.ints, unshaded.ints);
        }
    }
    EXPECT_TRUE(plain.at(kPoolWaterMesh).ints.empty());
}

TEST(WaterMeshes, DepthPaintsTheSeabedAndTheBeach) {
    Lot lot = test::editLot(4, 1, 1);
    // Ground 0 at x <= 2, falling to -1 at x = 4; water at -0.1.
    for (uint32_t y = 0; y <= 1; ++y) {
        lot.elevations[3 * 2 + y] = -0.5f;
        lot.elevations[4 * 2 + y] = -1.0f;
    }
    const WaterRenderParameters p;
    EXPECT_EQ(waterDepthPaintMasks(lot, p, 5, 2, 1.0f)[0], std::vector<uint8_t>(10, 0)) << "no water";
    lot.waterLevels.assign(10, -0.1f);
    const auto masks = waterDepthPaintMasks(lot, p, 5, 2, 1.0f);
    // Depths by column: -0.1, -0.1, -0.1, 0.4, 0.9.
    EXPECT_EQ(masks[0], (std::vector<uint8_t>{255, 255, 255, 255, 0, 255, 255, 255, 255, 0}));
    EXPECT_EQ(masks[1], (std::vector<uint8_t>{0, 0, 0, 255, 255, 0, 0, 0, 255, 255}));
    // Within 0.8 of the water only column 2 lies (a tile away is too far); under water the
    // beach fades out by a depth of 0.2.
    EXPECT_EQ(masks[2], (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    WaterRenderParameters wide;
    wide.maxBeachWidth = 2;
    const auto beach = waterDepthPaintMasks(lot, wide, 5, 2, 1.0f)[2];
    EXPECT_EQ(beach[2], 71) << "a tile from the water: half the width; 0.1 above the start of the 0.18 rise";
    EXPECT_EQ(beach[1], 0) << "two tiles away";
    EXPECT_EQ(beach[3], 0) << "0.4 deep";
}

}  // namespace
}  // namespace qvt
