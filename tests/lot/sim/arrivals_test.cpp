/*
 * Checks what happens to a saved lot state when a lot is entered: family members are seated or
 * created, a moving-in family pays, the day is restarted, and flagged lots evict what they hold.
 * The fixtures write a small neighborhood to a temporary folder and build a matching state in
 * memory. Most tests then pass both to addArrivingTavis, which edits the state in place and
 * reports its decisions in the returned LotArrivals. Two tests call evictObjects and
 * newFamilyStartHour directly. Tests that replace the appraisal service share it through
 * vm::defaultServices() and must reset it before they end.
 */
#include "lot/sim/arrivals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "files/neighborhood.h"
#include "res/warn_once.h"
#include "tests/support/neighborhood_builder.h"
#include "tests/support/object_resource_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_lot.h"
#include "vm/services.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// Sizes each record's objectData through objectDataCount, so the state and the records added to it
// have to use this same version.
constexpr uint32_t kStateVersion = 215;
constexpr uint32_t kFamilyId = 3;
constexpr uint32_t kFunds = 20000 + kFamilyId;  // sampleFamily's

// Builds a record on level 1 with all object data zero, so a test sets just the words it is about.
// A person gets kind 2, anything else kind 0; callers that need another kind overwrite it
// afterwards.
ObjectSavedState record(int16_t id, float x, float y, bool person = false) {
    ObjectSavedState r;
    r.id = id;
    r.x = x;
    r.y = y;
    r.level = 1;
    r.isPerson = person;
    r.kind = person ? 2 : 0;
    r.objectData.assign(objectDataCount(kStateVersion), 0);
    return r;
}

// A saved lot state with a save type per GUID; each record names its type by index.
struct SavedState {
    LotObjects objects;

    SavedState() {
        objects.stateVersion = kStateVersion;
        objects.simulatorRead = true;
        objects.simulatorVersion = 203;
        // Tests index these globals directly, up to 49, so the vector must already have its full
        // length before any of them runs.
        objects.globals.assign(60, 0);
    }
    // Keeps the type map, the type order, the object-to-type map, the pairs and the object list in
    // step. Type indexes start at 1: a first record with id 5 gets type 1 and the pair {5, 1}. A
    // repeated GUID still gets a new type. The record is moved last because its id and isPerson
    // are read before that.
    SavedState& add(ObjectSavedState r, uint32_t guid) {
        const auto index = static_cast<int16_t>(objects.saveTypes.size() + 1);
        SaveType type;
        type.guid = guid;
        type.kind = r.isPerson ? 2 : 0;
        objects.saveTypes[index] = type;
        objects.saveTypeOrder.push_back(index);
        objects.saveTypeOfObject[r.id] = index;
        objects.pairs.push_back({static_cast<uint32_t>(r.id), static_cast<uint32_t>(index)});
        objects.objects.push_back(std::move(r));
        return *this;
    }
    // Returns ids in stored order, so comparisons against it also check that survivors keep their
    // order and new records go at the end.
    std::vector<int16_t> ids() const {
        std::vector<int16_t> out;
        for (const ObjectSavedState& r : objects.objects) out.push_back(r.id);
        return out;
    }
};

// Numbers the objects from 100 in the order given, so two objects take 100 and 101. Tests rely on
// this to predict the ids that arrivals receive.
Lot houseOf(uint32_t width, uint32_t height, std::vector<std::pair<std::string, simd_float3>> objects = {}) {
    Lot lot;
    lot.width = width;
    lot.height = height;
    uint32_t instance = 100;
    for (auto& [name, position] : objects) {
        LotObject object;
        object.instance = instance++;
        object.name = name;
        object.position = position;
        lot.objects.push_back(object);
    }
    return lot;
}

test::CharacterSpec characterOf(uint32_t guid) {
    test::CharacterSpec spec;
    spec.guid = guid;
    spec.firstName = "Tavi" + std::to_string(guid);
    return spec;
}

