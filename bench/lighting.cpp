// The lot's lighting. computeLotLightMap on a generated 64 by 64 lot of three levels (40
// rooms, 60 lamps, 30 windows and doors) beside the calls that write its output alone (the
// floor grids' rasterize and the wall charts drawn from unlit runs; goal: within 5 times),
// and on lots of 32 and 128 tiles a side with as many rooms, lamps and portals a tile,
// whose cost per texel should not grow with the lot;
// and LotLighting::update on the demo lot widened to 300 objects, 40 of them lamps, with
// its maps cached, beside an empty forEachDrawn and setLightSets of the same sets (goal:
// within 4 times), and the same on lots of 150 and 2400 objects, whose ratio should not
// grow with them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "app/lot/object_placement.h"
#include "bench/figures.h"
#include "lot/house/build_catalog.h"
#include "lot/house/read_lot.h"
#include "lot/meshes/lot_scene_build.h"
#include "lot/sim/lot_simulation.h"
#include "lot/view/vm_object_view.h"
#include "render/lightmap/light_grids.h"
#include "render/lightmap/light_map.h"
#include "render/lightmap/lighting_states.h"
#include "render/lightmap/wall_runs.h"
#include "render/lot_lighting/lot_lighting.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "scene/matrix.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/house_scene.h"
#include "tests/support/lighting_scripts.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/scene_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace {

using namespace qvt;
namespace fs = std::filesystem;

// The first side is the base of the per-texel ratios that main prints. Each side must be a
// multiple of 32, because Bake lays rooms 32 tiles wide on the top level and a narrower remainder
// would index tiles beyond the lot's edge.
constexpr uint32_t kSides[] = {32, 64, 128};

// Rooms of 16 by 16 tiles on the two lower levels, 32 by 16 on the top one (40 in all on
// 64 tiles a side); lamps and portals as many a tile as 60 and 30 there.
struct Bake {
    uint32_t tiles;
    Lot lot;
    LotLightMapLayout layout;
    LightingState state;
    std::vector<LotLightSource> sources;
    LightMapConfig config;

