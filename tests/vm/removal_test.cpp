/*
 * Checks how objects leave the VM, both through the removal opcode's function and through direct
 * calls on the VM. A removal asked for by the opcode only marks the object and its contents as
 * pending, and a later sweep takes them out. removeObject takes an object out at once, together
 * with its thread and use links. The Removal fixture calls the opcode function by hand on a thread
 * it makes, while RemovalInATick runs whole trees through tick(). Destination objects have a rule
 * of their own: they stay while a queue names them or they are held.
 */
#include "vm/removal.h"

#include "res/object_definition.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

using test::ObjdBuilder;
using test::OperandBytes;

constexpr uint16_t kTavi = 0x92;
constexpr uint16_t kProtected = 0x93;
constexpr uint16_t kDestination = 0x94;

// Builds the operand with the target word low byte first in bytes 0 and 1, the flags in byte 2 and
// zeros after. removeBytes(1) starts 01 00 00; a target of 0x0103 would start 03 01 00.
OperandBytes removeBytes(uint16_t target, uint8_t flags = 0) {
    OperandBytes b{};
    b[0] = static_cast<uint8_t>(target);
    b[1] = static_cast<uint8_t>(target >> 8);
    b[2] = flags;
    return b;
}

class Removal : public ::testing::Test {
protected:
    void SetUp() override {
        TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        lot.objd(kLotGroup, kTavi, ObjdBuilder().name("Tavi").wordCount(64).word(objd_word::Type, 2));
        lot.functions(kLotGroup, kTavi, {0, kMainTree});
        lot.objd(kLotGroup, kProtected, ObjdBuilder().name("controller").wordCount(64).guid(0x39CCF441));
        lot.objectType(kLotGroup, kDestination, kDestinationGuid, kMainTree);
        l = lot.open();
    }
    VM& vm() { return *l.vm; }
    Object& make(uint16_t type = kObjectType) { return vm().createObject(kLotGroup, type); }
    // Runs the opcode function once, outside any tick: a fresh thread on self carries the stack
    // object id, and the bytes become the operand of a hand-made instruction. The exit comes back
    // as a word and an exception as its message, so one EXPECT_EQ can check either. Nothing is
    // swept here; pending objects stay until the test sweeps them.
    std::string remove(Object& self, int16_t stack, const OperandBytes& bytes) {
        Thread thread = vm().makeThread(self.id, kMainTree, {}, stack, 0);
        Behavior::Instruction in;
        in.operand = bytes;
        Context c{vm(), thread, thread.frames.back(), in};
        try {
            switch (removeObjectInstance(c)) {
                case Exit::True: return "first";
                case Exit::False: return "second";
                case Exit::Yield: return "yield";
                default: return "other";
            }
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    // Writes both the object's container field and the VM's containedObjects set, so that the two
    // agree. It links one level only, so a nest of three objects takes two calls.
    void contain(Object& object, Object& container) {
        object.data[data::Container] = container.id;
        vm().containedObjects.insert(object.id);
    }

    LotVm l;
};

// The nest is shelf, then box, then ring. Removing the shelf makes all three pending, but
// removalList gets only the shelf, the object that was asked for.
TEST_F(Removal, RemoveObjectInstanceOnlySchedulesItsObjectAndContents) {
    Object& self = make();
    Object& shelf = make();
    Object& box = make();
    Object& ring = make();
    contain(box, shelf);
    contain(ring, box);
    EXPECT_EQ(remove(self, shelf.id, removeBytes(1)), "first");
    EXPECT_EQ(vm().pendingRemoval, (std::set<int16_t>{shelf.id, box.id, ring.id}));
    EXPECT_EQ(vm().removalList, (std::vector<int16_t>{shelf.id}));
    EXPECT_NE(vm().objectById(shelf.id), nullptr);
    EXPECT_EQ(remove(self, shelf.id, removeBytes(1)), "first");  // again: nothing changes
    EXPECT_EQ(remove(self, box.id, removeBytes(1)), "first");    // inside a pending container
    EXPECT_EQ(vm().removalList, (std::vector<int16_t>{shelf.id}));

    // Target 0 is self: without flags the thread yields, while flag 0x01 lets the same removal end
    // with the first exit. Target 2 and a missing stack object take the second exit, and target 3
    // throws an error that carries its number.
    EXPECT_EQ(remove(self, 0, removeBytes(0)), "yield");
    Object& other = make();
    EXPECT_EQ(remove(other, 0, removeBytes(0, 0x01)), "first");
    EXPECT_EQ(remove(self, 0, removeBytes(2)), "second");
    EXPECT_EQ(remove(self, 0, removeBytes(1)), "second");  // no stack object
    EXPECT_EQ(remove(self, 0, removeBytes(3)), VMError(9, "Remove Object Instance target 3").what());
    // This type is refused: the second exit is taken and the object never becomes pending, so the
    // sweep below must leave it.
    Object& controller = make(kProtected);
    EXPECT_EQ(remove(self, controller.id, removeBytes(1)), "second");
    EXPECT_FALSE(vm().isPendingRemoval(controller.id));

    // The ids are copied before the sweep, because references such as shelf and box must not be
    // read once their objects are gone. The controller survives, so its reference still serves
    // afterwards.
    const std::vector<int16_t> gone = {shelf.id, box.id, ring.id, self.id, other.id};
    vm().sweepObjects();
    for (int16_t id : gone) EXPECT_EQ(vm().objectById(id), nullptr) << id;
    EXPECT_NE(vm().objectById(controller.id), nullptr);
    EXPECT_TRUE(vm().pendingRemoval.empty());
    EXPECT_TRUE(vm().removalList.empty());
}

// Two people use one chair, so its count reaches 2, and removing one of them must give back
// exactly one use and leave 1.
TEST_F(Removal, ARemovedPersonGivesBackItsUsesAndOthersForgetTheRemovedObject) {
    Object& tavi = make(kTavi);
    Object& other = make(kTavi);
    Object& chair = make();
    Thread uses = vm().makeThread(tavi.id, kMainTree, {}, 0, 0);
    vm().noteObjectUse(uses, chair.id, 0);
    Thread otherUses = vm().makeThread(other.id, kMainTree, {}, 0, 0);
    vm().noteObjectUse(otherUses, chair.id, 0);
    EXPECT_EQ(chair.data[data::InUseCount], 2);
    vm().removeObject(tavi.id);
    EXPECT_EQ(chair.data[data::InUseCount], 1);

    const int16_t chairId = chair.id;
    vm().removeObject(chairId);
    EXPECT_TRUE(other.personData().useLinks.empty());
    // The new object takes the id of the removed chair. Had the other person kept a link to that
    // id, releasing its uses would count against this new object and move it off 0.
    Object& reused = vm().createObject(kLotGroup, kObjectType, chairId);
    vm().releaseAllUses(other.id, false);
    EXPECT_EQ(reused.data[data::InUseCount], 0);
}

// A queue entry and the hold flag each keep a destination alive. They are tried one at a time,
// with the queue emptied before the flag is set, so each check has a single cause.
TEST_F(Removal, ADestinationGoesOnceNoQueueNamesItAndItIsNotHeld) {
    vm().walkMap.emplace(8, 8, 1, 1);
    Object& tavi = make(kTavi);
    const int16_t spot = vm().createObjectAt(0, 3.5f, 3.5f, 1);
    ASSERT_NE(spot, 0);
    const Object* destination = vm().objectById(spot);
    EXPECT_EQ(destination->guid(), kDestinationGuid);
    EXPECT_EQ(destination->x, 3.5f);
    EXPECT_EQ(destination->altitude, -1000.0f);
    EXPECT_TRUE(vm().destinationObjects.contains(spot));

    InteractionEntry entry;
    entry.targetId = static_cast<uint16_t>(spot);
    tavi.personData().queue.push_back(entry);
    vm().removeDestinationObjects();
    EXPECT_NE(vm().objectById(spot), nullptr);
    tavi.personData().queue.clear();
    vm().objectById(spot)->holdFlag = true;
    vm().removeDestinationObjects();
    EXPECT_NE(vm().objectById(spot), nullptr);
    // Settling the object is enough for it to go: no further removeDestinationObjects call is made
    // before the checks.
    vm().settleObject(spot);
    EXPECT_EQ(vm().objectById(spot), nullptr);
    EXPECT_FALSE(vm().destinationObjects.contains(spot));

    EXPECT_EQ(vm().createObjectAt(0, 9.5f, 3.5f, 1), 0);  // off the map
    // Without a walk map even the point that worked at the start of the test gives 0.
    vm().walkMap.reset();
    EXPECT_EQ(vm().createObjectAt(0, 3.5f, 3.5f, 1), 0);
}

// The route follower's release of pending uses mid-tick is no destination sweep: that
// runs after the threads, in the tick.
TEST_F(Removal, ADestinationIsSweptAfterTheTicksThreadsNotWithThePendingUses) {
    vm().walkMap.emplace(8, 8, 1, 1);
    const int16_t spot = vm().createObjectAt(0, 3.5f, 3.5f, 1);
    ASSERT_NE(spot, 0);
    vm().releasePendingUsesOnce();
    EXPECT_NE(vm().objectById(spot), nullptr);
    vm().tick();
    EXPECT_EQ(vm().objectById(spot), nullptr);
}

TEST_F(Removal, ADestinationMovesOffAnObstacleToAFreeCellNearby) {
    vm().walkMap.emplace(8, 8, 1, 1);
    Object& block = make();
    block.x = 3.5f;
    block.y = 3.5f;
    block.level = 1;
    // A 1-tile square on (3, 3): the nearest free point of (3.9, 3.5) is past x = 4.
    const int16_t spot = vm().createObjectAt(0, 3.9f, 3.5f, 1);
    ASSERT_NE(spot, 0);
    const Object* destination = vm().objectById(spot);
    EXPECT_GE(destination->x, 4.0f);
    // From x = 3.9 the edge at 4.0 is 0.1 away, inside the 0.45 limit. From the block's centre at
    // 3.5 every edge is 0.5 away, so the next call finds nothing and returns 0.
    EXPECT_LE(std::hypot(destination->x - 3.9f, destination->y - 3.5f), 0.45f);
    EXPECT_EQ(vm().createObjectAt(0, 3.5f, 3.5f, 1), 0);  // nothing free within 0.45
}

// A destination whose Init tree asks for its own removal is not there after its Inits:
// no id comes back for an interaction to name, and the sweep takes it.
TEST(DestinationInits, ADestinationThatRemovesItselfInItsInitGivesNoId) {
    constexpr uint16_t kSelfRemovingInit = 0x1001;
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    // Flag 0x01 makes the self-removal end with the first exit instead of a yield, so the init
    // tree can run to its end in one go.
    lot.tree(kLotGroup, kSelfRemovingInit,
             BhavAssembler("init").instruction(18, removeBytes(0, 0x01), Target::returnTrue(), Target::returnTrue()));
    lot.objectType(kLotGroup, kDestination, kDestinationGuid, kMainTree, kSelfRemovingInit);
    LotVm l = lot.open();
    l.vm->walkMap.emplace(8, 8, 1, 1);
    EXPECT_EQ(l.vm->createObjectAt(0, 3.5f, 3.5f, 1), 0);
    // The 0 above means only that no id was handed out. The object itself goes in the tick's
    // sweep, so the count is read after it.
    l.vm->tick();
    EXPECT_EQ(l.vm->objectCount, 0);
}

}  // namespace
}  // namespace qvt::vm::testing

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kCountingMain = 0x1001;  // global 40 += 1 each run
constexpr uint16_t kRemoverMain = 0x1002;   // the test opcode, then global 41 += 1
constexpr uint16_t kSelfRemoverMain = 0x1003;

