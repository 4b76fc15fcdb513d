/*
 * Checks how a neighborhood gets into the VM's tables and how the VM then reads and changes them.
 * loadNeighborhood fills families, lots, neighbors, relationships, ties and slots from a
 * neighborhood in memory, and setLot describes the current lot in the globals from those tables,
 * so loading comes first. Moving out, neighbor data and person data work on the same tables
 * afterwards. The last tests start from files: loadLotNeighborhood finds the neighborhood package
 * from the lot's path and does both the load and the lot setup.
 */
#include "vm/primitives/neighborhood.h"

#include <gmock/gmock.h>

#include "files/neighborhood_loader.h"
#include "res/warn_once.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vm_neighborhood.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::Pair;

struct NeighborhoodTables : ::testing::Test {
    // The reference below points into this member, so lot has to be declared, and thus
    // constructed, before vm.
    LotVm lot =
        lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue())).open();
    VM& vm = *lot.vm;
    hood::Neighborhood hood = test::smallNeighborhood();
};

TEST_F(NeighborhoodTables, LoadFillsEveryTableFromTheNeighborhood) {
    EXPECT_EQ(loadNeighborhood(vm, hood), (NeighborhoodLoad{3, 3, 3, 4, 4, 4}));

    const Family& lima = vm.neighborhood.families.at(1);
    EXPECT_EQ(lima.funds, 123456);
    EXPECT_EQ(lima.lotId, 12);
    EXPECT_EQ(lima.word5, 0x1234u);
    EXPECT_EQ(lima.word6, 0x0109u);
    EXPECT_EQ(lima.name, "Lima");
    EXPECT_EQ(lima.members, std::vector<int16_t>({2, 3}));

    EXPECT_EQ(vm.neighborhood.lots.at(12), (LotRecord{1, 52.0f, 60.0f, "Casa Doze"}));
    EXPECT_EQ(vm.neighborhood.lots.at(20).type, 2);

    const NeighborRecord& ana = vm.neighborhood.neighbors.at(2);
    EXPECT_EQ(ana.guid, test::kNeighborGuid + 2);
    EXPECT_EQ(ana.personData[person::FamilyId], 1);
    EXPECT_EQ(ana.personData[10], 2010);
    EXPECT_EQ(ana.storedWord, 2);
    EXPECT_EQ(ana.familyLot, 12);
    EXPECT_EQ(ana.entries, std::vector<uint32_t>({0x00010000, 0x00200001}));
    EXPECT_EQ(ana.firstName, "Ana");
    EXPECT_EQ(ana.lastName, "Lima");
    EXPECT_EQ(ana.genetics, (PropertySet{{"hairtone", "0x2"}}));
    EXPECT_TRUE(vm.neighborhood.neighbors.at(3).entries.empty());  // no character file
    EXPECT_EQ(vm.neighborhood.neighbors.at(4).familyLot, 5);

    // Only records of format 2 give values, cut to 32; every listed partner has a list.
    const std::vector<int16_t>& many = vm.relationships.at({{1, 2}, {1, 3}});
    ASSERT_EQ(many.size(), 32u);
    EXPECT_EQ(many.front(), 0);
    EXPECT_EQ(many.back(), 31);
    // Each direction has its own list: what 2 holds toward 4 is not what 4 holds toward 2.
    EXPECT_EQ(*vm.relationshipValues(2, 4), std::vector<int16_t>({10, 0x10}));
    // An empty list means that the partner is listed without usable values, and null that there is
    // no list for the pair. Callers have to test the pointer before they read through it.
    EXPECT_TRUE(vm.relationshipValues(3, 2)->empty());
    EXPECT_EQ(*vm.relationshipValues(4, 2), std::vector<int16_t>({-5, 0}));
    EXPECT_EQ(vm.relationshipValues(3, 4), nullptr);

    EXPECT_EQ(vm.neighborhood.familyTies.at(2).spouses, std::set<int16_t>({3}));
    EXPECT_EQ(vm.neighborhood.familyTies.at(2).parents, std::set<int16_t>({4}));
    EXPECT_EQ(vm.neighborhood.familyTies.at(4).children, std::set<int16_t>({2}));
    EXPECT_TRUE(vm.neighborhood.familyTies.at(4).parents.empty());  // only the stored direction

    EXPECT_EQ(vm.neighborhood.data[15], 120);
    EXPECT_THAT(
        vm.neighborhood.slots,
        ElementsAre(Pair(NeighborhoodSlotKey{0, 0}, NeighborhoodSlot{{{0x11110002, 2, {}}}, {{0x11110001, 1, {1, 2}}}}),
                    Pair(NeighborhoodSlotKey{1, 12}, NeighborhoodSlot{{}, {{0x22220001, 3, {5}}}}),
                    Pair(NeighborhoodSlotKey{2, 1}, NeighborhoodSlot{{{0x33330001, 4, {6, 7}}}, {}}),
                    Pair(NeighborhoodSlotKey{3, 2}, NeighborhoodSlot{{{0x44440002, 6, {8}}}, {{0x44440001, 5, {}}}})));
    ASSERT_TRUE(vm.neighborhood.lotRecords);
    EXPECT_EQ(vm.neighborhood.lotRecords->size(), 3u);
}

