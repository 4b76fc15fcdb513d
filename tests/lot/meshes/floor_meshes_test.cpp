/*
 * Builds floor meshes from lots of one to nine tiles and checks their vertices, the rims around
 * upper floors, the light sets and the warnings. Each test paints tiles with floorTile and passes
 * the lot to buildFloors, which resets the light-map layout for that lot before buildFloorMeshes
 * fills it. Meshes are looked up under "floor:" and the pattern's name, the rims under
 * kFloorThicknessMesh.
 */
#include "lot/meshes/floor_meshes.h"

#include <gtest/gtest.h>

#include "lot/house/build_catalog.h"
#include "lot/house/lot.h"
#include "render/lightmap/light_map_layout.h"
#include "tests/lot/meshes/vector_print.h"
#include "tests/support/house_edit_lot.h"

namespace qvt {
namespace {

struct Floors {
    LotLightMapLayout layout;
    LotMeshMap meshes;
    std::vector<std::string> warnings;
};

// With the defaults no level is hidden, and with an empty catalog a pattern's own name ends up in
// the mesh name, so tests need no catalog entry for "oak".
Floors buildFloors(const Lot& lot, int visible = INT_MAX, int upper = INT_MAX, const BuildCatalog& catalog = {}) {
    Floors f;
    f.layout.reset(lot);
    buildFloorMeshes(lot, catalog, f.layout, f.meshes, f.warnings, visible, upper);
    return f;
}

// Every quarter of the tile on the level in pattern 1, "oak".
void floorTile(Lot& lot, int32_t level, int32_t x, int32_t y, uint16_t pattern = 1) {
    for (int q = 0; q < 4; ++q) lot.setFloorQuarter(level, x, y, q, pattern);
    // This sets the name on every call, so a test wanting another name must assign it after its
    // last floorTile, as the one with "bare" does.
    lot.floorPatternNames[pattern] = pattern == 1 ? "oak" : "pattern" + std::to_string(pattern);
}

TEST(FloorMeshes, OneTileOnLevelsOneZeroAndABasement) {
    struct Case {
        int32_t level;
        float z;
        size_t rims;
    } const cases[] = {{1, 3.0f, 4}, {0, 0.005f, 0}, {-1, -3.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Lot lot = test::editLot(1, 1, 3, -1);
        floorTile(lot, c.level, 0, 0);
        const Floors f = buildFloors(lot);
        ASSERT_EQ(f.meshes.count("floor:oak"), 1u);
        const MeshData& floor = f.meshes.at("floor:oak");
        EXPECT_EQ(floor.positions.size(), 12u);
        EXPECT_EQ(floor.indices.size(), 12u);
        EXPECT_EQ(floor.uvs2.size(), 12u);
        for (const simd_float3& n : floor.normals) EXPECT_EQ(n, (simd_float3{0, 0, 1}));
        for (const simd_float3& p : floor.positions) EXPECT_FLOAT_EQ(p.z, c.z);
        // Each quarter's vertices are the centre, then its two corners; its triangle runs back.
        EXPECT_EQ(floor.positions[0], (simd_float3{0.5f, 0.5f, c.z}));
        EXPECT_EQ(floor.positions[1], (simd_float3{0, 0, c.z}));
        EXPECT_EQ(floor.positions[2], (simd_float3{0, 1, c.z}));
        EXPECT_EQ((std::vector<uint32_t>(floor.indices.begin(), floor.indices.begin() + 3)), (std::vector<uint32_t>{2, 1, 0}));
        const auto rim = f.meshes.find(kFloorThicknessMesh);
        if (c.rims == 0) {
            EXPECT_EQ(rim, f.meshes.end());
            continue;
        }
        ASSERT_NE(rim, f.meshes.end());
        EXPECT_EQ(rim->second.positions.size(), 4 * c.rims) << "the edges to the centre cancel";
        EXPECT_TRUE(rim->second.uvs2.empty());
        // A rim piece is four vertices: i and i + 1 run along the floor's edge and i + 2 lies 0.15
        // lower.
        for (size_t i = 0; i < rim->second.positions.size(); i += 4) {
            const simd_float3& n = rim->second.normals[i];
            const simd_float3& a = rim->second.positions[i];
            const simd_float3& low = rim->second.positions[i + 2];
            EXPECT_FLOAT_EQ(low.z, a.z - 0.15f);
            // Out of the floor: the rim's midpoint plus its normal lies off the tile.
            const simd_float3& b = rim->second.positions[i + 1];
            const float mx = (a.x + b.x) / 2 + n.x * 0.1f, my = (a.y + b.y) / 2 + n.y * 0.1f;
            EXPECT_TRUE(mx < 0 || mx > 1 || my < 0 || my > 1) << i;
        }
    }
}

TEST(FloorMeshes, NeighbouringTilesShareNoRimEvenWhenTheirHeightsDiffer) {
    Lot lot = test::editLot(2, 1, 2);
    floorTile(lot, 1, 0, 0);
    floorTile(lot, 1, 1, 0, 2);
    // The grid has 3 by 2 corners per level, so the index is (level * 3 + x) * 2 + y = 8.
    lot.elevations[(1 * 3 + 1) * 2 + 0] = 3.4f;  // level 1, corner (1, 0) on the shared side
    const Floors f = buildFloors(lot);
    // Two tiles have eight edges; the shared one counts twice and drops out of both, which leaves
    // six pieces of four vertices.
    EXPECT_EQ(f.meshes.at(kFloorThicknessMesh).positions.size(), 4u * 6);
    EXPECT_EQ(f.meshes.at("floor:pattern2").positions.size(), 12u);
}

TEST(FloorMeshes, AQuarterTurnedByTwoSwapsItsCorners) {
    Lot lot = test::editLot(3, 3, 1);
    floorTile(lot, 0, 1, 2);
    lot.setFloorQuarterTurn(0, 1, 2, 0, 4);
    const Floors f = buildFloors(lot);
    const MeshData& floor = f.meshes.at("floor:oak");
    // Quarter 0: the centre (1.5, 2.5), then the corners (1, 2) and (1, 3).
    EXPECT_EQ(floor.uvs[0], (simd_float2{2.5f, 1.5f})) << "u along y, v along x";
    // Unturned, corner (1, 2) would have (2, 1). Half a turn about the centre's (2.5, 1.5) gives
    // (5 - 2, 3 - 1) = (3, 2).
    EXPECT_EQ(floor.uvs[1], (simd_float2{3, 2}));
    EXPECT_EQ(floor.uvs[2], (simd_float2{2, 2}));
    EXPECT_EQ(floor.uvs[4], (simd_float2{3, 1})) << "quarter 1 is not turned";
    EXPECT_EQ(floor.uvs2[1], (simd_float2{8, 16})) << "texels of the level";
}

TEST(FloorMeshes, APatternWithoutMaterialWarnsOnceAndDrawsNothing) {
    Lot lot = test::editLot(2, 1, 1);
    floorTile(lot, 0, 0, 0, 3);
    floorTile(lot, 0, 1, 0, 3);
    lot.floorPatternNames[3] = "bare";
    BuildCatalog catalog;
    catalog.floorPatterns["bare"] = "";
    const Floors f = buildFloors(lot, INT_MAX, INT_MAX, catalog);
    EXPECT_EQ(f.warnings, std::vector<std::string>{"floor pattern bare has no material"});
    EXPECT_TRUE(f.meshes.empty());
    EXPECT_EQ(f.layout.lightSetNames.size(), 1u);
}

TEST(FloorMeshes, FloorsAboveTheVisibleLevelAreNotKeptYetNameTheirLightSets) {
    Lot lot = test::editLot(1, 1, 2);
    floorTile(lot, 0, 0, 0, 2);
    floorTile(lot, 1, 0, 0);
    const Floors f = buildFloors(lot, 0);
    EXPECT_EQ(f.meshes.count("floor:oak"), 0u);
    EXPECT_EQ(f.meshes.count(kFloorThicknessMesh), 0u);
    EXPECT_EQ(f.meshes.at("floor:pattern2").positions.size(), 12u);
    EXPECT_EQ(f.layout.lightSetNames, (std::vector<std::string>{"", "pattern2", "oak"}));
    // One entry per quarter, level 0 first: its four use set 1 and the hidden level's four use set
    // 2, so hiding a floor does not take away its light set.
    EXPECT_EQ(f.layout.lightSetQuarters, (std::vector<uint16_t>{1, 1, 1, 1, 2, 2, 2, 2}));

    // On the visible level a floor of standard height goes when a lower level is shown with it.
    EXPECT_EQ(buildFloors(lot, 1, 0).meshes.count("floor:oak"), 0u);
    EXPECT_EQ(buildFloors(lot, 1, INT_MAX).meshes.count("floor:oak"), 1u);
    // Index 4 is level 1, corner (0, 0); raising it from 3 to 3.5 keeps the floor even with the
    // lower level shown.
    lot.elevations[(1 * 2 + 0) * 2 + 0] = 3.5f;  // no longer a standard storey
    EXPECT_EQ(buildFloors(lot, 1, 0).meshes.count("floor:oak"), 1u);
}

}  // namespace
}  // namespace qvt
