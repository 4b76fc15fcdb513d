// End to end: the house of tests/support/house_scene.h as a lot package and a game folder
// (catalog scripts, Terrain.ini, a package of materials, textures and property sets),
// through readLot, readBuildCatalog and buildLotScene, then drawn.
#include <gtest/gtest.h>

#include <cstdlib>

#include "lot/house/build_catalog.h"
#include "lot/house/read_lot.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/meshes/wall_masks.h"
#include "render/lightmap/light_map_layout.h"
#include "res/resource_index.h"
#include "media/image.h"
#include "render/renderer.h"
#include "tests/render/probe_support.h"
#include "tests/support/house_scene.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

struct GameFolder {
    test::TempDir dir{"qvt-lot-scene"};
    fs::path data = dir / "DVData/Res";
    test::HouseScene house = test::houseScene(true);
    fs::path lotFile = test::writePackage(dir / "Lots/lot.package", house.lotResources);
    std::unique_ptr<ResourceIndex> index;

    GameFolder() {
        test::writeCatalogFiles(data, house.catalog);
        const fs::path game = test::writePackage(data / "Objects/house.package", house.gameResources);
        index = std::make_unique<ResourceIndex>(std::vector<fs::path>{game}, nullptr);
    }
};

// The scene as the lot scene builds it: the lot read from its package, the catalog from
// the folder.
struct BuiltHouse {
    GameFolder folder;
    Lot lot;
    BuildCatalog catalog;
    ObjectModel model;
    LotLightMapLayout layout;
    LotSceneCache cache;

    BuiltHouse() {
        DbpfPackage package(folder.lotFile);
        lot = readLot(package);
        catalog = readBuildCatalog(*folder.index, folder.data);
        buildLotScene(model, lot, *folder.index, catalog, LotViewOptions{}, &layout, &cache);
    }
};