// A lot ticked with objects that remove others, or themselves, in the middle of a run.
class RemovalInATick : public ::testing::Test {
protected:
    void SetUp() override {
        TestLot lot;
        BhavAssembler counting("counting");
        // This tree never returns: both exits of opcode 0 lead back to the top, and param 0 is set
        // to 1 again on each pass. Opcode 0 ends the run for the tick, so global 40 counts the
        // ticks in which the thread ran.
        counting.arguments(1)
            .label("top")
            .expression(Operand::global(40), op::Add, Operand::literal(1))
            .expression(Operand::param(0), op::Assign, Operand::literal(1))
            .instruction(0, {}, Target::label("top"), Target::label("top"));
        lot.tree(kLotGroup, kCountingMain, counting);
        // Each test registers its own function for kTestOpcode before the first tick. Global 41
        // rises only if the thread is still running after that function returns.
        lot.tree(kLotGroup, kRemoverMain,
                 BhavAssembler("remover")
                     .instruction(kTestOpcode)
                     .expression(Operand::global(41), op::Add, Operand::literal(1), Target::returnTrue(),
                                 Target::returnTrue()));
        // Both exits go on to the next instruction, so global 42 would rise whichever exit was
        // taken. It stays 0 only if the thread never resumes after the yield.
        lot.tree(kLotGroup, kSelfRemoverMain,
                 BhavAssembler("self remover")
                     .instruction(18, removeBytes(0), Target::next(), Target::next())
                     .expression(Operand::global(42), op::Add, Operand::literal(1), Target::returnTrue(),
                                 Target::returnTrue()));
        lot.objectType(kLotGroup, 0x90, 0x9001, kCountingMain);
        lot.objectType(kLotGroup, 0x91, 0x9002, kRemoverMain);
        lot.objectType(kLotGroup, 0x92, 0x9003, kSelfRemoverMain);
        l = lot.open();
    }
    VM& vm() { return *l.vm; }
    // Creates the object and starts its main thread as a separate step; createObject alone leaves
    // it without one, which the id reuse test relies on. The id is returned rather than a
    // reference, since the object may be removed during a tick.
    int16_t make(uint16_t type) {
        const int16_t id = vm().createObject(kLotGroup, type).id;
        vm().startMainThread(id);
        return id;
    }
    int16_t global(int i) const { return l.vm->globals[static_cast<size_t>(i)]; }