    explicit Bake(uint32_t side) : tiles(side), lot(test::editLot(side, side, 3)) {
        // Scales a count given for 64 by 64 tiles to this lot's area, multiplying before the
        // truncating division. With 60 it gives 15 lamps on 32 tiles a side and 240 on 128; with
        // 30 on 32 tiles a side, 7.5 becomes 7 portals.
        const auto perTile = [&](int count) { return static_cast<int>(count * side * side / (64 * 64)); };
        const int span = static_cast<int>(side) - 6;
        lot.floorPatternNames = {{1, "floor_demo"}};
        lot.wallPatternNames = {{1, "wall_demo"}};
        // Four quarters a tile on three levels, all with floor pattern 1, the id named just above.
        // The room array takes the same size, so one index serves both.
        lot.floorQuarters.assign(size_t{tiles} * tiles * 3 * 4, 1);
        lot.rooms.assign(lot.floorQuarters.size(), 0);
        uint16_t room = 0;
        uint32_t id = 1;
        // Adds one segment under an id of its own, with both ends on the same level and pattern 1
        // on both sides. Callers pass ends one tile apart.
        const auto wall = [&](int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
            LotWall w;
            w.id = id++;
            w.x1 = static_cast<float>(x0), w.y1 = static_cast<float>(y0);
            w.x2 = static_cast<float>(x1), w.y2 = static_cast<float>(y1);
            w.level1 = w.level2 = level;
            w.type = 1;
            w.pattern1 = w.pattern2 = 1;
            lot.walls.push_back(w);
        };
        for (int32_t level = 0; level < 3; ++level) {
            const int32_t width = level < 2 ? 16 : 32;
            for (int32_t rx = 0; rx < static_cast<int32_t>(tiles); rx += width) {
                for (int32_t ry = 0; ry < static_cast<int32_t>(tiles); ry += 16) {
                    // Raised before use, so room ids start at 1 and run on across the levels. A
                    // lot of 64 tiles a side gets 16 + 16 + 8 = 40.
                    ++room;
                    for (int32_t x = rx; x < rx + width; ++x)
                        for (int32_t y = ry; y < ry + 16; ++y)
                            for (int q = 0; q < 4; ++q)
                                lot.rooms[static_cast<size_t>(lot.tileIndex(level, x, y)) * 4 + static_cast<size_t>(q)] = room;
                    // Each room adds all four of its sides, so a line between two neighbours holds
                    // two segments with the same ends and different ids. On 64 tiles a side that
                    // makes 32 rooms of 64 segments and 8 of 96, 2816 in all.
                    for (int32_t t = 0; t < 16; ++t) {
                        wall(level, rx, ry + t, rx, ry + t + 1);
                        wall(level, rx + width, ry + t, rx + width, ry + t + 1);
                    }
                    for (int32_t t = 0; t < width; ++t) {
                        wall(level, rx + t, ry, rx + t + 1, ry);
                        wall(level, rx + t, ry + 16, rx + t + 1, ry + 16);
                    }
                }
            }
        }
        const test::HouseScene house = test::houseScene(false);
        const test::MemoryIndex index(house.gameResources);
        BuildCatalog catalog;
        readPatternScript(house.catalog.floorPatterns, "floorPattern", catalog.floorPatterns);
        readPatternScript(house.catalog.wallPatterns, "wallPattern", catalog.wallPatterns);
        ObjectModel model;
        // Run for the layout alone, which computeLotLightMap and the grid builder read later. The
        // model, catalog and resource index are dropped when the constructor ends, and no scene
        // cache is passed.
        buildLotScene(model, lot, *index.index, catalog, {}, &layout, nullptr);

        const LightingStates states = parseLightingStates(std::string(test::kDemoLighting));
        // The demo script has to hold a state called day, as the lookup's result is dereferenced
        // at once.
        state = *states.state("day");
        config = readLightingConfig(states.values);
        for (int i = 0; i < perTile(60); ++i) {
            LotLightSource lamp;
            // Lamps go round the three levels in turn, and the steps of 7 and 11 scatter them at
            // tile centres at least three tiles from the edge. Lamp 10 on 64 tiles a side has span
            // 58, so x is 3 + 70 % 58 + 0.5 = 15.5, y is 3 + 110 % 58 + 0.5 = 55.5, and level 1
            // puts it at z 4.5. Positions repeat after span lamps, but then on another level: lamp
            // 58 stands over lamp 0.
            const int level = i % 3;
            lamp.x = static_cast<float>(3 + (i * 7) % span) + 0.5f;
            lamp.y = static_cast<float>(3 + (i * 11) % span) + 0.5f;
            lamp.z = 3.0f * static_cast<float>(level) + 1.5f;
            lamp.level = level;
            lamp.r = lamp.g = lamp.b = 1;
            lamp.falloff = 0.5f + 0.05f * static_cast<float>(i % 4);
            // Lamps count from 1000 and portals from 2000. The largest lot has 240 lamps, so the
            // two ranges don't meet.
            lamp.objectId = 1000 + i;
            lamp.name = "bulb";
            sources.push_back(lamp);
        }
        // Counts the wall lines between rooms along x on the lower levels: 1, 3 and 7 for the
        // three sides. It is a divisor below, so a side under 32 would make it zero.
        const int walls = static_cast<int>(side) / 16 - 1;
        for (int i = 0; i < perTile(30); ++i) {
            LotLightSource portal;
            // Portals stay on the two lower levels, where a wall stands at every 16th tile. The
            // top level's rooms are 32 wide, so x 16 would have no wall there.
            const int level = i % 2;
            // Puts the portal on an inner wall line, with y at the middle of a one-tile segment.
            // Portal 4 on 64 tiles a side gets x 16 * (1 + 4 % 3) = 32 and y 2 + 20 + 0.5 = 22.5.
            portal.x = 16.0f * static_cast<float>(1 + i % walls);
            portal.y = static_cast<float>(2 + (i * 5) % (static_cast<int>(side) - 4)) + 0.5f;
            portal.z = 3.0f * static_cast<float>(level) + 1.0f;
            portal.level = level;
            portal.r = portal.g = portal.b = 1;
            portal.falloff = 0.5f;
            // The parity that picks the level also picks the facing, so portals on level 0 face -x
            // and those on level 1 face +x.
            portal.facingX = i % 2 ? 1 : -1;
            portal.isPortal = 1;
            portal.isDoor = i % 3 == 0;
            portal.objectId = 2000 + i;
            portal.name = "portal";
            sources.push_back(portal);
        }
    }
};

