/*
 * Checks where a person may stand among placed objects, and which places a routing slot offers as
 * goals. Each test starts from a fresh world: ten by ten tiles, levels 1 and 2, and five object
 * types. It then writes positions, flags, walls and floors straight into that world and asks the
 * VM. The questions build up from which objects are on a tile and which of them block, through the
 * box and tile standing tests, to the code of one goal candidate and the goal list of a whole
 * slot.
 */
#include <cmath>
#include <cstdlib>

#include "res/object_definition.h"
#include "res/slot_table.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {
namespace {

using test::ObjdBuilder;

constexpr uint16_t kBlock = 0x90;      // the plain 1-tile square
constexpr uint16_t kBig = 0x91;        // a 3-tile square
constexpr uint16_t kTavi = 0x92;
constexpr uint16_t kStairs = 0x93;
constexpr uint16_t kOverlapper = 0x94;  // its intersection test (OBJf 5) says yes
constexpr uint16_t kIntersectTree = 0x1001;

// SetUp must run before vm() or map() is used, since both dereference what it creates. A test may
// drop the walk map again, but must not call map() after that.
class World : public ::testing::Test {
protected:
    void SetUp() override {
        // The footprint caches belong to no single VM, so they are emptied before this world's
        // types are defined.
        resetFootprintCachesForTesting();
        TestLot lot;
        lot.objd(kLotGroup, kBlock, ObjdBuilder().name("block").wordCount(80));
        // The footprint word counts sixteenths of a tile: 48 / 16 = 3 tiles a side.
        lot.objd(kLotGroup, kBig, ObjdBuilder().name("big").wordCount(80).word(objd_word::FootprintSize, 48));
        lot.objd(kLotGroup, kTavi, ObjdBuilder().name("Tavi").wordCount(80).word(objd_word::Type, 2));
        lot.objd(kLotGroup, kStairs, ObjdBuilder().name("stairs").wordCount(80).word(objd_word::Type, 10));
        lot.objd(kLotGroup, kOverlapper, ObjdBuilder().name("rug").wordCount(80));
        // Both exits return true, so the tree says yes to whichever object it is asked about; the
        // assignment just gives it an instruction to run.
        lot.tree(kLotGroup, kIntersectTree,
                 BhavAssembler("may overlap")
                     .arguments(1)
                     .expression(Operand::temp(0), op::Assign, Operand::param(0), Target::returnTrue(),
                                 Target::returnTrue()));
        // The position in the list picks the function, so five zeros keep the tree at index 5, the
        // intersection test.
        lot.functions(kLotGroup, kOverlapper, {0, 0, 0, 0, 0, kIntersectTree});
        l = lot.open();
        vm().walkMap.emplace(10, 10, 1, 2);
    }
    VM& vm() { return *l.vm; }
    WalkMap& map() { return *vm().walkMap; }
    // Writes the position directly instead of going through placeObjectAt, so a test can also put
    // an object outside the map. Tests keep the returned reference while they place more objects,
    // which relies on objects not moving in memory as the table grows.
    Object& place(uint16_t type, float x, float y, int level = 1) {
        Object& object = vm().createObject(kLotGroup, type);
        object.x = x;
        object.y = y;
        object.level = level;
        return object;
    }
    // Evaluates a candidate on level 1. The penalty starts at -1, so a caller can tell a penalty
    // that was never written from a real 0. Person 0 means that nobody is asking.
    int goal(float x, float y, TilePos origin, float* penalty = nullptr, int16_t person = 0, const Object* target = nullptr,
             bool allowOtherRoom = false) {
        float p = -1;
        const int code = vm().evaluateGoal(target, origin, x, y, 1, allowOtherRoom, person, p);
        if (penalty) *penalty = p;
        return code;
    }