// Neighborhood N001 with lot 1 (of the given kind and flags) and family 3 on it, whose
// members are Tavis 1.. with GUIDs 0x1001.., each with a character file unless listed.
struct Hood {
    test::TempDir dir;
    fs::path lotPath;

    // The lot flags go into word1 as they are, while the family flags are added to what
    // sampleFamily already set in word6. Numbers in withoutFile count members from 1; such a
    // member stays in the family and the neighborhood but gets no character file. With zero
    // members the family exists but is empty.
    explicit Hood(int members, uint32_t lotFlags = 0, uint32_t familyFlags = 0, uint8_t lotKind = 0,
                  std::vector<int> withoutFile = {}) {
        hood::LotInfo info = test::sampleLotInfo(1);
        info.kind = lotKind;
        info.word1 = lotFlags;
        std::vector<uint32_t> guids;
        for (int i = 1; i <= members; ++i) guids.push_back(0x1000u + static_cast<uint32_t>(i));
        hood::FamilyRecord family = test::sampleFamily(kFamilyId, guids, 1);
        family.word6 |= familyFlags;
        test::NeighborhoodBuilder b("N001");
        b.lot(info).family(kFamilyId, family, "Lima").lotPackage(1);
        for (int i = 1; i <= members; ++i) {
            const uint32_t guid = 0x1000u + static_cast<uint32_t>(i);
            b.tavi(test::samplePerson(static_cast<uint16_t>(i), guid, kFamilyId));
            if (std::find(withoutFile.begin(), withoutFile.end(), i) == withoutFile.end()) {
                b.character(test::characterFileName("N001", static_cast<uint32_t>(i)), characterOf(guid));
            }
        }
        lotPath = b.write(dir.path()) / "Lots" / test::lotFileName("N001", 1);
    }
    fs::path character(int i) const {
        // Two steps up from the lot package lead past Lots to the neighborhood folder, where
        // Characters sits beside it.
        return lotPath.parent_path().parent_path() / "Characters" / test::characterFileName("N001", static_cast<uint32_t>(i));
    }
};

// Sets every trigger at once: evictions, a fresh day, a family moving in and a person on the lot.
// The copied package lies directly in the temporary folder, so no neighborhood can be reached from
// its path, and the state must come back equal to the copy taken before the call.
TEST(Arrivals, ALotOutsideALotsFolderGetsNothing) {
    Hood hood(2, kLotFlagEvictions | kLotFlagFreshDay, kFamilyFlagMovingIn);
    SavedState state;
    state.add(record(5, 1, 1, true), 0x1001);
    const LotObjects before = state.objects;
    const fs::path elsewhere = hood.dir / "N001_Lot1.package";
    fs::copy_file(hood.lotPath, elsewhere);
    const LotArrivals arrivals = addArrivingTavis(state.objects, houseOf(10, 10), elsewhere, nullptr, true);
    EXPECT_TRUE(arrivals.objects.empty());
    EXPECT_TRUE(arrivals.arrivingFamily.empty());
    EXPECT_FALSE(arrivals.freshDay);
    EXPECT_EQ(state.objects, before);
}