TEST(LotSceneEndToEnd, TheHouseBecomesItsPartsMaterialsAndMasks) {
    const BuiltHouse h;
    EXPECT_EQ(h.lot.warnings, std::vector<std::string>{});
    EXPECT_EQ(h.catalog.floorPatterns.at("floor_demo"), "demo_floor");
    EXPECT_EQ(h.catalog.fences.at(test::kHouseFence).post, "fence_demo_post");
    EXPECT_EQ(h.catalog.waterParameters.maxBeachWidth, 1.0f);

    struct Part {
        const char* name;
        const char* material;
        int mask;
        size_t vertices, triangles;
    } const expected[] = {
        {"terrain:terrain_demo", "terrain:terrain_demo", -1, 121, 192},  // the ground, a hole over the pool
        {"terrain:terrain_demo", "terrain:terrain_demo", -1, 160, 80},   // its skirt
        {"terrain:terrain-seabed-shallow", "terrain:terrain-seabed-shallow", 0, 121, 18},
        {"terrain:terrain-seabed-deep", "terrain:terrain-seabed-deep", 1, 121, 18},
        {"terrain:terrain-beach", "terrain:terrain-beach", 2, 121, 10},
        {"water:pool", "water:pool", -1, 36, 32},
        {"water:poollayer1", "water:poollayer1", -1, 36, 32},
        {"water:poollayer2", "water:poollayer2", -1, 36, 32},
        {"water:poollayer3", "water:poollayer3", -1, 36, 32},
        {"water:terrain", "water:terrain", -1, 36, 18},
        {"roof:roof_demo_top", "roof:roof_demo_top", -1, 384, 128},
        {"roof:roof_demo_edge", "roof:roof_demo_edge", -1, 128, 64},
        {"roof:roof_demo_trim", "roof:roof_demo_trim", -1, 128, 64},
        {"roof:roof_demo_under", "roof:roof_demo_under", -1, 384, 128},
        {"floor:demo_floor", "demo_floor", -1, 156, 52},  // the room and the pool's basement floor
        {"wall:demo_wall", "demo_wall", -1, 160, 80},
        {"wall:demo_wall#mask3", "demo_wall", 3, 8, 4},  // the door, outside and in
        {"wall:demo_wall#mask4", "demo_wall", 4, 8, 4},
        {"wall:demo_wall#mask5", "demo_wall", 5, 8, 4},  // the window
        {"wall:demo_wall#mask6", "demo_wall", 6, 8, 4},
        {"walltop:wall_top 2x", "wall_top 2x", -1, 60, 40},
        {"walltop:wall_top 2x#mask3", "wall_top 2x", 3, 6, 4},
        {"walltop:wall_top 2x#mask5", "wall_top 2x", 5, 6, 4},
    };
    ASSERT_EQ(h.model.parts.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const MeshPart& p = h.model.parts[i];
        SCOPED_TRACE(p.partName);
        EXPECT_EQ(p.partName, expected[i].name);
        EXPECT_EQ(p.materialName, expected[i].material);
        EXPECT_EQ(p.maskIndex, expected[i].mask);
        EXPECT_EQ(p.mesh.positions.size(), expected[i].vertices);
        EXPECT_EQ(p.mesh.indices.size(), 3 * expected[i].triangles);
        // The water's surfaces take the light map; the pool's deeper layers and the wall tops
        // are unlit.
        const bool lit = !p.partName.starts_with("water:poollayer") && !p.partName.starts_with("walltop:");
        EXPECT_EQ(p.mesh.uvs2.size(), lit ? p.mesh.positions.size() : 0);
    }
    // The pool's water stands 2.85 over its floor: 200 on the curve of Terrain.ini, which
    // stops at a depth of 1.
    const MeshPart& pool = h.model.parts[5];
    EXPECT_EQ(pool.mesh.ints, std::vector<int32_t>(36, static_cast<int32_t>(0xC8FFFFFFu)));
    EXPECT_EQ(h.model.materials.at("water:pool").property("qvLotSurface"), "true");
    EXPECT_EQ(h.model.materials.at("water:terrain").property("qvLotSurface"), "true");

    std::vector<std::string> materials;
    for (const auto& [name, m] : h.model.materials) materials.push_back(name + " " + m.type);
    EXPECT_EQ(materials, (std::vector<std::string>{
                             "demo_floor StandardMaterial", "demo_wall StandardMaterial",
                             "roof:roof_demo_edge StandardMaterial", "roof:roof_demo_top StandardMaterial",
                             "roof:roof_demo_trim StandardMaterial", "roof:roof_demo_under StandardMaterial",
                             "terrain:terrain-beach Terrain", "terrain:terrain-seabed-deep Terrain",
                             "terrain:terrain-seabed-shallow Terrain", "terrain:terrain_demo Terrain",
                             "wall_top 2x StandardMaterial", "water:pool PoolWaterSurface",
                             "water:poollayer1 PoolWaterLayer", "water:poollayer2 PoolWaterLayer",
                             "water:poollayer3 PoolWaterLayer", "water:terrain TerrainWater"}));
    EXPECT_EQ(h.model.materials.at("demo_wall").property("qvLotSurface"), "true");

    ASSERT_EQ(h.model.masks.size(), 7u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(h.model.masks[i].width, 41u) << "a paint grid point every quarter tile";
        EXPECT_FALSE(h.model.masks[i].explicitProjection);
    }
    for (size_t i = 3; i < 7; ++i) {
        EXPECT_EQ(h.model.masks[i].width, 16u);
        EXPECT_TRUE(h.model.masks[i].explicitProjection);
    }
    EXPECT_EQ(h.model.warnings, std::vector<std::string>{"1 fence segments of unknown fences (drawn as the default fence)"});
    EXPECT_EQ(h.cache.wallMaskItems.size(), 2u);
    EXPECT_EQ(h.layout.charts.size(), 24u);
    EXPECT_EQ(h.layout.lightSetNames, (std::vector<std::string>{"", "demo_floor", "demo_wall"}));
    EXPECT_NEAR(h.layout.lightSetTints[1].x, 170.0f / 255, 1e-5) << "the floor texture's mean";

    // The fences stand as models: rails and posts of the known fence, and the default
    // fence's for the unknown one.
    std::vector<std::string> warnings;
    std::vector<std::string> fences;
    for (const PlacedModel& m : placeFenceModels(h.lot, h.catalog, &warnings)) fences.push_back(m.modelName);
    EXPECT_EQ(fences, (std::vector<std::string>{"fence_demo_rail", "fence_demo_rail", "fence_demo_rail",
                                                "fence_default_rail", "fence_demo_post", "fence_demo_post",
                                                "fence_demo_post", "fence_demo_post", "fence_default_post"}));
    EXPECT_EQ(warnings, std::vector<std::string>{"1 fence posts of unknown fences (drawn as the default fence)"});
}

