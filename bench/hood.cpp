// The neighborhood mode over the demo's N001 with 40 lots of 600-triangle imposters added,
// each beside a baseline of the same run:
// - HoodMode::mouseMoved across the view beside a brute-force ray test of every lot
//   triangle for the same rays (goal: at most 1/10 of its time);
// - a frame's UI (HoodUi::screen with the tooltip following the pointer, then
//   renderUiScreen) beside renderUiScreen alone of the same screen (goal: within 1.5x);
// - HoodMode::mouseMoved with an empty lot being placed (automatic facing) beside the four
//   checkNewLotSite calls of the same corners (goal: within 1.2x);
// - HoodBins::compose of the expanded decorations panel with four thumbnails under the
//   message dialog beside buildUiWindows of the same scripts at the same places (goal:
//   within 1.5x);
// - the neighborhood view's load (HoodView) of a 128 by 128 cell neighborhood with 1000,
//   4000 and 16000 lots of one cell beside the same neighborhood without lots: the time a
//   lot takes over that load (goal: the same at every size, the load linear in the lots).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "bench/figures.h"
#include "media/ui_screen.h"
#include "media/ui_windows.h"
#include "modes/hood/hood_bins.h"
#include "modes/hood/hood_mode.h"
#include "modes/hood/hood_view.h"
#include "modes/hood_world/site_rules.h"
#include "res/string_table.h"
#include "render/renderer.h"
#include "res/resource_index.h"
#include "scene/matrix.h"
#include "tests/support/hood_world_builder.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"

namespace {

using namespace qvt;
namespace fs = std::filesystem;

// The lots stand 8 to a row, so 40 of them fill five rows; a count that is not a multiple of 8
// would leave the last row short.
constexpr int kLots = 40;
constexpr int kTriangles = 600;
constexpr int kPointers = 16;

// The fixture the benchmarks share. The mode is built from the renderer and the index, so it is
// declared after them and destroyed before them, and the temporary folder, declared first, is
// removed last.
struct World {
    test::TempDir dir{"qvt-bench-hood"};
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer();
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<HoodMode> mode;
    std::unique_ptr<LotCamera> camera;
    std::vector<simd_float2> pointers;

    // The path with symbolic links resolved, as the constructor uses it, so paths derived from it
    // later match those the mode was given.
    fs::path root() const { return fs::canonical(dir.path()); }

    World() {
        const fs::path root = fs::canonical(dir.path());
        demo::writeDemoGame(root);
        index = std::make_unique<ResourceIndex>(demo::dataFolder(root), "Brazilian Portuguese");
        mode = std::make_unique<HoodMode>(*renderer, *index, root, "N001", std::vector<std::string>{"quolvet"});
        camera = mode->makeCamera();
        // 40 lots in an 8 by 5 grid over the neighborhood, each a bumpy box of triangles.
        std::vector<HoodLot>& lots = mode->view->lots;
        // The lots the view loaded are dropped, so both the mode and the brute force work on
        // exactly kLots lots, with ids from 1.
        lots.clear();
        for (int n = 0; n < kLots; ++n) {
            HoodLot lot;
            lot.id = static_cast<uint32_t>(n + 1);
            // Steps of 19 and 30 around lots of 15 by 25 leave gaps of 4 and 5. Lot n = 9, for
            // example, is in column 1 of row 1 and starts at (23, 34).
            const float x0 = 4 + 19.0f * static_cast<float>(n % 8), y0 = 4 + 30.0f * static_cast<float>(n / 8);
            lot.rect = {x0, y0, x0 + 15, y0 + 25};
            lot.groundHeight = 5.25f;
            // The square root of 300 truncates to 17, and 300 / 17 gives 17 rows, so a lot gets
            // 289 grid cells of two triangles: 578 triangles, or 1734 points. kTriangles is an
            // upper bound that the rounding may not reach.
            const int side = static_cast<int>(std::sqrt(kTriangles / 2.0));
            for (int j = 0; j < side; ++j)
                for (int i = 0; i < kTriangles / 2 / side; ++i) {
                    // Grid corner (a, b) as a point of the lot. The bumps make the triangles
                    // differ in slope, and neighbouring cells compute the same corner from the
                    // same numbers, so the surface has no cracks.
                    const auto p = [&](int a, int b) {
                        const float u = static_cast<float>(a) / side, v = static_cast<float>(b) / side;
                        return simd_float3{x0 + 15 * u, y0 + 25 * v, 5.25f + 4 * std::sin(3 * u) * std::cos(2 * v)};
                    };
                    // Two triangles share the diagonal from (i, j) to (i + 1, j + 1). The points
                    // are stored without indices, three in a row for a triangle, which is how the
                    // brute force reads them.
                    for (const simd_float3 q : {p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j), p(i + 1, j + 1), p(i, j + 1)})
                        lot.pickTriangles.push_back(q);
                }
            // The box must enclose the triangles. Their heights run from about 3.6 (u near 0.52, v
            // = 1) to 9.25 (v = 0), so 1 to 10 holds them with room to spare.
            lot.boundsMin = {x0, y0, 1, 0};
            lot.boundsMax = {x0 + 15, y0 + 25, 10, 0};
            lots.push_back(std::move(lot));
        }
        // Pixels of a 1280 by 720 view in two rows of eight: k = 9 gives (150, 500). The view size
        // passed along with them has to stay the same in the benchmarks that are compared.
        for (int k = 0; k < kPointers; ++k)
            pointers.push_back({80 + 70.0f * static_cast<float>(k % 8), 200 + 300.0f * static_cast<float>(k / 8)});
    }
};

