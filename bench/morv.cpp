// Character creation beside its baseline, in the same run: MorvMode::screen of the family
// view (eight members, the Tavi bin open with eight Tavis) beside buildUiWindows laying out
// the same two windows, the main MORV script and the bin (goal: within 1.5x). The ratio is
// printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "media/font.h"
#include "media/ui_resources.h"
#include "media/ui_windows.h"
#include "modes/morv/morv_mode.h"
#include "res/resource_index.h"
#include "res/string_table.h"
#include "tests/support/morv_fixtures.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qvt;

// The data path is initialised from dir, so dir has to be declared first. The mode is declared
// after the renderer and index it is built on and is destroyed before them.
struct MorvFixture {
    test::TempDir dir{"qvt-bench-morv"};
    std::filesystem::path data = test::writeMorvGame(dir.path());
    std::unique_ptr<Renderer> renderer = test::offscreenRenderer(64, 64);
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<MorvMode> mode;
    std::unique_ptr<LotCamera> camera;
    std::unique_ptr<UiResources> ui;
    std::unique_ptr<FontLibrary> fonts;
    UiScriptElement main, bin;
    MorvFixture() {
        // The bin's package is added to the game folder before the mode is created, so it is there
        // whenever the mode comes to read the bin.
        test::writePackage(data / "Catalog" / "Bins" / "globalcatbin.bundle.package", test::taviBinResources(8));
        index = std::make_unique<ResourceIndex>(std::vector<std::filesystem::path>{data / "Skins" / "MorvParts.package"}, nullptr);
        mode = std::make_unique<MorvMode>(*renderer, *index, dir.path(),
                                          std::vector<std::string>{"quolvet", "--morv", "--morv-out", (dir / "out").string()});
        camera = mode->makeCamera();
        for (int i = 0; i < 8; ++i) {
            // A new Tavi is started only if none is being edited, so a member the mode may have
            // opened by itself is used for the first pass. The switches then name it, give it an
            // aspiration and finish it.
            if (mode->editedIndex() < 0) mode->newTavi();
            mode->applyScriptSwitches({"q", "--morv-name", "Tavi" + std::to_string(i), "--morv-aspiration", "1", "--morv-done", "1"});
        }
        mode->toggleBin();
        // This only warns and the benchmarks still run. If the line appears, the ratio was not
        // measured on eight members and eight bin entries.
        if (mode->family().size() != 8 || mode->binEntries().size() != 8) std::fprintf(stderr, "morv bench: fixture incomplete\n");
        ui = std::make_unique<UiResources>(index.get(), data, localeName());
        fonts = std::make_unique<FontLibrary>(data / "UI" / "Fonts");
        // The root elements are copied out once, so the baseline times the layout alone and not
        // the lookup or parsing of the scripts. Both scripts have to exist in the game folder and
        // hold at least one element.
        main = ui->script(morv::kMorvScriptGroup, morv::kMainScript)->elements.front();
        bin = ui->script(morv::kMorvScriptGroup, morv::kBinWindow)->elements.front();
    }
};

// Both benchmarks share one fixture, built on the first call and before either timed loop starts.
MorvFixture& fixture() {
    static MorvFixture f;
    return f;
}

void BM_MorvScreen(benchmark::State& state) {
    MorvMode& mode = *fixture().mode;
    for (auto _ : state) {
        UiScreen screen = mode.screen(1280, 720);
        benchmark::DoNotOptimize(screen.items.data());
    }
}

// Lays out the two windows into one screen of the same 1280 by 720 that the mode is asked for. The
// screen and the drawn rectangles are new on each pass, so nothing piles up from one pass to the
// next, as the mode's screen is also returned anew each time.
void BM_BuildWindows(benchmark::State& state) {
    MorvFixture& f = fixture();
    for (auto _ : state) {
        UiScreen screen;
        screen.width = 1280;
        screen.height = 720;
        UiDrawnRects rects;
        UiWidgetOverrides options;
        options.drawn = &rects;
        buildUiWindows(f.main, 0, 0, *f.ui, *f.fonts, screen, &options);
        buildUiWindows(f.bin, 300, 102, *f.ui, *f.fonts, screen, &options);
        benchmark::DoNotOptimize(screen.items.data());
    }
}

}  // namespace

// The names registered here are the keys that figures is asked for below, so they have to match
// letter for letter. With 300 us for the screen and 200 us for the windows the line reads 1.50; if
// either figure is missing or zero it is left out.
int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("morv/MorvMode::screen", BM_MorvScreen)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("morv/buildUiWindows", BM_BuildWindows)->Unit(benchmark::kMicrosecond);
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const double screen = figures("morv/MorvMode::screen", "seconds"), windows = figures("morv/buildUiWindows", "seconds");
    if (screen > 0 && windows > 0)
        std::printf("\nMorvMode::screen / buildUiWindows of its windows: %.2f (goal: within 1.5; %s)\n", screen / windows,
                    figures.basis("morv/MorvMode::screen").c_str());
    return 0;
}