fs::path expectedImage() {
    const char* source = std::getenv("QVT_SOURCE_DIR");
    return fs::path(source ? source : QVT_SOURCE_DIR) / "tests/lot/meshes/expected/lot_scene.png";
}

// The model drawn from above the lot's low corner: the ground and its skirt, the pond with
// its beach, the pool, the room with the door's hole, the roof. tools/remake-images writes
// the expected picture anew; each run leaves its own in the temporary folder.
TEST(LotSceneEndToEnd, TheModelDrawsAsExpected) {
    const BuiltHouse h;
    auto r = test::offscreenRenderer(320, 240);
    LightSet set;
    set.ambient = {0.45f, 0.45f, 0.5f, 0};
    DirectionalLight sun;
    sun.direction = {0.4f, -0.5f, 0.77f, 0};
    sun.color = {0.6f, 0.6f, 0.55f, 0};
    set.directionalLights = {sun};
    r->setLightSets({set});
    testing::internal::CaptureStderr();
    r->addInstance(r->addModel(h.model, *h.folder.index, false), {});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "every texture is there";
    const simd_float3 eye{-3.5f, -5.5f, 10.5f};
    r->setCameraPosition({eye.x, eye.y, eye.z, 1});
    const RenderCamera camera = test::lookAtCamera(eye, {5.2f, 5.4f, 0}, 320.0f / 240.0f, 0.8f, 60);
    r->setViewMatrix(camera.view);
    r->setLotBottom(h.lot.bottomElevation());
    const RgbaImage image = r->renderToImage(320, 240, camera, {0.55f, 0.7f, 0.9f, 1});
    ASSERT_EQ(image.width, 320);
    const fs::path actual = fs::temp_directory_path() / "qvt-lot-scene.png";
    writePngFile(actual, image);
    if (std::getenv("QVT_REMAKE_IMAGES")) {
        fs::create_directories(expectedImage().parent_path());
        writePngFile(expectedImage(), image);
        return;
    }
    const auto expected = test::readPng(expectedImage());
    ASSERT_TRUE(expected) << "no " << expectedImage() << ": tools/remake-images makes it";
    ASSERT_EQ(expected->width, image.width);
    ASSERT_EQ(expected->height, image.height);
    for (const test::RegionMismatch& m : test::regionMismatches(image, *expected, 20, 15))
        ADD_FAILURE() << "region (" << m.x << ", " << m.y << ") channel " << m.channel << ", " << m.far
                      << " pixels far off; see " << actual;
    // The roof's red, the wall's cream and the ground's green where they stand; the pool and
    // the pond in the colours of water, not the white of a surface without a texture.
    EXPECT_GT(test::pixel(image, 160, 45).r, 2 * test::pixel(image, 160, 45).b);
    EXPECT_GT(test::pixel(image, 160, 190).g, test::pixel(image, 160, 190).r);
    const test::Rgba pool = test::pixel(image, 233, 131), pond = test::pixel(image, 73, 126);
    EXPECT_GT(pool.b, pool.r + 80) << test::text(pool);
    EXPECT_GT(pool.b, pool.g) << test::text(pool);
    EXPECT_GE(pond.b, pond.g) << test::text(pond);
    EXPECT_LT(pond.r, 150) << test::text(pond);
}

}  // namespace
}  // namespace qvt
