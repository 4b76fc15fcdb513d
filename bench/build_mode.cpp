// Build mode on the demo's house widened to a 64 by 64 lot, in one run: updatePreview of a
// 40-section wall drag (each section's edge check and bar) and of a 30 by 30 floor drag
// (capped at 400 marks), beside 400 setInstanceTransform calls on the same renderer; and a
// cached loadBuildModeCatalog beside a copy of the catalog it returns.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/figures.h"
#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "lot/view/vm_object_view.h"
#include "modes/build/build_mode.h"
#include "modes/rules/vm_services.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "vm/vm.h"

namespace {

using namespace qvt;

// The member order matters. Later members are built from references to earlier ones, and
// destruction runs in reverse, so the build mode goes before the view, renderer, simulation and
// index it was given, and the folder goes last.
struct World {
    test::TempDir dir{"qvt-bench-build"};
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<DbpfPackage> package;
    std::unique_ptr<LotSimulation> simulation;
    Lot lot;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<VmObjectView> view;
    std::unique_ptr<BuildMode> build;
    std::vector<int> instances;

    World() {
        demo::DemoSize size;
        size.lotSize = 64;
        demo::writeDemoGame(dir.path(), size);
        placement::installVmServices(vm::defaultServices());
        index = std::make_unique<ResourceIndex>(demo::dataFolder(dir.path()), "English");
        package = std::make_unique<DbpfPackage>(demo::lotPackage(dir.path()));
        Lot house = readLot(*package);
        // Done before the simulation is created from house, so that it starts from the reconciled
        // objects.
        house.reconcileObjects(demo::lotPackage(dir.path()), index.get());
        simulation = std::make_unique<LotSimulation>(*index, house, *package, demo::lotPackage(dir.path()), false);
        // Taken from the simulation and not from house, so build mode starts with the lot as the
        // simulation holds it.
        lot = simulation->lot();
        renderer = test::offscreenRenderer();
        view = std::make_unique<VmObjectView>(*renderer, *index, *simulation);
        build = std::make_unique<BuildMode>(*simulation, *view, *renderer, *index, demo::dataFolder(dir.path()), lot);
        std::fflush(stdout);
        build->enter();
        // As many instances as the cap on preview marks, so the baseline moves as many as the
        // largest preview can show.
        for (int i = 0; i < 400; ++i) instances.push_back(renderer->addInstance(build->okQuadModel, {}));
    }
    // Sets the drag's fields directly, with no input events. From (12, 3) to (52, 3) is a straight
    // line of 40 sections.
    void wallDrag() {
        build->currentTool = BuildTool::Wall;
        build->dragStarted = true;
        build->dragStart = {12, 3};
        build->cursorPoint = {52, 3};
        build->cursorValid = true;
    }
    // The points are tile centres, so the drag covers tiles 12 to 41 both ways. That is 30 by 30 =
    // 900 tiles, well over the cap of 400 marks.
    void floorDrag() {
        build->currentTool = BuildTool::Floor;
        build->dragStarted = true;
        build->dragStart = {12.5f, 12.5f};
        build->cursorPoint = {41.5f, 41.5f};
        build->cursorValid = true;
    }
};

// One world for the whole run, built on first use. A benchmark leaves its tool and drag behind in
// it, which is why each preview benchmark sets up its own drag before its loop.
World& world() {
    static World shared;
    return shared;
}

void BM_WallDragPreview(benchmark::State& state) {
    World& w = world();
    w.wallDrag();
    for (auto _ : state) w.build->updatePreview();
    // The count left by the last update. The drag does not change during the loop, so it holds for
    // the other iterations too, and main prints it beside the time.
    state.counters["marks"] = static_cast<double>(w.build->previewUsed);
}

void BM_FloorDragPreview(benchmark::State& state) {
    World& w = world();
    w.floorDrag();
    for (auto _ : state) w.build->updatePreview();
    state.counters["marks"] = static_cast<double>(w.build->previewUsed);
}

void BM_SetInstanceTransforms(benchmark::State& state) {
    World& w = world();
    float z = 0;
    for (auto _ : state) {
        // Changes the transform from pass to pass, so the calls do not keep setting the value
        // already there.
        z += 0.001f;
        for (const int i : w.instances) w.renderer->setInstanceTransform(i, quadTransform(1, 2, z, 1, 1, 0, false));
    }
}

void BM_CachedCatalog(benchmark::State& state) {
    World& w = world();
    // Loads the catalog once outside the timing, so that the loop measures cached calls.
    loadBuildModeCatalog(*w.index);
    for (auto _ : state) {
        // The result is held as a catalog of its own, so the figure includes making that copy.
        // This is why BM_CatalogCopy is the baseline and the ratio is expected to be near 1.
        BuildModeCatalog catalog = loadBuildModeCatalog(*w.index);
        benchmark::DoNotOptimize(catalog.floors.data());
    }
}

void BM_CatalogCopy(benchmark::State& state) {
    World& w = world();
    const BuildModeCatalog source = loadBuildModeCatalog(*w.index);
    for (auto _ : state) {
        BuildModeCatalog catalog = source;
        benchmark::DoNotOptimize(catalog.floors.data());
    }
}

BENCHMARK(BM_WallDragPreview)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorDragPreview)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetInstanceTransforms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CachedCatalog)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CatalogCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    // No benchmark here sets a counter named seconds, unlike marks; this figure is provided by
    // Figures.
    const double base = figures("BM_SetInstanceTransforms", "seconds");
    const double wall = figures("BM_WallDragPreview", "seconds"), floor = figures("BM_FloorDragPreview", "seconds");
    // The baseline divides both drags and one line reports all three, so a run that filters out
    // any of them prints nothing here. The catalog pair below is checked separately and can still
    // be printed.
    if (base > 0 && wall > 0 && floor > 0)
        std::printf("updatePreview on a 64 by 64 lot: a 40-section wall drag (%.0f marks) %.0f us, a 30 by 30 floor drag "
                    "(%.0f marks) %.0f us; 400 setInstanceTransform calls %.0f us; wall/base %.2f, floor/base %.2f "
                    "(goal: within 4) (%s)\n",
                    figures("BM_WallDragPreview", "marks"), wall * 1e6, figures("BM_FloorDragPreview", "marks"),
                    floor * 1e6, base * 1e6, wall / base, floor / base, figures.basis("BM_WallDragPreview").c_str());
    const double cached = figures("BM_CachedCatalog", "seconds"), copy = figures("BM_CatalogCopy", "seconds");
    if (cached > 0 && copy > 0)
        std::printf("a cached loadBuildModeCatalog %.2f us beside a copy of its catalog %.2f us: %.2f (goal: within "
                    "1.5) (%s)\n",
                    cached * 1e6, copy * 1e6, cached / copy, figures.basis("BM_CachedCatalog").c_str());
    return 0;
}
