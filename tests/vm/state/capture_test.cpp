/*
 * Runs captureLotObjects, saveInteraction and captureThreadFrames against small VMs and checks
 * what they would save. Most tests have two inputs: a live VM from twoTypes, with objects created
 * under fixed ids, and a read state from sourceOf, which plays the lot as it was last loaded. The
 * capture merges both, and the update it returns carries the new state plus counts of records
 * kept, updated, added and gone. Since the merge matches by object id and GUID, the ids and save
 * types given to the two inputs decide which of these paths a test takes.
 */
#include "vm/state/capture.h"

#include <gtest/gtest.h>

#include "tests/vm/vm_fixture.h"
#include "vm/state/save_type.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kPersonType = 0x81;
constexpr uint32_t kPersonGuid = 0x55667788;
constexpr uint32_t kUnknownGuid = 0x0BADF00D;
constexpr uint32_t kStateVersion = 215;

BhavAssembler idle() {
    BhavAssembler tree("Main");
    tree.expression(Operand::temp(0), op::Assign, Operand::literal(1), Target::returnTrue(), Target::returnTrue());
    return tree;
}

// Adds just the person type: kObjectType with kObjectGuid, which the tests create as well, has to
// come from lotWithMain.
LotVm twoTypes() {
    TestLot lot = lotWithMain(idle());
    lot.objectType(kLotGroup, kPersonType, kPersonGuid, kMainTree, 0, 2);
    return lot.open();
}

SaveType typeOf(uint32_t guid, uint16_t kind = 0) {
    SaveType type;
    type.guid = guid;
    type.kind = kind;
    return type;
}

// The data words are sized for kStateVersion, the version sourceOf stamps on the state, so the two
// must change together. hasPersonPart stays at its default even for kind 2, which the test of the
// fresh person part depends on.
ObjectSavedState recordOf(int16_t id, uint8_t kind = 0) {
    ObjectSavedState record;
    record.id = id;
    record.kind = kind;
    record.isPerson = kind == 2;
    record.objectData.assign(objectDataCount(kStateVersion), 0);
    return record;
}

// A read state: save types by index, then (id, index, record) triples.
LotObjects sourceOf(std::map<int16_t, SaveType> types, std::vector<std::pair<int16_t, int16_t>> objects,
                    std::vector<ObjectSavedState> records = {}) {
    LotObjects state;
    state.stateVersion = kStateVersion;
    state.moduleRead = true;
    state.simulatorRead = true;
    state.globals.assign(54, 0);
    state.saveTypePrefix.assign(76, 0);
    state.saveTypes = std::move(types);
    for (const auto& [index, type] : state.saveTypes) state.saveTypeOrder.push_back(index);
    for (const auto& [id, index] : objects) {
        // pairs and saveTypeOfObject are filled together and agree here; a test that wants them to
        // differ changes one afterwards. An id given twice would leave two pairs but one map
        // entry, the later one.
        state.pairs.push_back({static_cast<uint32_t>(id), static_cast<uint32_t>(index)});
        state.saveTypeOfObject[id] = index;
    }
    state.objects = std::move(records);
    return state;
}

std::vector<uint32_t> pairIds(const LotObjects& state) {
    std::vector<uint32_t> ids;
    for (const ModulePair& pair : state.pairs) ids.push_back(pair.objectId);
    return ids;
}

std::vector<int16_t> recordIds(const LotObjects& state) {
    std::vector<int16_t> ids;
    for (const ObjectSavedState& record : state.objects) ids.push_back(record.id);
    return ids;
}

