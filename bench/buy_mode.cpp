// Buy mode on the demo's lot, in one run: hoverOnLot while holding the chair (floor hit,
// placement test, preview) over 200 pointer rays across the lot, beside testPlacement alone
// at the tiles those rays hit; and BuyMode::drawPanel expanded, listing the kitchen's items
// with their thumbnails and the first one's tooltip, beside renderUiScreen of the screen it
// builds. The demo's catalog has three one-tile objects, so the held object is one tile and
// the grid holds what the kitchen lists.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/figures.h"
#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "lot/view/vm_object_view.h"
#include "media/ui_screen.h"
#include "modes/buy/buy_mode.h"
#include "modes/rules/placement_rules.h"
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

constexpr int kRays = 200;

// Opens the demo lot in buy mode with a chair in hand and prepares the rays and tiles the two
// placement cases share. The hover case sends the rays through the mode, while the plain case
// tests the tiles they hit. The panel cases use the same mode with its list open. Members are
// destroyed in reverse order, so buy goes before the view, renderer and simulation it was given.
struct World {
    test::TempDir dir{"qvt-bench-buy"};
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<DbpfPackage> package;
    std::unique_ptr<LotSimulation> simulation;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<VmObjectView> view;
    std::unique_ptr<BuyMode> buy;
    std::vector<std::pair<simd_float3, simd_float3>> rays;
    std::vector<vm::TilePos> tiles;

    World() {
        demo::writeDemoGame(dir.path());
        placement::installVmServices(vm::defaultServices());
        index = std::make_unique<ResourceIndex>(demo::dataFolder(dir.path()), "English");
        package = std::make_unique<DbpfPackage>(demo::lotPackage(dir.path()));
        Lot house = readLot(*package);
        house.reconcileObjects(demo::lotPackage(dir.path()), index.get());
        simulation = std::make_unique<LotSimulation>(*index, house, *package, demo::lotPackage(dir.path()), false);
        renderer = test::offscreenRenderer();
        view = std::make_unique<VmObjectView>(*renderer, *index, *simulation);
        buy = std::make_unique<BuyMode>(*simulation, *view, renderer.get(), *index, demo::dataFolder(dir.path()));
        buy->enter();
        // Rays from an eye above the lot's corner to points spread over the lot.
        const simd_float3 eye{-4, -4, 14};
        // A grid of 20 points by 10, one ray to each.
        for (int i = 0; i < kRays; ++i) {
            // Both coordinates run from 0.25 to 9.75. The row uses integer division: ray 45 is
            // column 5 of row 2, so x is 0.25 + 9.5 * 5 / 19 = 2.75 and y is 0.25 + 9.5 * 2 / 9,
            // about 2.36.
            const float x = 0.25f + 9.5f * static_cast<float>(i % 20) / 19, y = 0.25f + 9.5f * static_cast<float>(i / 20) / 9;
            // Points from the eye to height 0. The z part is -14, so the length divided by below
            // cannot be zero.
            simd_float3 d{x - eye.x, y - eye.y, -eye.z};
            const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            d = {d.x / n, d.y / n, d.z / n};
            rays.push_back({eye, d});
            // A ray that hits no floor adds no tile, so there may be fewer tiles than rays. Points
            // lie half a tile apart along x, so tiles repeat; the repeats are kept because the
            // hover case meets them too. floor sends -0.25 to tile -1, where a plain cast would
            // give 0.
            if (const std::optional<simd_float3> hit = buy->floorHit(eye, d))
                tiles.push_back({static_cast<int32_t>(std::floor(hit->x)), static_cast<int32_t>(std::floor(hit->y)), 1});
        }
        // The lookup's result is dereferenced unchecked, so the demo's catalog must hold the
        // chair. The chair stays in hand for all the cases, and the plain test takes its id from
        // heldId.
        buy->holdNew(*buy->catalog().byGuid(demo::kChairGuid));
    }
};

