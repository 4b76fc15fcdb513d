// The build panel on the demo's lot, in one run: BuildMode::screen of the floors category
// (its cells with their pictures, the information panel of the first, a refusal's status
// box) beside renderUiScreen of the screen it builds. The pictures are made on the first
// draw and kept, as in play.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/figures.h"
#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "lot/view/vm_object_view.h"
#include "media/ui_screen.h"
#include "modes/build/build_mode.h"
#include "modes/rules/vm_services.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"

namespace {

using namespace qvt;

// Puts a demo lot into build mode with the floors panel showing, so that both cases measure the
// same picture. The constructor writes the game's files, reads the lot, starts the simulation and
// hands that on to the view and the build mode. Members are destroyed in reverse order, so keep
// build last and dir first: the mode goes before what it was built from, and the folder goes after
// the package and index opened from it.
struct World {
    test::TempDir dir{"qvt-bench-build-panel"};
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<DbpfPackage> package;
    std::unique_ptr<LotSimulation> simulation;
    Lot lot;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<VmObjectView> view;
    std::unique_ptr<BuildMode> build;

    World() {
        demo::writeDemoGame(dir.path());
        placement::installVmServices(vm::defaultServices());
        index = std::make_unique<ResourceIndex>(demo::dataFolder(dir.path()), "English");
        package = std::make_unique<DbpfPackage>(demo::lotPackage(dir.path()));
        Lot house = readLot(*package);
        house.reconcileObjects(demo::lotPackage(dir.path()), index.get());
        simulation = std::make_unique<LotSimulation>(*index, house, *package, demo::lotPackage(dir.path()), false);
        lot = simulation->lot();
        renderer = test::offscreenRenderer();
        view = std::make_unique<VmObjectView>(*renderer, *index, *simulation);
        build = std::make_unique<BuildMode>(*simulation, *view, *renderer, *index, demo::dataFolder(dir.path()), lot);
        // The same 1280 by 720 that is passed to screen below and in both cases; change them
        // together.
        build->layoutSize = {1280, 720};
        build->enter();
        // The floors with six cells, the first under the pointer, and a refusal.
        while (build->catalog.floors.size() < 6) {
            // Copied by value before the push, since push_back may move the vector's storage.
            // front() needs at least one floor in the catalog.
            BuildCatalogEntry copy = build->catalog.floors.front();
            // The growing size keeps the guids apart: from a single floor, the five copies lie
            // 0x100, 0x200 and so on to 0x500 above the first.
            copy.guid += static_cast<uint32_t>(build->catalog.floors.size()) * 0x100;
            build->catalog.floors.push_back(copy);
        }
        build->selectCategory(4, 0);
        (void)build->screen(1280, 720);
        // Hovers the middle of the first region of kind 6: edges at 100 and 140 give 120. The loop
        // ends right after the hover, so it does not go on over regions the hover might change.
        for (const PanelHitRegion& region : build->hitRegions)
            if (region.kind == 6) {
                build->hoverPanel({(region.x0 + region.x1) / 2, (region.y0 + region.y1) / 2});
                break;
            }
        build->setStatus("cannot lay a floor: not enough money (§12); funds §0");
    }
};

World& world() {
    // Built on the first call, which both cases make before their timed loop, so the setup is not
    // in the figures. Later calls, also those of repeated runs, get the same world with its hover
    // and status.
    static World shared;
    return shared;
}

void BM_PanelScreen(benchmark::State& state) {
    World& w = world();
    size_t items = 0;
    for (auto _ : state) {
        // The screen lives inside the loop, so freeing it is timed along with building it.
        UiScreen screen = w.build->screen(1280, 720);
        items = screen.items.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["cells"] = static_cast<double>(w.build->catalogItems().size());
}

void BM_RenderPanelScreen(benchmark::State& state) {
    World& w = world();
    // Built once ahead of the loop, which leaves rendering alone in the time.
    const UiScreen screen = w.build->screen(1280, 720);
    for (auto _ : state) {
        RgbaImage image = renderUiScreen(screen);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

BENCHMARK(BM_PanelScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderPanelScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const double draw = figures("BM_PanelScreen", "seconds"), render = figures("BM_RenderPanelScreen", "seconds");
    // The ratio needs both times above zero. Otherwise the line is left out and the program still
    // returns 0.
    if (draw > 0 && render > 0)
        std::printf("BuildMode::screen of the floors, %.0f cells, an information panel and a status box (%.0f draw "
                    "items): %.0f us; renderUiScreen of its screen %.0f us; screen/render %.2f (goal: within 1) (%s)\n",
                    figures("BM_PanelScreen", "cells"), figures("BM_PanelScreen", "items"), draw * 1e6, render * 1e6,
                    draw / render, figures.basis("BM_PanelScreen").c_str());
    return 0;
}
