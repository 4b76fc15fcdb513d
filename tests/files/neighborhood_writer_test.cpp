/*
 * Takes a neighborhood package through a full save and checks what comes out. A builder writes a
 * package folder, the loader parses it, and loadedState turns the records into the state a VM
 * would hold; a test alters that state and hands it to the fixture's write. There the result
 * replaces the source on disk before it is loaded again, so the checks see what really went
 * through the file. The last two tests need no package: one merges relationship values, the other
 * compares two states in memory.
 */
#include "files/neighborhood_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "files/family_bodies.h"
#include "files/neighborhood_compare.h"
#include "files/neighborhood_loader.h"
#include "res/dbpf_package.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "tests/support/error_text.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/temp_dir.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

// Character GUIDs, which is what the member lists of families hold. The same three people have the
// neighbor ids 1, 2 and 4, and the state's neighbors and relationships are keyed by those.
constexpr uint32_t kMom = 0x1111, kDad = 0x2222, kKid = 0x3333;
using test::kShirt;

// The state a VM has right after it loaded the neighborhood for lot 12 of family 3.
NeighborhoodState loadedState(const Neighborhood& hood) {
    // The ids set here must agree with the package the builder makes. Without a family 3 in the
    // hood, lotFamilyFunds would stay at its default.
    NeighborhoodState state;
    state.lotFamily = 3;
    state.lotId = 12;
    for (const Family& family : hood.families) {
        // Package ids are 32 bits wide and the state's keys 16, hence the cast here and for
        // neighbors and slots below.
        PlayedFamily& played = state.families[static_cast<int16_t>(family.id)];
        played.funds = static_cast<int32_t>(family.record.funds);
        played.lotId = static_cast<int16_t>(family.record.lotId);
        played.word5 = family.record.word5;
        played.word6 = family.record.word6;
        played.name = family.name;
        // Starts equal to the stored objects, so only the keys a test adds on top count as bought.
        played.clothing = family.binObjects;
        // The funds of the family on the lot are held a second time, apart from its own entry;
        // both copies have to start out equal.
        if (family.id == 3) state.lotFamilyFunds = played.funds;
    }
    for (const TaviDescription& tavi : hood.descriptions) {
        PlayedNeighbor& n = state.neighbors[static_cast<int16_t>(tavi.neighborId)];
        n.guid = tavi.person.characterGuid;
        n.personData = tavi.person.personData;
        // The description's family id goes over the word in the person data. The writer derives
        // the member lists from this word, so a wrong one would move people between families.
        n.personData[kPersonFamilyId] = static_cast<int16_t>(tavi.familyId);
        n.firstName = tavi.firstName;
        n.lastName = tavi.lastName;
        n.dna = {tavi.genetics.begin(), tavi.genetics.end()};
    }
    for (const Relationship& r : hood.relationships) {
        // The 1 before each id marks a neighbor; relationships between objects carry 0 there and
        // are no business of the package.
        std::vector<int16_t>& values = state.relationships[{1, r.from, 1, r.to}];
        // Narrowing loses the upper half on purpose: 0x0001FFFF becomes -1, and the writer has to
        // restore the full value from the stored record.
        for (const int32_t v : r.values) values.push_back(static_cast<int16_t>(v));
    }
    state.shorts = hood.record.shorts;
    // The pair holds the record's second token list first. The slots below follow the same order,
    // and so do the checks that compare first with tokens2.
    state.slots[{0, 0}] = {hood.record.globalTokens2, hood.record.globalTokens1};
    // The order gives the kinds: 1 for lots, 2 for families, 3 for Tavis. Kind 0 with id 0 is the
    // global pair above.
    const std::vector<NgbhSlot>* lists[] = {&hood.record.lotSlots, &hood.record.familySlots, &hood.record.taviSlots};
    for (uint8_t kind = 1; kind <= 3; ++kind)
        for (const NgbhSlot& slot : *lists[kind - 1])
            state.slots[{kind, static_cast<int16_t>(slot.id)}] = {slot.tokens2, slot.tokens1};
    return state;
}

test::CharacterSpec tavi(uint32_t guid, std::string first, std::string last) {
    test::CharacterSpec spec;
    spec.guid = guid;
    spec.firstName = std::move(first);
    spec.lastName = std::move(last);
    return spec;
}

