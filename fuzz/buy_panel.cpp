// Script bytes as each of buy mode's scripts in turn (the catalog window, the frame it is
// placed by, the tooltip, the design panel), over the demo's lot: buy mode draws its panel
// and takes hovers and clicks over the whole screen, and the design tool opens on the
// demo's chair, draws its panel and takes clicks on it. Only FormatError may escape
// parsing; nothing after it may throw.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>


#include "fuzz/demo_lot_world.h"
#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "lot/view/vm_object_view.h"
#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "modes/buy/buy_mode.h"
#include "modes/rules/vm_services.h"
#include "render/renderer.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tests/support/buy_ui_package.h"
#include "tests/support/live_ui_package.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/ui_package.h"
#include "tools/demo/demo.h"
#include "vm/vm.h"

namespace {

using namespace qvt;

constexpr uint32_t kSlots[] = {kBuyCatalogScript, kBuyFrameScript, kBuyTooltipScript, kDesignScriptInstance};

fuzz::DemoLotWorld& world() {
    static fuzz::DemoLotWorld w = [] {
        fuzz::DemoLotWorld w = fuzz::makeDemoLotWorld("qvt-fuzz-buy-panel");
        for (const vm::Object* object : w.simulation->vm().objectTable)
            if (object && !object->isPerson()) w.view->forget(object->id);
        w.view->update();
        return w;
    }();
    return w;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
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
    fuzz::DemoLotWorld& w = world();
    const uint32_t slot = kSlots[size % std::size(kSlots)];
    std::vector<test::PackageResource> resources = test::liveUiResources();
    for (test::PackageResource& r : test::buyUiResources()) resources.push_back(std::move(r));
    for (test::PackageResource& r : resources)
        if (r.key.instance == slot && r.key.group == kUiScriptGroup) r = test::uiScriptResource(kUiScriptGroup, slot, tree);
    test::writePackage(w.folder / "UI" / "ui.package", resources);

    BuyMode buy(*w.simulation, *w.view, w.renderer.get(), *w.index, w.folder);
    buy.enter();
    for (int pass = 0; pass < 2; ++pass) {
        UiScreen screen;
        buy.drawPanel(screen, 1280, 720);
        for (float y = 5; y < 720; y += 37)
            for (float x = 5; x < 1280; x += 53) {
                buy.hoverPanel({x, y});
                buy.isOverPanel({x, y});
                buy.handleClick({x, y});
            }
        buy.elementBounds(0xCC607031, 0);
    }
    DesignTool& design = buy.designTool();
    if (design.beginDesign(demo::kChairId, {600, 400}, "chair")) {
        for (int pass = 0; pass < 3; ++pass) {
            UiScreen screen;
            design.drawPanel(screen, 1280, 720);
            for (float y = 3; y < 720 && design.isOpen(); y += 23)
                for (float x = 3; x < 1280 && design.isOpen(); x += 29) design.command({x, y});
        }
    }
    buy.leave();
    return 0;
}