TEST_F(NeighborhoodTables, ALoadReplacesEveryTableWhole) {
    // The loaded neighborhood has nothing under 9, so an entry with that number after the load
    // could only be a leftover. The two sets that moving out fills have to be emptied too, since
    // they describe the previous tables.
    vm.neighborhood.families[9].funds = 1;
    vm.neighborhood.lots[9].type = 1;
    vm.neighborhood.neighbors[9].guid = 1;
    vm.relationships[{{1, 9}, {1, 2}}] = {1};
    vm.neighborhood.familyTies[9].parents = {2};
    vm.neighborhood.slots[{1, 9}] = {};
    vm.neighborhood.vacatedLots = {9};
    vm.neighborhood.emptiedFamilies = {9};
    loadNeighborhood(vm, hood);
    EXPECT_FALSE(vm.neighborhood.families.count(9));
    EXPECT_FALSE(vm.neighborhood.lots.count(9));
    EXPECT_FALSE(vm.neighborhood.neighbors.count(9));
    EXPECT_FALSE(vm.relationships.count({{1, 9}, {1, 2}}));
    EXPECT_FALSE(vm.neighborhood.familyTies.count(9));
    EXPECT_FALSE(vm.neighborhood.slots.count({1, 9}));
    EXPECT_TRUE(vm.neighborhood.vacatedLots.empty());
    EXPECT_TRUE(vm.neighborhood.emptiedFamilies.empty());
}

TEST_F(NeighborhoodTables, SetLotDescribesTheLotAndItsFamily) {
    loadNeighborhood(vm, hood);
    vm.setLot(12, 7);
    EXPECT_EQ(vm.globals[global::LotId], 12);
    EXPECT_EQ(vm.globals[global::LotFamily], 1);
    EXPECT_EQ(vm.globals[global::LotChosen], 7);
    EXPECT_EQ(vm.globals[global::LotType], 1);
    // Funds are split over two globals in units of ten thousand: 123456 is 12 * 10000 + 3456.
    EXPECT_EQ(vm.globals[global::FundsHigh], 12);
    EXPECT_EQ(vm.globals[global::FundsLow], 3456);
    // A lot where nobody lives, and one the neighborhood does not know.
    vm.setLot(20, 0);
    // Lot 12's family and funds were in these globals a moment ago, so setLot has to write zeros
    // rather than skip them when no family is found.
    EXPECT_EQ(vm.globals[global::LotFamily], 0);
    EXPECT_EQ(vm.globals[global::LotType], 2);
    EXPECT_EQ(vm.globals[global::FundsHigh], 0);
    EXPECT_EQ(vm.globals[global::FundsLow], 0);
    vm.setLot(99, 0);
    EXPECT_EQ(vm.globals[global::LotType], 0);
}

