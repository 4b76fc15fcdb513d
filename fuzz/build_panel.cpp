// Bytes as one of build mode's panel scripts (the panel, the live panel it is placed by,
// the information panel) or as one of the panel's "Build" text tables, by the input's
// size, over the demo's lot: build mode lists every category's cells, draws its panel and
// takes hovers, clicks and bounds queries over the whole screen. Only FormatError may
// escape parsing; nothing after it may throw.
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

fuzz::DemoLotWorld& world() {
    static fuzz::DemoLotWorld w = fuzz::makeDemoLotWorld("qvt-fuzz-build-panel");
    return w;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)world();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t slots = std::size(kScripts) + std::size(kTables);
    const size_t slot = size % slots;
    std::vector<test::PackageResource> resources = test::liveUiResources();
    for (test::PackageResource& r : test::buyUiResources()) resources.push_back(std::move(r));
    for (test::PackageResource& r : test::buildUiResources()) resources.push_back(std::move(r));
    if (slot < std::size(kScripts)) {
        UiScriptTree tree;
        try {
            tree = parseUiScript({reinterpret_cast<const char*>(data), size});
        } catch (const FormatError&) {
            return 0;
        }
        for (test::PackageResource& r : resources)
            if (r.key.type == 0 && r.key.instance == kScripts[slot] && r.key.group == kUiScriptGroup)
                r = test::uiScriptResource(kUiScriptGroup, kScripts[slot], tree);
    } else {
        // A table that does not parse is read as none.
        const uint32_t table = kTables[slot - std::size(kScripts)];
        for (test::PackageResource& r : resources)
            if (r.key.type == type::STR && r.key.group == uiResourceId("Build") && r.key.instance == table)
                r.bytes.assign(data, data + size);
    }
    fuzz::DemoLotWorld& w = world();
    test::writePackage(w.folder / "UI" / "ui.package", resources);

    Lot lot = w.simulation->lot();
    BuildMode build(*w.simulation, *w.view, *w.renderer, *w.index, w.folder, lot);
    build.layoutSize = {1280, 720};
    build.enter();
    for (int category = 0; category <= 10; ++category) {
        for (const int subsort : {0, 1 + static_cast<int>(size % 9)}) {
            build.selectCategory(category, subsort);
            (void)build.catalogItems();
            (void)build.screen(1280, 720);
            for (float y = 7; y < 720; y += 41)
                for (float x = 7; x < 1280; x += 59) {
                    build.hoverPanel({x, y});
                    (void)build.isOverPanel({x, y});
                }
            (void)build.elementBounds(0x502BBF02, 3);
            (void)build.elementBounds(0x502BBF03, 3);
            (void)build.elementBounds(0xA1, 0);
        }
    }
    // Clicks last: they choose tools and categories of their own.
    build.selectCategory(0, 0);
    for (float y = 11; y < 720; y += 47)
        for (float x = 11; x < 1280; x += 67) {
            build.handleClick({x, y});
            (void)build.screen(1280, 720);
        }
    build.leave();
    return 0;
}