class NeighborhoodWriter : public ::testing::Test {
protected:
    // Clears the memory of reports already made, so no test depends on which ones ran before it.
    void SetUp() override { resetReportOnceForTesting(); }

    // Family 3 (mother 1 and father 2) lives on lot 12; family 4 (Tavi 4) on lot 20.
    test::NeighborhoodBuilder builder() const {
        test::NeighborhoodBuilder b("N001");
        hood::NgbhRecord ngbh = test::sampleNgbh();
        // Each lot, family and neighbor added below has its slot here. Bringing the slot lists in
        // line with the ids then adds and drops nothing, which the test of an unplayed state
        // relies on.
        ngbh.lotSlots = {{12, {}, {}}, {20, {}, {}}};
        ngbh.familySlots = {{3, {}, {{0x33330001, 4, {6, 7}}}}, {4, {}, {}}};
        ngbh.taviSlots = {{1, {}, {}}, {2, {}, {}}, {4, {}, {}}};
        hood::LotInfo home = test::sampleLotInfo(12);
        // Differs from the 0x01 that a save gives the lot it was made on, so the change can be
        // seen.
        home.word1 = 0x0C;
        hood::LotInfo other = test::sampleLotInfo(20);
        other.word1 = 0x09;
        // The second value of relationship 1 -> 2 does not fit into 16 bits, which tests the merge
        // with stored values. Only neighbor 1 has a want record, so saving wants for neighbor 2
        // has to add one.
        b.ngbh(ngbh)
            .lot(home)
            .lot(other)
            .family(3, test::sampleFamily(3, {kMom, kDad}, 12), "Lima")
            .family(4, test::sampleFamily(4, {kKid}, 20), "Costa")
            .tavi(test::samplePerson(1, kMom, 3), {{"hair", "1"}})
            .tavi(test::samplePerson(2, kDad, 3))
            .tavi(test::samplePerson(4, kKid, 4))
            .relationship(test::sampleRelationship(1, 2, {5, 0x0001FFFF, 7}))
            .character("N001_User00001.package", tavi(kMom, "Ana", "Lima"))
            .character("N001_User00002.package", tavi(kDad, "Beto", "Lima"))
            .character("N001_User00004.package", tavi(kKid, "Caio", "Costa"))
            .resource(kWantRecordType, 1, test::bytesOf("old wants"));
        return b;
    }

    fs::path writeFolder(const test::NeighborhoodBuilder& b) { return b.write(dir.path()); }

    // One save seen from three sides: the writer's own counts, the parsed reload, and the package
    // entries for checks on keys, order and stored bytes.
    struct Written {
        NeighborhoodWriteSummary summary;
        Neighborhood hood;
        DbpfPackage package;
    };
    // Writes beside the source, since the writer refuses to write over it, then renames the result
    // onto the source. Afterwards the folder holds the saved package, so a second call saves on
    // top of the first.
    Written write(const fs::path& folder, const NeighborhoodState& state, const Neighborhood& hood) {
        const fs::path source = folder / "N001_Neighborhood.package";
        const fs::path target = folder / "N001_Neighborhood.package.saving";
        NeighborhoodWriteSummary summary = writeNeighborhood(state, hood, source, target);
        fs::rename(target, source);
        return {std::move(summary), loadNeighborhoodPackage(folder, true), DbpfPackage(source)};
    }

    // gtest makes a new fixture for each test, so each has a folder of its own.
    test::TempDir dir{"qvt-hood-writer"};
};

