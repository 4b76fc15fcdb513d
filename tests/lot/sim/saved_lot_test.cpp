// A saved lot end to end: its packages written into a neighborhood folder, the folder
// loaded, the lot read by the house and saved-state readers, loaded into a VM, resumed, and
// played on.
#include <gtest/gtest.h>

#include "files/family.h"
#include "files/neighborhood_loader.h"
#include "lot/house/read_lot.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/playable_lot.h"
#include "tests/support/temp_dir.h"
#include "vm/code_library.h"
#include "vm/interaction/interaction_queue.h"
#include "vm/state/lot_load.h"
#include "vm/state/thread_restore.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using test::PlayableLot;

// Writes the sample lot and its neighborhood to a temporary folder, then builds the index, code
// library and VM over the object code. Loading is left to the test, which so starts from files on
// disk and a VM with no lot in it.
class SavedLot : public ::testing::Test {
protected:
    void SetUp() override {
        resetReportOnceForTesting();
        const fs::path data = test::writePackage(dir / "Data" / "objects.package", lot.code);
        // Family 20 is spoiled in its first byte, so the load meets one bad record beside the good
        // family 1. In hex 20 is 0x14, the id the test looks for in the note.
        std::vector<uint8_t> broken = test::sampleFamily(20).serialize();
        broken[0] = 'X';
        test::NeighborhoodBuilder hood("N001");
        hood.ngbh(test::sampleNgbh())
            .family(1, test::sampleFamily(1, {PlayableLot::kTaviGuid}, PlayableLot::kLotId), "Lima")
            .resource(hood::kFamiType, 20, broken)
            .tavi(test::samplePerson(kNeighbor, PlayableLot::kTaviGuid, 1))
            .lot(test::sampleLotInfo(PlayableLot::kLotId), "Casa")
            .lotPackage(PlayableLot::kLotId, lot.lot)
            .characterFile(lot.characterFile, lot.character);
        folder = hood.write(dir.path());
        lotPath = folder / "Lots" / test::lotFileName("N001", PlayableLot::kLotId);
        // Only the object code is indexed here. The lot's and the character's packages reach the
        // VM later, through the folders passed to loadLotIntoVm.
        index = std::make_unique<ResourceIndex>(std::vector<fs::path>{data}, nullptr);
        library = std::make_unique<vm::CodeLibrary>(index.get());
        machine = std::make_unique<vm::VM>(*library);
        machine->inLotSimulation = true;
    }

    void TearDown() override { resetReportOnceForTesting(); }

    static constexpr uint16_t kNeighbor = 1;
    test::TempDir dir;
    const PlayableLot lot = test::playableLot();
    fs::path folder;
    fs::path lotPath;
    // The library is built on the index and the VM on the library, so they are declared in that
    // order: members are destroyed in reverse, the VM first and the temporary folder after all
    // three.
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<vm::CodeLibrary> library;
    std::unique_ptr<vm::VM> machine;
};

