// Script bytes as one of the six editing-step windows (the input's size picks which) in
// the fixtures' MORV UI, over parts without faces (fuzz/morv_game.h): character creation
// composes every step and tab over it and clicks every button and slider it bound. Only
// FormatError may escape parsing; nothing after it may throw.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/memory_temp.h"
#include "fuzz/morv_game.h"
#include "media/ui_script.h"
#include "modes/morv/morv_mode.h"
#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "tests/support/morv_fixtures.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"

namespace {

using namespace qvt;
namespace fs = std::filesystem;

constexpr uint32_t kStepWindows[] = {0xCB980E81, 0xCB980E88, 0xCB980E82, 0xCB980E85, 0xCB980E84, 0xCB980E83};

struct World {
    std::unique_ptr<test::TempDir> dir = std::make_unique<test::TempDir>("qvt-fuzz-morv-steps");
    fs::path root, data;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<ResourceIndex> index;
    std::vector<test::PackageResource> ui = test::morvUiResources();
};

World& world() {
    static World w = [] {
        World out;
        out.root = out.dir->path();
        out.data = fuzz::writeSmallMorvGame(out.root);
        test::writeMorvStepParts(out.data);
        out.renderer = test::offscreenRenderer(64, 64);
        out.index = std::make_unique<ResourceIndex>(
            std::vector<fs::path>{out.data / "Skins" / "MorvParts.package", out.data / "Skins" / "MorvStepParts.package"},
            nullptr);
        return out;
    }();
    return w;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)world();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UiScriptTree tree;
    try {
        tree = parseUiScript({reinterpret_cast<const char*>(data), size});
    } catch (const FormatError&) {
        return 0;
    }
    World& w = world();
    const uint32_t id = kStepWindows[size % std::size(kStepWindows)];
    std::vector<test::PackageResource> resources;
    for (const test::PackageResource& r : w.ui)
        if (!(r.key.group == 0xA99D8A11 && r.key.instance == id)) resources.push_back(r);
    resources.push_back(test::uiScriptResource(0xA99D8A11, id, tree));
    test::writePackage(w.data / "UI" / "ui.package", resources);

    MorvMode mode(*w.renderer, *w.index, w.root, {"quolvet", "--morv", "--morv-no-studio"});
    std::unique_ptr<LotCamera> camera = mode.makeCamera();
    mode.resize(1024, 768);
    for (int step = 0; step < 6; ++step) {
        for (int tab = 0; tab < (step == 2 ? 7 : step == 3 || step == 4 ? 6 : 1); ++tab) {
            mode.setStep(step);
            if (step == 2) mode.setFaceTab(tab);
            if (step == 3) mode.setCosmeticTab(tab);
            if (step == 4) mode.selectCategory(tab);
            mode.screen(1024, 768);
            const std::vector<MorvMode::Button> buttons = mode.buttons();
            for (const MorvMode::Button& b : buttons) {
                if (mode.editedIndex() < 0) break;
                // The centre and both ends: a slider's bar reads the position.
                for (const float x : {b.rect.x0, (b.rect.x0 + b.rect.x1) / 2, b.rect.x1 - 0.5f}) {
                    mode.mouseDown({x, (b.rect.y0 + b.rect.y1) / 2});
                    mode.mouseUp({x, (b.rect.y0 + b.rect.y1) / 2});
                    if (mode.editedIndex() < 0 || mode.step() != step) break;
                }
                if (mode.editedIndex() < 0 || mode.step() != step) break;
            }
            if (mode.editedIndex() < 0) mode.newTavi();
        }
    }
    return 0;
}