// With a state equal to the package, the NGBH and the info of lot 12 are still written anew. The
// other entries must keep their place, their key and their bytes as stored.
TEST_F(NeighborhoodWriter, NothingPlayedCopiesTheSourceButNgbhAndTheSavedLot) {
    const fs::path folder = writeFolder(builder());
    DbpfPackage source(folder / "N001_Neighborhood.package");
    const Neighborhood hood = loadNeighborhoodPackage(folder, true);
    Written out = write(folder, loadedState(hood), hood);
    // Counts cannot cancel each other out, so one sum covers them together.
    EXPECT_EQ(out.summary.families + out.summary.descriptions + out.summary.relationshipsChanged +
                  out.summary.relationshipsNew + out.summary.wantRecords + out.summary.born + out.summary.npcsMade +
                  out.summary.clothesBought,
              0u);
    EXPECT_FALSE(out.summary.slotsChanged);
    // Compressed rewrites bring a DIR, the last entry.
    ASSERT_EQ(out.package.entries().size(), source.entries().size() + 1);
    EXPECT_EQ(out.package.entries().back().type, type::DIR);
    for (size_t i = 0; i < source.entries().size(); ++i) {
        const DbpfEntry& a = source.entries()[i];
        const DbpfEntry& b = out.package.entries()[i];
        ASSERT_EQ(b.key(), a.key()) << i;
        // These two may be stored differently even where their content is the same, so their raw
        // bytes are not compared; the parsed checks after the loop cover them.
        const bool rewritten = a.type == kNgbhType || (a.type == kLotInfoType && a.instance == 12);
        if (!rewritten) {
            EXPECT_EQ(out.package.readRaw(b), source.readRaw(a)) << i;
        }
    }
    EXPECT_EQ(out.hood.lot(12)->info.word1, 0x01u);
    EXPECT_EQ(out.hood.record, hood.record);

    // Saved again with word 1 already 0x01, the lot info stays as stored.
    DbpfPackage again(folder / "N001_Neighborhood.package");
    // Copied now, because the second save replaces the file they are read from.
    const std::vector<uint8_t> lotBytes = again.readRaw(*again.find({kLotInfoType, test::kHoodGroup, 12, 0}));
    // Both the state and the hood must come from the reload: the first hood still says 0x0C for
    // word 1.
    Written second = write(folder, loadedState(out.hood), out.hood);
    EXPECT_EQ(second.package.readRaw(*second.package.find({kLotInfoType, test::kHoodGroup, 12, 0})), lotBytes);
}

