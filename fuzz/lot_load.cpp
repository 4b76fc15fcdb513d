// Opens the fuzzed bytes as one package that is both the game data and a saved lot, reads
// its house and boots it through the lot simulation (its saved state, arrivals, the load
// into the VM, the resume or, when the last byte is odd, a fresh start, the first-day and
// lot-loaded trees), then advances a few frames under a small budget, each followed by
// autonomy for every Tavi (Find Best Interaction, which scores the motives the save
// restored). Bad data may throw only from the readers and the walk map's size check; the
// load and the resume catch the rest per object.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "platform/file_access.h"
#include "res/qfs.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "vm/context.h"
#include "vm/vm.h"
#include "vm/vm_error.h"

namespace {

constexpr uint32_t kBudget = 50;
constexpr int kFrames = 3;
constexpr uint16_t kFindBestInteraction = 3;

// Find Best Interaction for each person, as a Tavi's Main asks for it.
void runAutonomy(qvt::vm::VM& vm) {
    std::vector<int16_t> people;
    for (const auto& [id, object] : vm.objects)
        if (object && object->isPerson()) people.push_back(id);
    for (const int16_t id : people) {
        if (!vm.objectById(id)) continue;
        qvt::vm::Thread thread;
        thread.objectId = id;
        thread.frames.emplace_back();
        qvt::Behavior::Instruction instruction;
        instruction.opcode = kFindBestInteraction;
        qvt::vm::Context context{vm, thread, thread.frames.back(), instruction};
        try {
            (*vm.primitives.find(kFindBestInteraction))(context);
        } catch (const qvt::vm::VMError&) {
        }
    }
}

// An empty lot of 8 by 8 tiles, for packages whose house does not read.
qvt::Lot emptyLot() {
    qvt::Lot lot;
    lot.width = lot.height = 8;
    lot.levelCount = 1;
    return lot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvt::resetReportOnceForTesting();
    auto files = std::make_shared<qvt::MemoryFiles>();
    const std::filesystem::path path = "/hood/Lots/fuzzed.package";
    files->put(path, std::vector<uint8_t>(data, data + size));
    std::unique_ptr<qvt::ResourceIndex> index;
    std::optional<qvt::DbpfPackage> package;
    try {
        index = std::make_unique<qvt::ResourceIndex>(std::vector<std::filesystem::path>{path}, nullptr, files);
        package.emplace(path, files);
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

    std::unique_ptr<qvt::LotSimulation> simulation;
    try {
        simulation = std::make_unique<qvt::LotSimulation>(*index, lot, *package, path, size > 0 && (data[size - 1] & 1));
    } catch (const qvt::FormatError&) {
        return 0;  // a saved state that does not read, or a lot too large to route
    } catch (const qvt::DbpfError&) {
        return 0;
    } catch (const qvt::QfsError&) {
        return 0;
    }
    simulation->vm().instructionBudget = kBudget;
    for (int frame = 0; frame < kFrames; ++frame) {
        simulation->advance(frame * 0.042);
        runAutonomy(simulation->vm());
    }
    return 0;
}