TEST(CaptureTest, RecordsOfObjectsTheGameNoLongerKnowsAreKeptAsRead) {
    // No object is created, so both 7 and 8 are absent from the VM and the GUID alone decides
    // between keeping and dropping.
    LotVm lot = twoTypes();
    ObjectSavedState kept = recordOf(7);
    kept.attributes = {1, 2, 3};
    const LotObjects source = sourceOf({{1, typeOf(kUnknownGuid)}, {2, typeOf(kObjectGuid)}}, {{7, 1}, {8, 2}},
                                       {kept, recordOf(8)});
    const LotObjectsUpdate update = captureLotObjects(*lot.vm, source);
    // 8's GUID is known and its object gone: dropped; 7 stays as it was.
    ASSERT_EQ(update.state.objects.size(), 1u);
    EXPECT_EQ(update.state.objects[0], kept);
    EXPECT_EQ(pairIds(update.state), (std::vector<uint32_t>{7}));
    EXPECT_EQ(update.keptAsRead, 1u);
    EXPECT_EQ(update.gone, 1u);
    EXPECT_EQ(update.updated + update.added, 0u);
}

TEST(CaptureTest, ReusesMatchingRecordsAndGivesChangedObjectsFreshOnes) {
    LotVm lot = twoTypes();
    VM& vm = *lot.vm;
    Object& first = vm.createObject(kLotGroup, kObjectType, 3);
    Object& second = vm.createObject(kLotGroup, kObjectType, 4);
    first.x = 2.5f;
    first.data[5] = 77;
    // 3's order is later than 4's: the module follows the VM's order, the records the ids.
    first.orderKey = 20;
    second.orderKey = 10;
    ObjectSavedState read = recordOf(3);
    read.headWord = 0x1234;
    read.objectData.push_back(99);  // beyond the VM's words: kept
    // Object 4 is live with kObjectGuid, but its save type 2 says kPersonGuid. An id match alone
    // is not enough to reuse a record, so 4 counts once as gone and once as added, while 3 counts
    // as updated.
    const LotObjects source =
        sourceOf({{1, typeOf(kObjectGuid)}, {2, typeOf(kPersonGuid, 2)}}, {{3, 1}, {4, 2}}, {read, recordOf(4, 2)});

    const LotObjectsUpdate update = captureLotObjects(vm, source);
    EXPECT_EQ(update.updated, 1u);
    EXPECT_EQ(update.added, 1u);
    EXPECT_EQ(update.gone, 1u);  // 4's record was of another GUID
    // The fresh record of 4 fits the existing entry 1, which has its GUID, so no save type is
    // made.
    EXPECT_EQ(update.saveTypesAdded, 0u);
    EXPECT_EQ(pairIds(update.state), (std::vector<uint32_t>{4, 3}));
    EXPECT_EQ(recordIds(update.state), (std::vector<int16_t>{3, 4}));
    const ObjectSavedState& reused = update.state.objects[0];
    EXPECT_EQ(reused.headWord, 0x1234u);
    EXPECT_EQ(reused.x, 2.5f);
    EXPECT_EQ(reused.objectData[5], 77);
    EXPECT_EQ(reused.objectData.back(), 99);
    const ObjectSavedState& fresh = update.state.objects[1];
    EXPECT_EQ(fresh.kind, 0);
    EXPECT_EQ(update.state.saveTypeOfObject.at(4), 1);
    EXPECT_EQ(fresh.valueSection, (std::vector<uint8_t>{0x9B, 0xFF, 0, 0}));
    EXPECT_EQ(fresh.relationshipSection, encodeRelationshipKeys({}));
}

TEST(CaptureTest, APersonReadWithoutItsPersonPartGetsAFreshOne) {
    LotVm lot = twoTypes();
    VM& vm = *lot.vm;
    Object& tavi = vm.createObject(kLotGroup, kPersonType, 5);
    tavi.person->data[person::NeighborId] = 12;
    tavi.person->motives[3] = 40;
    // The record matches the person by id and GUID but has no person part to write into, so it is
    // counted as added, not updated.
    const LotObjects source = sourceOf({{1, typeOf(kPersonGuid, 2)}}, {{5, 1}}, {recordOf(5, 2)});

    const LotObjectsUpdate update = captureLotObjects(vm, source);
    EXPECT_EQ(update.added, 1u);
    ASSERT_EQ(update.state.objects.size(), 1u);
    const ObjectSavedState& record = update.state.objects[0];
    EXPECT_TRUE(record.hasPersonPart);
    EXPECT_EQ(record.animatorTag, 0xDEADBEEFu);
    EXPECT_EQ(record.animatorVersion, 2u);
    EXPECT_EQ(record.activeInteraction.interactionIndex, -1);
    EXPECT_EQ(record.personData[person::NeighborId], 12);
    EXPECT_EQ(record.motives[3], 40.0f);
}