TEST(Arrivals, TheFamilyArrivesInARowBehindTheMailbox) {
    Hood hood(3);
    SavedState state;
    state.add(record(7, 2, 2), 0x9999);
    // The trash can comes first and stands elsewhere, so the expected positions show that the
    // mailbox is picked by what it is and not by its place in the list.
    const Lot lot = houseOf(20, 10, {{"Trash Can - Outside", {3, 3, 0}}, {"Mailbox - Classic", {10.5f, 2.5f, 0}}});
    const LotArrivals arrivals = addArrivingTavis(state.objects, lot, hood.lotPath, nullptr, true);

    ASSERT_EQ(arrivals.objects.size(), 3u);
    // Neighbours stand 0.75 apart, centred on the mailbox's x of 10.5, and the row's y is one more
    // than the mailbox's 2.5.
    const float xs[] = {9.75f, 10.5f, 11.25f};
    for (size_t i = 0; i < 3; ++i) {
        const LotObject& entry = arrivals.objects[i];
        EXPECT_EQ(entry.instance, 102 + i);  // after the house's largest instance
        EXPECT_EQ(entry.name, "N001_User0000" + std::to_string(i + 1));
        EXPECT_FLOAT_EQ(entry.position.x, xs[i]);
        EXPECT_FLOAT_EQ(entry.position.y, 3.5f);
        EXPECT_TRUE(entry.isPerson);
        EXPECT_EQ(arrivals.characterFiles[i], hood.character(static_cast<int>(i) + 1));
        EXPECT_EQ(arrivals.arrivingFamily[i], hood.character(static_cast<int>(i) + 1));

        // The new record carries the same id as the house entry, which is what ties the two
        // together; words 11 and 19 of its data repeat that id.
        const ObjectSavedState* r = state.objects.find(static_cast<int16_t>(102 + i));
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->isPerson);
        EXPECT_EQ(r->kind, 2);
        EXPECT_EQ(r->level, 1);
        EXPECT_EQ(r->objectData.size(), objectDataCount(kStateVersion));
        EXPECT_EQ(r->objectData[3], 0xFFFF);
        EXPECT_EQ(r->objectData[11], 102 + i);
        EXPECT_EQ(r->objectData[19], 102 + i);
        const SaveType* type = state.objects.saveTypeEntry(r->id);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->guid, 0x1001 + i);
        EXPECT_EQ(type->kind, 2);
        // The number in the name is the GUID in decimal, as characterOf writes it: 0x1001 gives
        // "*Tavi4097".
        EXPECT_EQ(type->name, "*Tavi" + std::to_string(0x1001 + i));
    }
    // One pair for the record already there plus one for each of the three arrivals.
    EXPECT_EQ(state.objects.pairs.size(), 4u);
    EXPECT_EQ(arrivals.familyId, 0u);  // not moving in
    EXPECT_FALSE(arrivals.freshDay);
}

TEST(Arrivals, WithoutAMailboxTheRowIsCentredAndKeptOnTheLot) {
    struct Case {
        uint32_t width;
        int members;
        std::vector<float> xs;
    };
    // On a lot 20 wide the centre is 10, so two members stand at 10 ± 0.375. On a lot 2 wide,
    // three members would stand at 0.25, 1.0 and 1.75; the outer two are pulled in to 0.5 and 1.5,
    // half a unit from each edge.
    const Case cases[] = {{20, 1, {10.0f}}, {20, 2, {9.625f, 10.375f}}, {2, 3, {0.5f, 1.0f, 1.5f}}};
    for (const Case& c : cases) {
        Hood hood(c.members);
        SavedState state;
        const LotArrivals arrivals = addArrivingTavis(state.objects, houseOf(c.width, 10), hood.lotPath, nullptr, true);
        ASSERT_EQ(arrivals.objects.size(), c.xs.size());
        for (size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_FLOAT_EQ(arrivals.objects[i].position.x, c.xs[i]) << c.width << " " << i;
            EXPECT_FLOAT_EQ(arrivals.objects[i].position.y, 1.5f);
        }
    }
}

TEST(Arrivals, MembersOnTheLotOrWithoutAFileDoNotArrive) {
    Hood hood(3, 0, 0, 0, {2});
    SavedState state;
    state.add(record(5, 4, 4, true), 0x1003);  // Tavi 3 is on the lot already
    const Lot lot = houseOf(10, 10);
    const LotArrivals listed = addArrivingTavis(state.objects, lot, hood.lotPath, nullptr, false);
    EXPECT_EQ(listed.arrivingFamily, (std::vector<fs::path>{hood.character(1)}));
    // Tavi 3 is saved in the world but the house lacks it: it is seated where it was.
    ASSERT_EQ(listed.objects.size(), 1u);
    EXPECT_EQ(listed.objects[0].instance, 5u);
    EXPECT_EQ(listed.objects[0].name, "N001_User00003");
    EXPECT_EQ(state.ids(), (std::vector<int16_t>{5}));  // listed without records

    // Uses the same state again, which works because the listing call left it unchanged. Member 1
    // now gets a record with id 6, one past the largest id in use, since the house itself is
    // empty.
    const LotArrivals created = addArrivingTavis(state.objects, lot, hood.lotPath, nullptr, true);
    EXPECT_EQ(created.arrivingFamily, (std::vector<fs::path>{hood.character(1)}));
    EXPECT_EQ(state.ids(), (std::vector<int16_t>{5, 6}));
}

