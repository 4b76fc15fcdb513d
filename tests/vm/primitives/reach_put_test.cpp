/*
 * Checks Reach/Put, which plays an animation over several ticks and moves an object when the
 * animation's event comes. The first call checks the object, the slot and the hands, chooses an
 * animation and stores a pending reach on the person. Repeated calls with the same operand advance
 * it, yielding until the end. The fixture supplies the person, a cup and the animations, and
 * runToEnd makes the repeated calls. A call that fails its checks leaves no pending reach behind.
 */
#include "tests/vm/primitive_rig.h"
#include "vm/primitives/reach.h"
#include "vm/primitives/snap.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kReachPut = 116;
constexpr uint16_t kTable = 0xC0;

TestLot reachLot() {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    SlotTable slots;
    slots.version = 8;
    // One entry makes slot 0 the only valid slot, which the slot range error below depends on.
    slots.entries.resize(1);
    lot.slots(kLotGroup, 0x320, slots);
    lot.objd(kLotGroup, kTable, test::ObjdBuilder().name("Table").wordCount(64).guid(0x7AB1E002).word(18, 0x320));
    return lot;
}

// Reach/Put: the object or target, the slot, the flags, the mode, the height class.
test::OperandBytes reach(int16_t object, uint8_t mode, uint8_t flags = 0, uint8_t slot = 0, uint8_t heightClass = 0) {
    // The object id sits low byte first in bytes 4 and 5, the slot in 6, the flags in 9 and the
    // mode in 10. Mode 0 picks up, 1 puts into the object's slot and 2 drops on the floor.
    test::OperandBytes bytes =
        operandBytes({0, 0, 0, 7, uint8_t(object), uint8_t(object >> 8), slot, 0, 0, flags, mode, 0xFF, 0xFF});
    bytes[15] = heightClass;
    return bytes;
}

TEST(ReachNames, HeightClassesAndPlaceWords) {
    // The class is a sum: a height band from 0 to 3, plus 4 when the distance is over 0.8, plus 8
    // for a put. A put at height 0.9 and distance 0.81 gives 3 + 4 + 8 = 15. The place word
    // depends on the band alone, so 5 and 1 share one.
    const struct {
        float height, distance;
        bool put;
        int heightClass;
        const char* word;
    } cases[] = {
        {0.5f, 1.0f, false, 5, "tableCoffee"}, {0.39f, 0.8f, false, 0, "floor"},
        {0.4f, 0.0f, false, 1, "tableCoffee"}, {0.89f, 0.0f, true, 10, "table"},
        {0.9f, 0.81f, true, 15, "counter"},    {-1.0f, 0.0f, false, 0, "floor"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reachHeightClass(c.height, c.distance, c.put), c.heightClass) << c.height << " " << c.distance;
        EXPECT_STREQ(reachPlaceWord(c.heightClass), c.word) << c.heightClass;
    }
}

struct ReachPut : ::testing::Test {
    PrimitiveRig rig{reachLot()};
    VM& vm = rig.vm();
    Object& tavi = rig.person();
    Object& cup = rig.object();
    void SetUp() override {
        tavi.x = tavi.y = 2.5f;
        tavi.level = cup.level = 1;
        tavi.data[data::Facing] = 4;  // toward +x
        cup.x = 2.5f;
        cup.y = 3.0f;
        rig.on(tavi);
        for (const char* name : {"a2o-floor-get", "a2o-floor-put", "a2o-table-put"}) {
            vm.animations.add(test::animationOf(name, 1000, {{500, "event=0"}}));
        }
    }
    // Runs the instruction until it stops yielding; the number of runs.
    int runToEnd(const test::OperandBytes& operand, Exit& last) {
        int runs = 0;
        do {
            last = rig.call(kReachPut, operand);
            // The limit of 1000 turns an instruction that never finishes into a failed check
            // instead of a hang.
            ++runs;
        } while (last == Exit::Yield && runs < 1000);
        return runs;
    }
    // Valid only while a reach is under way, since the pointer is empty before the first call and
    // after the last.
    PendingReach& pending() { return *tavi.person->reach; }
};

