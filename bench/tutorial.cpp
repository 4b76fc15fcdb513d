// The tutorial guide's frame: `update` and `screen` on an unchanged step (its panel
// cached, three grey boxes and the arrow added each frame) beside copying the cached
// panel's quads into a new UiScreen, the floor of any frame, in the same run; and the
// panel's layout (`buildPanel`) of a 20-line step with a picture, alone. Frames and
// layouts per second; the ratio is printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/figures.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tutorial_package.h"
#include "tests/support/ui_package.h"
#include "ui/tutorial/tutorial_guide.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace {

using namespace qvt;

struct Fixture {
    test::TempDir dir{"qvt-bench-tutorial"};
    vm::CodeLibrary library;
    std::unique_ptr<vm::VM> vm;
    std::unique_ptr<TutorialGuide> guide;
    UiScreen panel;  // the cached panel's quads, as a frame copies them
    double now = 1;

    Fixture() {
        test::writePackage(dir / "UI" / "ui.package", test::tutorialUiResources());
        test::writeFontFolder(dir / "UI" / "Fonts", test::tutorialFontStyles());
        vm = std::make_unique<vm::VM>(library);
        guide = std::make_unique<TutorialGuide>(*vm, nullptr, dir.path());
        guide->rectOf = [](const TutorialTarget& t) -> std::optional<UiRect> {
            const float x = 20 + 60 * static_cast<float>(t.elementId);
            return UiRect{x, 600, x + 50, 630};
        };
        vm::TutorialState& step = vm->tutorial;
        step.stepTitle = "Passo";
        step.stepPicture = test::kTutorialStepPicture;
        for (int i = 0; i < 20; ++i)
            step.stepText += (i ? "\n" : "") + std::string("Uma linha do passo com algumas palavras, ") + std::to_string(i);
        step.stepNumber = 1;
        step.stepCount = 3;
        step.panelShown = true;
        step.revision = 1;
        for (uint32_t e = 1; e <= 3; ++e) step.queue.push_back({10, 7, e});
        step.queue.push_back({3, 7, 5});
        guide->update(now);
        guide->screen(1280, 720);
        buildPanelInto(panel);
    }
    void buildPanelInto(UiScreen& screen) {
        screen = UiScreen{};
        guide->buildPanel(screen, 1280, 720);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_Frame(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.now += 1.0 / 30;
        f.guide->update(f.now);
        UiScreen screen = f.guide->screen(1280, 720);
        benchmark::DoNotOptimize(screen.items.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The floor: the cached panel's quads copied into a new screen.
void BM_CopyQuads(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        UiScreen screen;
        screen.items = f.panel.items;
        screen.images = f.panel.images;
        benchmark::DoNotOptimize(screen.items.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_BuildPanel(benchmark::State& state) {
    Fixture& f = fixture();
    UiScreen screen;
    for (auto _ : state) {
        f.buildPanelInto(screen);
        benchmark::DoNotOptimize(screen.items.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("tutorial/frame", BM_Frame)->Iterations(1000);
    benchmark::RegisterBenchmark("tutorial/copyQuads", BM_CopyQuads)->Iterations(1000);
    benchmark::RegisterBenchmark("tutorial/buildPanel", BM_BuildPanel);
    bench::Figures figures;
    if (!bench::runBenchmarks(argc, argv, figures)) return 1;
    const double copy = figures("tutorial/copyQuads/iterations:1000", "seconds");
    const double frame = figures("tutorial/frame/iterations:1000", "seconds");
    const double layout = figures("tutorial/buildPanel", "seconds");
    std::printf("\npanel of %zu quads, 3 grey boxes and the arrow\n", fixture().panel.items.size());
    if (copy > 0 && frame > 0) std::printf("frame / copy of the quads: %.2f (goal: within 2)\n", frame / copy);
    if (layout > 0) std::printf("buildPanel of 20 lines with a picture: %.1f us\n", layout * 1e6);
    return 0;
}
