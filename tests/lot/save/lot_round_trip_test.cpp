// A played lot saved and loaded again: the lot and its neighborhood loaded into one VM,
// changed (funds, a relationship, a Tavi's thread and route state, an object moved, a baby
// born into the family), saved, and loaded into a second VM; the two compare equal.
#include <gtest/gtest.h>

#include "files/neighborhood_compare.h"
#include "lot/house/build_catalog.h"
#include "lot/house/house_blocks.h"
#include "lot/house/read_lot.h"
#include "lot/save/character_writers.h"
#include "lot/save/lot_save.h"
#include "res/resource_index.h"
#include "res/warn_once.h"
#include "scene/character_export.h"
#include "scene/object_model.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/playable_lot.h"
#include "tests/support/temp_dir.h"
#include "vm/code_library.h"
#include "vm/context.h"
#include "vm/primitives/neighborhood.h"
#include "vm/primitives/new_characters.h"
#include "vm/state/lot_load.h"
#include "vm/state/neighborhood_state_of.h"
#include "vm/state/thread_restore.h"
#include "vm/state/vm_compare.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using test::PlayableLot;

// One VM over its own copy of the game data, with the lot and its neighborhood loaded.
struct LoadedLot {
    std::unique_ptr<ResourceIndex> index;
    std::unique_ptr<vm::CodeLibrary> library;
    std::unique_ptr<vm::VM> vm;

    LoadedLot(const fs::path& data, const fs::path& lotPath) {
        index = std::make_unique<ResourceIndex>(std::vector<fs::path>{data}, nullptr);
        library = std::make_unique<vm::CodeLibrary>(index.get());
        vm = std::make_unique<vm::VM>(*library);
        vm->inLotSimulation = true;
        if (!vm->loadLotNeighborhood(lotPath)) throw std::runtime_error("no neighborhood");
        DbpfPackage package(lotPath);
        const Lot house = readLot(package);
        const LotObjects saved = readLotObjectStates(package);
        vm::loadLotIntoVm(*vm, house, saved, vm::lotAndCharacterDirs(lotPath));
        vm::ResumeReport report;
        vm::resumeSavedLot(report, *vm, saved, false);
    }
};

class LotRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        resetReportOnceForTesting();
        vm::resetNewCharacterState();
        // The game's code and the faces a baby is exported with.
        std::vector<test::PackageResource> game = lot_.code;
        test::FaceSetSpec faces;
        faces.ages = {0x01, 0x20};
        faces.genders = {1, 2};
        faces.columns = faces.rows = 4;
        for (test::PackageResource& r : test::faceSetResources(faces)) game.push_back(std::move(r));
        data_ = test::writePackage(dir_.path() / "Data" / "objects.package", game);
        // Slots only of the lot, family and Tavi there are: a save keeps no others.
        hood::NgbhRecord ngbh = test::sampleNgbh();
        for (auto* slots : {&ngbh.lotSlots, &ngbh.familySlots, &ngbh.taviSlots}) {
            if (slots->size() > 1) slots->resize(1);
            for (hood::NgbhSlot& slot : *slots) slot.id = 1;
        }
        test::NeighborhoodBuilder hood("N001");
        hood.ngbh(ngbh)
            .family(1, test::sampleFamily(1, {PlayableLot::kTaviGuid}, PlayableLot::kLotId), "Lima")
            .tavi(test::samplePerson(kNeighbor, PlayableLot::kTaviGuid, 1))
            .lot(test::sampleLotInfo(PlayableLot::kLotId), "Casa")
            .lotPackage(PlayableLot::kLotId, lot_.lot)
            .characterFile(lot_.characterFile, characterWithLook());
        const fs::path folder = hood.write(dir_.path());
        lotPath_ = folder / "Lots" / test::lotFileName("N001", PlayableLot::kLotId);
    }
    void TearDown() override {
        vm::resetNewCharacterState();
        resetReportOnceForTesting();
    }

    // The Tavi's package with a look, for a baby of it to take after.
    std::vector<test::PackageResource> characterWithLook() const {
        std::vector<test::PackageResource> out = lot_.character;
        for (const test::PackageResource& r : test::characterResources({})) {
            if (r.key.type == morv::kAgedType) out.push_back(r);
        }
        return out;
    }

    // Make New Character on the Tavi: one baby of its neighbor with itself, into its family.
    static int16_t haveABaby(vm::VM& vm) {
        vm::Thread& main = *vm.mainThread(PlayableLot::kTavi);
        vm::Thread thread = vm.makeThread(PlayableLot::kTavi, main.frames.front().treeId, {}, PlayableLot::kTavi, 0);
        thread.temps[0] = 1;
        // The ids of the babies go into the stack object's first array.
        vm.objectById(PlayableLot::kTavi)->arrays.resize(1);
        Behavior::Instruction make;
        make.opcode = 19;
        make.operand = {0, 1, 2, 7, uint8_t(kNeighbor), 0, 7, uint8_t(kNeighbor), 0, 0x07};
        vm::Context context{vm, thread, thread.frames.back(), make};
        if ((*vm.primitives.find(make.opcode))(context) != vm::Exit::True) return 0;
        const int16_t baby = vm.objectById(PlayableLot::kTavi)->array(0).words.back();
        vm.neighborhood.neighbors.at(baby).personData[vm::person::FamilyId] = 1;
        vm.neighborhood.families.at(1).members.push_back(baby);
        return baby;
    }

    // Saves with the Tavi running "Sit" or idle, loads the lot again and compares.
    void saveAndReload(bool running);

    static constexpr int16_t kNeighbor = 1;
    test::TempDir dir_{"qvt-round-trip"};
    const PlayableLot lot_ = test::playableLot();
    fs::path data_;
    fs::path lotPath_;
};

TEST_F(LotRoundTrip, ASavedLotLoadsBackAsItWasPlayed) {
    ::testing::internal::CaptureStderr();
    LoadedLot first(data_, lotPath_);
    vm::VM& vm = *first.vm;
    for (int i = 0; i < 3; ++i) vm.tick();

    vm.setFamilyFunds(1, 54321);
    vm.relationships[{vm.relationshipKey(PlayableLot::kTavi), vm.relationshipKey(PlayableLot::kTable)}] = {12, -3};
    vm::Thread* main = vm.mainThread(PlayableLot::kTavi);
    ASSERT_NE(main, nullptr);
    main->temps[3] = 99;
    main->frames.front().routeSlot = 2;
    vm.objectById(PlayableLot::kTavi)->walker.pendingUse = true;
    vm::Object& chair = *vm.objectById(PlayableLot::kChair);
    vm.placeObjectAt(chair, chair.x + 1.0f, chair.y, chair.level);
    const fs::path characters = lotPath_.parent_path().parent_path() / "Characters";
    std::map<int16_t, fs::path> written;
    vm::installBabyCharacterWriter(*first.index, characters, dir_.path() / "chars", &written);
    ::testing::internal::CaptureStdout();
    const int16_t baby = haveABaby(vm);
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(baby, 0);
    ASSERT_TRUE(written.count(baby));

    const SaveResult saved = saveLotAndNeighborhood(vm, lotPath_, dir_.path() / "game", dir_.path() / "chars");
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_TRUE(fs::exists(characters / written.at(baby).filename()));

    LoadedLot second(data_, lotPath_);
    ::testing::internal::GetCapturedStderr();
    const std::vector<std::string> vmLines = compareVmStates(vm, *second.vm, 20);
    EXPECT_EQ(vmLines, std::vector<std::string>{});
    const std::vector<std::string> hoodLines = hood::compareNeighborhoodState(vm, *second.vm, 20);
    EXPECT_EQ(hoodLines, std::vector<std::string>{});
    EXPECT_EQ(second.vm->familyFunds(1), 54321);
    const std::vector<int16_t>& members = second.vm->neighborhood.families.at(1).members;
    EXPECT_NE(std::find(members.begin(), members.end(), baby), members.end());
    ASSERT_TRUE(second.vm->neighborhood.neighbors.count(baby));
    EXPECT_EQ(second.vm->neighborhood.neighbors.at(baby).guid, vm.neighborhood.neighbors.at(baby).guid);
    EXPECT_TRUE(second.vm->objectById(PlayableLot::kTavi)->walker.pendingUse);
}