TEST_F(ReachPut, PicksUpAtTheEventAndEndsWithTheAnimation) {
    EXPECT_EQ(rig.call(kReachPut, reach(cup.id, 0)), Exit::Yield);
    ASSERT_TRUE(tavi.person->reach);
    EXPECT_EQ(pending().animation, "a2o-floor-get");
    // At 30 ticks a second, 1000 ms is 30 ticks and the event at 500 ms falls on tick 15.
    EXPECT_EQ(pending().lengthTicks, 30);
    EXPECT_EQ(pending().eventTick, 15);
    const MainAnimation& main = tavi.animation.main;
    EXPECT_EQ(main.name, "a2o-floor-get");
    EXPECT_EQ(main.ticksLeft, 30);
    EXPECT_EQ(main.frameDepth, 1u);
    EXPECT_EQ(main.node, 0);
    EXPECT_EQ(tavi.animation.reachAnimationNames, std::vector<std::string>({"a2o-floor-get"}));
    // The call that started the reach counts as tick 0. These 14 runs stay before the event, the
    // next one is tick 15 and moves the cup, and 15 more reach the end at 30.
    for (int run = 1; run < 15; ++run) EXPECT_EQ(rig.call(kReachPut, reach(cup.id, 0)), Exit::Yield);
    EXPECT_EQ(cup.data[data::Container], 0);
    EXPECT_EQ(rig.call(kReachPut, reach(cup.id, 0)), Exit::Yield);  // the event
    EXPECT_EQ(cup.data[data::Container], tavi.id);
    EXPECT_EQ(cup.data[data::ContainerSlot], 0);
    Exit last;
    EXPECT_EQ(runToEnd(reach(cup.id, 0), last), 15);
    EXPECT_EQ(last, Exit::True);
    EXPECT_FALSE(tavi.person->reach);
    EXPECT_FALSE(main.playing());
    // Already held: the first branch at once.
    EXPECT_EQ(rig.call(kReachPut, reach(cup.id, 0)), Exit::True);
    EXPECT_FALSE(tavi.person->reach);
}

TEST_F(ReachPut, AnEventPastTheEndStillMovesTheObject) {
    // An event after the end or at the very start must not lose the move. A length of 10 ms is
    // only 0.3 of a tick but still takes one run.
    const struct {
        float ms;
        float eventMs;
        int runs;  // after the first
    } cases[] = {{1000, 2000, 30}, {1000, 0, 30}, {10, 5, 1}, {10, 0, 1}};
    for (const auto& c : cases) {
        vm.animations.add(test::animationOf("a2o-floor-get", c.ms, {{c.eventMs, "event=0"}}));
        Object& next = rig.object();
        next.x = 2.5f;
        next.y = 3.0f;
        next.level = 1;
        rig.on(tavi);
        tavi.person->reach.reset();
        EXPECT_EQ(rig.call(kReachPut, reach(next.id, 0)), Exit::Yield);
        Exit last;
        EXPECT_EQ(runToEnd(reach(next.id, 0), last), c.runs) << c.ms << " " << c.eventMs;
        EXPECT_EQ(last, Exit::True);
        EXPECT_EQ(next.data[data::Container], tavi.id) << c.ms << " " << c.eventMs;
        // Objects left in the hands would fill both after two cases, and the next pick-up would
        // return False.
        vm.removeObject(next.id);
    }
}

TEST_F(ReachPut, PutsIntoASlotAndDropsOnTheFloor) {
    Object& table = vm.createObject(kLotGroup, kTable);
    table.x = 3.5f;
    table.y = 2.5f;
    table.level = 1;
    // The cup goes into the person's slot 1 while slot 0 stays empty, so the put has to look
    // beyond the first hand.
    putIntoContainer(vm, cup, tavi, 1);
    Exit last;
    EXPECT_EQ(rig.call(kReachPut, reach(table.id, 1)), Exit::Yield);
    EXPECT_EQ(pending().animation, "a2o-floor-put");  // class 8: a put at floor height
    runToEnd(reach(table.id, 1), last);
    EXPECT_EQ(last, Exit::True);
    EXPECT_EQ(cup.data[data::Container], table.id);
    EXPECT_EQ(cup.data[data::ContainerSlot], 0);

    // Drop: the tile in front when a Tavi could stand there, else its own.
    table.x = table.y = 5.5f;
    vm.walkMap.emplace(6, 6, 1, 1);
    for (const bool blocked : {false, true}) {
        putIntoContainer(vm, cup, tavi, 0);
        // Without a floor value, tile (3, 2) cannot be stood on, so the cup lands at the person's
        // own x of 2.5.
        if (blocked) vm.walkMap->setFloor({3, 2, 1}, 0);
        rig.on(tavi);
        EXPECT_EQ(rig.call(kReachPut, reach(0, 2)), Exit::Yield);
        runToEnd(reach(0, 2), last);
        EXPECT_EQ(last, Exit::True);
        EXPECT_EQ(cup.data[data::Container], 0);
        // Slot 0 is a real slot, so -1 is what says the cup is in none.
        EXPECT_EQ(cup.data[data::ContainerSlot], -1);
        EXPECT_EQ(cup.x, blocked ? 2.5f : 3.5f);
        EXPECT_EQ(cup.y, 2.5f);
        EXPECT_EQ(cup.altitude, -1000.0f);
        EXPECT_EQ(cup.data[data::Facing], 4);
    }
}

