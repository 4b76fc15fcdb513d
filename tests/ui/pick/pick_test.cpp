/*
 * Drops rays on small squares and boxes and checks which object id, or which distance, comes back.
 * The first tests build pick meshes and alpha masks directly; the PickLot tests register such
 * meshes, plain boxes or live models with a PickTargets and call pickRay, where 0 stands for no
 * hit. Targets and hooks stay set from one pickRay to the next, so the order of lines within a
 * test matters. The last two tests check the triangle hierarchy and the matrix inverse on their
 * own.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "res/warn_once.h"
#include "scene/matrix.h"
#include "tests/support/house_scene.h"
#include "tests/support/scene_fixtures.h"
#include "tests/vm/interaction_fixture.h"
#include "ui/pick/pick_bvh.h"
#include "ui/pick/pick_mesh_builder.h"
#include "ui/pick/pick_targets.h"

namespace qvt {
namespace {

using vm::testing::queue_lot::QueueLot;

// A horizontal square at height z from (x0, y0) to (x1, y1), texture 0..1 across it.
MeshData square(float x0, float y0, float x1, float y1, float z, std::string name = "body") {
    MeshData mesh;
    mesh.name = std::move(name);
    // The corners run counterclockwise seen from above, and both triangles share the diagonal from
    // a to c. On a square from (0, 0), points with x > y lie in the first triangle and points with
    // y > x in the second.
    const uint32_t a = mesh.addVertex({x0, y0, z}, {0, 0, 1}, 0, 0);
    const uint32_t b = mesh.addVertex({x1, y0, z}, {0, 0, 1}, 1, 0);
    const uint32_t c = mesh.addVertex({x1, y1, z}, {0, 0, 1}, 1, 1);
    const uint32_t d = mesh.addVertex({x0, y1, z}, {0, 0, 1}, 0, 1);
    mesh.addTriangle(a, b, c);
    mesh.addTriangle(a, c, d);
    return mesh;
}

// Pairs materials with meshes by position; a mesh past the end of the materials list gets "plain".
ObjectModel modelOf(std::vector<MeshData> meshes, std::vector<std::string> materials = {}) {
    ObjectModel model;
    for (size_t i = 0; i < meshes.size(); ++i) {
        ObjectModel::Part part;
        part.partName = meshes[i].name;
        part.materialName = i < materials.size() ? materials[i] : "plain";
        part.mesh = std::move(meshes[i]);
        model.parts.push_back(std::move(part));
    }
    return model;
}

std::shared_ptr<const PickMesh> meshOf(float x0, float y0, float x1, float y1, float z) {
    return buildPickMesh(modelOf({square(x0, y0, x1, y1, z)}), nullptr);
}

constexpr simd_float3 kDown{0, 0, -1};
// Corners for targets whose mesh's bounds replace them.
constexpr simd_float4 kLo{0, 0, 0, 0}, kHi{1, 1, 1, 0};
// Starts at z = 10, so a ray along kDown meets a surface at height z after 10 - z: a square at 1
// is hit at 9.
simd_float3 above(float x, float y) { return {x, y, 10}; }

TEST(PickMesh, KeepsStandingPartsOverDecalsAndNeverShadows) {
    // A decal 0.01 high beside a table: only the table. Decals alone: all of them.
    const ObjectModel table = modelOf({square(0, 0, 2, 2, 0.01f, "rug"), square(0, 0, 1, 1, 0.8f, "table")});
    const auto mesh = buildPickMesh(table, nullptr);
    ASSERT_TRUE(mesh);
    // A pick mesh repeats the corners for each triangle, so one square makes 2 * 3 = 6 positions
    // instead of the 4 of its MeshData. With the rug kept there would be 12.
    EXPECT_EQ(mesh->positions.size(), 6u);
    EXPECT_FLOAT_EQ(mesh->boundsMin.z, 0.8f);
    const auto decals = buildPickMesh(modelOf({square(0, 0, 2, 2, 0.01f), square(3, 3, 4, 4, 0.0f)}), nullptr);
    ASSERT_TRUE(decals);
    EXPECT_EQ(decals->positions.size(), 12u);
    // A shadow by mesh name in any case, or by material, is never pickable.
    EXPECT_FALSE(buildPickMesh(modelOf({square(0, 0, 1, 1, 1, "Shadow_Plane")}), nullptr));
    const auto shaded = buildPickMesh(modelOf({square(0, 0, 1, 1, 1), square(0, 0, 1, 1, 2)}, {"a", "GroundShadow"}), nullptr);
    ASSERT_TRUE(shaded);
    EXPECT_EQ(shaded->positions.size(), 6u);
    // Triangles naming vertices that do not exist are left out.
    MeshData broken = square(0, 0, 1, 1, 1);
    // The square has vertices 0 to 3, so 9 is out of range. triangleMasks has one entry a triangle
    // and so counts those kept.
    broken.indices.insert(broken.indices.end(), {0, 1, 9});
    const auto kept = buildPickMesh(modelOf({broken}), nullptr);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->triangleMasks.size(), 2u);
}

TEST(PickMesh, MaskCellsHoldTheHighestAlphaOfTheirBlock) {
    // The 256 columns shrink to 64 cells of 4 columns, while the 16 rows stay. Column 6 falls in
    // cell 6 / 4 = 1, whose single 200 among zeros must come through undiluted.
    RgbaImage image{256, 16, std::vector<uint8_t>(256 * 16 * 4, 0)};
    image.pixels[(3 * 256 + 6) * 4 + 3] = 200;  // row 3, column 6: cell (1, 3)
    const PickAlphaMask mask = makePickAlphaMask(image, 127);
    EXPECT_EQ(mask.width, 64u);
    EXPECT_EQ(mask.height, 16u);
    EXPECT_EQ(mask.texels[3 * 64 + 1], 200);
    EXPECT_EQ(mask.texels[3 * 64 + 2], 0);
    EXPECT_EQ(mask.texels[3 * 64 + 0], 0);
}

TEST(PickMesh, AlphaTestedMaterialsGetTheirTexturesMask) {
    resetPickMaskCacheForTesting();
    // Left half transparent, right half opaque.
    RgbaImage image{8, 8, std::vector<uint8_t>(8 * 8 * 4, 255)};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) image.pixels[static_cast<size_t>((y * 8 + x) * 4 + 3)] = 0;
    test::MemoryIndex index({test::textureResource("leaf", image),
                             test::standardMaterialResource("leafy", "leaf", {{"stdMatAlphaTestEnabled", "true"}})});
    ObjectModel model = modelOf({square(0, 0, 1, 1, 1)}, {"leafy"});
    MaterialDefinition definition;
    definition.properties = {{"stdMatBaseTextureName", "leaf"}, {"stdMatAlphaTestEnabled", "true"}};
    model.materials["leafy"] = definition;
    const auto mesh = buildPickMesh(model, index.index.get());
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->masks.size(), 1u);
    EXPECT_EQ(mesh->masks[0].threshold, 127);
    // The texture spans the square once, so x = 0.2 reads column 1 of 8, alpha 0, and the ray
    // passes through; x = 0.8 reads column 6, alpha 255, and hits.
    EXPECT_FALSE(rayHitsPickMesh(*mesh, above(0.2f, 0.5f), kDown));
    ASSERT_TRUE(rayHitsPickMesh(*mesh, above(0.8f, 0.5f), kDown));
    EXPECT_FLOAT_EQ(*rayHitsPickMesh(*mesh, above(0.8f, 0.5f), kDown), 9.0f);
    // Without alpha test, no mask.
    model.materials["leafy"].properties = {{"stdMatBaseTextureName", "leaf"}};
    // The material in the index still has the alpha test on; the definition in the model is the
    // one that counts.
    EXPECT_TRUE(buildPickMesh(model, index.index.get())->masks.empty());
}

TEST(PickMesh, AMissingTextureIsNoMaskReportedOnce) {
    resetPickMaskCacheForTesting();
    resetReportOnceForTesting();
    test::MemoryIndex index({});
    ObjectModel model = modelOf({square(0, 0, 1, 1, 1)}, {"m"});
    model.materials["m"].properties = {{"stdMatBaseTextureName", "gone"}, {"stdMatAlphaTestEnabled", "true"}};
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(pickPartTexture(model, "m", index.index.get()));
    EXPECT_FALSE(pickPartTexture(model, "m", index.index.get()));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Presence is checked first, since the comparison below also holds when the name is missing
    // and both searches return npos.
    EXPECT_NE(err.find("gone_txtr"), std::string::npos);
    EXPECT_EQ(err.find("gone_txtr"), err.rfind("gone_txtr"));
}

// A lot with two objects known by id, a() and b(). picker is built from lot.vm(), so lot has to be
// declared before it.
struct PickLot : ::testing::Test {
    QueueLot lot;
    PickTargets picker{&lot.vm()};
    int16_t a() { return lot.target->id; }
    int16_t b() { return lot.plain->id; }
};

TEST_F(PickLot, TargetsNeedTheirObjectAndABox) {
    picker.addPickTarget(99, {0, 0, 0}, {1, 1, 1}, nullptr);
    picker.addPickTarget(a(), {1, 1, 1}, {1, 1, 1}, nullptr);
    EXPECT_FALSE(picker.hasPickTarget(99));
    EXPECT_FALSE(picker.hasPickTarget(a()));
    picker.addPickTargetAt(a(), {0, 0, 0}, {1, 1, 1}, placementMatrix({0, 0, 0, 1}, {5, 0, 0}), nullptr);
    ASSERT_TRUE(picker.hasPickTarget(a()));
    EXPECT_FLOAT_EQ(picker.pickTargets()[0].worldMin.x, 5);
    EXPECT_EQ(picker.pickRay(above(5.5f, 0.5f), kDown), a());
    EXPECT_EQ(picker.pickRay(above(0.5f, 0.5f), kDown), 0);
}

TEST_F(PickLot, FollowingTargetsArePickedOnlyWhereTheHookPlacesThem) {
    // addPickTarget stores no placement, unlike addPickTargetAt, so the target cannot be hit until
    // transformHook gives one, and then stands where the hook says.
    picker.addPickTarget(a(), kLo, kHi, meshOf(0, 0, 1, 1, 1));
    EXPECT_EQ(picker.pickRay(above(0.5f, 0.5f), kDown), 0);  // no placement yet
    picker.transformHook = [&](int16_t) { return std::optional(placementMatrix({0, 0, 0, 1}, {3, 0, 0})); };
    EXPECT_EQ(picker.pickRay(above(0.5f, 0.5f), kDown), 0);
    EXPECT_EQ(picker.pickRay(above(3.5f, 0.5f), kDown), a());
    picker.idFilter = [](int16_t) { return false; };
    EXPECT_EQ(picker.pickRay(above(3.5f, 0.5f), kDown), 0);
}

TEST_F(PickLot, TiesGoToTheFirstTestedAndBoxesNeedAClearLead) {
    const simd_float4x4 identity;
    picker.addPickTargetAt(a(), kLo, kHi, identity, meshOf(0, 0, 1, 1, 1));
    picker.addPickTargetAt(b(), kLo, kHi, identity, meshOf(0, 0, 1, 1, 1));
    EXPECT_EQ(picker.pickRay(above(0.5f, 0.5f), kDown), a());
    // A plain box 0.00005 nearer than the mesh does not take the pick over; 0.01 does.
    PickTargets boxes(&lot.vm());
    boxes.addPickTargetAt(a(), kLo, kHi, identity, meshOf(0, 0, 1, 1, 1));
    // Its top gives a distance of 8.99995 against the mesh's 9, a lead too small to count; the
    // 1.01 below gives 8.99, which is enough.
    boxes.addPickTargetAt(b(), {0, 0, 0}, {1, 1, 1.00005f}, identity, nullptr);
    EXPECT_EQ(boxes.pickRay(above(0.5f, 0.5f), kDown), a());
    PickTargets nearer(&lot.vm());
    nearer.addPickTargetAt(a(), kLo, kHi, identity, meshOf(0, 0, 1, 1, 1));
    nearer.addPickTargetAt(b(), {0, 0, 0}, {1, 1, 1.01f}, identity, nullptr);
    EXPECT_EQ(nearer.pickRay(above(0.5f, 0.5f), kDown), b());
}

TEST_F(PickLot, TheFloorPointBoundsThePick) {
    // The mesh is hit at distance 5. pickHook returns the floor's distance: at 3 the mesh lies
    // well behind it, at 4.97 just 0.03 behind, which is tolerated.
    picker.addPickTargetAt(a(), kLo, kHi, simd_float4x4{}, meshOf(0, 0, 1, 1, 5));
    picker.pickHook = [](simd_float3, simd_float3) { return std::optional(3.0f); };  // floor at z = 7
    EXPECT_EQ(picker.pickRay(above(0.5f, 0.5f), kDown), 0);
    picker.pickHook = [](simd_float3, simd_float3) { return std::optional(4.97f); };  // within 0.05
    EXPECT_EQ(picker.pickRay(above(0.5f, 0.5f), kDown), a());
    picker.boxFilter = [](simd_float3, simd_float3) { return false; };
    EXPECT_EQ(picker.pickRay(above(0.5f, 0.5f), kDown), 0);
}

TEST_F(PickLot, TheWidenedSearchCatchesSmallObjectsOnly) {
    // A ray 0.03 beside a small square finds it through a tilted ray (0.045 off at 10).
    picker.addPickTargetAt(a(), kLo, kHi, simd_float4x4{}, meshOf(1, 0, 1.1f, 0.1f, 0));
    EXPECT_EQ(picker.pickRay(above(0.97f, 0.05f), kDown), a());
    // From 0.9 a tilt of 0.045 reaches x = 0.945, short of the square's edge at 1; from 0.97 it
    // reaches 1.015.
    EXPECT_EQ(picker.pickRay(above(0.9f, 0.05f), kDown), 0);
    // Larger than 2 on a side: not by the widened search.
    PickTargets large(&lot.vm());
    large.addPickTargetAt(a(), kLo, kHi, simd_float4x4{}, meshOf(1, 0, 4, 3, 0));
    EXPECT_EQ(large.pickRay(above(0.97f, 0.05f), kDown), 0);
    EXPECT_EQ(large.pickRay(above(1.5f, 0.5f), kDown), a());
}

TEST_F(PickLot, BoxTargetsTakeNoPartInTheWidenedSearch) {
    // The exact ray hits b's box at 5; a tilted one a small mesh at 5.1: the small object wins.
    picker.setPickBox(b(), {-1, -1, 0}, {1, 1, 5}, nullptr);
    // At distance 5.1 the tilt is worth about 0.045 * 5.1 / 10 = 0.023, enough to reach the mesh's
    // edge at 0.015, which the exact ray at x = 0 misses.
    picker.addPickTargetAt(a(), kLo, kHi, simd_float4x4{}, meshOf(0.015f, -0.05f, 0.115f, 0.05f, 4.9f));
    EXPECT_EQ(picker.pickRay(above(0, 0), kDown), a());
    // Far from it, the box.
    EXPECT_EQ(picker.pickRay(above(-0.5f, -0.5f), kDown), b());
    // Equal corners remove the box; the pick falls back to the list target.
    picker.setPickBox(b(), {}, {}, nullptr);
    EXPECT_EQ(picker.pickRay(above(-0.5f, -0.5f), kDown), 0);
    picker.addPickTargetAt(b(), {-1, -1, 0}, {-0.2f, -0.2f, 1}, simd_float4x4{}, nullptr);
    EXPECT_EQ(picker.pickRay(above(-0.5f, -0.5f), kDown), b());
}

TEST_F(PickLot, PickBoxesSwitchPicksEveryObjectByItsBox) {
    // The mesh covers only the corner of its box; the ray misses the mesh but not the box.
    auto mesh = std::make_shared<PickMesh>(*meshOf(0, 0, 0.2f, 0.2f, 1));
    // The bounds now reach to 1 while the triangles end at 0.2, so at 0.7 the two ways of picking
    // give different answers.
    mesh->boundsMax = {1, 1, 1, 0};
    picker.addPickTargetAt(a(), kLo, kHi, simd_float4x4{}, mesh);
    picker.boxesOnly = true;
    EXPECT_EQ(picker.pickRay(above(0.7f, 0.7f), kDown), a());
    picker.boxesOnly = false;
    EXPECT_EQ(picker.pickRay(above(0.7f, 0.7f), kDown), 0);
}

TEST_F(PickLot, LiveModelsArePickedByTheirPosedTriangles) {
    // With a model given, a hit on the box is not enough; the model's triangles decide. The shadow
    // square covers (0.9, 0.9), so a hit there would mean it was kept.
    ObjectModel body = modelOf({square(0, 0, 0.5f, 0.5f, 1.5f), square(0, 0, 2, 2, 0.01f, "groundshadow")});
    picker.setPickBox(a(), {-1, -1, 0}, {1, 1, 2}, &body);
    EXPECT_EQ(picker.pickRay(above(0.25f, 0.25f), kDown), a());
    EXPECT_EQ(picker.pickRay(above(-0.5f, -0.5f), kDown), 0);  // in the box, beside the triangles
    EXPECT_EQ(picker.pickRay(above(0.9f, 0.9f), kDown), 0);    // only the shadow there
    // Posed elsewhere, refitted on the next use of a fresh box.
    for (simd_float3& p : body.parts[0].mesh.positions) p.x -= 0.75f;
    // The square now spans x from -0.75 to -0.25. Setting the box again is what makes the picker
    // take up the new pose.
    picker.setPickBox(a(), {-1, -1, 0}, {1, 1, 2}, &body);
    EXPECT_EQ(picker.pickRay(above(-0.5f, 0.25f), kDown), a());
    EXPECT_EQ(picker.pickRay(above(0.25f, 0.25f), kDown), 0);
}

TEST_F(PickLot, ATopologyThatHashesAlikeIsBuiltAnew) {
    ObjectModel body = modelOf({square(0, 0, 0.5f, 0.5f, 1.5f)});
    picker.setPickBox(a(), {-1, -1, 0}, {1, 1, 2}, &body);
    EXPECT_EQ(picker.pickRay(above(0.25f, 0.4f), kDown), a());
    // 31 more vertices and one index fewer hash alike: the second triangle is gone.
    const uint64_t before = pickTopologyHash(body);
    MeshData& mesh = body.parts[0].mesh;
    for (int i = 0; i < 31; ++i) mesh.positions.push_back({});
    // Five indices make one whole triangle, (a, b, c); the two left over are ignored. The added
    // vertices are named by no index.
    mesh.indices.pop_back();
    ASSERT_EQ(pickTopologyHash(body), before);
    picker.setPickBox(a(), {-1, -1, 0}, {1, 1, 2}, &body);
    EXPECT_EQ(picker.pickRay(above(0.1f, 0.4f), kDown), 0);
    EXPECT_EQ(picker.hierarchies().at(&body).triangles.size(), 1u);
    EXPECT_EQ(picker.pickRay(above(0.4f, 0.1f), kDown), a());
}

TEST(PickBvh, LeavesHoldAtMostEightTrianglesAndRaysFindTheNearest) {
    std::vector<MeshData> meshes;
    // Squares 0.9 wide, one unit apart, leave gaps of 0.1, and their heights run 0, 1, 2 in turn.
    // At x = 5.5 the square i = 5 lies at height 2 and is hit at 8; x = 5.95 falls in a gap.
    for (int i = 0; i < 20; ++i) meshes.push_back(square(static_cast<float>(i), 0, i + 0.9f, 1, static_cast<float>(i % 3)));
    const ObjectModel model = modelOf(std::move(meshes));
    const PickBvh bvh = buildPickBvh(model);
    EXPECT_EQ(bvh.triangles.size(), 40u);
    for (const PickBvh::Node& node : bvh.nodes) EXPECT_LE(node.count, 8u);
    const auto hit = bvh.raycast(model, above(5.5f, 0.5f), kDown);
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(*hit, 10 - 5 % 3);
    EXPECT_FALSE(bvh.raycast(model, above(5.95f, 0.5f), kDown));
}

TEST(Mat4, InverseUndoesAPlacement) {
    // A quarter turn about z, then a move by (1, 2, 3): the point (0.5, -2, 4) turns to (2, 0.5,
    // 4) and lands on (3, 2.5, 7). The inverse has to undo the move before the turn.
    const simd_float4x4 m = placementMatrix({0, 0, 0.7071068f, 0.7071068f}, {1, 2, 3});
    const simd_float3 p = m4::point(Mat4::inverse(m), m4::point(m, {0.5f, -2, 4}));
    EXPECT_NEAR(p.x, 0.5f, 1e-5f);
    EXPECT_NEAR(p.y, -2, 1e-5f);
    EXPECT_NEAR(p.z, 4, 1e-5f);
}

}  // namespace
}  // namespace qvt