// The house as the build tools left it is saved with the lot; a house no tool changed
// keeps every block byte for byte.
TEST_F(LotRoundTrip, TheHouseAsBuiltIsSavedAndAnUnchangedOneKeepsItsBlocks) {
    ::testing::internal::CaptureStderr();
    LoadedLot first(data_, lotPath_);
    const auto houseEntries = [&] {
        DbpfPackage package(lotPath_);
        std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> out;
        for (const DbpfEntry& entry : package.entries()) {
            for (const uint32_t type : {house::kWallGraphType, house::kArray3Type, house::kStringMapType,
                                        house::kWallLayerType, house::kTerrainPaintType, house::kArray2Type,
                                        house::kFencePostType, house::kRoofType, house::kPoolType}) {
                if (entry.type == type) out[{entry.type, entry.instance}] = package.read(entry);
            }
        }
        return out;
    };
    const auto readHouse = [&] {
        DbpfPackage package(lotPath_);
        return readLot(package);
    };
    Lot house = readHouse();
    const auto before = houseEntries();
    ASSERT_FALSE(before.empty());
    SaveResult saved =
        saveLotAndNeighborhood(*first.vm, lotPath_, dir_.path() / "game", dir_.path() / "chars", std::nullopt, &house);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(houseEntries(), before);

    ASSERT_TRUE(house.addWall(house.firstLevel, 1, 1, 2, 1, 1, 0).ok);
    house.floorPatternNames[7] = "floor_wood";
    ASSERT_TRUE(house.setFloorQuarter(house.firstLevel, 2, 2, 0, 7));
    saved = saveLotAndNeighborhood(*first.vm, lotPath_, dir_.path() / "game", dir_.path() / "chars", std::nullopt,
                                   &house);
    ASSERT_TRUE(saved.ok) << saved.error;
    const Lot back = readHouse();
    EXPECT_TRUE(sameHouse(back, house));
    EXPECT_EQ(back.walls.size(), house.walls.size());
    EXPECT_EQ(back.tileQuarters(house.firstLevel, 2, 2)[0], 7);
    // The objects and the rest of the lot load as before.
    LoadedLot second(data_, lotPath_);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(second.vm->objectById(PlayableLot::kChair) != nullptr, first.vm->objectById(PlayableLot::kChair) != nullptr);
}

