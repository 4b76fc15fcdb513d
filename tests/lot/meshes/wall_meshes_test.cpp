/*
 * Builds the walls of small lots and checks the result vertex by vertex: faces, end caps, tops,
 * light map charts, lowered, thin and half walls, and window holes. wallLot and wall set up the
 * lot, and buildWalls runs the mesh builder once and gathers its outputs in a Walls. Meshes are
 * looked up by material name, with a mask suffix where a hole applies. The vertex indices in the
 * checks depend on the order in which the walls were added.
 */
#include "lot/meshes/wall_meshes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "lot/house/build_catalog.h"
#include "lot/house/lot.h"
#include "lot/house/roof_mesh.h"
#include "lot/meshes/lot_view_options.h"
#include "render/lightmap/light_map_layout.h"
#include "res/resource_index.h"
#include "tests/lot/meshes/vector_print.h"
#include "tests/support/generated_lot.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/house_scene.h"
#include "tests/support/scene_fixtures.h"

namespace qvt {
namespace {

constexpr const char* kTop = "walltop:wall_top 2x";

struct Walls {
    LotLightMapLayout layout;
    LotMeshMap meshes;
    std::vector<std::string> warnings;
    std::vector<LoweredWall> lowered;
    std::vector<MaskImage> masks;
    std::map<std::string, int> maskIndices;
    const MeshData& mesh(const std::string& name) const { return meshes.at(name); }
};

const ResourceIndex& noResources() {
    static const ResourceIndex index(std::vector<std::filesystem::path>{}, nullptr);
    return index;
}

Walls buildWalls(const Lot& lot, const LotViewOptions& options = {}, const BuildCatalog& catalog = {},
            const std::vector<WallMaskItem>& items = {}, const ResourceIndex& resources = noResources()) {
    Walls w;
    // The layout is set up for this lot first, because the builder then adds its charts to it.
    w.layout.reset(lot);
    const RoofMesh roofs = buildRoofMesh(lot);
    buildWallMeshes(lot, catalog, roofs, options, false, items, w.layout, w.meshes, w.warnings, &w.lowered, resources,
                    nullptr, w.masks, w.maskIndices);
    return w;
}

// A lot of `levels` flat storeys with the wall pattern 1 "paint".
Lot wallLot(int32_t levels = 1) {
    Lot lot = test::editLot(6, 6, levels);
    lot.wallPatternNames = {{1, "paint"}};
    return lot;
}

// The patterns are filled in after the wall is added, on the last element of lot.walls. The
// returned reference is to that element, so do not keep it across the next added wall.
LotWall& wall(Lot& lot, int32_t level, float x0, float y0, float x1, float y1, uint32_t type = 1,
              uint16_t side0 = 1, uint16_t side1 = 1) {
    test::addWall(lot, level, x0, y0, x1, y1, type);
    lot.walls.back().pattern1 = side0;
    lot.walls.back().pattern2 = side1;
    return lot.walls.back();
}

// The wall is 0.15 thick, so its sides stand at y = 2 - 0.075 and 2 + 0.075, and it reaches from
// -0.01 to 3 - 0.01 in height. Pattern 0xFFFF gives side 1 no face, which leaves three quads: 3 *
// 4 = 12 vertices and 3 * 6 = 18 indices.
TEST(WallMeshes, AFreeWallWithOneFacedSide) {
    Lot lot = wallLot();
    wall(lot, 0, 2, 2, 3, 2, 1, 1, 0xFFFF);
    const Walls w = buildWalls(lot);
    const MeshData& face = w.mesh("wall:paint");
    // Two quads of side 0 and the cap of the free start; the end's cap is side 1's.
    ASSERT_EQ(face.positions.size(), 12u);
    EXPECT_EQ(face.indices.size(), 18u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(face.normals[i], (simd_float3{0, -1, 0}));
        EXPECT_FLOAT_EQ(face.positions[i].y, 1.925f);
    }
    // Quads run A (top), B (top), C (bottom), D (bottom), columns at x = 2, 2.5 and 3.
    EXPECT_EQ(face.positions[0], (simd_float3{2, 1.925f, 2.99f}));
    EXPECT_EQ(face.positions[2], (simd_float3{2.5f, 1.925f, -0.01f}));
    EXPECT_EQ(face.positions[5], (simd_float3{3, 1.925f, 2.99f}));
    EXPECT_EQ(face.uvs[0], (simd_float2{0, 0}));
    EXPECT_EQ(face.uvs[1], (simd_float2{0.5f, 0}));
    EXPECT_EQ(face.uvs[3], (simd_float2{0, 1})) << "v from the full top: one storey";
    EXPECT_EQ(face.uvs[5], (simd_float2{1, 0}));
    EXPECT_EQ((std::vector<uint32_t>(face.indices.begin(), face.indices.begin() + 6)), (std::vector<uint32_t>{3, 2, 1, 3, 1, 0}));
    for (size_t i = 8; i < 12; ++i) EXPECT_EQ(face.normals[i], (simd_float3{-1, 0, 0})) << "the start cap";
    EXPECT_EQ(face.positions[8], (simd_float3{2, 2.075f, -0.01f}));
    EXPECT_EQ(face.positions[9], (simd_float3{2, 1.925f, -0.01f}));
    // The cap is 0.15 wide and its first corner lies that far before a whole repeat: 1 - 0.15 =
    // 0.85.
    EXPECT_FLOAT_EQ(face.uvs[8].x, 0.85f);

    ASSERT_EQ(w.layout.charts.size(), 1u);
    const LightMapChart& chart = w.layout.charts[0];
    EXPECT_FLOAT_EQ(chart.width, 1);
    EXPECT_FLOAT_EQ(chart.top, 3);
    EXPECT_EQ(chart.lightSet, 1);
    EXPECT_EQ(face.uvs2[0], (simd_float2{1, 48 + 1})) << "the chart's corner texel, under the level's area";

    const MeshData& top = w.mesh(kTop);
    // The six points go round the top: 0 and 2 are the start and end of side 0, 3 and 5 the end
    // and start of side 1. Their uvs are plain lot coordinates, and a top takes no light map
    // coordinates.
    ASSERT_EQ(top.positions.size(), 6u);
    EXPECT_EQ(top.indices.size(), 12u);
    EXPECT_EQ(top.positions[0], (simd_float3{2, 1.925f, 2.99f}));
    EXPECT_EQ(top.positions[3], (simd_float3{3, 2.075f, 2.99f}));
    EXPECT_EQ(top.uvs[3], (simd_float2{3, 2.075f}));
    EXPECT_TRUE(top.uvs2.empty());
}

// Side 0 is on the outside of the turn: its lines y = 0.925 and x = 3.075 meet at (3.075, 0.925),
// and those of side 1 at (2.925, 1.075). Both walls use these same points, so their tops join
// without a gap.
TEST(WallMeshes, ARightAngleSharesAMitredCornerAndNoCaps) {
    Lot lot = wallLot();
    wall(lot, 0, 1, 1, 3, 1);
    wall(lot, 0, 3, 1, 3, 3);
    const Walls w = buildWalls(lot);
    const MeshData& top = w.mesh(kTop);
    ASSERT_EQ(top.positions.size(), 12u);
    // The first wall's end (side 0 out, side 1 in) and the second's start.
    EXPECT_EQ(top.positions[2], (simd_float3{3.075f, 0.925f, 2.99f}));
    EXPECT_EQ(top.positions[6], (simd_float3{3.075f, 0.925f, 2.99f}));
    EXPECT_EQ(top.positions[3], (simd_float3{2.925f, 1.075f, 2.99f}));
    EXPECT_EQ(top.positions[11], (simd_float3{2.925f, 1.075f, 2.99f}));
    // Two faces of two quads each a wall, and a cap at each of the two free ends.
    EXPECT_EQ(w.mesh("wall:paint").positions.size(), 2u * 2 * 8 + 2 * 4);
}

TEST(WallMeshes, JunctionsOfThreeAndFourWallsAreCapped) {
    for (const int walls : {3, 4}) {
        Lot lot = wallLot();
        wall(lot, 0, 2, 2, 3, 2);
        wall(lot, 0, 2, 2, 1, 2);
        wall(lot, 0, 2, 2, 2, 3);
        if (walls == 4) wall(lot, 0, 2, 1, 2, 2);
        const Walls built = buildWalls(lot);
        const MeshData& top = built.mesh(kTop);
        // The junction adds a polygon with one corner for each wall, filled by walls - 2
        // triangles: 18 + 3 = 21 vertices and 12 + 1 = 13 triangles for three walls, 28 and 18 for
        // four.
        EXPECT_EQ(top.positions.size(), 6u * walls + walls) << walls;
        EXPECT_EQ(top.indices.size() / 3, 4u * walls + (walls - 2)) << walls;
    }
}

TEST(WallMeshes, WallsDownLowerTheWallsOfTheLevelsShown) {
    Lot lot = wallLot(2);
    wall(lot, 0, 1, 1, 2, 1);
    wall(lot, 0, 3, 1, 4, 1, 2);     // a kind-0 wall of another type stays up
    wall(lot, 1, 1, 4, 2, 4);        // on the level above
    LotViewOptions down;
    down.wallMode = 2;
    const auto tops = [](const Walls& w) {
        std::vector<float> z;
        const MeshData& top = w.mesh(kTop);
        for (size_t i = 0; i < top.positions.size(); i += 6) z.push_back(top.positions[i].z);
        return z;
    };
    Walls w = buildWalls(lot, down);
    // A lowered wall is 0.2 high less the 0.01 offset: 0.19 on the ground and 3.19 on the level at
    // 3. The type 2 wall keeps 2.99 and is absent from the lowered list.
    EXPECT_EQ(tops(w), (std::vector<float>{0.19f, 2.99f, 3.19f})) << "every level passes without a visible level";
    EXPECT_EQ(w.lowered, (std::vector<LoweredWall>{{1, 1, 2, 1, 0}, {1, 4, 2, 4, 1}}));

    down.level = 0;
    w = buildWalls(lot, down);
    EXPECT_EQ(tops(w), (std::vector<float>{0.19f, 2.99f})) << "the upper wall is not drawn";
    EXPECT_EQ(w.lowered, (std::vector<LoweredWall>{{1, 1, 2, 1, 0}}));
}

TEST(WallMeshes, ThinWallsStandBelowTheNextFloorAndAreNeverLowered) {
    Lot lot = wallLot(2);
    // A 6 by 6 lot has 7 * 7 corners a level, so index 49 onward is level 1.
    for (size_t i = 0; i < 7 * 7; ++i) lot.elevations[7 * 7 + i] = 3.5f;
    wall(lot, 0, 1, 1, 2, 1, 16);
    wall(lot, 1, 1, 1, 2, 1, 24);
    LotViewOptions down;
    down.wallMode = 2;
    const Walls w = buildWalls(lot, down);
    const MeshData& top = w.mesh(kTop);
    // The top stays 0.15 below the floor above: 3.5 - 0.15 = 3.35. Level 1 has no floor above, so
    // a storey of 3 stands in for it: 3.5 + 3 - 0.15 = 6.35.
    EXPECT_FLOAT_EQ(top.positions[0].z, 3.35f);
    EXPECT_FLOAT_EQ(top.positions[6].z, 3.5f + 2.85f) << "no level above: a storey up";
    EXPECT_FLOAT_EQ(top.positions[0].y, 1) << "no thickness";
    EXPECT_TRUE(w.lowered.empty());
    // v counts storeys of 3 down from the next floor, not from the wall's own top: 3.35 / 3 + 0.15
    // / 3 = 3.5 / 3.
    EXPECT_FLOAT_EQ(w.mesh("wall:paint").uvs[3].y, 3.35f / 3 + 0.05f);
}

TEST(WallMeshes, AWallWithoutMaterialsIsNotListedAndLeavesItsNeighbourFree) {
    Lot lot = wallLot();
    wall(lot, 0, 1, 1, 2, 1);
    wall(lot, 0, 2, 1, 3, 1, 1, 0xFFFF, 7);  // neither id has a material
    const Walls w = buildWalls(lot);
    // The second wall brings no top either, and the first wall's end at (2, 1) is capped as if
    // nothing stood there. The two charts are the first wall's two sides.
    EXPECT_EQ(w.mesh(kTop).positions.size(), 6u);
    EXPECT_EQ(w.mesh("wall:paint").positions.size(), 2u * 8 + 2 * 4) << "both ends capped";
    EXPECT_EQ(w.layout.charts.size(), 2u);
}

TEST(WallMeshes, FenceSegmentsOfUnknownFencesAreCountedOnce) {
    Lot lot = wallLot();
    // Types alternate, 0x1000 for i = 0, 2, 4 and 0x1001 for i = 1, 3, so listing 0x1000 in the
    // catalog leaves two unknown segments of the five.
    for (int i = 0; i < 5; ++i) wall(lot, 0, float(i), 0, float(i + 1), 0, 0x1000 + uint32_t(i % 2));
    const Walls w = buildWalls(lot);
    EXPECT_EQ(w.warnings, std::vector<std::string>{"5 fence segments of unknown fences (drawn as the default fence)"});
    EXPECT_TRUE(w.meshes.empty()) << "fences are models unless half walls";

    BuildCatalog catalog;
    catalog.fences[0x1000] = {"rail", "", "post", true};
    const Walls half = buildWalls(lot, {}, catalog);
    EXPECT_EQ(half.warnings, std::vector<std::string>{"2 fence segments of unknown fences (drawn as the default fence)"});
    EXPECT_FLOAT_EQ(half.mesh(kTop).positions[0].z, 1.025f - 0.01f) << "a half wall";
}

TEST(WallMeshes, WallsOfBadCoordinatesAreSkipped) {
    Lot lot = wallLot();
    wall(lot, 0, NAN, 1, 2, 1);
    wall(lot, 0, 1, 1, 2e9f, 1);
    wall(lot, 0, 1, 2, 2, 2);
    const Walls w = buildWalls(lot);
    EXPECT_EQ(w.mesh(kTop).positions.size(), 6u);
}

// A window item over the wall (2, 2)-(3, 2), its mask resources in an index.
struct MaskedWall {
    Lot lot = wallLot();
    // The item stands at the middle of the wall, which reaches half a tile to either side of it,
    // so side 0 asks for the suffix _0_0_0_s.
    std::vector<WallMaskItem> items{{"win", 2.5f, 2, 0, 1, 0}};
    test::MemoryIndex index{{test::standardMaterialResource("win_0_0_0_s_wallmask", "hole", {{"dvMirrorWallMask", "true"}}),
                             test::textureResource("hole", test::wallHoleTexture(0.25f, 0.75f, 1, 2))}};
    MaskedWall() { wall(lot, 0, 2, 2, 3, 2, 1, 1, 1); }
};

TEST(WallMeshes, AWindowCutsTheSideItsMaskNames) {
    MaskedWall m;
    const Walls w = buildWalls(m.lot, {}, {}, m.items, *m.index.index);
    ASSERT_EQ(w.masks.size(), 1u) << "side 1 asks for \"_0_0_0_n\", which the index lacks";
    // The keys are mesh names with the mask's number added, and the values index the masks list.
    // The side and the top of the wall share mask 0.
    EXPECT_EQ(w.maskIndices, (std::map<std::string, int>{{"wall:paint#mask0", 0}, {"walltop:wall_top 2x#mask0", 0}}));
    EXPECT_EQ(w.mesh("wall:paint#mask0").positions.size(), 8u + 4);
    EXPECT_EQ(w.mesh("wall:paint").positions.size(), 8u + 4) << "side 1 and its end cap";
    const MaskImage& mask = w.masks[0];
    EXPECT_EQ(mask.width, 16u);
    EXPECT_TRUE(mask.explicitProjection);
    EXPECT_EQ(mask.texels[0], 255);
    // Mirrored: u runs 1 to 0 from the side's first point (x = 2) to its last.
    const auto at = [&](int row, float x, float y, float z) {
        // Row 0 gives u and row 1 gives v, each as a weighted sum of the lot position plus a
        // constant.
        const auto& r = mask.rows[size_t(row)];
        return r[0] * x + r[1] * y + r[2] * z + r[3];
    };
    EXPECT_NEAR(at(0, 2, 1.925f, 0), 1, 1e-5);
    EXPECT_NEAR(at(0, 3, 1.925f, 0), 0, 1e-5);
    EXPECT_NEAR(at(1, 2.5f, 1.925f, -0.01f), 1, 1e-5) << "v = 1 at the bottom";
    EXPECT_NEAR(at(1, 2.5f, 1.925f, 2.99f), 0, 1e-5);
}

TEST(WallMeshes, ASlopedWallsHoleTakesItsBottomAgainstTheFace) {
    MaskedWall m;
    m.lot.elevations[3 * 7 + 2] = 0.6f;  // corner (3, 2): the wall's end stands higher
    const Walls w = buildWalls(m.lot, {}, {}, m.items, *m.index.index);
    ASSERT_EQ(w.masks.size(), 1u);
    const auto& r = w.masks[0].rows[1];
    // The face's bottom climbs from -0.01 at x = 2 to 0.59 at x = 3, while the line v = 1 falls
    // from 0.59 to -0.01, so the hole's bottom slopes the opposite way to the wall's.
    const auto v = [&](float x, float z) { return r[0] * x + r[1] * 1.925f + r[2] * z + r[3]; };
    // v is 1 at the last point's bottom over the first point, and at the first's over the last.
    EXPECT_NEAR(v(2, 0.6f - 0.01f), 1, 1e-5);
    EXPECT_NEAR(v(3, 0 - 0.01f), 1, 1e-5);
}

}  // namespace
}  // namespace qvt
