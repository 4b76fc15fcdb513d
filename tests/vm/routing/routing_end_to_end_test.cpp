// A generated two-level lot read back from its package, loaded into a VM: a Tavi plans
// its way around furniture, through the house's door and up its stair.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "tests/vm/interaction_fixture.h"
#include "lot/house/read_lot.h"
#include "tests/vm/routing_fixture.h"
#include "tests/support/generated_lot.h"
#include "tests/support/walking_tavi.h"
#include "vm/code_library.h"
#include "vm/routing/route_state.h"
#include "vm/routing/step_aside.h"
#include "vm/routing/walk_map_build.h"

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
Loaded load(const TestLot& types = routingLot()) {
    DbpfPackage package = test::memoryPackage(test::lotPackageResources(houseLot()));
    const Lot lot = readLot(package);
    Loaded loaded;
    loaded.l = types.open();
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

constexpr uint16_t kGoerType = 0xB0;    // walks to the box's slot, then idles
constexpr uint16_t kStanderType = 0xB1;  // idles, running what its queue holds
constexpr uint16_t kBoxType = 0xB2;
constexpr uint16_t kHelperType = 0xB3;
constexpr uint16_t kGoTree = 0x1050;
constexpr uint16_t kStandTree = 0x1051;
constexpr uint16_t kHelperMain = 0x1052;

// Go To Routing Slot 0 of the stack object; global 20 says which branch it took.
BhavAssembler goTree() {
    BhavAssembler a("Go");
    a.instruction(45, {0, 0, 1, 0, 0}, Target::label("done"), Target::label("failed"));
    a.label("failed").expression(Operand::global(20), op::Assign, Operand::literal(2), Target::label("idle"),
                                 Target::label("idle"));
    a.label("done").expression(Operand::global(20), op::Assign, Operand::literal(1));
    a.label("idle").expression(Operand::param(0), op::Assign, Operand::literal(1));
    a.instruction(17, {}, Target::label("idle"), Target::label("idle"));
    return a;
}

// Idle a tick at a time, starting what waits in the queue.
BhavAssembler standTree() {
    BhavAssembler a("Stand");
    a.label("top").expression(Operand::param(0), op::Assign, Operand::literal(1));
    a.instruction(17, {0, 0, 1}, Target::label("top"), Target::label("top"));
    return a;
}

TestLot walkingTypes() {
    TestLot lot = routingLot();
    test::addWalkAnimations(lot);
    lot.tree(kLotGroup, kGoTree, goTree()).tree(kLotGroup, kStandTree, standTree());
    lot.objectType(kLotGroup, kGoerType, 0x6001, kGoTree, 0, 2);
    lot.objectType(kLotGroup, kStanderType, 0x6002, kStandTree, 0, 2);
    boxType(lot, kBoxType, {routingSlot(-1, 0, 4)});
    // The step-aside object: its one interaction walks the one asked to its own slot.
    lot.tree(kLotGroup, routing_internal::kStepAsideTree,
             BhavAssembler("Step aside").instruction(45, {0, 0, 1, 0, 0}, Target::returnTrue(), Target::returnFalse()));
    lot.tree(kLotGroup, kHelperMain, BhavAssembler("Helper").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    interactionType(lot, kHelperType, routing_internal::kStepAsideGuid, {{1, "Step aside", routing_internal::kStepAsideTree}},
                    4, kHelperMain);
    return lot;
}

using Place = std::tuple<float, float, int>;
Place placeOf(const Object& o) { return {o.x, o.y, o.level}; }

struct WalkRun {
    std::vector<Place> goer, stander;
    bool asked = false;
    bool standerRan = false;
    std::set<std::string> played;  // the goer's locomotion clips and phase animations
    std::vector<uint8_t> blob;  // the goer's route state at the blob tick
    bool blobUnchanged = false;
    int16_t result = 0;
    int ticks = 0;
};

// The goer walks from outside the house to the box's slot upstairs; with `stander`, at
// `standAt` ticks a second Tavi appears at the foot of the stair, where the goer must pass.
// At `blobAt` the goer's route state is taken; with `decodeBlob`, it is first decoded
// into the goer and then taken.
WalkRun walkUpstairs(bool stander, int standAt, int blobAt, const std::vector<uint8_t>* decodeBlob) {
    Loaded a = load(walkingTypes());
    VM& vm = *a.l.vm;
    vm.removeObject(a.tavi);
    Object& box = vm.createObject(kLotGroup, kBoxType);
    box.data[data::Facing] = 2;
    vm.placeObjectAt(box, 9.5f, 6.5f, 2);
    Object& goer = vm.createObject(kLotGroup, kGoerType);
    goer.data[data::Facing] = 2;
    vm.placeObjectAt(goer, 0.5f, 5.5f, 1);
    vm.setMainThread(goer.id, vm.makeThread(goer.id, kGoTree, {}, box.id, 0));
    const int16_t goerId = goer.id;
    int16_t standerId = 0;
    WalkRun run;
    for (int tick = 0; tick < 900 && vm.globals[20] == 0; ++tick) {
        if (stander && tick == standAt) {
            Object& other = vm.createObject(kLotGroup, kStanderType);
            vm.placeObjectAt(other, 5.7f, 3.5f, 1);
            vm.startMainThread(other.id);
            standerId = other.id;
        }
        if (tick == blobAt) {
            Object& walker = *vm.objectById(goerId);
            if (decodeBlob) run.blobUnchanged = decodeRouteState(vm, walker, *decodeBlob);
            run.blob = encodeRouteState(vm, walker).value_or(std::vector<uint8_t>{});
        }
        vm.tick();
        const Object& walker = *vm.objectById(goerId);
        run.goer.push_back(placeOf(walker));
        if (walker.route) {
            if (!walker.route->loco.animation.empty()) run.played.insert(walker.route->loco.animation);
            if (!walker.route->animation.empty()) run.played.insert(walker.route->animation);
        }
        // The request: a step-aside object made beside the one asked, its interaction queued.
        if (standerId != 0 && vm.guidMap.count(routing_internal::kStepAsideGuid) != 0) run.asked = true;
        if (standerId != 0) run.stander.push_back(placeOf(*vm.objectById(standerId)));
        run.ticks = tick + 1;
    }
    run.result = vm.globals[20];
    if (standerId != 0) run.standerRan = vm.objectById(standerId)->personData().queue.empty();
    const Object& walker = *vm.objectById(goerId);
    EXPECT_EQ(placeOf(walker), Place(8.5f, 6.5f, 2));
    EXPECT_EQ(walker.data[data::Facing], 4);
    EXPECT_EQ(walker.personData().data[62], 0);
    return run;
}

TEST(RoutingEndToEnd, GoToRoutingSlotUpstairsPastATaviAskedToStepAside) {
    resetFootprintCachesForTesting();
    // Alone, the goer walks around the chairs, through the door and up the stair.
    const WalkRun alone = walkUpstairs(false, 0, -1, nullptr);
    ASSERT_EQ(alone.result, 1);
    // With its walk, start, stop and stair animations.
    const auto playedLike = [&](const char* part) {
        return std::any_of(alone.played.begin(), alone.played.end(),
                           [part](const std::string& name) { return name.find(part) != std::string::npos; });
    };
    for (const char* part : {"walk-alt0", "turnAndGo", "turnAndStop", "stairs-up"}) EXPECT_TRUE(playedLike(part)) << part;
    // The first tick it stands inside the house on the ground floor, well before the stair.
    int inside = -1;
    for (size_t t = 0; t < alone.goer.size(); ++t) {
        if (std::get<0>(alone.goer[t]) > 5.0f && std::get<2>(alone.goer[t]) == 1) {
            inside = int(t);
            break;
        }
    }
    ASSERT_GE(inside, 0);
    const int standAt = inside, blobAt = inside + 6;

    const WalkRun first = walkUpstairs(true, standAt, blobAt, nullptr);
    EXPECT_EQ(first.result, 1);
    EXPECT_TRUE(first.asked);
    ASSERT_FALSE(first.stander.empty());
    EXPECT_TRUE(first.standerRan) << "the one asked ran the request";
    // It stepped off its spot, and stands there still when the goer has arrived.
    const auto [sx, sy, sLevel] = first.stander.back();
    EXPECT_EQ(first.stander.front(), Place(5.7f, 3.5f, 1));
    EXPECT_EQ(sLevel, 1);
    EXPECT_GE(std::hypot(sx - 5.7f, sy - 3.5f), 0.0625f - 1e-4f) << sx << "," << sy;
    EXPECT_GT(first.ticks, alone.ticks) << "held up at the stair, then past";
    ASSERT_FALSE(first.blob.empty());

    // A second run goes the same way tick by tick; the blob taken mid-walk, decoded into it
    // at that tick and encoded again, is unchanged.
    const WalkRun second = walkUpstairs(true, standAt, blobAt, &first.blob);
    EXPECT_TRUE(second.blobUnchanged);
    EXPECT_EQ(second.blob, first.blob);
    EXPECT_EQ(second.goer, first.goer);
    EXPECT_EQ(second.stander, first.stander);
}

}  // namespace
}  // namespace qvt::vm::testing
