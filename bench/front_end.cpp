// The front end beside its baselines, in the same run: MainMenu::screen (three entries with
// pictures, the tutorial dialog with eight episodes) beside renderUiScreen composing what
// it laid out (goal: within 1x, the layout no dearer than the drawing); and
// renderModelThumbnail of the demo's fridge beside a bare renderToImage of the same model
// with the same camera (goal: within 1.2x). The ratios are printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "render/renderer.h"
#include "res/resource_index.h"
#include "scene/matrix.h"
#include "scene/object_model.h"
#include "tests/support/front_end_package.h"
#include "tests/support/live_ui_package.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"
#include "tools/demo/demo.h"
#include "ui/front/main_menu.h"
#include "ui/front/offscreen_pictures.h"

namespace {

using namespace qvt;

// Writes a small data folder, opens an index over it and builds the menu from that index, in this
// order because each step reads what the one before made. The folder is declared first, so it is
// destroyed last, after the menu and the index.
struct MenuFixture {
    test::TempDir data{"qvt-bench-menu"};
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<MainMenu> menu;
    MenuFixture() {
        std::vector<test::PackageResource> ui = test::frontEndResources();
        // Both sets of resources go into one list because they are written as a single package;
        // the font styles below are joined for the same reason, one folder.
        for (test::PackageResource& r : test::liveUiResources()) ui.push_back(std::move(r));
        test::writePackage(data / "UI" / "ui.package", ui);
        std::vector<FontStyle> styles = test::liveUiFontStyles();
        for (FontStyle& style : test::frontEndFontStyles()) styles.push_back(std::move(style));
        test::writeFontFolder(data / "UI" / "Fonts", styles);
        index = std::make_unique<ResourceIndex>(data.path(), "English");
        std::vector<MenuEntry> entries;
        for (int i = 0; i < 3; ++i) {
            const std::string name = "N00" + std::to_string(i + 1);
            entries.push_back({name, "Hood " + std::to_string(i + 1), "", std::make_shared<const RgbaImage>(test::neighborhoodPicture(name))});
        }
        menu = std::make_unique<MainMenu>(*index, data.path(), std::move(entries), false);
        std::vector<TutorialEpisode> episodes;
        for (int i = 0; i < 8; ++i) {
            TutorialEpisode episode;
            episode.episode = i + 1;
            episode.title = "Episode " + std::to_string(i + 1);
            episode.description = "what episode " + std::to_string(i + 1) + " teaches";
            // Groups alternate between 1 and 2, four episodes in each. State 2 falls on i = 0, 3
            // and 6, the other five get 0, and the two thumbnails take turns, so the dialog has a
            // mixture to lay out.
            episode.group = 1 + i % 2;
            episode.state = i % 3 == 0 ? 2 : 0;
            episode.thumbnail = {0x856DDBAC, kUiImageGroup, test::kEpisodeThumbnails[i % 2]};
            episodes.push_back(episode);
        }
        menu->setTutorials(std::move(episodes));
        // Comes after setTutorials, so that there are episodes to select from.
        menu->selectTutorial(3);
    }
};

// One menu serves both benchmarks, so the screen BM_MenuCompose draws is the one BM_MenuScreen
// lays out.
MenuFixture& menuFixture() {
    static MenuFixture f;
    return f;
}

void BM_MenuScreen(benchmark::State& state) {
    MainMenu& menu = *menuFixture().menu;
    for (auto _ : state) {
        // The screen is built and destroyed within each pass, so both costs count towards the
        // layout.
        UiScreen screen = menu.screen(1280, 720);
        benchmark::DoNotOptimize(screen.items.data());
    }
}

void BM_MenuCompose(benchmark::State& state) {
    // Laid out once ahead of the loop, leaving only the drawing in the timing; the size must stay
    // equal to the one in BM_MenuScreen for the ratio to mean anything.
    const UiScreen screen = menuFixture().menu->screen(1280, 720);
    for (auto _ : state) {
        RgbaImage image = renderUiScreen(screen, {0, 0, 0, 0});
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

// Writes the demo game to a temporary folder, then loads its fridge into one renderer that both
// thumbnail benchmarks share. The bare instance stays under collapsedTransform() except while
// BM_BareRender runs.
struct ThumbnailFixture {
    test::TempDir dir{"qvt-bench-thumbnail"};
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<Renderer> renderer;
    OffscreenPictures pictures;
    ObjectModel fridge;
    int model = -1;
    int bareInstance = -1;
    ThumbnailFixture() {
        demo::writeDemoGame(dir.path());
        index = std::make_unique<ResourceIndex>(demo::dataFolder(dir.path()), "");
        // The same 94 by 94 that both benchmarks ask for in their pictures.
        renderer = test::offscreenRenderer(94, 94);
        fridge = loadObjectModel(*index, demo::kFridgeModel);
        model = renderer->addModel(fridge, *index, false);
        bareInstance = renderer->addInstance(model, collapsedTransform());
    }
};

ThumbnailFixture& thumbnailFixture() {
    static ThumbnailFixture f;
    return f;
}

void BM_Thumbnail(benchmark::State& state) {
    ThumbnailFixture& f = thumbnailFixture();
    // Worked out before the loop, as the camera is in BM_BareRender, so measuring the model is in
    // neither timing.
    const ModelBounds bounds = ObjectModel::bounds(f.fridge);
    for (auto _ : state) {
        RgbaImage image = renderModelThumbnail(*f.renderer, f.pictures, f.model, bounds, 94);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

// The same picture with nothing around it: the instance placed once, one render.
void BM_BareRender(benchmark::State& state) {
    ThumbnailFixture& f = thumbnailFixture();
    const RenderCamera camera = thumbnailCamera(ObjectModel::bounds(f.fridge));
    // Placed ahead of the loop, so the passes below time the render and not the placing.
    f.renderer->setInstanceTransform(f.bareInstance, placementMatrix({}, kFarPoint));
    for (auto _ : state) {
        RgbaImage image = f.renderer->renderToImage(94, 94, camera, {0, 0, 0, 0});
        benchmark::DoNotOptimize(image.pixels.data());
    }
    // The renderer is shared, so the instance is put back as the fixture left it; otherwise it
    // would still be placed in the scene for a later run of BM_Thumbnail.
    f.renderer->setInstanceTransform(f.bareInstance, collapsedTransform());
}

}  // namespace

int main(int argc, char** argv) {
    // Registered by hand to give the table readable names. It has to happen before runBenchmarks,
    // and the lookups below use these exact strings as keys, so a renamed benchmark would read as
    // 0 and its ratio would not be printed.
    benchmark::RegisterBenchmark("front/MainMenu::screen", BM_MenuScreen)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("front/renderUiScreen", BM_MenuCompose)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("front/renderModelThumbnail", BM_Thumbnail)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("front/bare renderToImage", BM_BareRender)->Unit(benchmark::kMicrosecond);
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    const double layout = figures("front/MainMenu::screen", "seconds"), compose = figures("front/renderUiScreen", "seconds");
    // Both figures are above 0 only if both benchmarks ran, so a command line that selects one of
    // them prints no ratio. A layout of 200 us against a drawing of 400 us would print 0.50,
    // within the goal.
    if (layout > 0 && compose > 0)
        std::printf("\nMainMenu::screen / renderUiScreen of it: %.2f (goal: within 1; %s)\n", layout / compose,
                    figures.basis("front/MainMenu::screen").c_str());
    // Seconds per iteration, the median when the run was repeated; the units cancel in the ratio.
    const double thumbnail = figures("front/renderModelThumbnail", "seconds");
    const double bare = figures("front/bare renderToImage", "seconds");
    if (thumbnail > 0 && bare > 0)
        std::printf("renderModelThumbnail / bare renderToImage: %.2f (goal: within 1.2; %s)\n", thumbnail / bare,
                    figures.basis("front/renderModelThumbnail").c_str());
    return 0;
}
