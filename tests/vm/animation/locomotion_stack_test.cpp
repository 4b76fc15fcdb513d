/*
 * Checks the stack of locomotion sets that a person carries, and the walking speed used when no
 * sets exist. One primitive does the stack work, steered by a single number: 0 clears, 1 pops, and
 * from 2 on it pushes entry n - 2 of the group chosen by the flags.
 */
#include "tests/vm/animation_rig.h"
#include "vm/records/locomotion_stack.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kAssign = 114;

Operands assign(uint16_t n, uint8_t flags = 0) { return Operands().word(0, n).byte(2, flags); }

TEST(LocomotionStack, PushPopAndClear) {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.strings(kLotGroup, kLocomotionSets, test::StringTableBuilder().add("walk"));
    // Both groups need a set, because a push looks for one in its group and fails without it.
    lot.strings(kGlobalGroup, kLocomotionSets, test::StringTableBuilder().add("walk"));
    AnimationRig rig(lot);
    Object& me = rig.person();
    rig.on(me);
    EXPECT_EQ(rig.call(kAssign, assign(0)), Exit::True);  // clearing an empty stack is fine
    EXPECT_EQ(errorOf([&] { rig.call(kAssign, assign(1)); }), "Invalid pop: locomotion stack is empty");

    rig.call(kAssign, assign(2));
    rig.call(kAssign, assign(5, 0x04));
    // 2 pushes index 0 of the lot's group; 5 with flag 0x04 pushes index 3 of the global one.
    EXPECT_EQ(me.locomotion, (std::vector<LocomotionEntry>{{static_cast<int32_t>(kLotGroup), 0},
                                                           {static_cast<int32_t>(kGlobalGroup), 3}}));
    rig.call(kAssign, assign(1));
    EXPECT_EQ(me.locomotion.size(), 1u);
    // One entry is left, so seven pushes fill the stack to its limit of eight.
    for (int i = 0; i < 7; ++i) rig.call(kAssign, assign(static_cast<uint16_t>(2 + i)));
    EXPECT_EQ(errorOf([&] { rig.call(kAssign, assign(9)); }),
              "Locomotion stack is too deep: check for imbalanced push/pops");
    ASSERT_EQ(me.locomotion.size(), 8u);
    // The refused push changed nothing: the top is still index 6, from the last accepted value 8.
    EXPECT_EQ(me.locomotion.back().index, 6);
    rig.call(kAssign, assign(0));
    EXPECT_TRUE(me.locomotion.empty());

    // A group without locomotion sets: here the (missing) semi-global one.
    EXPECT_EQ(errorOf([&] { rig.call(kAssign, assign(2, 0x02)); }),
              "Assign Locomotion Animations: no locomotion set (STR# 0x84) in group 0x0");
}

TEST(LocomotionStack, WalkSpeedWithoutWalkSetsIsTheDefault) {
    AnimationRig rig;
    EXPECT_FLOAT_EQ(rig.vm().locomotionSpeed(rig.object()), 0.084f);
    EXPECT_FLOAT_EQ(rig.vm().locomotionSpeed(rig.person()), 0.084f);
    rig.vm().defaultLocomotionSpeed = 0.1f;
    EXPECT_FLOAT_EQ(rig.vm().locomotionSpeed(rig.object()), 0.1f);
}

}  // namespace
}  // namespace qvt::vm::testing