TEST(Arrivals, AMovingInFamilyPaysAndStartsAFreshDay) {
    Hood hood(1, 0, kFamilyFlagMovingIn);
    // The price depends on the lot id, so reading 1500 back also shows that lot 1 was the one
    // handed to the appraiser.
    vm::defaultServices().appraiseLot = [](const hood::Lot& lot) {
        vm::LotAppraisal appraisal;
        appraisal.price = lot.id == 1 ? 1500 : 0;
        return appraisal;
    };
    SavedState state;
    ObjectSavedState clock = record(8, 1, 1);
    // Values that differ from a default timer make the reset visible: a fresh day leaves one
    // default SavedTimer in place of this one.
    clock.timers = {SavedTimer{1, 2, 3, 4, 5, 6, {7}}};
    state.add(clock, 0x7777);
    state.objects.globals[0] = 15;
    state.objects.globals[5] = 5;
    state.objects.globals[17] = 17;
    const LotArrivals arrivals = addArrivingTavis(state.objects, houseOf(10, 10), hood.lotPath, nullptr, true);
    vm::resetDefaultServices();

    EXPECT_EQ(arrivals.familyId, kFamilyId);
    EXPECT_EQ(arrivals.price, 1500);
    const std::vector<uint16_t>& g = state.objects.globals;
    EXPECT_EQ(g[9], kFamilyId);
    // Funds are split over two globals in base 10000, since each holds 16 bits: 20003 - 1500 =
    // 18503 is stored as 8503 in global 13 and 1 in global 14.
    EXPECT_EQ(g[13], (kFunds - 1500) % 10000);
    EXPECT_EQ(g[14], (kFunds - 1500) / 10000);
    EXPECT_EQ(state.objects.householdFunds, kFunds - 1500);
    EXPECT_TRUE(arrivals.freshDay);
    EXPECT_EQ(g[0], 7);  // no index: the default start hour
    EXPECT_EQ(g[5], 0);
    EXPECT_EQ(g[17], 0);
    EXPECT_EQ(state.objects.find(8)->timers, (std::vector<SavedTimer>{SavedTimer{}}));
}

// Both cases run with an appraiser that quotes 900, yet neither pays. In the first the family is
// moving in but the lot's kind is 2; in the second the lot flag alone restarts the day, while the
// family, not moving in, is neither reported nor charged.
TEST(Arrivals, ACommunityLotIsFreeAndAFlaggedLotStartsAFreshDay) {
    vm::defaultServices().appraiseLot = [](const hood::Lot&) { return vm::LotAppraisal{900, 0}; };
    {
        Hood hood(1, 0, kFamilyFlagMovingIn, 2);
        SavedState state;
        EXPECT_EQ(addArrivingTavis(state.objects, houseOf(10, 10), hood.lotPath, nullptr, true).price, 0);
    }
    {
        Hood hood(1, kLotFlagFreshDay);
        SavedState state;
        const LotArrivals arrivals = addArrivingTavis(state.objects, houseOf(10, 10), hood.lotPath, nullptr, true);
        EXPECT_TRUE(arrivals.freshDay);
        EXPECT_EQ(arrivals.familyId, 0u);
        EXPECT_EQ(arrivals.price, 0);
    }
    vm::resetDefaultServices();
}