// The state has no member lists. Membership follows from each neighbor's family word, so changing
// that word for 2 and setting it for 5 is enough to rebuild families 3 and 9.
TEST_F(NeighborhoodWriter, MoveOutsBirthsNpcsAndNewFamilies) {
    const fs::path folder = writeFolder(builder());
    const Neighborhood hood = loadNeighborhoodPackage(folder, true);
    NeighborhoodState state = loadedState(hood);
    // Family 4 moved out of lot 20; the father left family 3 for family 9, which the VM
    // founded; a baby was born to 1 and 2 and an NPC was made.
    state.families[4].lotId = 0;
    state.vacatedLots = {20};
    state.families[9] = {500, 0, 0, 0x12345, "", {}};
    state.neighbors[2].personData[kPersonFamilyId] = 9;
    PlayedNeighbor baby;
    baby.guid = 0x4444;
    baby.personData[kPersonFamilyId] = 3;
    baby.personData[9] = 77;
    baby.firstParent = 1;
    baby.secondParent = 2;
    baby.dna = {{"hair", "2"}};
    state.neighbors[5] = baby;
    // Left without parents and without a family; the counts below take it for an NPC made, not for
    // a birth.
    PlayedNeighbor npc;
    npc.guid = 0x5555;
    state.neighbors[6] = npc;
    state.relationships[{1, 1, 1, 5}] = {40, 0, 0};
    state.relationships[{1, 5, 1, 12}] = {1};  // 12 is nobody's

    Written out = write(folder, state, hood);
    EXPECT_EQ(out.summary.families, 2u);  // family 4's lot, family 9
    EXPECT_EQ(out.summary.born, 1u);
    EXPECT_EQ(out.summary.npcsMade, 1u);
    // Only 1 -> 5 is written. 5 -> 12 is left out because its other end is no neighbor.
    EXPECT_EQ(out.summary.relationshipsNew, 1u);
    EXPECT_TRUE(out.summary.warnings.empty());  // 5 is new: nothing, no warning

    EXPECT_EQ(out.hood.family(4)->record.lotId, 0u);
    // Vacating a lot leaves its word 1 alone; only the lot being saved gets 0x01.
    EXPECT_EQ(out.hood.lot(20)->info.word1, 0x09u);
    EXPECT_EQ(out.hood.family(3)->record.members, (std::vector<uint32_t>{kMom, 0x4444}));
    const Family* founded = out.hood.family(9);
    ASSERT_NE(founded, nullptr);
    EXPECT_EQ(founded->record.members, (std::vector<uint32_t>{kDad}));
    EXPECT_EQ(founded->record.funds, 500u);
    // The two words together give back the 0x12345 set above: 1 << 16 | 0x2345.
    EXPECT_EQ(founded->record.word5, 0x2345u);
    EXPECT_EQ(founded->record.word6, 1u);
    // The state's name for family 9 is empty, so the writer fills one in. Lima is the father's
    // last name and also the name of the family he left.
    EXPECT_EQ(founded->name, "Lima");
    // New resources go into kAddedGroup, not into the group of the stored ones, so the lookup
    // tests the key as well as the strings.
    const StringTable names = parseStringTable(out.package.read(*out.package.find({type::STR, kAddedGroup, 9, 0})));
    EXPECT_EQ(names.entries.size(), 4u);
    EXPECT_EQ(names.get(1, 35), "");

    const TaviDescription* born = out.hood.taviDescription(5);
    ASSERT_NE(born, nullptr);
    EXPECT_EQ(born->person.firstWord, 0x70u);
    EXPECT_EQ(born->person.word3, 3u);
    EXPECT_EQ(born->person.lastByte, 1);
    EXPECT_EQ(born->person.personData[9], 77);
    EXPECT_EQ(born->person.personData[8], 0);  // not a kept index
    EXPECT_EQ(born->genetics.at("hair"), "2");
    // Neighbor 1 gains 5 in its list. Sending the list through the ordering again changes nothing
    // only while no two ids share a bucket, since two that do would trade places.
    const std::vector<uint32_t>& relations = out.hood.taviDescription(1)->person.relationIds;
    EXPECT_EQ(relations, uniqueIdsInHashOrder(relations));
    EXPECT_NE(std::find(relations.begin(), relations.end(), 5u), relations.end());
    // A birth brings four ties: 0 from the child to its first parent, 1 to its second, and 4 from
    // each parent to the child.
    EXPECT_EQ(out.hood.familyTies, (std::vector<FamilyTie>{{5, 1, 0}, {5, 2, 1}, {1, 5, 4}, {2, 5, 4}}));
    EXPECT_NE(out.package.find({kFamilyTiesType, kAddedGroup, 0, 0}), nullptr);
    // The instance holds the first id in its upper half and the second in its lower: 1 -> 5 is
    // 0x10005.
    EXPECT_NE(out.package.find({kSrelType, kAddedGroup, 1u << 16 | 5, 0}), nullptr);
    EXPECT_NE(findSlot(out.hood.record.familySlots, 9), nullptr);
    for (const uint32_t id : {5u, 6u}) EXPECT_NE(findSlot(out.hood.record.taviSlots, id), nullptr);
}

TEST_F(NeighborhoodWriter, EmptiedFamiliesGoAndWarningsNameStrangers) {
    const fs::path folder = writeFolder(builder());
    const Neighborhood hood = loadNeighborhoodPackage(folder, true);
    NeighborhoodState state = loadedState(hood);
    state.families.erase(4);
    state.emptiedFamilies = {4};
    // This one draws a warning because 4 is already in the package, unlike the newborn 5 in the
    // test above.
    state.relationships[{1, 4, 1, 12}] = {1};
    state.relationships[{1, 1, 1, 2}] = {5, -1, 8};
    state.relationships[{0, 1, 0, 2}] = {9};  // between objects: not the neighborhood's
    Written out = write(folder, state, hood);
    EXPECT_EQ(out.hood.family(4), nullptr);
    EXPECT_EQ(findSlot(out.hood.record.familySlots, 4), nullptr);
    EXPECT_EQ(out.summary.warnings, (std::vector<std::string>{"relationship 4 -> 12: not between neighbors of the package"}));
    EXPECT_EQ(out.summary.relationshipsChanged, 1u);
    // -1 equals the low half of 0x0001FFFF, so the stored value stays whole; 8 differs from 7 and
    // replaces it.
    EXPECT_EQ(out.hood.relationship(1, 2)->values, (std::vector<int32_t>{5, 0x0001FFFF, 8}));
}