    LotVm l;
};

// Five objects share the position (3.5, 2.5, 1), but just the shelf joins a there: two are
// contained, one is contained and pending removal. With contents, the shelf's slots are read in
// slot order, so first (slot 0) precedes second (slot 2) although its id is higher.
TEST_F(World, ObjectsStandOnTheTileOfTheirFlooredPositionUnlessContainedOrOutside) {
    Object& a = place(kBlock, 3.99f, 2.0f);
    place(kBlock, -1.0f, -1.0f);
    Object& shelf = place(kBlock, 3.5f, 2.5f);
    Object& second = place(kBlock, 3.5f, 2.5f);
    Object& first = place(kBlock, 3.5f, 2.5f);
    Object& inner = place(kBlock, 0, 0);
    Object& gone = place(kBlock, 3.5f, 2.5f);
    place(kBlock, 3.5f, 2.5f, 2);
    // Containment is recorded in two places, the object's own data words and the VM's set, and
    // both have to agree.
    auto contain = [&](Object& object, Object& container, int16_t slot) {
        object.data[data::Container] = container.id;
        object.data[data::ContainerSlot] = slot;
        vm().containedObjects.insert(object.id);
    };
    contain(second, shelf, 2);
    contain(first, shelf, 0);
    contain(inner, second, 0);
    contain(gone, shelf, 1);
    // Slot 1 lies between the two that are listed, so its absence from the result comes from the
    // pending removal.
    vm().pendingRemoval.insert(gone.id);

    EXPECT_EQ(vm().objectsOnTile({3, 2, 1}), (std::vector<int16_t>{a.id, shelf.id}));
    EXPECT_TRUE(vm().objectsOnTile({4, 2, 1}).empty());
    EXPECT_EQ(vm().objectsOnTileWithContents({3, 2, 1}),
              (std::vector<int16_t>{a.id, shelf.id, first.id, second.id, inner.id}));
    EXPECT_EQ(vm().objectsAroundTile({3, 2, 1}, 0), (std::vector<std::vector<int16_t>>{vm().objectsOnTile({3, 2, 1})}));
    const auto around = vm().objectsAroundTile({4, 3, 1}, 1);
    ASSERT_EQ(around.size(), 9u);
    // The nine lists of radius 1 are a flattened 3 by 3 square. Offset (-1, -1) from (4, 3) is
    // tile (3, 2), at index 0.
    EXPECT_EQ(around[(-1 + 1) * 3 + (-1 + 1)], (std::vector<int16_t>{a.id, shelf.id}));
    EXPECT_TRUE(vm().objectsAroundTile({0, 0, 1}, -1).empty());
}

TEST_F(World, ThePersonListFollowsTheObjectTable) {
    const Object& tavi = place(kTavi, 1, 1);
    place(kBlock, 1, 1);
    const std::vector<int16_t>& before = vm().persons();
    EXPECT_EQ(before, (std::vector<int16_t>{tavi.id}));
    EXPECT_EQ(&vm().persons(), &before);  // not rebuilt while nothing changed
    const Object& other = place(kTavi, 2, 2);
    EXPECT_EQ(vm().persons(), (std::vector<int16_t>{tavi.id, other.id}));
    // The id is copied first, because tavi must not be read once its object is removed.
    const int16_t taviId = tavi.id;
    vm().removeObject(taviId);
    EXPECT_EQ(vm().persons(), (std::vector<int16_t>{other.id}));
    EXPECT_EQ(vm().objectById(taviId), nullptr);
}

// The two standing tests raise an error without a walk map, while evaluateGoal returns 0, the code
// it also gives for a point off the map.
TEST_F(World, StandingNeedsAWorld) {
    vm().walkMap.reset();
    EXPECT_EQ(errorOf([&] { vm().canStandAt(1, 1, 1); }), "no world (positions need a lot)");
    EXPECT_EQ(errorOf([&] { vm().tileCanStand({1, 1, 1}); }), "no world (positions need a lot)");
    float penalty = -1;
    EXPECT_EQ(vm().evaluateGoal(nullptr, {1, 1, 1}, 1, 1, 1, false, 0, penalty), 0);
}

TEST_F(World, AFootprintBlocksOnlyTheBoxesItOverlaps) {
    place(kBlock, 5.0f, 5.0f);  // snapped 4.51 .. 5.49
    // The person's box reaches 0.1 to each side: from 5.40 here, which is below the block's edge
    // at 5.49.
    EXPECT_FALSE(vm().canStandAt(5.5f, 5.0f, 1));
    EXPECT_TRUE(vm().canStandAt(5.61f, 5.0f, 1));  // box from 5.51
    EXPECT_TRUE(vm().canStandAt(5.0f, 5.0f, 2));   // another level
    map().setFloor({7, 7, 1}, 0);
    EXPECT_FALSE(vm().canStandAt(7.5f, 7.5f, 1));
    EXPECT_FALSE(vm().tileCanStand({7, 7, 1}));
}

TEST_F(World, BlockingFollowsTheFlagsTypesAndPlace) {
    Object& block = place(kBlock, 2.5f, 2.5f);
    EXPECT_TRUE(block.plannerBlocking());
    // Each bit is set alone and cleared again, so every one of the three is shown to lift the
    // blocking by itself.
    for (const auto& [word, bits] : {std::pair{42, 0x1000}, std::pair{8, 0x04}, std::pair{8, 0x10}}) {
        block.data[static_cast<size_t>(word)] = static_cast<int16_t>(bits);
        EXPECT_FALSE(block.plannerBlocking()) << word;
        block.data[static_cast<size_t>(word)] = 0;
    }
    // The object is not added to containedObjects, so the data word alone decides here.
    block.data[data::Container] = 9;
    EXPECT_FALSE(block.plannerBlocking());
    block.data[data::Container] = 0;
    block.x = -1;
    EXPECT_FALSE(block.plannerBlocking());
    EXPECT_FALSE(place(kTavi, 1, 1).plannerBlocking());
    EXPECT_FALSE(place(kStairs, 1, 1).plannerBlocking());
}

// The switch is read once per process: ctest runs every test in a process of its own.
TEST_F(World, StairsBlockByTheirFlagsWhenLeftToThePlanner) {
    setenv("QVT_STAIRS_OUT_OF_PLANNER", "1", 1);
    // The reset has to follow setenv, or a value read earlier would stay in force.
    resetStairSwitchForTesting();
    Object& stairs = place(kStairs, 1, 1);
    EXPECT_TRUE(stairs.plannerBlocking());
    stairs.data[data::Flags] = 0x10;
    EXPECT_FALSE(stairs.plannerBlocking());
    unsetenv("QVT_STAIRS_OUT_OF_PLANNER");
    // Forgets the value once more after unsetenv, so a later test in the same process reads the
    // default.
    resetStairSwitchForTesting();
}

// The ramp climbs from (2, 2) on level 1 to (2, 4) on level 2, so (2, 3) lies within its run. That
// tile has neither a floor nor free space, and still passes on both levels.
TEST_F(World, AStairRunsTilesAlwaysPassBothTests) {
    WalkMap::Ramp ramp;
    ramp.bottomX = 2;
    ramp.bottomY = 2;
    ramp.bottomLevel = 1;
    ramp.topX = 2;
    ramp.topY = 4;
    ramp.topLevel = 2;
    map().addRamp(ramp);
    map().setFloor({2, 3, 1}, 0);
    place(kBlock, 2.5f, 3.5f);
    EXPECT_TRUE(vm().canStandAt(2.5f, 3.5f, 1));
    EXPECT_TRUE(vm().tileCanStand({2, 3, 2}));
}

// The ignored list names just the part, yet the lead's tile becomes free: the part's MultiTileLead
// word ties the two together.
TEST_F(World, IgnoringAPartIgnoresItsWholeGroupAndTheTileTestSeesOnlyPositions) {
    Object& lead = place(kBlock, 4.5f, 4.5f);
    Object& part = place(kBlock, 5.5f, 4.5f);
    part.data[data::MultiTileLead] = lead.id;
    const int16_t ignored[] = {part.id};
    EXPECT_FALSE(vm().canStandAt(4.5f, 4.5f, 1));
    EXPECT_TRUE(vm().canStandAt(4.5f, 4.5f, 1, ignored));
    EXPECT_TRUE(vm().tileCanStand({4, 4, 1}, ignored));
    EXPECT_FALSE(vm().tileCanStand({4, 4, 1}));

    place(kBig, 7.5f, 7.5f);  // covers 6 .. 9 but stands on tile (7, 7)
    EXPECT_TRUE(vm().tileCanStand({6, 7, 1}));
    EXPECT_FALSE(vm().canStandAt(6.5f, 7.5f, 1));
}

// A candidate that passes gets 7, and then the penalty counts. The rows sit on both sides of the
// limits: 0.2 from the wall fails with 4 while 0.35 passes with penalty 10, and another person
// 0.28 away fails with 6 while 0.29 passes.
TEST_F(World, GoalCodesNameTheFirstTestACandidateFails) {
    map().setRoom({8, 1, 1}, 3);
    map().addWall(1, 3, 5, 3, 10, false);  // along y at x = 3, from y = 5
    map().setFloor({6, 2, 1}, 0);
    const Object& block = place(kBlock, 1.5f, 8.5f);
    const Object& tavi = place(kTavi, 0.5f, 0.5f);
    place(kTavi, 5.5f + 0.28f, 5.5f);
    place(kTavi, 7.5f + 0.29f, 8.5f);
    // Standing in a doorway is allowed, but costs the penalty of 10 that the last row expects.
    map().openDoorway({8, 6, 1}, 2);
    map().openDoorway({8, 6, 1}, 6);

    struct Case {
        float x, y;
        TilePos origin;
        int code;
        float penalty;
    };
    const TilePos origin{5, 8, 1};
    // The row for code 1 starts from (1, 8), on the block's side of the wall at x = 3; from (5, 8)
    // the wall would come between. Penalties are compared for code 7 alone, so the 0 in the other
    // rows has no effect.
    for (const Case& c : {Case{-0.5f, 1.5f, origin, 0, 0}, Case{10.5f, 1.5f, origin, 0, 0},
                          Case{8.5f, 1.5f, origin, 2, 0}, Case{1.5f, 6.5f, origin, 3, 0},
                          Case{3.2f, 7.5f, origin, 4, 0}, Case{3.35f, 7.5f, origin, 7, 10},
                          Case{6.5f, 2.5f, origin, 5, 0}, Case{1.5f, 8.7f, {1, 8, 1}, 1, 0},
                          Case{5.5f, 5.5f, origin, 6, 0}, Case{7.5f, 8.5f, origin, 7, 0},
                          Case{8.5f, 6.5f, origin, 7, 10}}) {
        float penalty = -1;
        EXPECT_EQ(goal(c.x, c.y, c.origin, &penalty, tavi.id), c.code) << c.x << "," << c.y;
        if (c.code == 7) {
            EXPECT_EQ(penalty, c.penalty) << c.x << "," << c.y;
        }
    }
    float penalty = -1;
    // Allowing other rooms turns the earlier code 2 for this point into a pass, at a penalty of
    // 10.
    EXPECT_EQ(goal(8.5f, 1.5f, origin, &penalty, tavi.id, nullptr, true), 7);
    EXPECT_EQ(penalty, 10);
    // The target's own group, and an object that lets the person overlap it, do not block.
    EXPECT_EQ(goal(1.5f, 8.7f, {1, 8, 1}, nullptr, tavi.id, &block), 7);
    place(kOverlapper, 4.5f, 2.5f);
    EXPECT_EQ(goal(4.5f, 2.5f, {4, 2, 1}, nullptr, tavi.id), 7);
    EXPECT_EQ(goal(4.5f, 2.5f, {4, 2, 1}, nullptr, 0), 1);  // no person: nothing to ask
}

}  // namespace
}  // namespace qvt::vm::testing

