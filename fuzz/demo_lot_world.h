// The demo's lot booted once for a fuzz target's process: the game written to a temporary
// folder, a UI folder with the live UI's fonts beside it (the target writes its own
// ui.package there), the lot's simulation, an offscreen renderer and the object view.
#pragma once

#include <filesystem>
#include <memory>
#include <string>


#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "lot/view/vm_object_view.h"
#include "modes/rules/vm_services.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tests/support/live_ui_package.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"
#include "tools/demo/demo.h"
#include "vm/vm.h"

namespace qvt::fuzz {

struct DemoLotWorld {
    std::unique_ptr<test::TempDir> dir;  // removed last, with the game in it
    std::filesystem::path root, folder;  // the game, the UI folder
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<DbpfPackage> package;
    std::unique_ptr<LotSimulation> simulation;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<VmObjectView> view;
};

// `name` begins the temporary folder's name.
inline DemoLotWorld makeDemoLotWorld(const std::string& name) {
    DemoLotWorld out;
    out.dir = std::make_unique<test::TempDir>(name);
    out.root = out.dir->path();
    demo::writeDemoGame(out.root);
    out.folder = out.root / "ui";
    test::writeFontFolder(out.folder / "UI" / "Fonts", test::liveUiFontStyles());
    placement::installVmServices(vm::defaultServices());
    out.index = std::make_unique<ResourceIndex>(demo::dataFolder(out.root), "English");
    out.package = std::make_unique<DbpfPackage>(demo::lotPackage(out.root));
    Lot house = readLot(*out.package);
    house.reconcileObjects(demo::lotPackage(out.root), out.index.get());
    out.simulation = std::make_unique<LotSimulation>(*out.index, house, *out.package, demo::lotPackage(out.root), false);
    out.renderer = test::offscreenRenderer();
    out.view = std::make_unique<VmObjectView>(*out.renderer, *out.index, *out.simulation);
    return out;
}

}  // namespace qvt::fuzz
