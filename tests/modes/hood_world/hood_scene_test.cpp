// The demo's neighborhood N001 drawn offscreen from its meshes, laid out as the
// neighborhood view lays them: the terrain flattened under its lots with its paints and
// lot 1's cells left out, lot 1's imposter ground over them, the roads, the water, the tree
// and the rock by their models, lot 1's imposter shaded by the terrain's light, all lit by
// the light map on slots 0 and 1. The frame and the light map are compared with their
// expected pictures; tools/remake-images writes them anew.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "media/image.h"
#include "modes/hood_world/light_map.h"
#include "modes/hood_world/lot_imposter.h"
#include "modes/hood_world/road_model.h"
#include "modes/hood_world/terrain_light.h"
#include "modes/hood_world/terrain_model.h"
#include "render/lightmap/lighting_states.h"
#include "render/renderer.h"
#include "res/resource_index.h"
#include "scene/matrix.h"
#include "scene/texture.h"
#include "tests/render/probe_support.h"
#include "tests/support/hood_world_builder.h"
#include "tests/support/image_compare.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/hood_world.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

// Fixed, because it decides which paint variants the terrain gets; another seed would draw a frame
// that no longer matches the expected picture.
constexpr uint32_t kSeed = 0x5EED;
constexpr int kWidth = 320, kHeight = 240;

// Builds the unit quaternion of a turn about z, which needs half the angle in radians: degrees x
// pi / 360. For 90 degrees both sine and cosine are 0.707.
simd_float4x4 aboutZ(float degrees, const simd_float3& at) {
    const float half = degrees * std::numbers::pi_v<float> / 360;
    return placementMatrix({0, 0, std::sin(half), std::cos(half)}, at);
}

// The lot's placement: turned by its facing, its lowest corner on its cells, lifted to its
// ground and the imposter's offset.
simd_float4x4 lotTransform(const LotInfo& lot, float zOffset, WorldRect& rect) {
    // Cells are 10 units wide. A lot 4 by 3 with facing 1 turns by -90 degrees, so its corners
    // span x 0 to 30 and y -40 to 0; subtracting that lowest corner shifts it up by 40 and puts it
    // back on its cells. With an odd facing width and depth trade places in the rectangle.
    const int f = lot.facing & 3;
    const float w = 10.0f * static_cast<float>(lot.width), d = 10.0f * static_cast<float>(lot.depth);
    const simd_float4x4 turn = aboutZ(-90.0f * static_cast<float>(f), {});
    float mx = 1e30f, my = 1e30f;
    for (const simd_float3 c : {simd_float3{0, 0, 0}, {w, 0, 0}, {0, d, 0}, {w, d, 0}}) {
        const simd_float3 p = m4::point(turn, c);
        mx = std::min(mx, p.x), my = std::min(my, p.y);
    }
    const float x0 = 10.0f * static_cast<float>(lot.x), y0 = 10.0f * static_cast<float>(lot.y);
    const bool odd = f & 1;
    rect = {x0, y0, x0 + (odd ? d : w), y0 + (odd ? w : d)};
    return aboutZ(-90.0f * static_cast<float>(f), {x0 - mx, y0 - my, lot.floatValue + zOffset});
}

// Does all the work in its constructor and keeps what the test compares: the frame, the light map
// and the terrain's messages. The directory is declared before the game path because that path is
// initialized from it.
struct DemoScene {
    test::TempDir dir{"qvt-hood-scene"};
    fs::path game = dir / "game";
    RgbaImage frame, lightMap;
    std::vector<std::string> messages;