// The lot's picture in the neighborhood is made from the house as saved, when the save
// has the build catalog to make it with; without, the package keeps the one it had.
TEST_F(LotRoundTrip, TheLotsPictureIsMadeFromTheHouseSaved) {
    ::testing::internal::CaptureStderr();
    LoadedLot first(data_, lotPath_);
    const auto picture = [&]() -> std::optional<ObjectModel> {
        const ResourceIndex index(std::vector<fs::path>{lotPath_}, nullptr);
        if (!index.findByName("#0xFFFFFFFF!imposter_cres", type::CRES)) return std::nullopt;
        return loadObjectModel(index, "#0xFFFFFFFF!imposter_cres");
    };
    Lot house = [&] {
        DbpfPackage package(lotPath_);
        return readLot(package);
    }();
    house.wallPatternNames[1] = "wall_plain";
    for (int32_t x = 1; x < 4; ++x) ASSERT_TRUE(house.addWall(house.firstLevel, x, 1, x + 1, 1, 1, 1 | 1 << 16).ok);
    SaveResult saved = saveLotAndNeighborhood(*first.vm, lotPath_, dir_.path() / "game", dir_.path() / "chars",
                                              std::nullopt, &house);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_FALSE(picture());

    BuildCatalog catalog;
    catalog.wallPatterns["wall_plain"] = "plain_wall";
    saved = saveLotAndNeighborhood(*first.vm, lotPath_, dir_.path() / "game", dir_.path() / "chars", std::nullopt,
                                   &house, &catalog);
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(saved.ok) << saved.error;
    for (const std::string& line : saved.lines) EXPECT_EQ(line.find("warning: lot picture"), std::string::npos) << line;
    const std::optional<ObjectModel> made = picture();
    ASSERT_TRUE(made);
    const auto walls = std::find_if(made->parts.begin(), made->parts.end(), [](const auto& p) { return p.partName == "walls"; });
    ASSERT_NE(walls, made->parts.end());
    // The wall built on the lot, three tiles long (where the lot stands in its neighborhood
    // lot is the picture's own business).
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const simd_float3& p : walls->mesh.positions)
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    EXPECT_NEAR(x1 - x0, 3, 0.2f);
    EXPECT_LT(y1 - y0, 0.5f);
}

// Saved in the middle of an interaction, or idle between two: the Tavi reloads with the
// interaction still running (its frame marked, its carried flag shown, its id kept) or with
// its idle id, and the next id drawn is a new one.
void LotRoundTrip::saveAndReload(bool running) {
    {
        ::testing::internal::CaptureStderr();
        LoadedLot first(data_, lotPath_);
        vm::VM& vm = *first.vm;
        vm::Object& tavi = *vm.objectById(PlayableLot::kTavi);
        vm::PersonRecord& person = *tavi.person;
        ASSERT_FALSE(person.queue.empty());
        ASSERT_EQ(person.queue.front().uniqueId, PlayableLot::kSitId);
        if (running) {
            // "Sit" runs the chair's tree on top of the Tavi's own.
            const vm::Thread chair = vm.makeThread(PlayableLot::kChair, 0x1000, {}, PlayableLot::kChair, 0);
            vm::Frame& frame = vm.mainThread(PlayableLot::kTavi)->frames.emplace_back();
            frame = chair.frames.back();
            frame.interactionEnd = 1;
            person.activeIndex = 0;
            person.queue.front().carriedFlag = 1;
        } else {
            person.queue.clear();
            person.activeIndex = -1;
            person.idleId = 321;
        }
        tavi.refreshCurrentInteraction();
        tavi.refreshActiveInteractionId();
        const int16_t shown = person.data[vm::queue_word::InteractionId];
        EXPECT_EQ(shown, running ? PlayableLot::kSitId : 321);

        const SaveResult saved = saveLotAndNeighborhood(vm, lotPath_, dir_.path() / "game", dir_.path() / "chars");
        ASSERT_TRUE(saved.ok) << saved.error;
        LoadedLot second(data_, lotPath_);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(compareVmStates(vm, *second.vm, 20), std::vector<std::string>{});
        const vm::PersonRecord& again = *second.vm->objectById(PlayableLot::kTavi)->person;
        EXPECT_EQ(again.data[vm::queue_word::InteractionId], shown);
        EXPECT_EQ(again.data[vm::queue_word::Carried], running ? 1 : 0);
        EXPECT_EQ(again.activeIndex, running ? 0 : -1);
        EXPECT_GT(second.vm->nextUniqueId(), static_cast<uint16_t>(shown));
    }
}

TEST_F(LotRoundTrip, ASaveInTheMiddleOfAnInteractionReloadsWithItRunning) { saveAndReload(true); }

TEST_F(LotRoundTrip, ASaveBetweenInteractionsKeepsTheIdleId) { saveAndReload(false); }

}  // namespace
}  // namespace qvt