namespace qvt::vm::testing {
namespace {

// With facing 2 the slot's offset is used unturned: 5.5 + 1 = 6.5, so tile 6. A slot facing of -3
// comes out as -1 in the goal. The proximities keep their defaults at first, which leaves a single
// point.
TEST_F(World, RouteGoalsTurnTheSlotPointWithTheTargetAndFillTheSitCone) {
    Object& target = place(kBlock, 5.5f, 5.5f);
    target.data[data::Flags] = 0x04;  // not an obstacle
    SlotEntry slot;
    slot.type = 3;
    slot.x = 1.0f;
    slot.facing = -3;
    target.data[data::Facing] = 2;
    RouteGoals goals = vm().routeGoals(slot, target, true, 0);
    ASSERT_EQ(goals.goals.size(), 1u);
    EXPECT_EQ(goals.goals[0].tile, (TilePos{6, 5, 1}));
    EXPECT_EQ(goals.goals[0].facing, -1);
    EXPECT_FALSE(goals.firstOnTargetTile);
    target.data[data::Facing] = 4;  // a quarter turn: (1, 0) -> (0, -1)
    goals = vm().routeGoals(slot, target, true, 0);
    ASSERT_EQ(goals.goals.size(), 1u);
    EXPECT_EQ(goals.goals[0].tile, (TilePos{5, 4, 1}));

    // A slot facing 2 (toward +y): the person stands on the -y side, nearest first. Its
    // least distance is above 0, so the target's own point is no goal.
    target.data[data::Facing] = 2;
    slot.x = 0;
    slot.facing = 2;
    // Distances run from 1.0 to 1.5 in steps of 0.5, and a goal's score is its distance from the
    // optimal one: |1.5 - 1.0| = 0.5 for the fourth goal.
    slot.minProximity = 1.0f;
    slot.maxProximity = 1.5f;
    slot.optimalProximity = 1.0f;
    slot.proximityStep = 0.5f;
    goals = vm().routeGoals(slot, target, true, 0);
    ASSERT_EQ(goals.goals.size(), 6u);
    EXPECT_FALSE(goals.firstOnTargetTile);
    EXPECT_NEAR(goals.goals[0].x, 5.5f, 1e-4);
    EXPECT_NEAR(goals.goals[0].y, 4.5f, 1e-4);
    EXPECT_EQ(goals.goals[0].facing, 2);
    EXPECT_FLOAT_EQ(goals.goals[3].score, 0.5f);
    for (const RouteGoal& g : goals.goals) EXPECT_GE(std::hypot(g.x - 5.5f, g.y - 5.5f), 1.0f - 1e-4f);
    // From distance 0 the target's point is one of the slot's places.
    slot.minProximity = 0;
    goals = vm().routeGoals(slot, target, true, 0);
    ASSERT_FALSE(goals.goals.empty());
    EXPECT_TRUE(goals.firstOnTargetTile);
    // The optimal distance is still 1.0, so the best score stays 0 although nearer places now
    // exist.
    EXPECT_FLOAT_EQ(goals.goals[0].score, 0);
    // Back to the earlier range, so that the count of 6 below can be compared with the one before
    // the wall.
    slot.minProximity = 1.0f;
    map().addWall(1, 0, 5, 10, 5, false);  // a wall between the target and the cone
    EXPECT_TRUE(vm().routeGoals(slot, target, true, 0).goals.empty());
    // With the third argument false the wall no longer counts, and the six goals return.
    EXPECT_EQ(vm().routeGoals(slot, target, false, 0).goals.size(), 6u);
}

}  // namespace
}  // namespace qvt::vm::testing

namespace qvt::vm::testing {
namespace {

TEST_F(World, RouteGoalsKeepAFacingFromAnyStoredSlotWord) {
    // A slot's facing is a 32-bit word of the file (or of a save): only its direction counts.
    Object& target = place(kBlock, 5.5f, 5.5f);
    target.data[data::Flags] = 0x04;  // not an obstacle
    target.data[data::Facing] = 2;
    SlotEntry slot;
    slot.type = 3;
    slot.x = 1.0f;
    // The direction is the word modulo 8: INT32_MAX gives 7, INT32_MAX - 4 gives 3 and 10 gives 2.
    // The large words also matter for the arithmetic, since adding the target's facing of 2 to
    // INT32_MAX before reducing it would overflow a signed 32-bit integer.
    for (const auto& [word, facing] : {std::pair{INT32_MAX, 7}, std::pair{INT32_MAX - 4, 3}, std::pair{10, 2}}) {
        slot.facing = word;
        const RouteGoals goals = vm().routeGoals(slot, target, true, 0);
        ASSERT_EQ(goals.goals.size(), 1u) << word;
        EXPECT_EQ(goals.goals[0].facing, facing) << word;
    }
}

}  // namespace
}  // namespace qvt::vm::testing