TEST_F(NeighborhoodWriter, PersonDataSlotsWantsAndClothes) {
    const fs::path folder = writeFolder(builder());
    const Neighborhood hood = loadNeighborhoodPackage(folder, true);
    NeighborhoodState state = loadedState(hood);
    // A person object on the lot is matched by GUID and its data goes before the neighbor table's,
    // which still has the old value at index 9 for neighbor 1.
    state.persons.push_back({kMom, hood.taviDescription(1)->person.personData});
    state.persons.back().personData[9] = 999;
    state.persons.back().personData[8] = 888;  // not kept
    state.neighbors[2].personData[10] = 1234;  // no person object: the table's value
    state.shorts[3] = 42;
    state.slots[{2, 4}].first = {{0xAB, 1, {2}}};
    state.slots[{3, 30}].second = {{0xCD, 0, {}}};  // a Tavi the package does not know
    state.changedWants = {{1, test::bytesOf("new wants")}, {2, test::bytesOf("first wants")}};
    state.families[3].clothing.push_back(kShirt);
    state.families[3].clothing.push_back(kShirt);
    Written out = write(folder, state, hood);
    EXPECT_EQ(out.summary.descriptions, 2u);
    EXPECT_TRUE(out.summary.slotsChanged);
    EXPECT_EQ(out.summary.wantRecords, 2u);
    // The same shirt bought twice counts twice, while the family's list at the end of the test
    // holds it once.
    EXPECT_EQ(out.summary.clothesBought, 2u);
    EXPECT_EQ(out.hood.taviDescription(1)->person.personData[9], 999);
    EXPECT_EQ(out.hood.taviDescription(1)->person.personData[8], hood.taviDescription(1)->person.personData[8]);
    EXPECT_EQ(out.hood.taviDescription(2)->person.personData[10], 1234);
    EXPECT_EQ(out.hood.record.shorts[3], 42);
    // The macro would split its arguments at the comma inside the braces; the outer parentheses
    // prevent that.
    EXPECT_EQ(findSlot(out.hood.record.familySlots, 4)->tokens2, (state.slots[{2, 4}].first));
    EXPECT_EQ(findSlot(out.hood.record.taviSlots, 30), nullptr);  // not a neighbor id of the package
    // A record that exists is replaced under its own key; the first wants of neighbor 2 go into
    // the group for additions.
    EXPECT_EQ(out.package.read(*out.package.find({kWantRecordType, test::kHoodGroup, 1, 0})), test::bytesOf("new wants"));
    EXPECT_EQ(out.package.read(*out.package.find({kWantRecordType, kAddedGroup, 2, 0})), test::bytesOf("first wants"));
    EXPECT_EQ(out.hood.family(3)->binObjects, (std::vector<ResourceKey>{kShirt}));
}

TEST_F(NeighborhoodWriter, WithoutNgbhNoneIsWritten) {
    test::NeighborhoodBuilder b("N001");
    b.family(3, test::sampleFamily(3, {kMom})).tavi(test::samplePerson(1, kMom, 3));
    const fs::path folder = writeFolder(b);
    const Neighborhood hood = loadNeighborhoodPackage(folder, true);
    NeighborhoodState state = loadedState(hood);
    // The changed value has no record to go into. The writer must neither make an NGBH for it nor
    // report a change.
    state.shorts[0] = 5;
    Written out = write(folder, state, hood);
    EXPECT_FALSE(out.summary.slotsChanged);
    for (const DbpfEntry& entry : out.package.entries()) EXPECT_NE(entry.type, kNgbhType);
}

TEST_F(NeighborhoodWriter, RefusesItsSource) {
    const fs::path folder = writeFolder(builder());
    const Neighborhood hood = loadNeighborhoodPackage(folder, true);
    const fs::path source = folder / "N001_Neighborhood.package";
    // The extra "." makes the two paths differ as text although they name one file, so comparing
    // the spellings would not be enough.
    EXPECT_EQ(test::errorText([&] { writeNeighborhood(loadedState(hood), hood, source, folder / "." / source.filename()); }),
              "refusing to write a neighborhood over its source package");
}

