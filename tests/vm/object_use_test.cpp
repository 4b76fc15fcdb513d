/*
 * Checks how the VM tracks which objects a person is using. A call to noteObjectUse records a link
 * on the person, tied to the thread and its current frame depth, and adds one to the object's
 * InUseCount. Popping that frame, releasing the thread or the person's uses, or removing the
 * person drops the link and lowers the count again. Later tests cover sums of those counts over
 * multi-tile groups, removal of linked interactions from a queue, unique ids and the remembered
 * uses of residents. The threads are local values that the tests push and pop by hand.
 */
#include "tests/vm/vm_fixture.h"

#include "res/object_definition.h"

namespace qvt::vm::testing {
namespace {

using test::ObjdBuilder;

constexpr uint16_t kPersonType = 0x82;
constexpr uint16_t kCountedType = 0x83;  // its use is remembered (bit 0 of word 23)

class ObjectUse : public ::testing::Test {
protected:
    void SetUp() override {
        TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        // Type 2 in the definition makes this a person. The kind matters because a thread on
        // anything else notes no use.
        lot.objd(kLotGroup, kPersonType, ObjdBuilder().name("Tavi").wordCount(64).word(objd_word::Type, 2));
        lot.functions(kLotGroup, kPersonType, {0, kMainTree});
        lot.objd(kLotGroup, kCountedType, ObjdBuilder().name("Fridge").wordCount(64).word(23, 1));
        l = lot.open();
        person = &vm().createObject(kLotGroup, kPersonType);
        chair = &vm().createObject(kLotGroup, kObjectType);
    }
    VM& vm() { return *l.vm; }
    // makeThread supplies the first frame, so 1 adds none and 3 pushes two more calls of the same
    // tree. Nothing is run here, so the depth holds until a test pops it.
    Thread threadWithFrames(size_t frames) {
        Thread t = vm().makeThread(person->id, kMainTree, {}, 0, 0);
        while (t.frames.size() < frames) vm().callTree(t, person->id, kMainTree, {});
        return t;
    }