    DemoScene() {
        demo::writeDemoGame(game);
        const fs::path data = demo::dataFolder(game);
        const test::LoadedWorld world(demo::neighborhoodFolder(game));
        const TerrainConfig config = loadTerrainConfig(game / "DVData/Sys");
        // Copied before the lots flatten the terrain: decorations stand on the original heights,
        // while the meshes and the light map use the flattened ones.
        const Terrain unflattened = world.terrain;
        Terrain terrain = world.terrain;
        terrain.flattenUnderLots(world.hood.lots, world.occupants);

        const ResourceIndex index(data, "en");
        const LightingStates states = loadLightingStates(data / "Lights/Lighting.txt");
        const LightingState* lighting = states.state("neighbourhood");
        // Thrown, since a fatal gtest assertion cannot be used in a constructor; gtest reports the
        // exception as a failed test.
        if (!lighting) throw std::runtime_error("no neighbourhood lighting");
        const auto image = index.load({type::IMG, demo::kHoodLightMapGroup, demo::kHoodLightMapInstance, 0});
        // A missing or undecodable picture gives an empty image here, so it shows up as a
        // difference in the compared pictures and not as an exception at this line.
        const RgbaImage directions = image ? decodeImage(*image).value_or(RgbaImage{}) : RgbaImage{};
        const auto gradientRef = index.findByName(std::string(demo::kUnderwaterGradient) + "_txtr", type::TXTR);
        const RgbaImage gradient =
            gradientRef ? loadTextureImage(index.readEntry(*gradientRef), &index) : RgbaImage{};

        auto renderer = test::offscreenRenderer(kWidth, kHeight);
        renderer->setLighting(*lighting);
        // One map serves both the terrain and the lot's ground, so the same seed governs the
        // paints of the two.
        const VariantMap variants(terrain, config, kSeed);

        // Lot 1: its imposter, and its ground, which hides the terrain's cells under it.
        const Lot& lot = *world.hood.lot(demo::kLotId);
        // Filled in by the call below; the shadow and the light sample later depend on it.
        WorldRect rect;
        const simd_float4x4 placement = lotTransform(lot.info, config.imposterZOffset, rect);
        const ResourceIndex lotIndex(std::vector<fs::path>{lot.packagePath}, &index);
        ObjectModel imposter = loadObjectModel(lotIndex, "#0xFFFFFFFF!imposter_cres");
        MeshData ground;
        for (const ObjectModel::Part& part : imposter.parts) {
            const auto material = imposter.materials.find(part.materialName);
            // Only the ground parts of the imposter are gathered; the rest, such as a part whose
            // material is not found, is left out.
            if (material == imposter.materials.end() || material->second.type != "ImposterTerrainMaterial") continue;
            // Taken before this part's vertices are added. If earlier parts gave 12 vertices, this
            // part's index 0 becomes 12 in the joined mesh.
            const auto base = static_cast<uint32_t>(ground.positions.size());
            for (const simd_float3& p : part.mesh.positions) {
                simd_float3 q = m4::point(placement, p);
                // The placement lifted the vertices by the imposter's offset; taking it off again
                // lays the ground at the lot's own height.
                q.z -= config.imposterZOffset;
                ground.positions.push_back(q);
            }
            for (const uint32_t i : part.mesh.indices) ground.indices.push_back(base + i);
        }
        const bool odd = lot.info.facing & 1;
        const uint32_t extentX = odd ? lot.info.depth : lot.info.width, extentY = odd ? lot.info.width : lot.info.depth;
        // One byte for each terrain cell, row by row, with 1 for a cell the terrain mesh leaves
        // out.
        std::vector<uint8_t> covered(size_t{terrain.cellsX} * terrain.cellsY, 0);
        // An expectation and not a branch: the cells are marked below in either case, so the
        // demo's lot must be one whose ground hides the terrain.
        EXPECT_TRUE(hidesTerrain(ground.positions.size(), extentX, extentY));
        // A half-open range of cells, which each road edge below shortens by one row, so that the
        // terrain still draws under the road.
        int64_t cx0 = lot.info.x, cy0 = lot.info.y, cx1 = cx0 + extentX, cy1 = cy0 + extentY;
        // The road-edge bits are in the lot's own orientation: turned by its facing from it.
        for (int k = 0; k < 4; ++k) {
            if (!((lot.info.roadEdges >> k) & 1)) continue;
            // With facing and orientation both 3 and edge bit 3, the sum is 3 and the row of
            // lowest y is kept. The mask also wraps negative differences: facing 0, orientation 3
            // and bit 0 give -3, which becomes 1.
            switch ((lot.info.facing - lot.info.orientation + k) & 3) {
                case 0: ++cx0; break;
                case 1: --cy1; break;
                case 2: --cx1; break;
                default: ++cy0; break;
            }
        }
        // Stops at the terrain's far edges, since a larger x would mark a cell of the next row and
        // a larger y would write past the vector.
        for (int64_t y = cy0; y < std::min<int64_t>(cy1, terrain.cellsY); ++y)
            for (int64_t x = cx0; x < std::min<int64_t>(cx1, terrain.cellsX); ++x)
                covered[static_cast<size_t>(y * terrain.cellsX + x)] = 1;

        const auto add = [&](const ObjectModel& model, const ResourceIndex& from, const simd_float4x4& at) {
            renderer->addInstance(renderer->addModel(model, from, false), at);
        };
        // Built first because the lot's ground below is made from this model; it also writes the
        // messages on each paint that the test reads.
        const ObjectModel terrainModel =
            buildTerrainModel(terrain, world.occupants, config, variants, &messages, &covered);
        add(terrainModel, index, {});
        add(buildImposterTerrain(terrainModel, terrain, ground, variants), index, {});
        add(buildRoadModel(terrain, world.occupants), index, {});
        add(buildWaterModel(terrain), index, {});
        const auto decorate = [&](const Decoration& d, const char* model) {
            float z = unflattened.heightAt(d.placement.x, d.placement.y);
            // A decoration over the pond stands on the water's surface and not on its bed: ground
            // at 5 under water at 8 gives 8.
            z = std::max(z, unflattened.waterHeight());
            add(loadObjectModel(index, model), index, aboutZ(d.rotation, {d.placement.x, d.placement.y, z}));
        };
        // All flora share one model and all props another, whatever their guid.
        for (const Decoration& d : world.occupants.flora) decorate(d, "tree_demo");
        for (const Decoration& d : world.occupants.props) decorate(d, "rock_demo");

        LightMapShadows shadows;
        // Measured on the imposter as loaded, before it is shaded below; its height is what the
        // shadow is made from. No blob is added when the lot casts none.
        const ModelBounds bounds = ObjectModel::bounds(imposter);
        if (const auto blob = shadowBlobForLot(rect, bounds.max.z - bounds.min.z)) shadows.blobs.push_back(*blob);
        lightMap = computeLightMap(terrain, *lighting, directions, gradient, shadows);
        // Both slots get the same map, so the blend between them has no second picture to mix in.
        renderer->setLightMapTexture(0, lightMap);
        renderer->setLightMapTexture(1, lightMap);
        renderer->setLightMapBlend(0);

        // Sampled at the middle of the lot's rectangle, from the finished light map, so this has
        // to follow its computation. The shade must be in the imposter before it is added to the
        // renderer.
        const simd_float3 shade =
            terrainLightAt(terrain, lightMap, directions, (rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2);
        buildLotImposter(imposter, "N001_Lot1", shade);
        add(imposter, lotIndex, placement);

        // Looks along y and down at 45 degrees: the target is 120 further in y and 120 lower. The
        // renderer takes the eye separately from the view matrix, so both must come from this one
        // value.
        const simd_float3 eye{70, -45, 120};
        renderer->setCameraPosition({eye.x, eye.y, eye.z, 1});
        // The braces make the width a float, so the ratio is 1.33; integer division would give 1.
        const RenderCamera camera = test::lookAtCamera(eye, {70, 75, 0}, float{kWidth} / kHeight, 0.9f, 400);
        renderer->setViewMatrix(camera.view);
        frame = renderer->renderToImage(kWidth, kHeight, camera, {0.55f, 0.7f, 0.9f, 1});
    }
};

TEST(HoodScene, TheDemosNeighborhoodDrawsAsExpected) {
    const DemoScene scene;
    // Fatal, so that a frame of the wrong size ends the test before its pixels are compared.
    ASSERT_EQ(scene.frame.width, kWidth);
    for (const std::string& fault : test::compareWithExpected(scene.frame, test::sourceFolder("tests/modes/hood_world/expected"),
                                                              "hood_scene.png", "qvt-hood-scene"))
        ADD_FAILURE() << fault;
    ASSERT_EQ(scene.lightMap.width, 16);
    for (const std::string& fault : test::compareWithExpected(scene.lightMap,
                                                              test::sourceFolder("tests/modes/hood_world/expected"),
                                                              "hood_lightmap.png", "qvt-hood-lightmap", 4, 4))
        ADD_FAILURE() << fault;
    // Both paints of the grass, and the beach round the pond.
    for (const char* paint : {"grass-00: ", "grass-01: ", "beach: "}) {
        bool found = false;
        // The colon and space in the ending matter: a count of 10 tiles also ends in "0 tiles" but
        // must pass as painted.
        for (const std::string& m : scene.messages) found |= m.starts_with(paint) && !m.ends_with(": 0 tiles");
        EXPECT_TRUE(found) << paint;
    }
}

}  // namespace
}  // namespace qvt::hood
