// Character creation's editing, each beside the work it stands on, in one run:
// MorvMode::update of a family of 8 in the family view beside updating 8 Tavi actors and
// sending their meshes (goal: within 1.2); rebuildPreview of one member beside its export
// and body build (goal: within 1.3); step 4's screen with a full clothes grid beside
// building the step's window alone (goal: within 2). The ratios are printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/figures.h"
#include "media/font.h"
#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "media/ui_windows.h"
#include "modes/morv/morv_mode.h"
#include "render/renderer.h"
#include "res/resource_index.h"
#include "res/string_table.h"
#include "scene/character_export.h"
#include "scene/face_meshes.h"
#include "scene/tavi_actor.h"
#include "tests/support/morv_fixtures.h"
#include "tests/support/offscreen_renderer.h"

namespace {

using namespace qvt;
namespace fs = std::filesystem;

// The modes are built on the renderer and index by reference. Those live on the heap, so their
// addresses hold even if the World is moved out of the lambda that fills it.
struct World {
    fs::path root, data;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<MorvMode> family;  // eight members, the family view
    std::unique_ptr<MorvMode> editing;
    std::unique_ptr<LotCamera> camera1, camera2;
    std::vector<TaviActor> actors;
    std::vector<int> models;
};

// Everything is built once, on the first call, and shared by all six benchmarks. Each of them
// calls this before its loop, so none of the building is timed.
World& world() {
    static World w = [] {
        World out;
        // The process id keeps two runs at the same time from writing into one another's folder.
        // The main function removes the folder at the end.
        out.root = fs::temp_directory_path() / ("qvt-bench-morv-" + std::to_string(::getpid()));
        out.data = test::writeMorvGame(out.root);
        test::writeMorvStepParts(out.data);
        out.renderer = test::offscreenRenderer(320, 240);
        out.index = std::make_unique<ResourceIndex>(
            std::vector<fs::path>{out.data / "Skins" / "MorvParts.package", out.data / "Skins" / "MorvStepParts.package"},
            nullptr);
        const std::vector<std::string> args = {"quolvet", "--morv", "--morv-no-studio"};
        out.family = std::make_unique<MorvMode>(*out.renderer, *out.index, out.root, args);
        out.camera1 = out.family->makeCamera();
        for (int i = 0; i < 8; ++i) {
            // Committing a member ends its editing, so each later pass finds none being edited and
            // starts a new one. The first pass uses a member that is already open, if there is
            // one.
            if (out.family->editedIndex() < 0) out.family->newTavi();
            out.family->applyScriptSwitches({"q", "--morv-name", "Tavi" + std::to_string(i) + ",Lima", "--morv-aspiration", "1"});
            out.family->commitMember();
        }
        out.family->rebuildPreview();
        // A second mode on the same renderer and index, so that the family stays in its view of
        // eight while this one stays on step 4 for the preview and screen benchmarks.
        out.editing = std::make_unique<MorvMode>(*out.renderer, *out.index, out.root, args);
        out.camera2 = out.editing->makeCamera();
        out.editing->setStep(4);
        // The floor of the family update: the same eight bodies, posed and sent by hand.
        const morv::PartCatalog& catalog = out.family->catalog();
        morv::FaceBuilder faces(*out.index, catalog);
        // Each member is exported to its own package, floor0.package to floor7.package, and its
        // body is built from that file. Actor i and model i belong together, and the actors'
        // benchmark relies on the two lists having the same order and length.
        for (size_t i = 0; i < out.family->family().size(); ++i) {
            const fs::path path = out.root / ("floor" + std::to_string(i) + ".package");
            morv::exportTavi(*out.index, catalog, faces, out.family->family()[i].character, "Floor", path, true);
            out.actors.emplace_back(TaviBody::build(*out.index, catalog.bodyParts(), path, 1));
            out.models.push_back(out.renderer->addModel(out.actors.back().posedModel(), *out.index, true));
        }
        return out;
    }();
    return w;
}

// The time starts at 1 and grows by 0.016 s a pass, as it does in the actors' benchmark, so both
// sides pose their bodies over the same series of times. The first update is at 1.016.
void BM_FamilyUpdate(benchmark::State& state) {
    World& w = world();
    double t = 1;
    for (auto _ : state) w.family->update(t += 0.016);
}

void BM_ActorsUpdate(benchmark::State& state) {
    World& w = world();
    double t = 1;
    for (auto _ : state) {
        t += 0.016;
        // The update comes before posedModel, so the meshes sent are those of the new time. They
        // replace the meshes of the model added in world(), so no model is added in the loop.
        for (size_t i = 0; i < w.actors.size(); ++i) {
            w.actors[i].update(t);
            w.renderer->updateModelMeshes(w.models[i], w.actors[i].posedModel());
        }
    }
}

// Rebuilds the member being edited over and over with no change between passes, so each pass
// should cost about the same.
void BM_RebuildPreview(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) w.editing->rebuildPreview();
}