    // Owns the VM that the two pointers below reach into. Tests create more objects while holding
    // those pointers, so createObject must leave existing objects where they are.
    LotVm l;
    Object* person = nullptr;
    Object* chair = nullptr;
};

TEST_F(ObjectUse, LinkEndsWithTheFrameThatMadeIt) {
    Thread t = threadWithFrames(3);
    // The link belongs to depth 3, the top frame at this moment, so popping to 2 ends it.
    vm().noteObjectUse(t, chair->id, 1);
    EXPECT_EQ(chair->data[data::InUseCount], 1);
    EXPECT_TRUE(isUsingObject(*person, chair->id));
    EXPECT_EQ(person->personData().idle.useTarget, chair->id);
    vm().popFramesTo(t, 2);
    EXPECT_EQ(chair->data[data::InUseCount], 0);
    EXPECT_FALSE(isUsingObject(*person, chair->id));
}

TEST_F(ObjectUse, ReturnThroughTheInterpreterReleases) {
    Thread t = threadWithFrames(2);
    vm().noteObjectUse(t, chair->id, 0);
    // The return pops the top frame, where the link was made, so the release has to happen on the
    // interpreter's own return path too.
    vm().takeBranch(t, BranchTarget::make(BranchTarget::ReturnTrue));
    EXPECT_EQ(chair->data[data::InUseCount], 0);
    EXPECT_TRUE(person->personData().useLinks.empty());
}

TEST_F(ObjectUse, OtherThreadsAndShallowerFramesKeepTheirLinks) {
    Thread a = threadWithFrames(3);
    Thread b = threadWithFrames(3);
    vm().noteObjectUse(a, chair->id, 0);
    // Both threads are three deep, so depth alone can't tell their links apart. The serial stored
    // in a link keeps a's link alive while b pops.
    vm().popFramesTo(b, 2);
    EXPECT_EQ(chair->data[data::InUseCount], 1);
    // The link lives at depth 3, so popping to 3 keeps it. Pushing a fourth frame and popping it
    // again must not reach the link either.
    vm().popFramesTo(a, 3);
    vm().callTree(a, person->id, kMainTree, {});
    vm().popFramesTo(a, 3);
    EXPECT_EQ(chair->data[data::InUseCount], 1);
    // A pop from deeper than the link's frame: dropped without touching the use target.
    Thread c = threadWithFrames(5);
    vm().noteObjectUse(c, chair->id, 1);
    person->personData().idle.useTarget = 77;
    // Cutting the frames directly skips popFramesTo, so releaseFrameUse meets a link from depth 5
    // on a thread now 2 deep. The chair's count goes from 2 back to 1, which is a's link.
    c.frames.resize(2);
    vm().releaseFrameUse(c);
    EXPECT_EQ(person->personData().idle.useTarget, 77);
    EXPECT_EQ(chair->data[data::InUseCount], 1);
}

TEST_F(ObjectUse, ThreadAndPersonReleases) {
    Thread t = threadWithFrames(1);
    Thread other = threadWithFrames(1);
    vm().noteObjectUse(t, chair->id, 0);
    vm().noteObjectUse(other, chair->id, 0);
    // Repeated uses aren't merged: t now holds two links and other holds one, which makes 3.
    // Releasing t leaves 1.
    vm().noteObjectUse(t, chair->id, 0);
    EXPECT_EQ(chair->data[data::InUseCount], 3);
    vm().releaseThreadUses(t);
    EXPECT_EQ(chair->data[data::InUseCount], 1);
    ASSERT_EQ(person->personData().useLinks.size(), 1u);
    EXPECT_EQ(person->personData().useLinks[0].threadSerial, other.serial);
    vm().releaseAllUses(person->id, true);
    EXPECT_EQ(chair->data[data::InUseCount], 0);
    EXPECT_EQ(person->personData().needsUpdate, 1u);
    // A non-person notes nothing.
    Thread objectThread = vm().makeThread(chair->id, kMainTree, {}, 0, 0);
    vm().noteObjectUse(objectThread, person->id, 0);
    EXPECT_EQ(person->data[data::InUseCount], 0);
}

TEST_F(ObjectUse, RemovingAPersonRestoresCounts) {
    Thread t = threadWithFrames(1);
    vm().noteObjectUse(t, chair->id, 0);
    // The count sits on the chair but the link sits on the person, so removal has to give the
    // count back or the chair would stay in use with no user.
    vm().removeObject(person->id);
    EXPECT_EQ(chair->data[data::InUseCount], 0);
}

// Routing's pending set: the links others hold on its objects are dropped, with their
// counts, once a tick; the set is then empty, so a later use of the id stays.
TEST_F(ObjectUse, PendingUsesAreReleasedOnceATickAndThenSettled) {
    Thread t = threadWithFrames(2);
    vm().noteObjectUse(t, chair->id, 0);
    vm().routing.pendingUses.insert(chair->id);
    vm().releasePendingUsesOnce();
    EXPECT_FALSE(isUsingObject(*person, chair->id));
    EXPECT_EQ(chair->data[data::InUseCount], 0);
    EXPECT_TRUE(vm().routing.pendingUses.empty());

    vm().noteObjectUse(t, chair->id, 0);
    vm().routing.pendingUses.insert(chair->id);
    vm().releasePendingUsesOnce();  // the same tick: not again
    EXPECT_TRUE(isUsingObject(*person, chair->id));
    // A new tick allows another release. The chair's id is still pending from before it, so this
    // time the link goes.
    vm().tick();
    vm().releasePendingUsesOnce();
    EXPECT_FALSE(isUsingObject(*person, chair->id));
    vm().noteObjectUse(t, chair->id, 0);
    // The release just above emptied the set, so nothing is dropped here and the new link lasts
    // until its frame at depth 2 is popped.
    vm().releasePendingUses();
    EXPECT_TRUE(isUsingObject(*person, chair->id));
    vm().popFramesTo(t, 1);
    EXPECT_EQ(chair->data[data::InUseCount], 0);
}

TEST_F(ObjectUse, GroupUseCountSaturates) {
    Object& part = vm().createObject(kLotGroup, kObjectType);
    part.data[data::MultiTileLead] = chair->id;
    chair->data[data::InUseCount] = 20000;
    part.data[data::InUseCount] = 20000;
    // 20000 + 20000 is 40000, more than an int16_t holds, so the sum stops at 32767 instead of
    // wrapping to a negative count.
    EXPECT_EQ(groupUseCount(vm(), part), 32767);
    part.data[data::InUseCount] = 3;
    EXPECT_EQ(groupUseCount(vm(), part), 20003);
    EXPECT_EQ(groupUseCount(vm(), *person), 0);
}

TEST_F(ObjectUse, GroupUseCountsSumEveryGroupAsOneObjectsCountDoes) {
    // Leads that are a table index, and ones that no object can have (negative, past the table).
    Object& part = vm().createObject(kLotGroup, kObjectType);
    part.data[data::MultiTileLead] = chair->id;
    Object& lost1 = vm().createObject(kLotGroup, kObjectType);
    Object& lost2 = vm().createObject(kLotGroup, kObjectType);
    Object& far1 = vm().createObject(kLotGroup, kObjectType);
    Object& far2 = vm().createObject(kLotGroup, kObjectType);
    lost1.data[data::MultiTileLead] = lost2.data[data::MultiTileLead] = -7;
    far1.data[data::MultiTileLead] = far2.data[data::MultiTileLead] = 30000;
    int16_t count = 1;
    // Counts run from 1 to 6 in list order, so the groups sum to 1 + 2 = 3, 3 + 4 = 7 and 5 + 6 =
    // 11. Objects that share an impossible lead still form a group.
    for (Object* o : {chair, &part, &lost1, &lost2, &far1, &far2}) o->data[data::InUseCount] = count++;
    // The result is indexed by object id and has one entry per slot of the object table.
    const std::vector<int16_t> counts = groupUseCounts(vm());
    ASSERT_EQ(counts.size(), vm().objectTable.size());
    for (Object* o : {chair, &part, &lost1, &lost2, &far1, &far2, person})
        EXPECT_EQ(counts[static_cast<size_t>(o->id)], groupUseCount(vm(), *o)) << o->id;
    EXPECT_EQ(counts[static_cast<size_t>(part.id)], 3);
    EXPECT_EQ(counts[static_cast<size_t>(lost2.id)], 7);
    EXPECT_EQ(counts[static_cast<size_t>(far1.id)], 11);
}

TEST_F(ObjectUse, UniqueIdsSkipZero) {
    EXPECT_EQ(vm().nextUniqueId(), 1);
    EXPECT_EQ(vm().nextUniqueId(), 2);
    EXPECT_EQ(vm().nextUniqueId(), 3);
    // After 65535 a 16-bit counter wraps to 0, which is passed over, so the next id is 1.
    vm().uniqueIdCounter = 65535;
    EXPECT_EQ(vm().nextUniqueId(), 65535);
    EXPECT_EQ(vm().nextUniqueId(), 1);
}

TEST_F(ObjectUse, LinkedInteractionsAreRemovedAtMostSixteen) {
    // A chain 1 -> 2 -> ... -> 20 in the person's queue, all waiting.
    PersonRecord& queue = person->personData();
    for (uint16_t id = 1; id <= 20; ++id) {
        InteractionEntry e;
        e.uniqueId = id;
        e.linkId = static_cast<uint16_t>(id + 1);
        queue.queue.push_back(e);
    }
    InteractionEntry start;
    start.uniqueId = 100;
    start.linkId = 1;
    // The start entry isn't in the queue; its link leads to 1. Sixteen removals take 1 to 16 and
    // leave 17 to 20.
    vm().removeLinkedInteractions(person->id, start);
    ASSERT_EQ(queue.queue.size(), 4u);
    EXPECT_EQ(queue.queue.front().uniqueId, 17);
    // A link back to the entry itself stops at once.
    InteractionEntry self;
    self.uniqueId = 17;
    self.linkId = 17;
    vm().removeLinkedInteractions(person->id, self);
    EXPECT_EQ(queue.queue.size(), 4u);
}

TEST_F(ObjectUse, LinkedRemovalOfAnEntryInTheQueueItEdits) {
    // 7 -> 8 -> 7: removing 7 moves the entry 8 that was passed by reference; the chain
    // must still stop at 8 itself.
    PersonRecord& record = person->personData();
    for (auto [id, link] : {std::pair<uint16_t, uint16_t>{7, 8}, {8, 7}, {9, 0}}) {
        InteractionEntry e;
        e.uniqueId = id;
        e.linkId = link;
        record.queue.push_back(e);
    }
    // The argument refers to slot 1 of the queue. Once 7 is erased that slot holds 9, so an id
    // read through the reference then would miss the stop and 8 would go as well.
    vm().removeLinkedInteractions(person->id, record.queue[1]);
    ASSERT_EQ(record.queue.size(), 2u);
    EXPECT_EQ(record.queue[0].uniqueId, 8);
    EXPECT_EQ(record.queue[1].uniqueId, 9);
}

TEST_F(ObjectUse, MemoryOfResidentsUses) {
    Object& fridge = vm().createObject(kLotGroup, kCountedType);
    Object& part = vm().createObject(kLotGroup, kObjectType);
    part.data[data::MultiTileLead] = fridge.id;
    person->personData().data[person::NeighborId] = 12;
    person->personData().data[person::FamilyId] = 3;
    // Matches the person's FamilyId, which makes them a resident whose uses are remembered.
    vm().globals[global::LotFamily] = 3;
    // The 101st use changes nothing, because the count stops at 100.
    for (int i = 0; i < 101; ++i) vm().recordObjectUse(person->id, fridge.id);
    const ObjectUseKey key{0, fridge.id, 0, 12};
    // Tested before the lookup below, since operator[] would insert a missing key.
    ASSERT_EQ(vm().objectUses.count(key), 1u);
    EXPECT_EQ(vm().objectUses[key], (std::vector<int16_t>{0, 100}));
    vm().objectUses.clear();
    vm().recordObjectUse(person->id, part.id);  // counts on the lead
    EXPECT_EQ(vm().objectUses[key], (std::vector<int16_t>{0, 1}));
    // Starts empty so that the final check proves neither of the next two calls recorded anything.
    vm().objectUses.clear();
    vm().recordObjectUse(person->id, chair->id);  // not a remembered kind
    vm().globals[global::LotFamily] = 4;          // a visitor
    vm().recordObjectUse(person->id, fridge.id);
    EXPECT_TRUE(vm().objectUses.empty());
}

}  // namespace
}  // namespace qvt::vm::testing
