// The road and water models.
#include <gtest/gtest.h>

#include "modes/hood_world/road_model.h"
#include "tests/support/hood_world_builder.h"

namespace qvt::hood {
namespace {

// A square of 10 by 10 at height 1, starting at (x, 0). Each corner is x, y, z and then its
// texture coordinates u and v.
Road roadWith(uint32_t word, float x) {
    Road road;
    road.textureId = word;
    road.corners = {{{x, 0, 1, 0, 0}, {x + 10, 0, 1, 1, 0}, {x + 10, 10, 1, 1, 1}, {x, 10, 1, 0, 1}}};
    return road;
}

TEST(RoadModel, RoadsOfOneKeyShareAMeshInRoadOrderAndKeysSortAsText) {
    const Terrain terrain = test::flatTerrain(20, 10, 0);
    Occupants occupants;
    // The x values, 20 apart, tell later which road a vertex came from.
    occupants.roads = {roadWith(0x14, 0), roadWith(0x8, 20), roadWith(0xC, 40), roadWith(0x10, 60)};
    const ObjectModel model = buildRoadModel(terrain, occupants);
    EXPECT_EQ(model.name, "neighborhood roads");
    ASSERT_EQ(model.parts.size(), 2u);
    // 0x8 | 4 and 0xC give the same key; it sorts before 0x14 | 4 = 0x14 and 0x10 | 4.
    EXPECT_EQ(model.parts[0].materialName, "neighborhood-roads-Temperate_roads_0000000c");
    EXPECT_EQ(model.parts[1].materialName, "neighborhood-roads-Temperate_roads_00000014");
    const MeshData& shared = model.parts[0].mesh;
    ASSERT_EQ(shared.positions.size(), 8u);
    // Roads 1 and 2 share this mesh with four vertices each, so the second begins at index 4.
    // Their height of 1 is raised by 0.05.
    EXPECT_EQ(shared.positions[0], (simd_float3{20, 0, 1.05f}));
    EXPECT_EQ(shared.positions[4], (simd_float3{40, 0, 1.05f}));
    EXPECT_EQ(shared.uvs[2], (simd_float2{1, 1}));
    // The second set spans the whole terrain: 20 by 10 cells of 10 units are 200 by 100, and this
    // corner lies at (30, 10).
    EXPECT_EQ(shared.uvs2[2], (simd_float2{30.0f / 200, 10.0f / 100}));
    EXPECT_EQ(shared.normals[7], (simd_float3{0, 0, 1}));
    // Two triangles per road; the second road repeats the pattern of the first with 4 added.
    EXPECT_EQ(shared.indices, (std::vector<uint32_t>{0, 2, 3, 2, 0, 1, 4, 6, 7, 6, 4, 5}));
    // Roads 0 and 3 meet here, although the roads of the other key lie between them in the list.
    EXPECT_EQ(model.parts[1].mesh.positions.size(), 8u);
    EXPECT_EQ(model.parts[0].partName, "roads");
    EXPECT_EQ(model.parts[0].subsetName, "roads");

    ASSERT_EQ(model.materials.size(), 2u);
    const MaterialDefinition& m = model.materials.at("neighborhood-roads-Temperate_roads_0000000c");
    EXPECT_EQ(m.type, "Terrain");
    EXPECT_EQ(m.property("stdMatBaseTextureName"), "Temperate_roads_0000000c");
    EXPECT_EQ(m.property("stdMatAlphaBlendMode"), "blend");
    EXPECT_EQ(m.property("stdMatLayer"), "-1");
    EXPECT_EQ(m.property("osTextureScale"), "1");
    EXPECT_EQ(m.property("stdMatBaseTextureAddressingU"), "clamp");

    // No roads means no parts at all, not a part with an empty mesh.
    EXPECT_TRUE(buildRoadModel(terrain, Occupants{}).parts.empty());
}

TEST(WaterModel, OneQuadOverTheTerrainAtTheWaterHeight) {
    const ObjectModel water = buildWaterModel(test::flatTerrain(128, 128, 5, 3));
    EXPECT_EQ(water.name, "neighborhood water");
    ASSERT_EQ(water.parts.size(), 1u);
    const MeshData& mesh = water.parts[0].mesh;
    // 128 cells of 10 units give 1280 a side. The quad covers all of it at water height 3, even
    // though the ground, at 5, lies above it throughout.
    EXPECT_EQ(mesh.positions, (std::vector<simd_float3>{{0, 0, 3}, {1280, 0, 3}, {1280, 1280, 3}, {0, 1280, 3}}));
    EXPECT_EQ(mesh.uvs, (std::vector<simd_float2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_TRUE(mesh.uvs2.empty());
    const MaterialDefinition& m = water.materials.at("neighborhood-water");
    // Compared as a list of pairs, so a changed order or an added property fails as well as a
    // changed value.
    EXPECT_EQ(m.properties, (std::vector<std::pair<std::string, std::string>>{{"stdMatDiffCoef", "0.4,0.6,0.9,1"},
                                                                           {"stdMatUntexturedDiffAlpha", "0.6"},
                                                                           {"stdMatAlphaBlendMode", "blend"},
                                                                           {"stdMatLightingEnabled", "false"},
                                                                           {"stdMatCullMode", "none"},
                                                                           {"stdMatLayer", "1"}}));
    EXPECT_TRUE(m.textures.empty());
    // A terrain without cells still gets its (degenerate) quad.
    EXPECT_EQ(buildWaterModel(Terrain{}).parts[0].mesh.positions.size(), 4u);
}

}  // namespace
}  // namespace qvt::hood