// The same work done directly: write the edited character to a package, then build a body from it.
// The face builder is made once outside the loop, so its construction is not part of the baseline.
void BM_ExportAndBuild(benchmark::State& state) {
    World& w = world();
    const morv::PartCatalog& catalog = w.editing->catalog();
    morv::FaceBuilder faces(*w.index, catalog);
    const fs::path path = w.root / "export.package";
    for (auto _ : state) {
        morv::exportTavi(*w.index, catalog, faces, w.editing->edited().character, "MORV_Preview", path, true);
        TaviBody body = TaviBody::build(*w.index, catalog.bodyParts(), path, 1);
        benchmark::DoNotOptimize(body.bones.data());
        // Each pass then starts with no file at the path, like the first. The removal is inside
        // the loop, so its time counts toward the baseline.
        fs::remove(path);
    }
}

void BM_StepScreen(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        UiScreen screen = w.editing->screen(1280, 720);
        benchmark::DoNotOptimize(screen.items.data());
    }
}

void BM_StepWindow(benchmark::State& state) {
    World& w = world();
    // These two statics are made on the first call and kept for later ones, so anything they have
    // loaded by then is ready when the library calls the function again.
    static UiResources resources(w.index.get(), w.data, localeName());
    static FontLibrary fonts(w.data / "UI" / "Fonts");
    UiScriptElement window;
    // Finds the step's window by group and instance and copies its root element, since both the
    // resource list and the parsed script are temporaries. The text is passed with its length, so
    // it needs no closing zero. If no resource matches, the window stays an empty element and the
    // baseline lays out next to nothing.
    for (const test::PackageResource& r : test::morvStepUiResources())
        if (r.key.group == 0xA99D8A11 && r.key.instance == 0xCB980E84)
            window = parseUiScript({reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()}).elements.front();
    for (auto _ : state) {
        UiScreen screen;
        screen.width = 1280;
        screen.height = 720;
        // No overrides are passed, so this lays out the script as written, without the clothes
        // grid that the mode fills in.
        buildUiWindows(window, 560, 160, resources, fonts, screen, nullptr);
        benchmark::DoNotOptimize(screen.items.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("morv/familyUpdate", BM_FamilyUpdate)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("morv/actorsUpdate", BM_ActorsUpdate)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("morv/rebuildPreview", BM_RebuildPreview)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("morv/exportAndBuild", BM_ExportAndBuild)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("morv/stepScreen", BM_StepScreen)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("morv/stepWindow", BM_StepWindow)->Unit(benchmark::kMicrosecond);
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    // Prints the time of a over that of b, both looked up by registered name: 2.4 ms over 2.0 ms
    // gives 1.20. A pair with a missing or zero figure is passed over, so a filtered run prints
    // only the pairs it measured. The goal is printed beside the ratio but not enforced.
    const auto ratio = [&](const char* a, const char* b, const char* what, double goal) {
        const double x = figures(a, "seconds"), y = figures(b, "seconds");
        if (x > 0 && y > 0) std::printf("%s: %.2f (goal: within %.1f; %s)\n", what, x / y, goal, figures.basis(a).c_str());
    };
    std::printf("\n");
    ratio("morv/familyUpdate", "morv/actorsUpdate", "MorvMode::update of 8 / their actors' update and meshes", 1.2);
    ratio("morv/rebuildPreview", "morv/exportAndBuild", "rebuildPreview / exportTavi and TaviBody::build", 1.3);
    ratio("morv/stepScreen", "morv/stepWindow", "step 4's screen / buildUiWindows of its window", 2.0);
    // The world is static and outlives this line, so the folder is removed by hand after the last
    // benchmark. With the error code a failed removal does not throw, and the exit code stays 0.
    std::error_code error;
    fs::remove_all(world().root, error);
    return 0;
}