TEST_F(NeighborhoodTables, MovingOutVacatesTheLotAndAddsItsWorth) {
    loadNeighborhood(vm, hood);
    vm.setLot(12, 0);
    std::vector<uint32_t> appraised;
    // The hook records each lot it is asked about, so the test can tell an appraisal that was
    // skipped from one that was worth nothing.
    vm.services.appraiseLot = [&](const hood::Lot& lot) {
        appraised.push_back(lot.id);
        return LotAppraisal{1, 2500};
    };
    vm.moveFamilyOut(1);  // lives on this lot: stays
    vm.moveFamilyOut(6);  // lives nowhere
    vm.moveFamilyOut(99);
    // An occupied current lot, a family without a lot and an unknown family each end the call
    // before it appraises or vacates anything.
    EXPECT_TRUE(vm.neighborhood.vacatedLots.empty());
    EXPECT_TRUE(appraised.empty());

    // Family 4 lives on lot 5, not on the current lot 12. The 7500 includes the 2500 from the
    // hook. The lot number has to be cleared in the family and in its members' records together,
    // while neighbor 2 of another family keeps lot 12.
    vm.moveFamilyOut(4);
    EXPECT_EQ(appraised, std::vector<uint32_t>({5}));
    EXPECT_EQ(vm.neighborhood.families.at(4).funds, 7500);
    EXPECT_EQ(vm.neighborhood.families.at(4).lotId, 0);
    EXPECT_EQ(vm.neighborhood.vacatedLots, std::set<int16_t>({5}));
    EXPECT_EQ(vm.neighborhood.neighbors.at(4).familyLot, 0);
    EXPECT_EQ(vm.neighborhood.neighbors.at(2).familyLot, 12);

    // A vacant lot's kind (2) is worth nothing to the family leaving it.
    vm.neighborhood.families[6].lotId = 20;
    vm.moveFamilyOut(6);
    // The hook is not asked about lot 20, yet the lot still counts as vacated.
    EXPECT_EQ(appraised.size(), 1u);
    EXPECT_EQ(vm.neighborhood.families.at(6).funds, 0);
    EXPECT_EQ(vm.neighborhood.vacatedLots, std::set<int16_t>({5, 20}));
}

TEST_F(NeighborhoodTables, NeighborDataAnswersTheFamilyFields) {
    loadNeighborhood(vm, hood);
    vm.setLot(12, 0);
    vm.relationships[{{1, 2}, {1, 9}}] = {0, 0x0110};  // bit 4 of the second word's low byte
    vm.relationships[{{0, 2}, {1, 3}}] = {0, 0x10};    // not a neighbor's key
    // Field 5 counts the neighbors toward whom bit 4 is set. Neighbor 2 has it toward 4, from the
    // loaded 0x10, and toward 9, from the 0x0110 above, which makes 2. The key starting with 0
    // adds nothing, and neighbor 3's list is empty. Field 9 gives 0x1234, the word5 of neighbor
    // 2's family.
    const struct {
        int16_t neighbor;
        int field;
        int16_t value;
    } cases[] = {
        {2, 1, 1}, {4, 1, 0}, {2, 5, 2},      {3, 5, 0}, {2, 7, 1},  {4, 7, 0},
        {2, 8, 1}, {4, 8, 0}, {2, 9, 0x1234}, {4, 9, 0}, {2, 10, 1}, {4, 10, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vm.neighborData(c.neighbor, vm.neighborhood.neighbors.at(c.neighbor), c.field), c.value)
            << "neighbor " << c.neighbor << " field " << c.field;
    }
    // A field without an implementation raises an error rather than answering 0, which a script
    // could take for a real value.
    EXPECT_EQ(errorOf([&] { vm.neighborData(2, vm.neighborhood.neighbors.at(2), 3); }), "neighbor data 3 not implemented");
}

TEST_F(NeighborhoodTables, PersonDataOfANeighborIsTheLivePersonsWhenOnTheLot) {
    loadNeighborhood(vm, hood);
    EXPECT_EQ(vm.familyOfNeighbor(4), 4);
    EXPECT_EQ(vm.familyOfNeighbor(99), 0);
    Object& caio = vm.createObject(kLotGroup, kObjectType);
    caio.person = std::make_unique<PersonRecord>();
    // The live person is matched by this word. From then on its own family, 1, wins over the 4 in
    // the record, and neighborPersonData returns the address of the live data, so writes through
    // it reach the person on the lot.
    caio.person->data[person::NeighborId] = 4;
    caio.person->data[person::FamilyId] = 1;
    EXPECT_EQ(vm.familyOfNeighbor(4), 1);
    EXPECT_EQ(vm.neighborPersonData(4), &caio.person->data);

    // A person whose character a record holds takes that record's person data.
    caio.data[12] = static_cast<int16_t>((test::kNeighborGuid + 4) & 0xFFFF);
    caio.data[13] = static_cast<int16_t>((test::kNeighborGuid + 4) >> 16);
    Object& stranger = vm.createObject(kLotGroup, kObjectType);
    stranger.person = std::make_unique<PersonRecord>();
    // Only caio matches a record. The copy covers the whole array, so the family set by hand above
    // is overwritten too.
    EXPECT_EQ(vm.copyNeighborPersonData(), 1u);
    EXPECT_EQ(caio.person->data, vm.neighborhood.neighbors.at(4).personData);
    EXPECT_EQ(stranger.person->data[10], 0);
}