// Builds the lot for a side on first request and keeps it until exit. The library may enter a
// benchmark function several times while it settles the iteration count, and those entries then
// share one lot.
const Bake& bake(uint32_t side) {
    static std::map<uint32_t, std::unique_ptr<Bake>> bakes;
    std::unique_ptr<Bake>& b = bakes[side];
    if (!b) b = std::make_unique<Bake>(side);
    return *b;
}

void BM_ComputeLotLightMap(benchmark::State& state) {
    const Bake& b = bake(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(computeLotLightMap(b.layout, b.state, b.sources, b.config));
    // 64 texels a tile on three levels, the same product that main divides by in perTexel; change
    // both together. For 64 tiles a side it is 786432.
    state.counters["texels"] = static_cast<double>(b.tiles) * b.tiles * 64 * 3;
}
BENCHMARK(BM_ComputeLotLightMap)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

// The writing of the bake's output alone: each level's grid rasterized, each chart drawn.
void BM_RasterizeAndDrawCharts(benchmark::State& state) {
    const Bake& b = bake(static_cast<uint32_t>(state.range(0)));
    LightGridSettings settings;
    settings.propagationSteps = 0;
    settings.brightWallFloorContribution = settings.darkWallFloorContribution = 0;
    // Built once outside the timed loop, with no propagation steps and no wall contribution, so
    // the loop measures the writing of grids and charts and not the spreading of light.
    const std::vector<LevelLightGrid> grids = buildLevelLightGrids(b.layout, {}, settings);
    std::vector<uint8_t> rgb, mask;
    for (auto _ : state) {
        for (const LevelLightGrid& grid : grids) {
            grid.rasterize(rgb, mask);
            benchmark::DoNotOptimize(rgb.data());
        }
        benchmark::DoNotOptimize(computeWallLight(b.layout, {}, settings, grids, nullptr));
    }
}
BENCHMARK(BM_RasterizeAndDrawCharts)->Arg(64)->Unit(benchmark::kMillisecond);

// The demo lot on 20 by 20 tiles with 300 chairs (or as many as asked, on a lot wide
// enough for them), the first 40 drawn as lamps.
struct Played {
    // Members are destroyed in reverse order: the lighting first, then the view, renderer and
    // simulation it was made with, and the directory last. Keep this order, so that whatever a
    // later member holds of an earlier one stays valid.
    test::TempDir dir;
    std::unique_ptr<ResourceIndex> index;
    std::optional<DbpfPackage> package;
    Lot house;
    std::unique_ptr<LotSimulation> simulation;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<VmObjectView> view;
    std::unique_ptr<LotLighting> lighting;

    explicit Played(uint32_t chairs = 300) {
        // Grows in steps of 10 until there is a tile for each chair: 150 and 300 fit on 20 by 20,
        // while 2400 needs 50 by 50, as 40 by 40 has only 1600.
        uint32_t side = 20;
        while (side * side < chairs) side += 10;
        demo::writeDemoGame(dir.path(), {1, chairs, side});
        const fs::path data = demo::dataFolder(dir.path());
        index = std::make_unique<ResourceIndex>(data, "English");
        const fs::path lotPath = demo::lotPackage(dir.path());
        package.emplace(lotPath);
        house = readLot(*package);
        const Lot asRead = house;
        house.reconcileObjects(lotPath, index.get());
        simulation = std::make_unique<LotSimulation>(*index, house, *package, lotPath, false);
        renderer = test::offscreenRenderer(64, 64);
        ObjectModel model;
        LotLightMapLayout layout;
        buildLotScene(model, house, *index, readBuildCatalog(*index, data), {}, &layout, nullptr);
        renderer->addInstance(renderer->addModel(model, *index, false), {});
        // One uploaded chair model serves every adopted object. A lamp differs only in the model
        // name given to adoptLotObject, so its instance still has the chair's mesh.
        const int chair = renderer->addModel(loadObjectModel(*index, demo::kChairModel), *index, false);
        view = std::make_unique<VmObjectView>(*renderer, *index, *simulation);
        // Counts only objects that pass the filter, since the increment sits in the call below it.
        // Lots of 150 and of 2400 chairs therefore both get 40 lamps, and only the number of other
        // objects grows.
        int lamps = 0;
        for (const auto& [id, object] : simulation->vm().objects) {
            if (object->isPerson() || object->name() != "Chair - Demo") continue;
            const simd_float3 at{object->x, object->y, 0};
            view->adoptLotObject(id, "Chair - Demo", lamps++ < 40 ? demo::kLampModel : demo::kChairModel,
                                 renderer->addInstance(chair, placementMatrix({}, at)), Xform{{}, at}, {}, {});
        }
        lighting = makeLotLighting(*renderer, *index, *simulation, *view,
                                   loadLightingStates(data / "Lights" / "Lighting.txt"), {});
        // The layout and the lamp override go in before the first update, so the maps it bakes
        // already take them into account and the timed updates don't start with a change to
        // absorb.
        lighting->setLightMapLayout(layout);
        lighting->lampLevelOverride = 100;
        lighting->update(0);  // the maps baked and cached
    }
};

// Keeps one lot for each chair count, so the update and the empty walk of the same count run on
// the same objects, which their ratio relies on. The reference isn't const, because both
// benchmarks act on the lot.
Played& played(uint32_t chairs = 300) {
    static std::map<uint32_t, std::unique_ptr<Played>> lots;
    std::unique_ptr<Played>& p = lots[chairs];
    if (!p) p = std::make_unique<Played>(chairs);
    return *p;
}

constexpr uint32_t kObjectCounts[] = {150, 2400};

void BM_LotLightingUpdate(benchmark::State& state) {
    Played& p = played();
    for (auto _ : state) p.lighting->update(1);
    state.counters["lamps"] = static_cast<double>(p.lighting->lamps().size());
    state.counters["drawn"] = static_cast<double>(p.view->drawnCount());
}
BENCHMARK(BM_LotLightingUpdate)->Unit(benchmark::kMicrosecond);

void emptyWalk(benchmark::State& state, Played& p) {
    // A separate vector taken before timing. Each pass hands the same sets back, so the renderer
    // ends with the sets it began with and setLightSets never receives its own storage.
    const std::vector<LightSet> sets = p.renderer->lightSets();
    for (auto _ : state) {
        int visited = 0;
        p.view->forEachDrawn([&](int16_t, int, auto) { ++visited; });
        // Keeps the count observable, so the optimizer can't drop the walk whose cost is being
        // measured.
        benchmark::DoNotOptimize(visited);
        p.renderer->setLightSets(sets);
    }
}

void BM_EmptyForEachDrawnAndSetLightSets(benchmark::State& state) { emptyWalk(state, played()); }
BENCHMARK(BM_EmptyForEachDrawnAndSetLightSets)->Unit(benchmark::kMicrosecond);

void BM_LotLightingUpdateOf(benchmark::State& state) {
    Played& p = played(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) p.lighting->update(1);
    state.counters["lamps"] = static_cast<double>(p.lighting->lamps().size());
    state.counters["drawn"] = static_cast<double>(p.view->drawnCount());
}
// Registered from kObjectCounts because main builds the names it looks up, such as
// BM_LotLightingUpdateOf/150, from the same array.
BENCHMARK(BM_LotLightingUpdateOf)->Arg(kObjectCounts[0])->Arg(kObjectCounts[1])->Unit(benchmark::kMicrosecond);

void BM_EmptyForEachDrawnAndSetLightSetsOf(benchmark::State& state) {
    emptyWalk(state, played(static_cast<uint32_t>(state.range(0))));
}
BENCHMARK(BM_EmptyForEachDrawnAndSetLightSetsOf)->Arg(kObjectCounts[0])->Arg(kObjectCounts[1])->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Every lot is made before the first benchmark starts, even when a filter picks only one of
    // them, so the building falls between no two measurements.
    for (const uint32_t side : kSides) bake(side);
    played();
    for (const uint32_t count : kObjectCounts) played(count);
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const double map = figures("BM_ComputeLotLightMap/64", "seconds"), write = figures("BM_RasterizeAndDrawCharts/64", "seconds");
    // The checks above zero leave out a line whose benchmarks gave no figure and keep the division
    // valid.
    if (map > 0 && write > 0)
        std::printf("computeLotLightMap of 40 rooms, 60 lamps, 30 portals: %.2f ms, its rasterize and drawChart alone "
                    "%.2f ms, ratio %.2fx (goal 5; %s)\n",
                    map * 1e3, write * 1e3, map / write, figures.basis("BM_ComputeLotLightMap/64").c_str());
    // Turns a run's seconds into seconds a texel, which makes lots of different sizes comparable.
    // At 64 tiles a side, 7.86 ms over 786432 texels is about 10 ns.
    const auto perTexel = [&](uint32_t side) {
        return figures("BM_ComputeLotLightMap/" + std::to_string(side), "seconds") / (static_cast<double>(side) * side * 64 * 3);
    };
    // The smallest side divides every ratio, so without its figure nothing is printed. Its own
    // ratio always reads 1.00x.
    if (perTexel(kSides[0]) > 0) {
        std::printf("computeLotLightMap per texel:");
        for (const uint32_t side : kSides)
            if (perTexel(side) > 0)
                std::printf(" %u tiles a side %.1f ns (%.2fx)", side, perTexel(side) * 1e9, perTexel(side) / perTexel(kSides[0]));
        std::printf(" (goal: within 1.2x of the smallest; %s)\n", figures.basis("BM_ComputeLotLightMap/32").c_str());
    }
    const double update = figures("BM_LotLightingUpdate", "seconds"),
                 base = figures("BM_EmptyForEachDrawnAndSetLightSets", "seconds");
    if (update > 0 && base > 0)
        std::printf("LotLighting::update of 300 objects, 40 lamps, maps cached: %.1f us, an empty forEachDrawn and "
                    "setLightSets %.1f us, ratio %.2fx (goal 4; %s)\n",
                    update * 1e6, base * 1e6, update / base, figures.basis("BM_LotLightingUpdate").c_str());
    // Prints one line for each count. Growth with the lot shows as a difference between the two
    // ratios, which the reader has to compare.
    for (const uint32_t count : kObjectCounts) {
        const std::string at = "/" + std::to_string(count);
        const double u = figures("BM_LotLightingUpdateOf" + at, "seconds"),
                     b = figures("BM_EmptyForEachDrawnAndSetLightSetsOf" + at, "seconds");
        if (u > 0 && b > 0)
            std::printf("LotLighting::update of %u objects, 40 lamps: %.1f us, an empty forEachDrawn and setLightSets "
                        "%.1f us, ratio %.2fx (goal 4; %s)\n",
                        count, u * 1e6, b * 1e6, u / b, figures.basis("BM_LotLightingUpdateOf" + at).c_str());
    }
    return 0;
}