    LotVm l;
};

TEST_F(RemovalInATick, AnObjectRemovedDuringARunLosesItsThreadAtOnceAndItsIdMayBeReused) {
    // The remover is made first so that its thread comes before the victim's in the table. The
    // other way round, the victim would already have counted once.
    const int16_t remover = make(0x91);
    const int16_t victim = make(0x90);
    bool reuse = false;
    // reuse is captured by reference, so setting it between the ticks changes what the second run
    // does without registering the function again.
    vm().registerPrimitive(kTestOpcode, [&](Context& c) {
        c.vm.removeObject(victim);
        if (reuse) c.vm.createObject(kLotGroup, 0x90, victim);
        return Exit::True;
    });
    vm().tick();
    EXPECT_EQ(global(41), 1);  // the remover went on
    EXPECT_EQ(global(40), 0);  // the victim's thread, later in the table, never ran
    EXPECT_EQ(vm().objectById(victim), nullptr);
    EXPECT_EQ(vm().mainThread(victim), nullptr);

    // The id is free at once: a new object under it in the same run has no thread of the old.
    const int16_t again = make(0x90);
    EXPECT_EQ(again, victim);
    reuse = true;
    vm().tick();  // the remover's main tree finished and starts again: removes and reuses
    ASSERT_NE(vm().objectById(victim), nullptr);
    // The object made inside the opcode was never given a main thread, so finding one here would
    // mean that the old object's thread had passed to it.
    EXPECT_EQ(vm().mainThread(victim), nullptr);
    EXPECT_EQ(global(40), 0);
    EXPECT_EQ(global(41), 2);
    EXPECT_TRUE(vm().errorLog.empty());
    (void)remover;
}

