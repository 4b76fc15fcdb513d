#include "lot/save/lot_save.h"

#include <gtest/gtest.h>

#include "platform/file_faults.h"
#include "res/dbpf_package.h"
#include "res/warn_once.h"
#include "tests/support/fault_steps.h"
#include "tests/support/generated_lot.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/saved_state_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/vm/vm_fixture.h"
#include "vm/state/saved_state.h"

namespace qvt::vm::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kChairGuid = 0xA0000001;  // object 1 of the saved lot fixture
constexpr uint32_t kLotId = 1;

BhavAssembler idle() {
    BhavAssembler tree("Main");
    tree.expression(Operand::temp(0), op::Assign, Operand::literal(1), Target::returnTrue(), Target::returnTrue());
    return tree;
}

// The saved lot fixture's resources beside a plain house.
std::vector<test::PackageResource> lotResources() {
    std::vector<test::PackageResource> resources = test::lotPackageResources(test::plainLot(8, 8, 1));
    for (test::PackageResource& r : test::savedLotFixture().resources) resources.push_back(std::move(r));
    return resources;
}

std::vector<std::string> savingFiles(const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".saving") out.push_back(entry.path().string());
    }
    return out;
}

class LotSave : public ::testing::Test {
protected:
    void SetUp() override {
        resetReportOnceForTesting();
        lot_ = lotWithMain(idle()).objectType(kLotGroup, 0x90, kChairGuid, kMainTree).open();
        Object& chair = lot_.vm->createObject(kLotGroup, 0x90, 1);
        chair.x = 3.5f;
        chair.y = 2.5f;
        chair.level = 1;
        lot_.vm->globals[global::FundsLow] = 4321;
        lot_.vm->globals[global::FundsHigh] = 1;
    }
    void TearDown() override { file_faults::disarm(); }

    fs::path writeHood(const fs::path& parent) const {
        test::NeighborhoodBuilder hood("N001");
        hood.ngbh(test::sampleNgbh()).lotPackage(kLotId, lotResources());
        return hood.write(parent);
    }
    fs::path lotOf(const fs::path& hood) const { return hood / "Lots" / test::lotFileName("N001", kLotId); }

    SaveResult save(const fs::path& hood) {
        return saveLotAndNeighborhood(*lot_.vm, lotOf(hood), dir_.path() / "game", dir_.path() / "chars");
    }

    test::TempDir dir_{"qvt-lot-save"};
    LotVm lot_;
};

TEST_F(LotSave, WritesTheLotAndTheNeighborhoodAndLeavesNoTemporary) {
    const fs::path hood = writeHood(dir_.path());
    const SaveResult result = save(hood);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_FALSE(result.lines.empty());
    EXPECT_EQ(result.lines[0],
              "lot N001_Lot1.package: 3 objects (1 updated, 0 added, 0 gone, 2 kept as read); cObjects 1 moved, 0 new; "
              "relationships 0 changed, 0 new");
    bool hoodLine = false;
    for (const std::string& line : result.lines) hoodLine = hoodLine || line.rfind("neighborhood N001_", 0) == 0;
    EXPECT_TRUE(hoodLine);
    EXPECT_TRUE(savingFiles(hood).empty());

    DbpfPackage written(lotOf(hood));
    const LotObjects state = readLotObjectStates(written);
    ASSERT_NE(state.find(1), nullptr);
    EXPECT_EQ(state.find(1)->x, 3.5f);
    EXPECT_EQ(state.householdFunds, 14321u);
    EXPECT_NE(state.find(5), nullptr);  // unknown to the game data: kept
}

TEST_F(LotSave, Refusals) {
    const fs::path game = dir_.path() / "game";
    const fs::path inGame = writeHood(game / "DVData/Res/UserData/Neighborhoods");
    SaveResult result = save(inGame);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "refusing to save into the game's data (" + lotOf(inGame).string() + ")");

    // Through a step out of a folder beside the game.
    fs::create_directories(dir_.path() / "other");
    const fs::path dotted = dir_.path() / "other" / ".." / "game" / "DVData/Res/UserData/Neighborhoods" / "N001";
    result = saveLotAndNeighborhood(*lot_.vm, lotOf(dotted), game, dir_.path() / "chars");
    EXPECT_NE(result.error.find("refusing to save into the game's data"), std::string::npos);

    const fs::path missing = dir_.path() / "none" / "Lots" / "N001_Lot1.package";
    result = saveLotAndNeighborhood(*lot_.vm, missing, game, dir_.path() / "chars");
    EXPECT_EQ(result.error, "no lot file " + missing.string());
    EXPECT_TRUE(result.lines.empty());
}

TEST_F(LotSave, CharacterFilesOfTheNeighborhoodAreCopiedAndNamed) {
    const fs::path hood = writeHood(dir_.path());
    const fs::path temp = dir_.path() / "chars";
    fs::create_directories(temp / "NPCs");
    const auto put = [](const fs::path& path, uint32_t guid, std::string first) {
        test::CharacterSpec spec;
        spec.guid = guid;
        spec.firstName = std::move(first);
        spec.lastName = "Old";
        test::writePackage(path, test::characterResources(spec));
    };
    put(temp / "n001_user00007.package", 0x7001, "Before");  // ours, whatever the case
    put(temp / "N002_User00001.package", 0x7002, "Other");    // another neighborhood's: copied once
    put(temp / "NPCs" / "N002_User00002.package", 0x7003, "Npc");  // never
    put(temp / "NPCs" / "N001_User00008.package", 0x7004, "Npc");
    put(hood / "Characters" / "N001_User00009.package", 0x7005, "Kept");
    put(temp / "N001_User00009.package", 0x7006, "Stranger");  // holds another Tavi: not copied
    NeighborRecord& neighbor = lot_.vm->neighborhood.neighbors[4];
    neighbor.guid = 0x7001;
    neighbor.firstName = "Ana";
    neighbor.lastName = "Lima";

    const SaveResult result = save(hood);
    ASSERT_TRUE(result.ok) << result.error;
    std::vector<std::string> characterLines;
    for (const std::string& line : result.lines) {
        if (line.rfind("character ", 0) == 0 || line.find("another Tavi") != std::string::npos) {
            characterLines.push_back(line);
        }
    }
    EXPECT_EQ(characterLines, (std::vector<std::string>{
                                  "warning: N001_User00009.package: holds another Tavi, not copied",
                                  "character N002_User00001.package (grown up or born)",
                                  "character n001_user00007.package named Ana",
                                  "character n001_user00007.package (grown up or born)",
                                  "character N001_User00008.package (NPC)",
                              }));
    EXPECT_EQ(characterPackageGuid(hood / "Characters" / "N001_User00009.package"), 0x7005u);
    EXPECT_TRUE(fs::exists(hood / "Characters" / "n001_user00007.package"));
    EXPECT_FALSE(fs::exists(hood / "Characters" / "N002_User00002.package"));
    EXPECT_TRUE(savingFiles(hood).empty());
}

TEST_F(LotSave, EveryFaultLeavesEachFileOldOrNew) {
    test::expectEveryFaultLeavesFilesOldOrNew(writeHood(dir_.path() / "fixture"), dir_.path(),
                                              [this](const fs::path& folder) { return save(folder).ok; });
}

}  // namespace
}  // namespace qvt::vm::testing
