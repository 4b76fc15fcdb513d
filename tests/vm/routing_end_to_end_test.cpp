// A generated two-level lot read back from its package, loaded into a VM: a Tavi plans
// its way around furniture, through the house's door and up its stair.
#include "lot/read_lot.h"
#include "routing_fixture.h"
#include "tests/support/generated_lot.h"
#include "vm/walk_map_build.h"

namespace qvt::vm::testing {
namespace {

// 12 by 10 tiles on two floors: a house of tiles [4, 11) x [2, 8) with its door on the
// west wall at row 5, a stair inside it going up in +x from corner line 6 on row 3, the
// upper floor over the house only, open over the stair; a row of chairs west of the door.
Lot houseLot() {
    Lot lot = test::plainLot(12, 10, 2);
    test::addWallBox(lot, 0, 4, 2, 11, 8);
    for (uint32_t x = 0; x < 12; ++x) {
        for (uint32_t y = 0; y < 10; ++y) {
            const bool inHouse = x >= 4 && x < 11 && y >= 2 && y < 8;
            const bool overStair = y == 3 && x >= 6 && x < 10;
            if (!inHouse || overStair) test::clearFloor(lot, 1, x, y);
        }
    }
    test::setRoom(lot, 0, 4, 2, 11, 8, 2);
    test::setRoom(lot, 1, 4, 2, 11, 8, 3);
    test::addModularStair(lot, 0, 6.0f, 3);
    return lot;
}

struct Loaded {
    LotVm l;
    int16_t tavi = 0;
    int16_t door = 0;
};

// What lot loading does: the house from the package, the objects placed through the VM's
// own creation, the door's doorway opened, the portals of the objects made.
Loaded load() {
    DbpfPackage package = test::memoryPackage(test::lotPackageResources(houseLot()));
    const Lot lot = readLot(package);
    Loaded loaded;
    loaded.l = routingLot().open();
    VM& vm = *loaded.l.vm;
    vm.setWalkMap(buildWalkMap(lot, {{"tile_floor", 1.0f}}, {}));
    auto place = [&vm](uint16_t type, float x, float y, int level, int facing) -> Object& {
        Object& object = vm.createObject(kLotGroup, type);
        object.data[data::Facing] = int16_t(facing);
        vm.placeObjectAt(object, x, y, level);
        return object;
    };
    for (float y : {3.5f, 4.5f, 5.5f, 6.5f, 7.5f}) place(kChairType, 2.5f, y, 1, 2);
    Object& door = place(kDoorType, 4.5f, 5.5f, 1, 4);
    vm.walkMap->openDoorway({4, 5, 1}, door.data[data::Facing]);
    loaded.door = door.id;
    loaded.tavi = place(kTaviType, 0.5f, 5.5f, 1, 2).id;
    vm.rebuildObjectPortals();
    return loaded;
}

TEST(RoutingEndToEnd, ATaviGoesAroundTheChairsThroughTheDoorAndUpTheStair) {
    resetFootprintCachesForTesting();
    Loaded a = load();
    VM& vm = *a.l.vm;
    ASSERT_EQ(vm.walkMap->ramps().size(), 1u);
    ASSERT_EQ(vm.walkMap->doorways().size(), 1u);
    Route route;
    route.goalLevel = 2;
    route.goalPoints = {{8.5f, 6.5f, 0}};
    route.goalFacings = {6};
    RouteFail fail = 0;
    ASSERT_TRUE(routing_internal::planRoute(vm, *vm.objectById(a.tavi), route, fail)) << fail;
    EXPECT_EQ(route.targetFacing, 6);

    // Every walk step of the ground floor keeps clear of the chairs' squares; the door
    // wait comes before the step through the door, and that before the stair.
    size_t doorWait = route.steps.size(), stairStart = route.steps.size(), stairStop = route.steps.size();
    for (size_t k = 0; k < route.steps.size(); ++k) {
        const RouteStep& step = route.steps[k];
        if (step.level == 1 && step.phaseCount == 0 && step.x >= 1.9f && step.x <= 3.1f) {
            EXPECT_TRUE(step.y < 3.0f || step.y > 8.0f) << k << ": " << step.x << "," << step.y;
        }
        if (step.phaseCount > 0 && step.portalObject == a.door && doorWait == route.steps.size()) doorWait = k;
        if (step.animation == "stairs-up-start-R") stairStart = k;
        if (step.animation == "stairs-up-stop-R") stairStop = k;
    }
    ASSERT_LT(doorWait, stairStart);
    ASSERT_LT(stairStart, stairStop);
    ASSERT_LT(stairStop, route.steps.size());
    EXPECT_EQ(route.steps[doorWait].phaseCount, 15);
    EXPECT_EQ(route.steps[doorWait + 1].portalObject, a.door);
    EXPECT_GT(route.steps[doorWait + 1].x, 4.0f);
    EXPECT_EQ(stairStop - stairStart, 16u);  // a loop phase for each of the 15 steps between
    EXPECT_EQ(route.steps[stairStart - 1].level, 1);
    EXPECT_EQ(route.steps[stairStop].level, 2);
    const RouteStep& last = route.steps.back();
    EXPECT_EQ(std::tuple(last.x, last.y, last.level), std::tuple(8.5f, 6.5f, 2));

    // A second VM built apart plans the same route, bit for bit, and ends with the seed.
    Loaded b = load();
    Route again;
    again.goalLevel = 2;
    again.goalPoints = route.goalPoints;
    again.goalFacings = route.goalFacings;
    ASSERT_TRUE(routing_internal::planRoute(*b.l.vm, *b.l.vm->objectById(b.tavi), again, fail));
    EXPECT_EQ(again.steps, route.steps);
    EXPECT_EQ(b.l.vm->plannerSeed(), vm.plannerSeed());
    EXPECT_NE(vm.plannerSeed(), 1u);
}

}  // namespace
}  // namespace qvt::vm::testing
