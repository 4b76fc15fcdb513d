// Opens the fuzzed bytes as one package that is both the game data and a saved lot: reads
// its house and its saved state, loads the lot into a VM, resumes it (afresh when the last
// byte is odd) with placement's services, runs the first-day trees and ticks a few times
// under a small budget. Bad data may throw only from the readers and the walk map's size
// check; the load and the resume catch the rest per object.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "lot/read_lot.h"
#include "modes/vm_services.h"
#include "platform/file_access.h"
#include "res/qfs.h"
#include "res/resource_index.h"
#include "vm/code_library.h"
#include "vm/lot_load.h"
#include "vm/thread_restore.h"
#include "vm/vm.h"

namespace {

constexpr uint32_t kBudget = 50;
constexpr int kTicks = 3;

// An empty lot of 8 by 8 tiles, for packages whose house does not read.
qvt::Lot emptyLot() {
    qvt::Lot lot;
    lot.width = lot.height = 8;
    lot.levelCount = 1;
    return lot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto files = std::make_shared<qvt::MemoryFiles>();
    const std::filesystem::path path = "/hood/Lots/fuzzed.package";
    files->put(path, std::vector<uint8_t>(data, data + size));
    std::unique_ptr<qvt::ResourceIndex> index;
    std::optional<qvt::DbpfPackage> package;
    qvt::LotObjects saved;
    try {
        index = std::make_unique<qvt::ResourceIndex>(std::vector<std::filesystem::path>{path}, nullptr, files);
        package.emplace(path, files);
        saved = qvt::readLotObjectStates(*package);
    } catch (const qvt::FormatError&) {
        return 0;
    } catch (const qvt::DbpfError&) {
        return 0;
    } catch (const qvt::QfsError&) {
        return 0;
    }
    qvt::Lot lot = emptyLot();
    try {
        lot = qvt::readLot(*package);
    } catch (const std::exception&) {
    }

    qvt::vm::CodeLibrary library(index.get());
    qvt::vm::VM vm(library);
    qvt::placement::installVmServices(vm.services);
    vm.instructionBudget = kBudget;
    vm.inLotSimulation = true;
    qvt::vm::LotLoadResult loaded;
    try {
        loaded = qvt::vm::loadLotIntoVm(vm, lot, saved, {});
    } catch (const qvt::FormatError&) {
        return 0;  // too large to route
    }
    if (loaded.entries.size() != saved.objects.size() || loaded.created > loaded.entries.size()) __builtin_trap();
    qvt::vm::ResumeReport report;
    qvt::vm::resumeSavedLot(report, vm, saved, size > 0 && (data[size - 1] & 1));
    qvt::vm::resetLot(vm, {});
    vm.runLotLoadedTree();
    for (int i = 0; i < kTicks; ++i) vm.tick();
    return 0;
}
