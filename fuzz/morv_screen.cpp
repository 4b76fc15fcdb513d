// A UI package of arbitrary bytes as the game's MORV scripts, over parts without faces
// (fuzz/morv_game.h): the mode composes its screen in the editing and family views, with
// the Tavi bin, the ties window and the make-a-child window open, and clicks the middle of
// a third of the buttons each one binds (the input's hash chooses which third: most clicks
// build the preview Tavi again). Nothing may escape.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

#include "fuzz/choice.h"
#include "fuzz/memory_temp.h"
#include "fuzz/morv_game.h"
#include "modes/morv/morv_mode.h"
#include "res/byte_reader.h"
#include "res/resource_index.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"

namespace {

struct Game {
    qvt::test::TempDir dir{"qvt-fuzz-morv"};
    std::filesystem::path data = qvt::fuzz::writeSmallMorvGame(dir.path());
    std::unique_ptr<qvt::Renderer> renderer = qvt::test::offscreenRenderer(64, 64);
    qvt::ResourceIndex index{std::vector<std::filesystem::path>{data / "Skins" / "MorvParts.package"}, nullptr};
};

Game& sharedGame() {
    static Game g;
    return g;
}

void clickSome(qvt::MorvMode& mode, uint32_t& choice) {
    mode.screen(1024, 768);
    const std::vector<qvt::MorvMode::Button> buttons = mode.buttons();
    for (size_t i = choice++ % 3; i < buttons.size(); i += 3) {
        const qvt::MorvMode::Button& button = buttons[i];
        const qvt::simd_float2 p{(button.rect.x0 + button.rect.x1) / 2, (button.rect.y0 + button.rect.y1) / 2};
        mode.mouseDown(p);
        mode.mouseUp(p);
    }
    mode.screen(1024, 768);
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)sharedGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvt;
    Game& game = sharedGame();
    {
        std::ofstream out(game.data / "UI" / "ui.package", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::unique_ptr<MorvMode> made;
    try {
        made = std::make_unique<MorvMode>(*game.renderer, game.index, game.dir.path(),
                                          std::vector<std::string>{"quolvet", "--morv", "--morv-out", (game.dir / "out").string()});
    } catch (const FormatError&) {
        return 0;  // a UI script that does not parse ends the scene with its reader's error
    }
    MorvMode& mode = *made;
    const std::unique_ptr<LotCamera> camera = mode.makeCamera();
    uint32_t choice = qvt::fuzz::hashOf(data, size);
    clickSome(mode, choice);
    mode.applyScriptSwitches({"q", "--morv-name", "Ana,Lima", "--morv-aspiration", "1", "--morv-done", "1", "--morv-new",
                              "1", "--morv-name", "Rui", "--morv-aspiration", "1", "--morv-done", "1"});
    clickSome(mode, choice);
    mode.toggleBin();
    clickSome(mode, choice);
    mode.applyScriptSwitches({"q", "--morv-tie", "0,1,2"});
    clickSome(mode, choice);
    mode.startChild();
    mode.makeChild();
    clickSome(mode, choice);
    return 0;
}