TEST_F(ReachPut, TheHeightClassOperandPicksTheAnimation) {
    putIntoContainer(vm, cup, tavi, 0);
    Object& table = vm.createObject(kLotGroup, kTable);
    // Flag 0x8 takes the class from byte 15 instead of measuring the height. Class 2 is the table
    // band, and mode 1 supplies the put ending.
    EXPECT_EQ(rig.call(kReachPut, reach(table.id, 1, 0x8, 0, 2)), Exit::Yield);
    EXPECT_EQ(pending().animation, "a2o-table-put");
}

TEST_F(ReachPut, NothingToDoAndErrors) {
    Object& table = vm.createObject(kLotGroup, kTable);
    EXPECT_EQ(rig.call(kReachPut, reach(999, 0)), Exit::False);       // nothing to pick up
    EXPECT_EQ(rig.call(kReachPut, reach(table.id, 1)), Exit::False);  // nothing in hand
    EXPECT_EQ(rig.call(kReachPut, reach(0, 2)), Exit::False);
    Object& other = rig.object();
    putIntoContainer(vm, other, tavi, 0);
    putIntoContainer(vm, table, tavi, 1);
    EXPECT_EQ(rig.call(kReachPut, reach(cup.id, 0)), Exit::False);  // no free hand
    rig.temp(3) = 1;
    EXPECT_EQ(rig.call(kReachPut, reach(cup.id, 0, 0x2)), Exit::False);
    // The other object stays in hand, so the put below gets past the empty-hand check and fails on
    // the occupied slot.
    vm.removeObject(table.id);
    Object& stand = vm.createObject(kLotGroup, kTable);
    putIntoContainer(vm, cup, stand, 0);
    EXPECT_EQ(rig.call(kReachPut, reach(stand.id, 1)), Exit::False);  // the slot is taken
    EXPECT_FALSE(tavi.person->reach);

    // A missing object is an error for a put, although a pick-up of the same id just returns
    // False.
    EXPECT_EQ(errorOf([&] { rig.call(kReachPut, reach(999, 1)); }), VMError(106, "").what());
    EXPECT_EQ(errorOf([&] { rig.call(kReachPut, reach(stand.id, 1, 0, 1)); }), VMError(27, "slot 1 of 1").what());
    EXPECT_EQ(errorOf([&] { rig.call(kReachPut, reach(0, 3)); }), "Reach/Put: mode 3 not implemented");
    // From here each error is reached by repairing the one before it: the position, then a missing
    // animation, then an animation without the event that times the move.
    tavi.x = -1;
    EXPECT_EQ(errorOf([&] { rig.call(kReachPut, reach(0, 2)); }),
              "Reach/Put: dropping onto the floor while out of world");
    vm.animations.clear();
    tavi.x = 2.5f;
    EXPECT_EQ(errorOf([&] { rig.call(kReachPut, reach(0, 2)); }), VMError(113, "a2o-floor-put").what());
    vm.animations.add(test::animationOf("a2o-floor-put", 1000));
    EXPECT_EQ(errorOf([&] { rig.call(kReachPut, reach(0, 2)); }), VMError(110, "a2o-floor-put").what());
    EXPECT_FALSE(tavi.person->reach);
    // The cup runs the thread now, and it is not a person.
    rig.on(cup);
    EXPECT_EQ(errorOf([&] { rig.call(kReachPut, reach(0, 2)); }), VMError(105, "").what());
}

TEST_F(ReachPut, TheAgePrefixIsUsedWhenItsAnimationExists) {
    tavi.person->data[person::LifeStage] = 3;
    // Life stage 3 asks for the c prefix, but without such an animation the name falls back to the
    // a prefix.
    EXPECT_EQ(reachAnimationName(vm, tavi, "floor", true), "a2o-floor-get");
    vm.animations.add(test::animationOf("c2o-floor-get", 1000, {{0, "event=0"}}));
    EXPECT_EQ(reachAnimationName(vm, tavi, "floor", true), "c2o-floor-get");
    // An object that is not a person gets the a prefix.
    EXPECT_EQ(reachAnimationName(vm, cup, "table", false), "a2o-table-put");
}

}  // namespace
}  // namespace qvt::vm::testing