World& world() {
    static World shared;
    return shared;
}

// One pass is all 200 rays, so the time is for the whole sweep and not for one pointer move.
void BM_HoverOnLot(benchmark::State& state) {
    World& w = world();
    for (auto _ : state)
        for (const auto& [origin, direction] : w.rays) w.buy->hoverOnLot(origin, direction);
    state.counters["tiles"] = static_cast<double>(w.tiles.size());
}

void BM_TestPlacementAlone(benchmark::State& state) {
    World& w = world();
    vm::VM& vm = w.simulation->vm();
    int passed = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter holds one sweep's passes and not a sum over the
        // iterations.
        passed = 0;
        for (const vm::TilePos& tile : w.tiles)
            passed += placement::testPlacement(vm, w.buy->heldId(), tile, 2, true, std::nullopt).ok;
    }
    state.counters["passed"] = passed;
}

// Puts the panel into the state both panel cases measure. Each case calls it for itself, so either
// can be run alone.
void preparePanel(World& w) {
    w.buy->sortMode = 1;
    w.buy->roomCategory = 0;
    w.buy->expanded = true;
    UiScreen screen;
    // Drawn once before itemSlots is read, so the slots belong to the category, order and expanded
    // state set above.
    w.buy->drawPanel(screen, 1280, 720);
    // Points at the middle of the first slot and stops. With an empty list nothing is hovered and
    // the loop simply does not run.
    for (const BuyMode::ItemSlot& slot : w.buy->itemSlots()) {
        w.buy->hoverPanel({(slot.x0 + slot.x1) / 2, (slot.y0 + slot.y1) / 2});
        break;
    }
}

void BM_DrawPanel(benchmark::State& state) {
    World& w = world();
    preparePanel(w);
    size_t items = 0;
    for (auto _ : state) {
        // A new screen for each pass, so the item count is that of one draw. Creating and freeing
        // it is part of the time.
        UiScreen screen;
        w.buy->drawPanel(screen, 1280, 720);
        items = screen.items.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["listed"] = static_cast<double>(w.buy->itemSlots().size());
}

void BM_RenderPanelScreen(benchmark::State& state) {
    World& w = world();
    preparePanel(w);
    UiScreen screen;
    // Drawn after preparePanel has hovered, so the tooltip is in the picture. It stays outside the
    // loop, which leaves rendering alone in the time.
    w.buy->drawPanel(screen, 1280, 720);
    for (auto _ : state) {
        RgbaImage image = renderUiScreen(screen);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

BENCHMARK(BM_HoverOnLot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TestPlacementAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawPanel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderPanelScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const double hover = figures("BM_HoverOnLot", "seconds"), test = figures("BM_TestPlacementAlone", "seconds");
    // Both times cover the same sweep, so their ratio is the cost of hovering over that of the
    // bare test. It is printed only when both are above zero.
    if (hover > 0 && test > 0)
        std::printf("hoverOnLot holding the chair over %d rays (%.0f tiles on the lot): %.0f us; testPlacement alone at "
                    "those tiles %.0f us; hover/test %.2f (goal: within 1.5) (%s)\n",
                    kRays, figures("BM_HoverOnLot", "tiles"), hover * 1e6, test * 1e6, hover / test,
                    figures.basis("BM_HoverOnLot").c_str());
    const double draw = figures("BM_DrawPanel", "seconds"), render = figures("BM_RenderPanelScreen", "seconds");
    if (draw > 0 && render > 0)
        std::printf("BuyMode::drawPanel expanded, %.0f items listed and a tooltip (%.0f draw items): %.0f us; "
                    "renderUiScreen of its screen %.0f us; draw/render %.2f (goal: within 1) (%s)\n",
                    figures("BM_DrawPanel", "listed"), figures("BM_DrawPanel", "items"), draw * 1e6, render * 1e6,
                    draw / render, figures.basis("BM_DrawPanel").c_str());
    return 0;
}