TEST(CaptureTest, NewObjectsTakeTheLowestIndexOfTheirGuidOrANewSaveType) {
    LotVm lot = twoTypes();
    VM& vm = *lot.vm;
    vm.createObject(kLotGroup, kObjectType, 1);
    vm.createObject(kLotGroup, kPersonType, 2);
    // Indices 4 and 6 share a GUID, so the choice between them shows: object 1 must get 4. The
    // highest index in use is 6, which makes 7 the next one for the person.
    const LotObjects source = sourceOf({{4, typeOf(kObjectGuid)}, {6, typeOf(kObjectGuid)}}, {});

    const LotObjectsUpdate update = captureLotObjects(vm, source);
    EXPECT_EQ(update.state.saveTypeOfObject.at(1), 4);
    // The person's save type is made from its definition, under the next index.
    EXPECT_EQ(update.state.saveTypeOfObject.at(2), 7);
    EXPECT_EQ(update.state.saveTypes.at(7), *makeSaveType(*lot.library, kPersonGuid));
    EXPECT_EQ(update.state.saveTypeOrder.back(), 7);
    EXPECT_EQ(update.saveTypesAdded, 1u);
    EXPECT_EQ(update.state.objects[1].kind, 2);
}

TEST(CaptureTest, AnObjectWithoutASaveTypeIsLeftOutWithAWarningUnlessATemplateHasOne) {
    LotVm lot = twoTypes();
    VM& vm = *lot.vm;
    vm.allocateObjectId(3, kLotGroup, 0);  // no definition: GUID 0, unknown to the game data
    const LotObjects source = sourceOf({}, {});
    LotObjectsUpdate update = captureLotObjects(vm, source);
    EXPECT_TRUE(update.state.objects.empty());
    EXPECT_EQ(update.saveWarnings,
              (std::vector<std::string>{"object 3 (GUID 0x0) has no save type in the lot: not saved"}));

    // The templates are keyed by GUID. With the same VM and source as before, this entry for GUID
    // 0 is the one difference, and its type takes index 1 in the empty list.
    const std::map<uint32_t, SaveType> templates{{0, typeOf(0, 2)}};
    update = captureLotObjects(vm, source, &templates);
    ASSERT_EQ(update.state.objects.size(), 1u);
    EXPECT_EQ(update.state.saveTypes.at(1), typeOf(0, 2));
    EXPECT_TRUE(update.saveWarnings.empty());
}

TEST(CaptureTest, SaveTypesInUseMissingFromTheListAreRebuiltAndMissingEntriesSkipped) {
    LotVm lot = twoTypes();
    VM& vm = *lot.vm;
    LotObjects source = sourceOf({{2, typeOf(kUnknownGuid)}}, {{9, 2}}, {recordOf(9)});
    // Leaves index 2 in the map but off the list. The capture puts it back because object 9 uses
    // it, and counts that as one type added.
    source.saveTypeOrder.clear();
    const LotObjectsUpdate update = captureLotObjects(vm, source);
    EXPECT_EQ(update.state.saveTypeOrder, (std::vector<int16_t>{2}));
    EXPECT_EQ(update.saveTypesAdded, 1u);

    source.saveTypeOfObject[9] = 3;  // no entry of index 3: the record is still kept
    // The pair of object 9 still says 2, so a count of zero shows that use is judged by
    // saveTypeOfObject, and that a missing index 3 adds nothing to the list.
    const LotObjectsUpdate kept = captureLotObjects(vm, source);
    EXPECT_EQ(kept.keptAsRead, 1u);
    EXPECT_EQ(kept.saveTypesAdded, 0u);
}