// Built on the first call and then shared, so whatever one benchmark changes in the mode is still
// there for the next one. A benchmark that selects a tool has to clear it again.
World& world() {
    static World w;
    return w;
}

void BM_MouseMoved(benchmark::State& state) {
    World& w = world();
    // One iteration is a whole pass over the pointers, as in the brute force, so the two times can
    // be divided without scaling.
    for (auto _ : state)
        for (const simd_float2 p : w.pointers) w.mode->mouseMoved(*w.camera, p.x, p.y, 1280, 720);
}

void BM_BruteForce(benchmark::State& state) {
    World& w = world();
    std::vector<PointerRay> rays;
    // The rays are made before the timed loop, which leaves the baseline with nothing but the
    // triangle tests.
    for (const simd_float2 p : w.pointers) rays.push_back(*pointerRay(*w.camera, p.x, p.y, 1280, 720));
    for (auto _ : state) {
        int hits = 0;
        for (const PointerRay& ray : rays)
            for (const HoodLot& lot : w.mode->view->lots)
                for (size_t i = 0; i + 2 < lot.pickTriangles.size(); i += 3) {
                    // The Möller-Trumbore test: u and v are the barycentric coordinates of the hit
                    // and the last quotient is its distance along the ray. The sign of det is not
                    // checked, so triangles count from both sides.
                    const simd_float3 a = lot.pickTriangles[i];
                    const simd_float3 e1 = m4::sub(lot.pickTriangles[i + 1], a), e2 = m4::sub(lot.pickTriangles[i + 2], a);
                    const simd_float3 p = m4::cross(ray.direction, e2);
                    const float det = m4::dot(e1, p);
                    // A determinant near zero means the ray runs parallel to the triangle's plane;
                    // skipping it avoids dividing by zero below.
                    if (std::fabs(det) < 1e-9f) continue;
                    const simd_float3 s = m4::sub(ray.eye, a);
                    const float u = m4::dot(s, p) / det;
                    const simd_float3 q = m4::cross(s, e1);
                    const float v = m4::dot(ray.direction, q) / det;
                    // Adds 1 for a hit inside the triangle and in front of the eye. There is no
                    // early exit or nearest-hit search, so the work does not depend on the order
                    // of the lots.
                    hits += u >= 0 && u <= 1 && v >= 0 && u + v <= 1 && m4::dot(e2, q) / det > 0;
                }
        // Keeps the count observable; otherwise the compiler could remove the whole loop.
        benchmark::DoNotOptimize(hits);
    }
}

