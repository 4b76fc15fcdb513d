/*
 * Runs buildLotScene on small lots and checks the model it fills: part order, materials, masks and
 * warnings, and the light-map layout made with it. buildScene supplies an index held in memory, so
 * a test decides which materials and textures exist by the resources it passes; the rest turn up
 * as warnings or fallbacks. smallHouse is a shared starting lot, which tests copy and change. With
 * a LotSceneCache a second build reuses what the first one found.
 */
#include "lot/meshes/lot_scene_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "lot/house/build_catalog.h"
#include "lot/house/lot.h"
#include "render/lightmap/light_map_layout.h"
#include "res/resource_index.h"
#include "tests/lot/meshes/vector_print.h"
#include "tests/support/generated_lot.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/house_scene.h"
#include "tests/support/scene_fixtures.h"

namespace qvt {
namespace {

// Holds the results of one build. part() returns the first part of that name, or null, as a
// pointer into this object, so the Built must outlive it; names can repeat, as terrain:grass does.
struct Built {
    ObjectModel model;
    LotLightMapLayout layout;
    std::vector<std::string> partNames() const {
        std::vector<std::string> names;
        for (const MeshPart& p : model.parts) names.push_back(p.partName);
        return names;
    }
    const MeshPart* part(const std::string& name) const {
        for (const MeshPart& p : model.parts)
            if (p.partName == name) return &p;
        return nullptr;
    }
};

Built buildScene(const Lot& lot, const std::vector<test::PackageResource>& resources = {}, const BuildCatalog& catalog = {},
            const LotViewOptions& options = {}, LotSceneCache* cache = nullptr) {
    const test::MemoryIndex index(resources);
    Built b;
    buildLotScene(b.model, lot, *index.index, catalog, options, &b.layout, cache);
    return b;
}

// A 3 by 2 ground with a terrain type, a floored room of two walls, under a roof.
Lot smallHouse() {
    Lot lot = test::editLot(3, 2, 1);
    lot.terrainPaintBase = "grass";
    lot.floorPatternNames = {{1, "oak"}};
    lot.wallPatternNames = {{1, "paint"}};
    for (int q = 0; q < 4; ++q) lot.setFloorQuarter(0, 1, 0, q, 1);
    // The two walls close the high-y and high-x sides of the floored tile (1, 0); its other two
    // sides stay open.
    test::addWall(lot, 0, 1, 1, 2, 1, 1);
    test::addWall(lot, 0, 2, 0, 2, 1, 1);
    for (LotWall& w : lot.walls) w.pattern1 = w.pattern2 = 1;
    lot.roofs = {test::roofOver(1, 1, 0, 2, 1, 5, 0.5f, 1, 6699)};
    lot.pools = {};
    lot.warnings = {"read: something"};
    return lot;
}

TEST(LotSceneBuild, PartsComeInTheirOrderWithTheirMaterials) {
    Lot lot = smallHouse();
    lot.paintMaskWidth = 4;
    lot.paintMaskHeight = 3;
    // One byte per grid point, 4 by 3 = 12 for 3 by 2 tiles. Sand is zero throughout and gets
    // dropped, so rock, second in this list, ends up with mask index 0.
    lot.paintMasks = {{"sand", std::vector<uint8_t>(12, 0)}, {"rock", {0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0}}};
    // Water at -5 adds no part to the names below, yet the water materials are still made.
    lot.waterLevels.assign(4 * 3, -5);
    BuildCatalog catalog;
    catalog.roofPatterns[6699] = {"shingle", "bumps", "edge", "", "under"};
    const Built b = buildScene(lot, {test::standardMaterialResource("oak", "oak"), test::standardMaterialResource("paint", "paint")},
                          catalog);
    EXPECT_EQ(b.model.name, "lot");
    // The second terrain:grass is the ground's skirt. The paint follows the base ground, then come
    // roofs, floors, walls and wall tops.
    EXPECT_EQ(b.partNames(),
              (std::vector<std::string>{"terrain:grass", "terrain:grass", "terrain:rock", "roof:shingle", "roof:edge",
                                        "roof:under", "floor:oak", "wall:paint", "walltop:wall_top 2x"}));
    EXPECT_EQ(b.model.warnings, std::vector<std::string>{"read: something"});
    EXPECT_EQ(b.part("terrain:rock")->maskIndex, 0);
    ASSERT_EQ(b.model.masks.size(), 1u) << "an all-zero paint has no part and no mask";
    EXPECT_EQ(b.model.masks[0].width, 4u);
    EXPECT_FLOAT_EQ(b.model.masks[0].texelSize, 1.0f) << "3 tiles over 4 grid points";
    EXPECT_EQ(b.part("floor:oak")->materialName, "oak");
    EXPECT_EQ(b.part("walltop:wall_top 2x")->materialName, "wall_top 2x");

    const auto& materials = b.model.materials;
    EXPECT_EQ(materials.at("terrain:grass").type, "Terrain");
    EXPECT_EQ(materials.at("terrain:grass").property("qvTextureScale"), "0.050000");
    EXPECT_EQ(materials.at("terrain:grass").property("stdMatAlphaBlendMode"), "");
    EXPECT_EQ(materials.at("terrain:rock").property("stdMatAlphaBlendMode"), "blend");
    EXPECT_EQ(materials.at("roof:shingle").property("stdMatNormalMapTextureName"), "bumps");
    EXPECT_EQ(materials.at("roof:shingle").property("stdMatDiffCoef"), "0.4,0.385,0.38,1");
    EXPECT_EQ(materials.at("roof:edge").property("stdMatDiffCoef"), "0.8,0.8,0.8,1");
    EXPECT_EQ(materials.at("wall_top 2x").property("stdMatBaseTextureName"), "wall-top");
    EXPECT_EQ(materials.at("oak").property("qvLotSurface"), "true") << "floors and walls are lot surfaces";
    EXPECT_EQ(materials.at("paint").property("qvLotSurface"), "true");
    EXPECT_EQ(materials.at("water:poollayer2").type, "PoolWaterLayer");
    EXPECT_EQ(materials.at("water:terrain").property("stdMatEnvCubeTextureName"), "reflectionoutdoorwater-envcube");

    // Light-map coordinates divided by the atlas: 256 wide, 16 high and the charts below.
    const MeshPart& floor = *b.part("floor:oak");
    // The first vertex is the centre of tile (1, 0), at (1.5, 0.5). With 8 texels per tile that is
    // texel (12, 4), which is then divided by the atlas size.
    EXPECT_EQ(floor.mesh.uvs2[0], (simd_float2{12.0f / 256, 4.0f / static_cast<float>(b.layout.atlasHeight)}));
    EXPECT_GT(b.layout.atlasHeight, 16u);
}

TEST(LotSceneBuild, WithoutATerrainTypeThereIsNoGroundAndAnEmptyLotNoSkirt) {
    Lot lot = smallHouse();
    lot.terrainPaintBase.clear();
    EXPECT_EQ(buildScene(lot).part("terrain:grass"), nullptr);
    // No tiles in x: the ground part is still listed, but with no triangles, and the skirt is left
    // out.
    Lot line = test::editLot(0, 3, 1);
    line.terrainPaintBase = "grass";
    const Built b = buildScene(line);
    EXPECT_EQ(b.partNames(), std::vector<std::string>{"terrain:grass"});
    EXPECT_TRUE(b.part("terrain:grass")->mesh.indices.empty());
}

TEST(LotSceneBuild, RoofsOnlyInTheViewThatShowsThemAndOneWarningForAnUnknownPattern) {
    const Lot lot = smallHouse();
    // The catalog is empty in this test, so a roof that gets built leaves a warning. A count of 0
    // therefore shows that the roofs were skipped, not just that no part came out.
    const auto roofWarnings = [](const Built& b) {
        return std::count_if(b.model.warnings.begin(), b.model.warnings.end(),
                             [](const std::string& w) { return w.starts_with("roof pattern "); });
    };
    const Built shown = buildScene(lot);
    EXPECT_EQ(roofWarnings(shown), 1);
    // 6699, the pattern smallHouse gives its roof, is 0x1A2B in hexadecimal.
    EXPECT_NE(std::find(shown.model.warnings.begin(), shown.model.warnings.end(), "roof pattern 0x1A2B not in the catalog"),
              shown.model.warnings.end());
    LotViewOptions cut;
    cut.wallMode = 1;
    LotViewOptions hidden;
    hidden.showRoofs = false;
    Lot higher = lot;
    for (int q = 0; q < 4; ++q) higher.setFloorQuarter(0, 0, 0, q, 1);
    // Must come before the floor on level 1, a level the lot lacks until then. With two levels, a
    // view of level 0 looks beneath the roofs and leaves them out.
    higher.addTopLevel();
    higher.setFloorQuarter(1, 0, 0, 0, 1);
    LotViewOptions low;
    low.level = 0;
    for (const Built& b : {buildScene(lot, {}, {}, cut), buildScene(lot, {}, {}, hidden), buildScene(higher, {}, {}, low)}) {
        EXPECT_EQ(roofWarnings(b), 0);
        for (const std::string& name : b.partNames()) EXPECT_FALSE(name.starts_with("roof:")) << name;
    }
}

TEST(LotSceneBuild, WaterPartsAreTakenOutOfTheMeshesOnce) {
    Lot lot = test::editLot(2, 2, 2, -1);
    for (int q = 0; q < 4; ++q) lot.setFloorQuarter(-1, 0, 0, q, 1);
    lot.floorPatternNames = {{1, "tile"}};
    lot.pools = {{1, 0, 0, 0, 1, 1, 0.2f, 0, 0}};
    const Built b = buildScene(lot);
    const std::vector<std::string> names = b.partNames();
    // If the water stayed among the meshes after its part was made, it would come out a second
    // time with the rest of them.
    EXPECT_EQ(std::count(names.begin(), names.end(), "water:pool"), 1);
    EXPECT_EQ(b.part("water:pool")->materialName, "water:pool");
    EXPECT_EQ(names.front(), "water:pool");
    // The floor's material is missing from the empty index; the water brings no warning of its
    // own.
    EXPECT_EQ(b.model.warnings, std::vector<std::string>{"TXMT not found: tile"});
}

TEST(LotSceneBuild, FloorTextureScalesDivideTheFloorsFirstCoordinates) {
    Lot lot = smallHouse();
    const auto u = [&](const char* scaleU, const char* scaleV) {
        const Built b = buildScene(lot, {test::standardMaterialResource(
                                       "oak", "oak", {{"floorMaterialScaleU", scaleU}, {"floorMaterialScaleV", scaleV}})});
        // The first vertex is the centre of tile (1, 0), with u along y and v along x: (0.5, 1.5)
        // before scaling.
        return b.part("floor:oak")->mesh.uvs[0];
    };
    EXPECT_EQ(u("1.0", "1"), (simd_float2{0.5f, 1.5f}));
    // 0.5 / 2 = 0.25 and 1.5 / 0.5 = 3.
    EXPECT_EQ(u("2", "0.5"), (simd_float2{0.25f, 3.0f}));
    EXPECT_EQ(u("soft", "-3"), (simd_float2{0.5f, 1.5f})) << "unparsable or not positive: 1";
}

TEST(LotSceneBuild, BrokenMaterialsAndTexturesWarnAndTheBuildGoesOn) {
    Lot lot = smallHouse();
    lot.terrainPaintBase.clear();
    const Built b = buildScene(lot, {{test::namedKey(type::TXMT, "oak_txmt"), {1, 2, 3}},
                                {test::namedKey(type::TXMT, "paint_txmt"), test::rcolBytes({}, {})},
                                {test::namedKey(type::TXMT, "wall_top_txmt"), {9}}});
    std::vector<std::string> warnings = b.model.warnings;
    // Sorting fixes the positions: capitals come before small letters, so the two TXMT warnings
    // lead, then "read: something", the unknown roof pattern, and wall_top last.
    std::sort(warnings.begin(), warnings.end());
    ASSERT_EQ(warnings.size(), 5u);
    EXPECT_EQ(warnings[1], "TXMT without cMaterialDefinition: paint");
    EXPECT_TRUE(warnings[0].starts_with("TXMT oak: RCOL")) << warnings[0];
    EXPECT_TRUE(warnings[4].starts_with("wall_top: ")) << warnings[4];
    EXPECT_EQ(b.model.materials.count("oak"), 0u);
    // The wall top falls back to a material of the build's own when its resource cannot be read,
    // while oak just stays absent.
    EXPECT_EQ(b.model.materials.at("wall_top 2x").property("stdMatBaseTextureName"), "wall-top");

    const Built tinted = buildScene(lot, {test::standardMaterialResource("oak", "oakTexture"),
                                     test::textureResource("oakTexture", test::solidTexture(8, {255, 51, 0, 255})),
                                     test::standardMaterialResource("paint", "paintTexture"),
                                     {test::namedKey(type::TXTR, "paintTexture_txtr"), {0, 0, 0, 0}}});
    EXPECT_EQ(tinted.layout.lightSetNames, (std::vector<std::string>{"", "oak", "paint"}));
    // A tint is the texture's mean colour in 0..1: 51 / 255 = 0.2. The paint's texture cannot be
    // read, so its tint is white, which leaves colours unchanged.
    EXPECT_EQ(tinted.layout.lightSetTints[1], (simd_float3{1, 0.2f, 0}));
    EXPECT_EQ(tinted.layout.lightSetTints[2], (simd_float3{1, 1, 1}));
    EXPECT_TRUE(std::any_of(tinted.model.warnings.begin(), tinted.model.warnings.end(),
                            [](const std::string& w) { return w.starts_with("mean colour of paintTexture: "); }));
}

// Names from the lot's file that the index cannot look up are resources it lacks.
TEST(LotSceneBuild, NamesWhoseGroupPrefixDoesNotParseAreNotFound) {
    Lot lot = smallHouse();
    lot.terrainPaintBase = "##0xZZ!grass";
    // Nine hex digits are more than a 32-bit group can hold; the prefixes of the other two names
    // have letters that are no hex digits. None of them may stop the build.
    lot.floorPatternNames = {{1, "##0x1FFFFFFFF!oak"}};
    LotObject window;
    window.headerText = "##0xQ!window";
    window.position = {1, 1, 0};
    lot.objects.push_back(window);
    const Built b = buildScene(lot);
    EXPECT_NE(std::find(b.model.warnings.begin(), b.model.warnings.end(), "TXMT not found: ##0x1FFFFFFFF!oak"),
              b.model.warnings.end());
    EXPECT_EQ(b.model.parts.front().partName, "terrain:##0xZZ!grass");
}

TEST(LotSceneBuild, HouseItemsOfBadCoordinatesAreCountedOnce) {
    Lot lot = smallHouse();
    // Four bad items of four kinds: a NaN wall end, a post at 1e30, an infinite pool and a window
    // at 2e7, which is finite but still out of range. They share one warning with their total.
    test::addWall(lot, 0, NAN, 0, 1, 0, 1);
    lot.fencePosts.push_back({0, 1e30f, 0, 5});
    lot.pools.push_back({9, INFINITY, 0, 0, 1, 1, 0.1f, 0, 0});
    LotObject window;
    window.headerText = "window";
    window.position = {1, 2e7f, 0};
    lot.objects.push_back(window);
    const Built b = buildScene(lot);
    EXPECT_EQ(std::count(b.model.warnings.begin(), b.model.warnings.end(), "4 house items with bad coordinates skipped"), 1);
}

TEST(LotSceneBuild, TheCacheKeepsWallMasksMaterialsAndTints) {
    test::HouseScene house = test::houseScene(false);
    std::vector<test::PackageResource> resources = house.gameResources;
    BuildCatalog catalog;
    catalog.wallPatterns["wall_demo"] = "demo_wall";
    catalog.floorPatterns["floor_demo"] = "demo_floor";
    LotSceneCache cache;
    // The first build has to see the full index and the lot's objects, because the cache takes its
    // holes, materials and tints from this run.
    const Built first = buildScene(house.lot, resources, catalog, {}, &cache);
    EXPECT_TRUE(cache.valid);
    EXPECT_EQ(cache.wallMaskItems.size(), 2u);
    EXPECT_EQ(cache.tints.at("demo_floor").done, true);
    EXPECT_EQ(cache.materials.count("demo_wall"), 1u);
    // A lot whose door and window blocks are gone keeps the holes the cache holds; its
    // materials and tints come from the cache, not the (now empty) index.
    Lot reconciled = house.lot;
    reconciled.objects.clear();
    LotViewOptions down;
    down.wallMode = 2;
    const Built second = buildScene(reconciled, {}, catalog, down, &cache);
    EXPECT_EQ(second.model.masks.size(), first.model.masks.size());
    EXPECT_EQ(second.model.materials.at("demo_wall"), first.model.materials.at("demo_wall"));
    EXPECT_EQ(second.layout.lightSetTints, first.layout.lightSetTints);
    // The room is 3 by 3 tiles, so it has 4 sides of 3 walls each.
    EXPECT_EQ(cache.loweredWalls.size(), 12u) << "walls down: every wall of the room";
}

TEST(LotSceneBuild, TheLayoutsOccludersAreTheUpperFloorsAndRoofsOverTheGround) {
    Lot lot = smallHouse();
    lot.addTopLevel();
    for (int q = 0; q < 4; ++q) lot.setFloorQuarter(1, 2, 1, q, 1);
    const Built b = buildScene(lot);
    const LotLightMapLayout& layout = b.layout;
    ASSERT_EQ(layout.occluderHeights.size(), 24u * 16);
    // The grid has 8 cells per tile, 24 by 16 for 3 by 2 tiles, row by row along x: (2.5, 1.5) is
    // row 12, column 20, index 308.
    const auto at = [&](float x, float y) { return layout.occluderHeights[size_t(y * 8) * 24 + size_t(x * 8)]; };
    EXPECT_FLOAT_EQ(at(2.5f, 1.5f), 3.0f) << "the upper floor";
    EXPECT_FLOAT_EQ(at(0.1f, 1.9f), -1e9f);
    EXPECT_GT(at(1.5f, 0.5f), 3.0f) << "the roof";
    ASSERT_EQ(layout.shadowWalls.size(), 2u);
    EXPECT_EQ(layout.shadowWalls[0], (std::array<float, 6>{1, 1, 2, 1, 3, 3}));
}

}  // namespace
}  // namespace qvt