TEST(LotIdFromPath, IsTheNumberAfterLot) {
    // The digits have to run to the end of the name before any extension, so 12b gives 0. So does
    // 99999, which is over the 65535 that fits in 16 bits. Zero therefore means that no lot number
    // was found.
    const std::pair<const char*, uint16_t> cases[] = {
        {"N001/Lots/N001_Lot12.package", 12},
        {"N001_Lot12b.package", 0},
        {"N001_House.package", 0},
        {"N001_Lot.package", 0},
        {"_Lot7", 7},
        {"N001_Lot99999.package", 0},
    };
    for (const auto& [path, id] : cases) EXPECT_EQ(lotIdFromPath(path), id) << path;
}

struct LotNeighborhood : NeighborhoodTables {
    test::TempDir dir;
    // The memory of what was already reported outlives a test. Clearing it on both sides keeps one
    // test's report from silencing another's.
    void SetUp() override { resetReportOnceForTesting(); }
    void TearDown() override { resetReportOnceForTesting(); }
};

TEST_F(LotNeighborhood, ALotInItsNeighborhoodsLotsFolderLoadsIt) {
    test::NeighborhoodBuilder builder("N002");
    builder.identity({1, "N002", 0x20009, 0, ""})
        .family(3, test::sampleFamily(3, {test::kNeighborGuid + 2}, 12))
        .tavi(test::samplePerson(2, test::kNeighborGuid + 2, 3))
        .lot(test::sampleLotInfo(12))
        .lotPackage(12);
    const fs::path folder = builder.write(dir.path());
    const fs::path lotPath = folder / "Lots" / test::lotFileName("N002", 12);
    ASSERT_TRUE(vm.loadLotNeighborhood(lotPath));
    EXPECT_EQ(vm.globals[global::LotId], 12);
    EXPECT_EQ(vm.globals[global::LotFamily], 3);
    // The 9 is the low 16 bits of the identity's 0x20009.
    EXPECT_EQ(vm.globals[global::LotChosen], 9);
    EXPECT_EQ(vm.globals[global::LotType], 0x81);
    EXPECT_EQ(vm.familyFunds(3), 20003);
    EXPECT_EQ(vm.neighborhood.neighbors.at(2).familyLot, 12);
}

TEST_F(LotNeighborhood, ElsewhereNothingLoads) {
    // Neither path has a neighborhood to load: one file is not in a Lots folder, the other has no
    // package beside its folder. That is an ordinary case, so it returns false and prints nothing.
    const fs::path lone = dir.write("Other/N003_Lot1.package", "");
    dir.write("Lots/N003_Lot1.package", "");  // a Lots folder without a neighborhood package
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(vm.loadLotNeighborhood(lone));
    EXPECT_FALSE(vm.loadLotNeighborhood(dir / "Lots/N003_Lot1.package"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(vm.globals[global::LotId], 0);
}

TEST_F(LotNeighborhood, AnUnreadablePackageIsReportedOnce) {
    dir.write("N004/N004_Neighborhood.package", "not a package");
    const fs::path lotPath = dir.write("N004/Lots/N004_Lot3.package", "");
    // This entry has to survive, which means the tables may be replaced only after the package has
    // been read successfully.
    vm.neighborhood.families[1].funds = 5;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(vm.loadLotNeighborhood(lotPath));
    EXPECT_FALSE(vm.loadLotNeighborhood(lotPath));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("lot's neighborhood"), std::string::npos) << printed;
    // Equal first and last positions mean that the text occurs once, although the load failed
    // twice.
    EXPECT_EQ(printed.find("lot's neighborhood"), printed.rfind("lot's neighborhood")) << printed;
    EXPECT_EQ(vm.neighborhood.families.at(1).funds, 5);
}

}  // namespace
}  // namespace qvt::vm::testing
