// Script bytes as each of buy mode's scripts in turn (the catalog window, the frame it is
// placed by, the tooltip, the design panel), over the demo's lot: buy mode draws its panel
// and takes hovers and clicks on a few of the areas and item slots it drew, and the design
// tool opens on the demo's chair, draws its panel and takes clicks on a few of its buttons
// (the input's hash chooses which). Only FormatError may escape parsing; nothing after it
// may throw.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>


#include "fuzz/choice.h"
#include "fuzz/demo_lot_world.h"
#include "fuzz/package_template.h"
#include "fuzz/memory_temp.h"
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

std::vector<test::PackageResource> uiResources() {
    std::vector<test::PackageResource> resources = test::liveUiResources();
    for (test::PackageResource& r : test::buyUiResources()) resources.push_back(std::move(r));
    return resources;
}

struct World {
    fuzz::DemoLotWorld lot = [] {
        fuzz::DemoLotWorld w = fuzz::makeDemoLotWorld("qvt-fuzz-buy-panel");
        for (const vm::Object* object : w.simulation->vm().objectTable)
            if (object && !object->isPerson()) w.view->forget(object->id);
        w.view->update();
        return w;
    }();
    fuzz::PackageTemplate ui{uiResources()};
};

World& world() {
    static World w;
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
    World& shared = world();
    fuzz::DemoLotWorld& w = shared.lot;
    const uint32_t slot = kSlots[size % std::size(kSlots)];
    shared.ui.write(w.folder / "UI" / "ui.package", test::uiScriptResource(kUiScriptGroup, slot, tree));

    BuyMode buy(*w.simulation, *w.view, w.renderer.get(), *w.index, w.folder);
    buy.enter();
    uint32_t choice = fuzz::hashOf(data, size);
    for (int pass = 0; pass < 2; ++pass) {
        UiScreen screen;
        buy.drawPanel(screen, 1280, 720);
        std::vector<simd_float2> points;
        for (const BuyMode::HitArea& a : buy.hitAreas()) points.push_back({(a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2});
        for (const BuyMode::ItemSlot& s : buy.itemSlots()) points.push_back({(s.x0 + s.x1) / 2, (s.y0 + s.y1) / 2});
        fuzz::someOf(points.size(), choice, 4, [&](size_t i) {
            buy.hoverPanel(points[i]);
            (void)buy.isOverPanel(points[i]);
        });
        fuzz::someOf(points.size(), choice, 4, [&](size_t i) { buy.handleClick(points[i]); });
        buy.hoverPanel({-5, -5});
        (void)buy.isOverPanel({1279, 719});
        buy.elementBounds(0xCC607031, 0);
    }
    DesignTool& design = buy.designTool();
    if (design.beginDesign(demo::kChairId, {600, 400}, "chair")) {
        for (int pass = 0; pass < 3 && design.isOpen(); ++pass) {
            UiScreen screen;
            design.drawPanel(screen, 1280, 720);
            const std::vector<DesignTool::PanelButton> buttons = design.buttons();
            fuzz::someOf(buttons.size(), choice, 3, [&](size_t i) {
                if (design.isOpen()) design.command({(buttons[i].x0 + buttons[i].x1) / 2, (buttons[i].y0 + buttons[i].y1) / 2});
            });
            const UiRect r = design.panelRect();
            if (design.isOpen()) design.command({r.x0 + 1, r.y0 + 1});
            if (design.isOpen()) design.command({r.x1 + 5, r.y1 + 5});
        }
    }
    buy.leave();
    return 0;
}