TEST(CaptureTest, GlobalsFundsTicksAndTheFirstList) {
    LotVm lot = twoTypes();
    VM& vm = *lot.vm;
    vm.createObject(kLotGroup, kObjectType, 6);
    vm.globals[global::FundsLow] = 2345;
    vm.globals[global::FundsHigh] = 1;
    vm.globals[40] = -3;
    vm.clock.completedTicks = 4321;
    LotObjects source = sourceOf({{1, typeOf(kObjectGuid)}}, {});
    source.firstList = {1, 2};
    source.householdFunds = 5;

    LotObjectsUpdate update = captureLotObjects(vm, source);
    // The two words combine in base 10000: 1 x 10000 + 2345 = 12345, replacing the 5 that was
    // read.
    EXPECT_EQ(update.state.householdFunds, 12345u);
    EXPECT_EQ(update.state.tickCount, 4321u);
    EXPECT_EQ(update.state.globals[40], 0xFFFD);
    // The two words read stay in front and 0xFFFF fills the rest, up to six.
    EXPECT_EQ(update.state.firstList, (std::vector<uint32_t>{1, 2, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));

    // A short global list leaves the funds as read; a module not read through its lists
    // keeps them as they are.
    source.globals.assign(14, 0);
    source.moduleRead = false;
    update = captureLotObjects(vm, source);
    EXPECT_EQ(update.state.householdFunds, 5u);
    EXPECT_EQ(update.state.globals.size(), 14u);
    EXPECT_EQ(update.state.firstList, (std::vector<uint32_t>{1, 2}));
}

TEST(CaptureTest, AnInteractionIsSavedWithItsLiveIdAndFlags) {
    LotVm lot = twoTypes();
    VM& vm = *lot.vm;
    Object& tavi = vm.createObject(kLotGroup, kPersonType, 5);
    InteractionEntry entry;
    entry.targetId = 5;
    entry.uniqueId = 41;
    entry.carriedFlag = 1;
    entry.endIdle = 1;
    SavedInteraction previous;
    previous.uniqueId = 12;  // of the interaction saved at this place before
    previous.flags = 0x800 | 0x1;
    const SavedInteraction saved = saveInteraction(vm, tavi, entry, &previous);
    EXPECT_EQ(saved.uniqueId, 41u);
    EXPECT_EQ(saved.idWords[0], 41);
    // Starting from the previous 0x801, bit 0x800 is dropped and 0x1 carried over; 0x400 and
    // 0x4000 come from carriedFlag and endIdle of the live entry.
    EXPECT_EQ(saved.flags, 0x400u | 0x4000u | 0x1u);
    // An entry without a live id, that is 0, falls back on the id saved before.
    entry.uniqueId = 0;
    EXPECT_EQ(saveInteraction(vm, tavi, entry, &previous).uniqueId, 12u);
}

TEST(CaptureTest, ATopFrameWaitingInAnimateTaviSavesTheAnimationsToken) {
    LotVm lot = twoTypes();
    VM& vm = *lot.vm;
    Object& tavi = vm.createObject(kLotGroup, kPersonType, 5);
    ASSERT_TRUE(vm.startMainThread(5));
    Thread& main = *vm.mainThread(5);
    main.frames.emplace_back() = main.frames.front();
    constexpr int32_t kToken = 0x40200001;
    tavi.animation.main.name = "a2o-wave";
    tavi.animation.main.token = kToken;
    tavi.animation.main.frameDepth = main.frames.size();
    main.frames.back().animationToken = kToken;
    main.frames.front().animationToken = kToken;  // a frame below keeps an old token: not saved
    const LotObjects source = sourceOf({{1, typeOf(kPersonGuid, 2)}}, {{5, 1}});
    ObjectSavedState record = recordOf(5, 2);
    captureThreadFrames(vm, source, main, record);
    ASSERT_EQ(record.frames.size(), 2u);
    EXPECT_EQ(record.frames[0].frameWord, 0u);
    EXPECT_EQ(record.frames[1].frameWord, static_cast<uint32_t>(kToken));

    // Another frame on top, or an animation that ended: the frame's own word.
    tavi.animation.main.frameDepth = 1;
    captureThreadFrames(vm, source, main, record);
    EXPECT_EQ(record.frames[1].frameWord, 0u);
}

}  // namespace
}  // namespace qvt::vm::testing
