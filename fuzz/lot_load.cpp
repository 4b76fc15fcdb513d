// Opens the fuzzed bytes as one package that is both the game data and a saved lot, reads
// its house and boots it through the lot simulation (its saved state, arrivals, the load
// into the VM, the resume or, when the last byte is odd, a fresh start, the first-day and
// lot-loaded trees), then advances a few frames under a small budget, each followed by
// autonomy for every Tavi (Find Best Interaction, which scores the motives the save
// restored). When the last byte's second bit is set the package is lot 1 of a neighborhood
// on disk whose family of two moves in on its first day, so that the arrivals seat them
// and the neighborhood's records load. Bad data may throw only from the readers and the
// walk map's size check; the load and the resume catch the rest per object.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "files/family.h"
#include "files/lot_info.h"
#include "fuzz/memory_temp.h"
#include "lot/house/read_lot.h"
#include "lot/sim/arrivals.h"
#include "lot/sim/lot_simulation.h"
#include "platform/file_access.h"
#include "res/qfs.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/temp_dir.h"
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

// Neighborhood N001 with lot 1, fresh and with evictions, and family 3 moving in on it: two
// Tavis with their character files.
struct Hood {
    qvt::test::TempDir dir{"qvt-fuzz-lot-load"};
    std::filesystem::path lotPath;

    Hood() {
        using namespace qvt;
        constexpr uint32_t kFamily = 3;
        hood::LotInfo info = test::sampleLotInfo(1);
        info.word1 = kLotFlagFreshDay | kLotFlagEvictions;
        hood::FamilyRecord family = test::sampleFamily(kFamily, {0x1001, 0x1002}, 1);
        family.word1 = kFamilyFlagMovingIn;
        test::NeighborhoodBuilder b("N001");
        b.lot(info).family(kFamily, family, "Lima").lotPackage(1);
        for (uint16_t i = 1; i <= 2; ++i) {
            b.tavi(test::samplePerson(i, 0x1000u + i, kFamily));
            test::CharacterSpec spec;
            spec.guid = 0x1000u + i;
            spec.firstName = i == 1 ? "Ana" : "Rui";
            b.character(test::characterFileName("N001", i), spec);
        }
        lotPath = b.write(dir.path()) / "Lots" / test::lotFileName("N001", 1);
    }
};

Hood& neighborhood() {
    static Hood h;
    return h;
}

// An empty lot of 8 by 8 tiles, for packages whose house does not read.
qvt::Lot emptyLot() {
    qvt::Lot lot;
    lot.width = lot.height = 8;
    lot.levelCount = 1;
    return lot;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvt::fuzz::preferMemoryTemporaryFolder();
    (void)neighborhood();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvt::resetReportOnceForTesting();
    const bool inNeighborhood = size > 0 && (data[size - 1] & 2);
    std::shared_ptr<qvt::MemoryFiles> files;
    std::filesystem::path path = "/hood/Lots/fuzzed.package";
    if (inNeighborhood) {
        path = neighborhood().lotPath;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    } else {
        files = std::make_shared<qvt::MemoryFiles>();
        files->put(path, std::vector<uint8_t>(data, data + size));
    }
    std::unique_ptr<qvt::ResourceIndex> index;
    std::optional<qvt::DbpfPackage> package;
    try {
        if (files) {
            index = std::make_unique<qvt::ResourceIndex>(std::vector<std::filesystem::path>{path}, nullptr, files);
            package.emplace(path, files);
        } else {
            index = std::make_unique<qvt::ResourceIndex>(std::vector<std::filesystem::path>{path}, nullptr);
            package.emplace(path);
        }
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
