// The demo game's lot booted into a VM, for the lot lighting's tests: its house (a walled
// room with a door and a window), the floor lamp (object 6) at (6.5, 8.5) in the room, the
// lighting scripts, and the Tavi outdoors at (5.5, 5.5).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "lot/house/lot.h"
#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "vm/vm.h"

namespace qvt::test {

struct DemoLot {
    TempDir dir;
    std::filesystem::path data, lotPath;
    std::unique_ptr<ResourceIndex> index;
    std::optional<DbpfPackage> package;
    Lot asRead;  // every object block still there
    Lot house;   // reconciled with the saved objects
    std::unique_ptr<LotSimulation> simulation;

    // `edit` may change the written game before it is indexed.
    explicit DemoLot(const std::function<void(const std::filesystem::path& data)>& edit = {}) {
        demo::writeDemoGame(dir.path());
        data = demo::dataFolder(dir.path());
        if (edit) edit(data);
        index = std::make_unique<ResourceIndex>(data, "English");
        lotPath = demo::lotPackage(dir.path());
        package.emplace(lotPath);
        asRead = readLot(*package);
        house = asRead;
        house.reconcileObjects(lotPath, index.get());
        simulation = std::make_unique<LotSimulation>(*index, house, *package, lotPath, false);
    }
    vm::VM& vm() { return simulation->vm(); }
};

}  // namespace qvt::test