TEST_F(RemovalInATick, AnObjectRemovingItselfStopsAndIsGoneAfterTheTick) {
    const int16_t self = make(0x92);
    const int16_t later = make(0x90);
    vm().tick();
    EXPECT_EQ(vm().objectById(self), nullptr);
    EXPECT_EQ(vm().mainThread(self), nullptr);
    EXPECT_EQ(global(42), 0);  // it yielded and never went on
    EXPECT_EQ(global(40), 1);  // the later object's thread ran this tick
    vm().tick();
    EXPECT_EQ(global(40), 2);
    EXPECT_NE(vm().objectById(later), nullptr);
}

// Here the opcode removes its own object directly instead of marking it and yielding. It still
// returns True, yet the thread must not reach the next instruction, so global 41 stays 0.
TEST_F(RemovalInATick, AnObjectRemovingItselfInsideItsOwnRunStopsAtOnce) {
    const int16_t self = make(0x91);
    vm().registerPrimitive(kTestOpcode, [&](Context& c) {
        c.vm.removeObject(c.thread.objectId);
        return Exit::True;
    });
    vm().tick();
    EXPECT_EQ(vm().objectById(self), nullptr);
    EXPECT_EQ(global(41), 0);
    EXPECT_TRUE(vm().errorLog.empty());
}

}  // namespace
}  // namespace qvt::vm::testing
