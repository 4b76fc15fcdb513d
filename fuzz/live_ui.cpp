// Script bytes as each live-UI script in turn (the puck, the live panel, the needs panel,
// the need bar, the portrait, the game menu), as the constants table and as the pie
// menu's settings: the live UI builds its screen and takes clicks over it, and the pie
// menu loads the settings and lays out an open menu. Only FormatError may escape parsing;
// nothing after it may throw.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>


#include "fuzz/memory_temp.h"
#include "fuzz/package_template.h"
#include "media/font.h"
#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "res/byte_reader.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/live_ui_package.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_lot.h"
#include "tests/support/ui_package.h"
#include "ui/live/live_ui.h"
#include "ui/pie/pie_menu.h"
#include "vm/vm.h"

namespace {

using namespace qvt;

constexpr uint32_t kSlots[] = {live_script::Puck,      live_script::LivePanel, live_script::NeedsPanel,
                               live_script::NeedBar,   live_script::Portrait,  live_script::GameMenu,
                               live_script::Constants, test::kPieSettingsInstance};

struct World {
    std::unique_ptr<test::TempDir> dir = std::make_unique<test::TempDir>("qvt-fuzz-live-ui");
    std::filesystem::path folder;
    std::unique_ptr<FontLibrary> fonts;
    test::LotVm lot;
    vm::Object* person = nullptr;
    std::unique_ptr<fuzz::PackageTemplate> ui = std::make_unique<fuzz::PackageTemplate>(test::liveUiResources());
};

World& world() {
    static World w = [] {
        World out;
        out.folder = out.dir->path();
        test::writeFontFolder(out.folder / "Fonts", test::liveUiFontStyles());
        out.fonts = std::make_unique<FontLibrary>(out.folder / "Fonts");
        test::TestLot lot;
        lot.tree(test::kLotGroup, 0x1000,
                 test::BhavAssembler("Main").instruction(2, {}, test::Target::returnTrue(), test::Target::returnTrue()));
        lot.objectType(test::kLotGroup, 0x80, 0x5001, 0x1000, 0, 2);
        out.lot = lot.open();
        out.person = &out.lot.vm->createObject(test::kLotGroup, 0x80);
        out.lot.vm->globals[vm::global::ActiveTavi] = out.person->id;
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
    const size_t slot = size % std::size(kSlots);
    w.ui->write(w.folder / "UI" / "ui.package", test::uiScriptResource(kUiScriptGroup, kSlots[slot], tree));
    const UiResources ui(nullptr, w.folder, "English");

    vm::VM& vm = *w.lot.vm;
    LiveUi live(vm, ui, *w.fonts, w.folder);
    live.setRequestedSize(1280, 720);
    for (const simd_float2 point : {simd_float2{20, 620}, simd_float2{60, 380}, simd_float2{300, 660}, simd_float2{1250, 30}}) {
        live.handleClick(point, false);
        live.handleClick(point, true);
    }
    live.elementBounds(0x480E8304, 0x27D7258F);
    live.updateClock(1.0);
    const UiScreen screen = live.screen(1280, 720);
    (void)screen;

    const PieMenuSettings settings = PieMenu::loadSettings(tree.constantsTable("Constants Table"));
    PieMenu pie(vm, w.folder / "Fonts");
    pie.settings = settings;
    pie.screenWidth = 1280;
    pie.screenHeight = 720;
    pie.roundPortrait(test::solidImage(30, 40, {1, 2, 3, 255}));
    pie.layout();
    pie.draw(1280, 720);
    return 0;
}