TEST_F(SavedLot, LoadsResumesFromItsSavedFramesAndPlaysOn) {
    vm::VM& vm = *machine;
    // Anything the loader prints to stderr is held back and dropped; the broken family is checked
    // through notes and parseCounts instead.
    testing::internal::CaptureStderr();
    const hood::Neighborhood neighborhood = hood::loadNeighborhoodPackage(folder, true);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(neighborhood.notes, (std::vector<std::string>{"FAMI 0x14: FAMI: bad magic"}));
    EXPECT_EQ(neighborhood.parseCounts.at(hood::kFamiType), (hood::ParseCount{1, 1, "FAMI 0x14: FAMI: bad magic"}));
    EXPECT_EQ(neighborhood.parseCounts.at(hood::kCharacterCountType).parsed, 1u);
    ASSERT_EQ(neighborhood.lots.size(), 1u);
    EXPECT_EQ(neighborhood.lots[0].packagePath, lotPath);

    // The lot's VM takes its neighborhood's tables first.
    ASSERT_TRUE(vm.loadLotNeighborhood(lotPath));
    EXPECT_EQ(vm.globals[vm::global::LotFamily], 1);
    EXPECT_EQ(vm.neighborhood.neighbors.at(kNeighbor).guid, PlayableLot::kTaviGuid);
    // SetUp gives kLotId to family 1, not to the neighbor's own record, so the lot is found by way
    // of the family.
    EXPECT_EQ(vm.neighborhood.neighbors.at(kNeighbor).familyLot, static_cast<int16_t>(PlayableLot::kLotId));

    DbpfPackage package(lotPath);
    const Lot house = readLot(package);
    const LotObjects saved = readLotObjectStates(package);
    // The streamed front() runs only when the assertion fails, and then the list has an entry.
    ASSERT_TRUE(saved.warnings.empty()) << saved.warnings.front();

    const vm::LotLoadResult loaded = vm::loadLotIntoVm(vm, house, saved, vm::lotAndCharacterDirs(lotPath));
    ASSERT_EQ(loaded.created, 4u);
    std::vector<std::string> names;
    // An object's error is joined to its name, so a failed load shows in the comparison which
    // object failed and why.
    for (const vm::LotLoadEntry& e : loaded.entries) names.push_back(e.name + (e.error.empty() ? "" : ": " + e.error));
    EXPECT_EQ(names, (std::vector<std::string>{"Chair", "Table", "N001_User00001", "Table part"}));
    EXPECT_EQ(loaded.relationshipsRestored, 1u);
    EXPECT_EQ(vm.objectById(PlayableLot::kTablePart)->data[vm::data::MultiTileLead], PlayableLot::kTable);
    EXPECT_EQ(vm.rooms.table.count(1), 1u);

    vm::ResumeReport report;
    // The objects must exist before this call: it puts saved frames and queue entries back on the
    // ones loadLotIntoVm made.
    vm::resumeSavedLot(report, vm, saved, false);
    EXPECT_EQ(report.resumed, 4u);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(vm.clock.hour, PlayableLot::kHour);
    EXPECT_EQ(vm.clock.minute, PlayableLot::kMinute);
    EXPECT_EQ(vm.clock.completedTicks, 5000u);
    EXPECT_EQ(vm.globals[vm::global::LotId], static_cast<int16_t>(PlayableLot::kLotId));

    vm::Object& tavi = *vm.objectById(PlayableLot::kTavi);
    vm::Object& chair = *vm.objectById(PlayableLot::kChair);
    const vm::Thread& thread = *vm.mainThread(PlayableLot::kTavi);
    // frames[0] is the bottom of the stack, Main. The count is asserted first, since the lines
    // below index all three.
    ASSERT_EQ(thread.frames.size(), 3u);
    EXPECT_EQ(thread.frames[0].instructionIndex, 1);
    EXPECT_EQ(thread.frames[1].instructionIndex, 2);
    EXPECT_EQ(thread.frames[2].instructionIndex, 1);
    EXPECT_EQ(thread.temps[0], PlayableLot::kSavedTemp);
    // One use is recorded on both sides, as a count on the chair and a link on the Tavi; both must
    // be back to none after the ticks.
    EXPECT_EQ(chair.data[vm::data::InUseCount], 1);
    ASSERT_EQ(tavi.personData().useLinks.size(), 1u);
    EXPECT_EQ(vm.relationships.at({vm.relationshipKey(PlayableLot::kTavi), vm.relationshipKey(PlayableLot::kChair)}),
              lot.relationshipValues);

    // The saved queue waits again, without the interaction whose object is gone.
    EXPECT_EQ(report.queueEntries, 1u);
    const vm::PersonRecord& person = tavi.personData();
    ASSERT_EQ(person.queue.size(), 1u);
    // No queue entry is active: Sit waits while the thread still has its resumed frames.
    EXPECT_EQ(person.activeIndex, -1);
    EXPECT_EQ(person.queue[0].targetId, PlayableLot::kChair);
    EXPECT_EQ(person.queue[0].ttaIndex, PlayableLot::kSit);
    EXPECT_EQ(person.queue[0].name, "Sit");
    EXPECT_EQ(person.queue[0].uniqueId, PlayableLot::kSitId);
    EXPECT_EQ(person.queue[0].priority, PlayableLot::kSitPriority);
    EXPECT_EQ(person.queue[0].callerId, PlayableLot::kTavi);
    EXPECT_EQ(person.data[vm::queue_word::NextTta], PlayableLot::kSit);
    // New interactions must not take an id that a saved one still holds, so the counter has to be
    // past kSitId.
    EXPECT_GT(vm.nextUniqueId(), PlayableLot::kSitId);

    // Copied before the ticks, so that the lookup afterwards can tell this same thread from a new
    // one started in its place.
    const uint64_t serial = thread.serial;
    for (int i = 0; i < 100; ++i) vm.tick();
    EXPECT_TRUE(vm.errorLog.empty()) << vm.errorLog.begin()->second.firstText;
    // The top two frames ran on from their saved nodes and returned; Main went on after
    // its saved call and never started afresh.
    EXPECT_EQ(vm.globals[32], PlayableLot::kSavedLocal);
    EXPECT_EQ(vm.globals[31], PlayableLot::kSavedParam);
    EXPECT_EQ(vm.globals[33], PlayableLot::kSavedTemp);
    EXPECT_EQ(vm.globals[30], 0);
    ASSERT_TRUE(vm.threadWithSerial(PlayableLot::kTavi, serial));
    EXPECT_EQ(vm.mainThread(PlayableLot::kTavi)->frames.size(), 1u);
    // The chair was let go when the frame that used it returned.
    EXPECT_EQ(chair.data[vm::data::InUseCount], 0);
    EXPECT_TRUE(tavi.personData().useLinks.empty());
}

}  // namespace
}  // namespace qvt