TEST(Arrivals, ALotWithoutAFamilyForgetsTheFamilyItRemembers) {
    test::TempDir dir;
    test::NeighborhoodBuilder b("N001");
    b.lot(test::sampleLotInfo(1)).lotPackage(1);
    const fs::path lotPath = b.write(dir.path()) / "Lots" / test::lotFileName("N001", 1);
    SavedState state;
    state.objects.globals[9] = 4;
    state.objects.globals[13] = 13;
    state.objects.globals[14] = 14;
    // Agrees with the two globals above: 14 * 10000 + 13 = 140013. All three have to be cleared
    // together with the family id.
    state.objects.householdFunds = 140013;
    addArrivingTavis(state.objects, houseOf(10, 10), lotPath, nullptr, true);
    EXPECT_EQ(state.objects.globals[9], 0);
    EXPECT_EQ(state.objects.globals[13], 0);
    EXPECT_EQ(state.objects.globals[14], 0);
    EXPECT_EQ(state.objects.householdFunds, 0u);
}

// Twelve records each exercise one reason to go or stay. Word 67 of the definition is the keep
// value: 0 sends the sofa away and 1 lets an object stay, but the plant's word 40 and the
// portrait's word 7 send them away despite a 1.
TEST(Arrivals, EvictionsTakeTavisAndWhatTheyHoldAtAnyDepth) {
    constexpr uint32_t kSofa = 0x5001, kPlant = 0x5002, kKept = 0x5003, kPortrait = 0x5004, kLamp = 0x5005;
    test::TestLot objects;
    objects.objd(test::kLotGroup, 1, test::ObjdBuilder().guid(kSofa).word(67, 0))
        .objd(test::kLotGroup, 2, test::ObjdBuilder().guid(kPlant).word(67, 1).word(40, 1))
        .objd(test::kLotGroup, 3, test::ObjdBuilder().guid(kKept).word(67, 1))
        .objd(test::kLotGroup, 4, test::ObjdBuilder().guid(kPortrait).word(67, 1).word(7, 2))
        .objd(test::kLotGroup, 5, test::ObjdBuilder().guid(kLamp).word(67, 0));
    const test::LotVm lotVm = objects.open();
    // A family with no members means nobody arrives, so the ids left at the end are the result of
    // eviction alone.
    Hood hood(0, kLotFlagEvictions);

    SavedState state;
    ObjectSavedState plate = record(11, 1, 1), fork = record(12, 1, 1), kept = record(13, 1, 1);
    // Word 2 names the record an object sits on. Plate and fork are of a type that would stay, so
    // they leave just because the chain 12 to 11 to 10 ends at the evicted sofa; checking one
    // level would miss the fork.
    plate.objectData[2] = 10;  // on the sofa
    fork.objectData[2] = 11;   // on the plate
    ObjectSavedState flaggedLamp = record(15, 1, 1);
    flaggedLamp.objectData[43] = 0x10;  // keep 0, but the object is flagged to stay
    ObjectSavedState part = record(16, 2, 1), partOfKept = record(17, 3, 3);
    // Parts follow their lead. One names the sofa through leadId and goes with it, although its
    // own type would stay; the other names record 13 through word 19 and stays.
    part.kind = partOfKept.kind = 1;
    part.leadId = 10;
    partOfKept.objectData[19] = 13;
    ObjectSavedState marked = record(18, 1, 1);
    marked.objectData[59] = 103;  // counts as a Tavi
    state.add(record(9, 5, 5, true), 0x1001)
        .add(record(10, 1, 1), kSofa)
        .add(plate, kKept)
        .add(fork, kKept)
        .add(kept, kKept)
        .add(record(14, 1, 1), kPlant)
        .add(flaggedLamp, kLamp)
        .add(part, kKept)
        .add(partOfKept, kKept)
        .add(marked, kKept)
        .add(record(19, 1, 1, true), 0xF37E5AE0)
        .add(record(20, 1, 1), kPortrait);
    state.objects.furnishingsValue = 4000;
    state.objects.fixturesValue = 2345;
    const LotArrivals arrivals = addArrivingTavis(state.objects, houseOf(10, 10), hood.lotPath, lotVm.index.get(), true);

    EXPECT_EQ(state.ids(), (std::vector<int16_t>{13, 15, 17, 19}));
    // Records 9 and 18 count as Tavis; 10, 11, 12, 14, 16 and 20 count as objects. Person 19 is in
    // neither count, as its GUID is exempt.
    EXPECT_EQ(arrivals.evictedTavis, 2u);
    EXPECT_EQ(arrivals.evictedObjects, 6u);
    EXPECT_EQ(state.objects.pairs.size(), 4u);
    EXPECT_EQ(state.objects.saveTypeOfObject.count(10), 0u);
    EXPECT_EQ(state.objects.furnishingsValue, 0u);
    // With furnishings at zero, the remaining 2345 is split in base 1000, unlike the funds: 2 in
    // global 48 and 345 in global 49.
    EXPECT_EQ(state.objects.globals[48], 2);
    EXPECT_EQ(state.objects.globals[49], 345);

    // Without the flag, or without an index, nothing is evicted.
    Hood unflagged(0);
    // Record 9 is a person who would be evicted if either call went ahead. The first call has an
    // index but no flag, the second the flag but no index.
    SavedState again;
    again.add(record(9, 5, 5, true), 0x1001);
    addArrivingTavis(again.objects, houseOf(10, 10), unflagged.lotPath, lotVm.index.get(), true);
    addArrivingTavis(again.objects, houseOf(10, 10), hood.lotPath, nullptr, true);
    EXPECT_EQ(again.ids(), (std::vector<int16_t>{9}));
}

