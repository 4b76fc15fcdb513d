// Bytes as one of build mode's panel scripts (the panel, the live panel it is placed by,
// the information panel) or as one of the panel's "Build" text tables, by the input's
// size, over the demo's lot: build mode lists the categories' cells, draws its panel and
// takes hovers, clicks and bounds queries on what it drew. Each input opens the first
// category and one other, hovers a few of the drawn regions and clicks a few of the first
// panel's (the input's hash chooses which): every hover of a new cell and every click
// lays the panel out again. Only FormatError may escape parsing; nothing after it may
// throw.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>


#include "fuzz/choice.h"
#include "fuzz/demo_lot_world.h"
#include "fuzz/memory_temp.h"
#include "fuzz/package_template.h"
#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "lot/view/vm_object_view.h"
#include "media/ui_resources.h"
#include "media/ui_script.h"
#include "media/ui_text.h"
#include "modes/build/build_mode.h"
#include "modes/rules/vm_services.h"
#include "render/renderer.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "res/resource_key.h"
#include "tests/support/build_ui_package.h"
#include "tests/support/buy_ui_package.h"
#include "tests/support/live_ui_package.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/ui_package.h"
#include "tools/demo/demo.h"
#include "vm/vm.h"

namespace {

using namespace qvt;

constexpr uint32_t kScripts[] = {0x49060003, 0x4905F85B, 0x49063004};
constexpr uint32_t kTables[] = {128, 129, 133, 138, 140};

std::vector<test::PackageResource> uiResources() {
    std::vector<test::PackageResource> resources = test::liveUiResources();
    for (test::PackageResource& r : test::buyUiResources()) resources.push_back(std::move(r));
    for (test::PackageResource& r : test::buildUiResources()) resources.push_back(std::move(r));
    return resources;
}

struct World {
    fuzz::DemoLotWorld lot = fuzz::makeDemoLotWorld("qvt-fuzz-build-panel");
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
    const size_t slots = std::size(kScripts) + std::size(kTables);
    const size_t slot = size % slots;
    test::PackageResource replacement;
    if (slot < std::size(kScripts)) {
        UiScriptTree tree;
        try {
            tree = parseUiScript({reinterpret_cast<const char*>(data), size});
        } catch (const FormatError&) {
            return 0;
        }
        replacement = test::uiScriptResource(kUiScriptGroup, kScripts[slot], tree);
    } else {
        // A table that does not parse is read as none.
        replacement.key = {type::STR, uiResourceId("Build"), kTables[slot - std::size(kScripts)], 0};
        replacement.bytes.assign(data, data + size);
    }
    World& shared = world();
    fuzz::DemoLotWorld& w = shared.lot;
    shared.ui.write(w.folder / "UI" / "ui.package", replacement);

    Lot lot = w.simulation->lot();
    BuildMode build(*w.simulation, *w.view, *w.renderer, *w.index, w.folder, lot);
    build.layoutSize = {1280, 720};
    build.enter();
    uint32_t choice = fuzz::hashOf(data, size);
    for (const auto& [category, subsort] : {std::pair{0, 0}, std::pair{1 + static_cast<int>(choice % 10), static_cast<int>(size % 10)}}) {
        build.selectCategory(category, subsort);
        (void)build.catalogItems();
        (void)build.screen(1280, 720);
        const std::vector<PanelHitRegion> regions = build.hitRegions;
        fuzz::someOf(regions.size(), choice, 3, [&](size_t i) {
            const simd_float2 p{(regions[i].x0 + regions[i].x1) / 2, (regions[i].y0 + regions[i].y1) / 2};
            build.hoverPanel(p);
            (void)build.isOverPanel(p);
        });
        build.hoverPanel({-5, -5});
        (void)build.isOverPanel({1279, 719});
        (void)build.elementBounds(0x502BBF02, 3);
        (void)build.elementBounds(0x502BBF03, 3);
        (void)build.elementBounds(0xA1, 0);
    }
    // Clicks last: they choose tools and categories of their own.
    build.selectCategory(0, 0);
    (void)build.screen(1280, 720);
    const std::vector<PanelHitRegion> regions = build.hitRegions;
    fuzz::someOf(regions.size(), choice, 4, [&](size_t i) {
        build.handleClick({(regions[i].x0 + regions[i].x1) / 2, (regions[i].y0 + regions[i].y1) / 2});
        (void)build.screen(1280, 720);
    });
    build.handleClick({640, 360});
    build.leave();
    return 0;
}