void BM_UiFrame(benchmark::State& state) {
    World& w = world();
    const HoodLot& lot = w.mode->view->lots.front();
    float x = 400;
    for (auto _ : state) {
        // The pointer moves in each frame, so the tooltip's place changes each time: 403, 406 and
        // so on to 802, then back to 400, a cycle of 135 places.
        x = x > 800 ? 400 : x + 3;
        w.mode->ui->setHover(&lot, x, 300);
        const UiScreen screen = w.mode->ui->screen(1280, 720);
        RgbaImage image = renderUiScreen(screen);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

void BM_RenderOnly(benchmark::State& state) {
    World& w = world();
    const HoodLot& lot = w.mode->view->lots.front();
    w.mode->ui->setHover(&lot, 500, 300);
    // The screen is composed once, outside the loop, with the tooltip standing still, so the loop
    // times the rendering alone.
    const UiScreen screen = w.mode->ui->screen(1280, 720);
    for (auto _ : state) {
        RgbaImage image = renderUiScreen(screen);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

void BM_MouseMovedPlacing(benchmark::State& state) {
    World& w = world();
    // The same size number goes to emptyLotSize in BM_FourChecks; the two must change together or
    // the ratio compares different lots.
    w.mode->ui->bins->selectLotSize(4);
    // -1 stands for the automatic facing, the case set against the four fixed facings of the
    // baseline.
    w.mode->facing = -1;
    for (auto _ : state)
        for (const simd_float2 p : w.pointers) w.mode->mouseMoved(*w.camera, p.x, p.y, 1280, 720);
    // The mode is shared, so the tool is put away; otherwise later benchmarks would run with a lot
    // still being placed.
    w.mode->ui->bins->clearTool();
}

void BM_FourChecks(benchmark::State& state) {
    World& w = world();
    const hood::LotSize size = hood::emptyLotSize(4);
    // The lot corners are worked out ahead of the timing. Pointers that meet no cell add no
    // corner. Half the size, rounded down, is taken off to centre the lot: a width of 3 around
    // cell 20 starts at 19.
    std::vector<std::array<int32_t, 2>> corners;
    for (const simd_float2 p : w.pointers)
        if (const auto cell = w.mode->cellAt(*w.camera, p.x, p.y, 1280, 720))
            corners.push_back({(*cell)[0] - size.width / 2, (*cell)[1] - size.depth / 2});
    for (auto _ : state)
        for (const auto& c : corners)
            for (int f = 0; f < 4; ++f) {
                hood::SiteCheck check = hood::checkNewLotSite(w.mode->view->context, size, c[0], c[1], f);
                benchmark::DoNotOptimize(check.fits);
            }
}

// Neighborhoods "L<lots>" beside the demo's: the terrain, roads and decorations of a 128 by
// 128 cell world and that many lots of one cell on it, row by row, without lot packages.
constexpr uint32_t kCrowdCells = 128;
// The size 0 is the baseline that main subtracts from the others, so it has to stay in the list.
constexpr int64_t kCrowds[] = {0, 1000, 4000, 16000};

// Writes the neighborhood on the first call for a count and returns the stored path after that, so
// the call in BM_LoadLots writes nothing new. References into a std::map stay valid when other
// sizes are added.
const fs::path& crowdFolder(int64_t lots) {
    static std::map<int64_t, fs::path> folders;
    if (const auto it = folders.find(lots); it != folders.end()) return it->second;
    World& w = world();
    hood::NgbhRecord ngbh;
    ngbh.version = hood::kNgbhVersion;
    ngbh.terrainType = "Temperate";
    test::NeighborhoodBuilder builder("L" + std::to_string(lots));
    builder.ngbh(ngbh);
    hood::Terrain terrain = test::flatTerrain(kCrowdCells, kCrowdCells, 5.25f, 3, "Temperate", 1);
    builder.resource(hood::kTerrainType, 0, terrain.serialize());
    test::OccupantsBuilder occupants;
    // Eight road rows at y = 15, 31 and so on to 127, each as long as the terrain and 0.4 above
    // its ground.
    for (int32_t row = 0; row < 8; ++row) occupants.roadAlongX(0, 128, 16 * row + 15, 5.65f);
    builder.resource(hood::kOccupantsType, 0, occupants.bytes());
    for (int64_t n = 0; n < lots; ++n) {
        hood::LotInfo lot;
        lot.version = 13;
        lot.baseVersion = 8;
        lot.width = lot.depth = 1;
        lot.lotId = static_cast<uint32_t>(n + 1);
        // Rows of 127 lots keep the largest size on the terrain: n = 15999 lands at x = 124, y =
        // 125.
        lot.x = static_cast<uint32_t>(n % (kCrowdCells - 1));
        lot.y = static_cast<uint32_t>(n / (kCrowdCells - 1));
        lot.heights.assign(4, 0);
        lot.floatValue = 5.25f;
        lot.name = "Lote " + std::to_string(n + 1);
        lot.texture = "lottexture-test-01";
        builder.lot(lot);
    }
    // The right side is evaluated first, so a write that throws leaves no empty path behind in the
    // map.
    return folders[lots] = builder.write(w.root() / "crowds");
}

void BM_LoadLots(benchmark::State& state) {
    World& w = world();
    const int64_t lots = state.range(0);
    const fs::path& folder = crowdFolder(lots);
    const fs::path res = demo::dataFolder(w.root());
    for (auto _ : state) {
        // A new view is built and destroyed in each iteration, so the time includes tearing it
        // down. The renderer and the index are the shared ones.
        const HoodView view(*w.renderer, *w.index, res, res.parent_path() / "Sys", folder.string());
        // A load that drops lots would look fast, so a wrong count turns the run into an error
        // instead of a figure.
        if (static_cast<int64_t>(view.lots.size()) != lots) state.SkipWithError("the lots did not all load");
    }
}

// The decorations panel and message dialog, set up once for both bins benchmarks. The picture
// callback holds this object's address and bar points into main's tree, so the object must stay
// where it is and main must not be replaced.
struct BinsWorld {
    std::unique_ptr<UiResources> resources;
    std::unique_ptr<FontLibrary> fonts;
    std::unique_ptr<HoodBins> bins;
    std::optional<UiScriptTree> main, panel, item, message;
    RgbaImage thumbnail = RgbaImage{64, 64, std::vector<uint8_t>(64 * 64 * 4, 200)};
    const UiScriptElement* bar = nullptr;

    BinsWorld() {
        World& w = world();
        const fs::path res = demo::dataFolder(w.root());
        resources = std::make_unique<UiResources>(*w.index, res, localeName());
        fonts = std::make_unique<FontLibrary>(res / "UI/Fonts");
        bins = std::make_unique<HoodBins>(*resources, *fonts);
        std::vector<hood::DecorProduct> products(4);
        for (size_t i = 0; i < products.size(); ++i) {
            products[i].guid = static_cast<uint32_t>(i + 1);
            products[i].sort = "flora";
        }
        bins->setDecorations(products);
        // Whatever the guid, the answer is the one thumbnail owned here, so no picture is loaded
        // or drawn during the timing.
        bins->decorationPictures = [this](uint32_t) { return &thumbnail; };
        bins->togglePanel(HoodBins::decorations);
        main = resources->script(kHoodScriptGroup, 0x49000000);
        panel = resources->script(kHoodScriptGroup, 0x4D517180);
        item = resources->script(kHoodScriptGroup, 0x49001006);
        message = resources->script(kHoodScriptGroup, 0x49001035);
        bar = main ? main->elements.front().childById(0x4BE6ED7D) : nullptr;
        // This screen is thrown away. The bins are composed once so the region can be looked up
        // and clicked to expand the panel; the dialog is opened after that, so the click comes
        // before it is up.
        UiScreen screen;
        bins->compose(screen, 2, 666, bar, nullptr, 1280, 720);
        if (const auto expand = bins->regionCentre(35)) bins->click((*expand)[0], (*expand)[1]);
        bins->showConfirm("Are you sure you want to bulldoze the lot: Casa Demo?", {5, 0, 1});
    }
};

// The constructor calls world(), so that object is complete first and destroyed later than this
// one, whose resources refer to its index.
BinsWorld& binsWorld() {
    static BinsWorld b;
    return b;
}

void BM_BinsCompose(benchmark::State& state) {
    BinsWorld& b = binsWorld();
    for (auto _ : state) {
        UiScreen screen;
        // Nothing else changes between passes, so the flag is set each time to have the bins
        // composed anew.
        b.bins->dirty = true;
        b.bins->compose(screen, 2, 666, b.bar, nullptr, 1280, 720);
        benchmark::DoNotOptimize(screen.items.data());
    }
}

void BM_BuildWindows(benchmark::State& state) {
    BinsWorld& b = binsWorld();
    // The trees are dereferenced below, so a missing script ends the benchmark here.
    if (!b.panel || !b.item || !b.message) {
        state.SkipWithError("the bins' scripts are missing");
        return;
    }
    for (auto _ : state) {
        UiScreen screen;
        buildUiWindows(b.panel->elements.front(), 2, 438, *b.resources, *b.fonts, screen, nullptr);
        // The four thumbnails form a two by two block: i = 3 goes to (160, 530).
        for (int i = 0; i < 4; ++i)
            buildUiWindows(b.item->elements.front(), 60 + 100 * (i % 2), 480 + 50 * (i / 2), *b.resources, *b.fonts, screen,
                           nullptr);
        buildUiWindows(b.message->elements.front(), 490, 295, *b.resources, *b.fonts, screen, nullptr);
        benchmark::DoNotOptimize(screen.items.data());
    }
}

}  // namespace

// The names registered here are the keys the ratios look up below; renaming one means changing
// both places.
int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("hood/mouseMoved", BM_MouseMoved)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("hood/bruteForce", BM_BruteForce)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("hood/uiFrame", BM_UiFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("hood/renderUiScreen", BM_RenderOnly)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("hood/mouseMovedPlacing", BM_MouseMovedPlacing)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("hood/fourSiteChecks", BM_FourChecks)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("hood/binsCompose", BM_BinsCompose)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("hood/buildUiWindows", BM_BuildWindows)->Unit(benchmark::kMicrosecond);
    for (const int64_t lots : kCrowds) {
        crowdFolder(lots);  // written before timing
        // Each load leaves its models in the renderer: a few loads a size.
        benchmark::RegisterBenchmark("hood/loadLots", BM_LoadLots)->Arg(lots)->Iterations(4)->Unit(benchmark::kMillisecond);
    }
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    // Gives 0 when the second benchmark has no time, rather than dividing by zero.
    const auto ratio = [&](const char* a, const char* b) {
        const double x = figures(a, "seconds"), y = figures(b, "seconds");
        return y == 0 ? 0.0 : x / y;
    };
    std::printf("\nmouseMoved / brute force of the same rays: %.4f (goal: at most 0.1; %s)\n",
                ratio("hood/mouseMoved", "hood/bruteForce"), figures.basis("hood/mouseMoved").c_str());
    std::printf("HoodUi::screen + renderUiScreen / renderUiScreen: %.2f (goal: within 1.5; %s)\n",
                ratio("hood/uiFrame", "hood/renderUiScreen"), figures.basis("hood/uiFrame").c_str());
    std::printf("mouseMoved placing an empty lot / four checkNewLotSite a pointer: %.2f (goal: within 1.2; %s)\n",
                ratio("hood/mouseMovedPlacing", "hood/fourSiteChecks"), figures.basis("hood/mouseMovedPlacing").c_str());
    std::printf("HoodBins::compose / buildUiWindows of the same scripts: %.2f (goal: within 1.5; %s)\n",
                ratio("hood/binsCompose", "hood/buildUiWindows"), figures.basis("hood/binsCompose").c_str());
    const auto loadSeconds = [&](int64_t lots) {
        // The library appends the argument and the fixed iteration count to the name, as in
        // "hood/loadLots/1000/iterations:4". Changing Iterations(4) means changing this key and
        // the one passed to basis.
        return figures("hood/loadLots/" + std::to_string(lots) + "/iterations:4", "seconds");
    };
    // Without a time for the empty neighborhood there is nothing to subtract, so the whole block
    // is left out.
    if (const double empty = loadSeconds(0); empty > 0) {
        std::printf("neighborhood view load without lots: %.1f ms\n", empty * 1e3);
        for (const int64_t lots : kCrowds) {
            if (lots == 0 || loadSeconds(lots) == 0) continue;
            // The cost of a lot is the extra time over the empty load: 300 ms against 100 ms with
            // 4000 lots gives 50 us.
            std::printf("  with %lld lots: %.1f ms, %.2f us a lot over it (goal: the same at every size; %s)\n",
                        static_cast<long long>(lots), loadSeconds(lots) * 1e3, (loadSeconds(lots) - empty) / lots * 1e6,
                        figures.basis("hood/loadLots/" + std::to_string(lots) + "/iterations:4").c_str());
        }
    }
    return 0;
}