TEST(RelationshipValues, MergeKeepsWhatTheVmCannotHold) {
    std::vector<int32_t> stored(40);
    for (int32_t i = 0; i < 40; ++i) stored[static_cast<size_t>(i)] = i;
    std::vector<int16_t> vm32(32), vm31(31);
    for (int16_t i = 0; i < 32; ++i) vm32[static_cast<size_t>(i)] = i;
    for (int16_t i = 0; i < 31; ++i) vm31[static_cast<size_t>(i)] = i;
    // A full list of 32 says nothing about what lies beyond it, so the stored values 32 to 39
    // stay. With 31 the list really ends there, and the result is cut to that length.
    EXPECT_EQ(mergeRelationshipValues(vm32, stored), stored);
    EXPECT_EQ(mergeRelationshipValues(vm31, stored).size(), 31u);
    const std::vector<int16_t> vm{-1, -2};
    // -1 matches the low half of the stored value, which therefore stays. -2 does not, and is
    // written with its sign as a 32-bit -2.
    EXPECT_EQ(mergeRelationshipValues(vm, std::vector<int32_t>{0x0001FFFF, 0x0001FFFF}),
              (std::vector<int32_t>{0x0001FFFF, -2}));
}

TEST(NeighborhoodCompare, LinesAndTheirLimit) {
    NeighborhoodState a;
    a.lotFamily = 3;
    a.lotFamilyFunds = 100;
    a.families[3] = {};
    a.families[4] = {50, 0, 0, 0, "", {}};
    PlayedNeighbor n;
    n.guid = 7;
    n.firstName = "Ana";
    a.neighbors[1] = n;
    a.neighbors[2] = n;
    a.relationships[{1, 1, 1, 2}] = {5, 0, 0};
    // All zeros, so it counts the same as no relationship at all; the erase below must not show up
    // as a difference. Likewise {5, 0, 0} equals {5}.
    a.relationships[{1, 2, 1, 1}] = {0, 0};
    a.slots[{2, 3}].first = {{1, 2, {}}};
    NeighborhoodState b = a;
    EXPECT_TRUE(compareNeighborhoodStates(a, b, 10).empty());
    b.relationships[{1, 1, 1, 2}] = {5};
    b.relationships.erase({1, 2, 1, 1});
    EXPECT_TRUE(compareNeighborhoodStates(a, b, 10).empty());

    b.lotFamilyFunds = 90;
    // A missing family is compared as one with no funds, which gives "50 vs 0".
    b.families.erase(4);
    b.neighbors.erase(2);
    b.neighbors[1].firstName = "Bia";
    b.neighbors[1].dna["x"] = "y";
    // Index 8 is not kept in the package and so is not compared. Of the differences at 9 and 10
    // only the first is reported, one line for a neighbor.
    b.neighbors[1].personData[8] = 1;
    b.neighbors[1].personData[9] = 2;
    b.neighbors[1].personData[10] = 3;
    b.neighbors[3] = n;  // only in the second: not reported
    b.slots.clear();
    b.relationships[{1, 4, 1, 5}] = {1};
    // Lines handed in by the caller follow the ones found here.
    const std::vector<std::string> lines = compareNeighborhoodStates(a, b, 10, {"Tavi 1 wants"});
    EXPECT_EQ(lines, (std::vector<std::string>{"family 3 funds 100 vs 90", "family 4 funds 50 vs 0",
                                               "relationship 4 -> 5 only in the second", "inventory 2/3",
                                               "neighbor 1 name \"Ana \" vs \"Bia \"", "neighbor 1 DNA",
                                               "neighbor 1 person data 9 0 vs 2", "neighbor 2 missing from the second",
                                               "Tavi 1 wants"}));
    // The closing line comes on top of the limit and counts what was left out: all 8 lines here, 8
    // - 2 = 6 below.
    EXPECT_EQ(compareNeighborhoodStates(a, b, 0), (std::vector<std::string>{"... and 8 more"}));
    EXPECT_EQ(compareNeighborhoodStates(a, b, 2).back(), "... and 6 more");
}

}  // namespace
}  // namespace qvt::hood
