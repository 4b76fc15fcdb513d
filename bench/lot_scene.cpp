// The lot scene build on a generated 64 by 64 lot of three levels: walls around rooms of 8
// by 8 tiles on the two lower levels (2304 wall segments), 200 doors and windows that cut
// holes, floors everywhere but a pool's tiles, water over a sunken corner and a hip roof.
// buildLotScene with a warm cache, beside writing as many vertices and triangles as the
// model holds with addLitVertex and addTriangle (the goal: within 5 times that); the cold
// build; and selectCutawayWalls with an eye.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "lot/house/build_catalog.h"
#include "lot/house/lot.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/meshes/wall_masks.h"
#include "render/lightmap/light_map_layout.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/house_scene.h"
#include "tests/support/scene_fixtures.h"

namespace {

using namespace qvt;

constexpr uint32_t kSide = 64;
// Must divide kSide, or the loop over wall lines would stop short of the lot's far edge.
constexpr int32_t kRoom = 8;
constexpr int kHoles = 200;

struct Scene {
    Lot lot = test::editLot(kSide, kSide, 3);
    test::MemoryIndex index{test::houseScene(false).gameResources};
    BuildCatalog catalog;

    Scene() {
        lot.terrainPaintBase = "terrain_demo";
        lot.floorPatternNames = {{1, "floor_demo"}};
        lot.wallPatternNames = {{1, "wall_demo"}};
        lot.floorQuarters.assign(size_t{kSide} * kSide * 3 * 4, 1);
        lot.rooms.assign(lot.floorQuarters.size(), 0);
        // Clears the floor under the 4 by 4 tiles from 4, 4 that the pool below takes up. It has
        // to follow the assign above, which lays floor on every quarter.
        for (int32_t x = 4; x < 8; ++x)
            for (int32_t y = 4; y < 8; ++y)
                for (int q = 0; q < 4; ++q) lot.setFloorQuarter(1, x, y, q, 0);
        lot.pools = {{1, 4, 4, 1, 4, 4, 0.15f, 0, 0}};
        // Elevations belong to tile corners, so a row holds kSide + 1 of them and five corners
        // each way sink four tiles each way. The water level set next is -0.2 everywhere, 0.4
        // above this sunken ground.
        for (size_t x = 0; x <= 4; ++x)
            for (size_t y = 0; y <= 4; ++y) lot.elevations[x * (kSide + 1) + y] = -0.6f;
        lot.waterLevels.assign(size_t{kSide + 1} * (kSide + 1), -0.2f);
        uint32_t id = 1;
        const auto wall = [&](int32_t level, float x0, float y0, float x1, float y1) {
            LotWall w;
            w.id = id++;
            w.x1 = x0, w.y1 = y0, w.x2 = x1, w.y2 = y1;
            w.level1 = w.level2 = level;
            w.type = 1;
            w.pattern1 = w.pattern2 = 1;
            lot.walls.push_back(w);
        };
        // Nine lines each way, from 0 to 64 inclusive, with 64 segments each: 2 levels * 9 * 64 *
        // 2 directions = 2304. A line between two rooms is added only once.
        for (int32_t level = 0; level < 2; ++level)
            for (int32_t line = 0; line <= static_cast<int32_t>(kSide); line += kRoom)
                for (int32_t t = 0; t < static_cast<int32_t>(kSide); ++t) {
                    wall(level, static_cast<float>(t), static_cast<float>(line), static_cast<float>(t + 1), static_cast<float>(line));
                    wall(level, static_cast<float>(line), static_cast<float>(t), static_cast<float>(line), static_cast<float>(t + 1));
                }
        // Doors and windows on the walls along x, at segment midpoints, facing along them.
        for (int i = 0; i < kHoles; ++i) {
            // Sixty holes fill a wall line before the next one starts, and those from 120 on sit
            // at height 3. Hole 130 is a door at x 12.5, y 24, z 3. With 200 holes only the lines
            // at y 8, 16, 24 and 32 are used, so none falls on the lot's outer walls.
            LotObject hole;
            hole.instance = static_cast<uint32_t>(100 + i);
            hole.headerText = i % 2 ? "window_demo" : "door_demo";
            hole.position = {static_cast<float>(i % 60) + 2.5f, static_cast<float>(kRoom * (1 + (i / 60) % 7)),
                             i >= 120 ? 3.0f : 0.0f};
            lot.objects.push_back(hole);
        }
        lot.roofs = {test::roofOver(1, 40, 40, 48, 48, 5, 0.5f, 2, test::kHouseRoofPattern)};
        const test::CatalogFiles files = test::houseScene(false).catalog;
        readPatternScript(files.floorPatterns, "floorPattern", catalog.floorPatterns);
        readPatternScript(files.wallPatterns, "wallPattern", catalog.wallPatterns);
        // Entered by hand under the key that the roof above refers to, while the floor and wall
        // patterns come from the scripts.
        catalog.roofPatterns[test::kHouseRoofPattern] = {"roof_demo_top", "", "roof_demo_edge", "roof_demo_trim",
                                                         "roof_demo_under"};
    }
};

// Built by whichever benchmark asks first, ahead of its timed loop, and then shared unchanged by
// the rest.
const Scene& scene() {
    static const Scene s;
    return s;
}

// Vertices and triangles of the model.
std::pair<size_t, size_t> countsOf(const ObjectModel& model) {
    size_t vertices = 0, triangles = 0;
    for (const MeshPart& part : model.parts) {
        vertices += part.mesh.positions.size();
        triangles += part.mesh.indices.size() / 3;
    }
    return {vertices, triangles};
}

void BM_LotSceneWarmCache(benchmark::State& state) {
    const Scene& s = scene();
    LotSceneCache cache;
    ObjectModel model;
    LotLightMapLayout layout;
    // This untimed build fills the cache, so every timed one finds it warm. It also supplies the
    // counters; the mask count shows how many masks the openings gave.
    buildLotScene(model, s.lot, *s.index.index, s.catalog, {}, &layout, &cache);
    const auto [vertices, triangles] = countsOf(model);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["holes"] = static_cast<double>(model.masks.size());
    for (auto _ : state) {
        buildLotScene(model, s.lot, *s.index.index, s.catalog, {}, &layout, &cache);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_LotSceneWarmCache)->Unit(benchmark::kMillisecond);

void BM_WriteAsManyVerticesAndTriangles(benchmark::State& state) {
    const Scene& s = scene();
    ObjectModel built;
    // An untimed build, used only to learn how many vertices and triangles to write, so neither a
    // layout nor a cache is needed.
    buildLotScene(built, s.lot, *s.index.index, s.catalog, {}, nullptr, nullptr);
    const auto [vertices, triangles] = countsOf(built);
    for (auto _ : state) {
        // A new mesh each pass, so the time includes growing its arrays from empty and freeing
        // them.
        MeshData mesh;
        for (size_t i = 0; i < vertices; ++i) {
            const auto f = static_cast<float>(i);
            mesh.addLitVertex({f, f, f}, {0, 0, 1}, f, f, {f, f});
        }
        for (size_t i = 0; i < triangles; ++i) {
            // The triangles have no area, as only the cost of writing them counts. The remainder
            // keeps every index within the vertices just added.
            const auto a = static_cast<uint32_t>(i % vertices);
            mesh.addTriangle(a, a, a);
        }
        benchmark::DoNotOptimize(mesh);
    }
}
BENCHMARK(BM_WriteAsManyVerticesAndTriangles)->Unit(benchmark::kMillisecond);

void BM_LotSceneCold(benchmark::State& state) {
    const Scene& s = scene();
    for (auto _ : state) {
        // The model, layout and cache are all made anew inside the loop, so nothing carries over
        // from one pass to the next. Their construction and destruction are part of the time.
        ObjectModel model;
        LotLightMapLayout layout;
        LotSceneCache cache;
        buildLotScene(model, s.lot, *s.index.index, s.catalog, {}, &layout, &cache);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_LotSceneCold)->Unit(benchmark::kMillisecond);

void BM_SelectCutawayWalls(benchmark::State& state) {
    const Scene& s = scene();
    LotViewOptions options;
    options.wallMode = 1;
    options.level = 0;
    // The flag goes with the position set next. The eye stands outside the lot's corner and above
    // it, with the anchor at 30, 30 well inside.
    options.hasEyePosition = true;
    options.eyePosition = {-10, -10, 20};
    options.cutawayAnchor = simd_float3{30, 30, 0};
    options.focusRooms = {1};
    for (auto _ : state) benchmark::DoNotOptimize(selectCutawayWalls(s.lot, options));
}
BENCHMARK(BM_SelectCutawayWalls)->Unit(benchmark::kMillisecond);

}  // namespace

// No ratio is printed here. The goal is checked by dividing the table's time for
// BM_LotSceneWarmCache by that for BM_WriteAsManyVerticesAndTriangles.
BENCHMARK_MAIN();