// Calls evictObjects with a lookup that gives the same answer for any GUID, so the last argument
// alone decides. The order matters: the call with 3 must leave the record for the call with 1 to
// remove. The second number of the pair counts it, as it is no person.
TEST(Arrivals, ACommunityLotKeepsWhatAHomeWouldNot) {
    SavedState state;
    state.add(record(10, 1, 1), 0x5001);
    const auto keepNothing = [](uint32_t) { return std::optional<EvictObjd>(EvictObjd{2, 0, 0}); };
    EXPECT_EQ(evictObjects(state.objects, keepNothing, 3), (std::pair<uint64_t, uint64_t>{0, 0}));
    EXPECT_EQ(evictObjects(state.objects, keepNothing, 1), (std::pair<uint64_t, uint64_t>{0, 1}));
}

// A start hour is cut down to a whole number, so 9.7 gives 9, and it must lie from 0 up to but not
// including 24; anything else gives 7. The range has to be checked before the conversion, because
// turning NaN or 1e30 into an int is undefined in C++.
TEST(Arrivals, TheNewFamilyStartHour) {
    struct Case {
        std::optional<float> value;
        int hour;
    };
    const Case cases[] = {{9.7f, 9}, {0.0f, 0}, {23.9f, 23}, {24.0f, 7}, {-1.0f, 7},
                          {std::nanf(""), 7}, {1e30f, 7}, {std::nullopt, 7}};
    for (const Case& c : cases) {
        Fcns fcns;
        fcns.version = 75;
        // Without a value the resource is still written but has no such entry, which is a
        // different path from the missing resource and the null index tried after the loop.
        if (c.value) {
            FcnsEntry entry;
            entry.name = "new family start hour";
            // Copies the float's bits as they are; a plain assignment could convert the number
            // instead.
            std::memcpy(&entry.value, &*c.value, sizeof(float));
            fcns.entries.push_back(entry);
        }
        test::TestLot lot;
        lot.resource({0x46434E53, 0x7FD46CD0, 4, 0}, test::buildFcns(fcns));
        EXPECT_EQ(newFamilyStartHour(lot.open().index.get()), c.hour) << c.value.value_or(-99);
    }
    EXPECT_EQ(newFamilyStartHour(test::TestLot().open().index.get()), 7);
    EXPECT_EQ(newFamilyStartHour(nullptr), 7);
}

}  // namespace
}  // namespace qvt
