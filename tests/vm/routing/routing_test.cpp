// The VM's planner and its obstacles, who may pass whom, the portals of objects, and route
// planning with its goal passes, door waits, portal objects and stair steps.
#include <tuple>

#include "platform/environment.h"
#include "res/resource_key.h"
#include "tests/vm/routing_fixture.h"
#include "scene/animation.h"
#include "tests/support/scene_fixtures.h"
#include "vm/routing/walk_map_build.h"

namespace qvt::vm::testing {
namespace {

using routing_internal::addStairSteps;
using routing_internal::planRoute;

// The steps of a route as (animation or "walk", level) pairs.
std::vector<std::pair<std::string, int>> stepNames(const Route& route) {
    std::vector<std::pair<std::string, int>> names;
    for (const RouteStep& step : route.steps) {
        // A step with a phase count is a timed one, and without an animation it is a plain wait. A
        // count of 0 means walking, whatever the animation field holds.
        names.push_back({step.phaseCount > 0 ? (step.animation.empty() ? "wait" : step.animation) : "walk", step.level});
    }
    return names;
}

TEST_F(RoutingWorld, ThePlannerIsRebuiltWhenTheMapIsReplacedOrChanges) {
    vm().setWalkMap(WalkMap(4, 4, 1, 1));
    // Holding the shared pointer keeps the old planner alive, so a new one cannot reuse its
    // address and the pointer comparisons below stay meaningful.
    const std::shared_ptr<PathPlanner> first = vm().pathPlanner();
    EXPECT_EQ(vm().pathPlanner(), first);
    EXPECT_EQ(vm().plannerSeed(), 1u);
    // A seed of 0 is not taken over: it reads back as 1.
    vm().setPlannerSeed(0);
    EXPECT_EQ(vm().plannerSeed(), 1u);
    vm().setPlannerSeed(77);
    // The seed is written through to the living planner, not just kept for the next one.
    EXPECT_EQ(first->seed, 77u);
    // A map with a wall moved has made as many changes as the old one: still a new planner.
    WalkMap moved(4, 4, 1, 1);
    moved.addWall(1, 2, 0, 2, 4, false);
    WalkMap other(4, 4, 1, 1);
    other.addWall(1, 1, 0, 1, 4, false);
    // Assigned straight to the member and not through setWalkMap, so the VM has to notice the
    // replacement by itself when the planner is next asked for.
    vm().walkMap = std::move(moved);
    const std::shared_ptr<PathPlanner> second = vm().pathPlanner();
    EXPECT_NE(second, first);
    EXPECT_EQ(vm().plannerSeed(), 1u);
    // Cells are an eighth of a tile: the wall at x = 2 shows up at cell 16, and in the next map
    // the wall at x = 1 at cell 8.
    EXPECT_NE(second->cellBits(1, 16, 8), 0);
    vm().walkMap = std::move(other);
    EXPECT_EQ(vm().plannerSeed(), 1u);  // out of date until asked for again
    const std::shared_ptr<PathPlanner> third = vm().pathPlanner();
    EXPECT_EQ(third->cellBits(1, 16, 8), 0);
    EXPECT_NE(third->cellBits(1, 8, 8), 0);
    // A change of the map's own.
    vm().walkMap->setFloor({0, 0, 1}, 0);
    // A floor change in the same map must also make the planner out of date, although no map was
    // replaced.
    EXPECT_NE(vm().pathPlanner(), third);
    // Without a walk map.
    vm().walkMap.reset();
    EXPECT_EQ(vm().plannerSeed(), 1u);
    // Without a map the room query has no answer and the seed falls back to 1, but asking for the
    // planner throws.
    EXPECT_FALSE(vm().reachableRooms(1));
    EXPECT_THROW(vm().pathPlanner(), VMError);
}

TEST_F(RoutingWorld, ReachableRoomsFollowWallsAndPortals) {
    WalkMap map(4, 2, 1, 1);
    for (int x = 0; x < 4; ++x) map.setRoom({x, 0, 1}, x < 2 ? 1 : 2), map.setRoom({x, 1, 1}, x < 2 ? 1 : 2);
    // The wall at x = 2 spans both rows, so rooms 1 (x 0 and 1) and 2 (x 2 and 3) are fully parted
    // until the doorway is opened.
    map.addWall(1, 2, 0, 2, 2, false);
    vm().setWalkMap(std::move(map));
    EXPECT_EQ(vm().reachableRooms(1), (std::vector<uint16_t>{1}));
    vm().walkMap->openDoorway({1, 1, 1}, 0);
    // The starting room is part of the answer, and the rooms come in ascending order even when the
    // search starts from 2.
    EXPECT_EQ(vm().reachableRooms(2), (std::vector<uint16_t>{1, 2}));
    // No tile belongs to room 3, which gives no answer at all and not an empty or one-room list.
    EXPECT_FALSE(vm().reachableRooms(3));
}

TEST_F(RoutingWorld, PassingThroughOthers) {
    vm().setWalkMap(WalkMap(4, 4, 1, 1));
    Object& tavi = place(kTaviType, 1.5f, 1.5f);
    Object& other = place(kTaviType, 2.5f, 1.5f);
    Object& chair = place(kChairType, 2.5f, 2.5f);
    // Baseline: with none of the flags set, neither a person nor an object may be passed.
    EXPECT_FALSE(vm().mayPass(tavi, other));
    EXPECT_FALSE(vm().mayPass(tavi, chair));
    struct Case {
        Object* object;
        bool personWord;
        int16_t value;
    };
    // Each row sets one flag alone. The last row puts it on the walker itself, so the other person
    // is the one to be passed there.
    for (const Case c : {Case{&chair, false, 0x04}, Case{&chair, false, 0x10}, Case{&other, true, 8}, Case{&tavi, true, 8}}) {
        int16_t& word = c.personWord ? c.object->person->data[person::Flags] : c.object->data[data::Flags];
        word = c.value;
        EXPECT_TRUE(vm().mayPass(tavi, c.object == &tavi ? other : *c.object)) << c.value;
        // Cleared through the reference, so the next row cannot succeed on a flag left from this
        // one.
        word = 0;
    }
    // A second person nearer than 0.283 is no goal, unless one may pass the other.
    const TilePos origin{1, 1, 1};
    float penalty = 0;
    // The goal at x = 2.4 is 0.1 from the other person at 2.5, well inside 0.283, and is refused
    // with code 6. Once the other may be passed, that code must not come back.
    EXPECT_EQ(vm().evaluateGoal(nullptr, origin, 2.4f, 1.5f, 1, true, tavi.id, penalty), 6);
    other.person->data[person::Flags] = 8;
    EXPECT_NE(vm().evaluateGoal(nullptr, origin, 2.4f, 1.5f, 1, true, tavi.id, penalty), 6);
}

TEST_F(RoutingWorld, ObstaclesAreOtherPersonsCostsAndTheFootprintsOfBlockingObjects) {
    WalkMap map(8, 4, 1, 1);
    WalkMap::Ramp ramp;
    // Both ramp ends, tiles (6, 1) and (7, 1), are kept free of footprints, so the chair on (6, 1)
    // must leave no mark.
    ramp.bottomX = 6, ramp.bottomY = 1, ramp.bottomLevel = 1, ramp.topX = 7, ramp.topY = 1, ramp.topLevel = 1;
    map.addRamp(ramp);
    vm().setWalkMap(std::move(map));
    Object& tavi = place(kTaviType, 0.5f, 0.5f);
    Object& other = place(kTaviType, 2.5f, 2.5f);
    Object& chair = place(kChairType, 4.5f, 1.5f);
    Object& ignored = place(kChairType, 4.5f, 2.5f);
    place(kChairType, 6.5f, 1.5f);  // on a ramp's end tile
    place(kDoorType, 3.5f, 1.5f);   // doors do not block the planner
    // The reference is good only as long as the VM keeps this planner. A change of the map would
    // make the VM build another, so the map is left alone from here on.
    PathPlanner& planner = *vm().pathPlanner();
    const int16_t ignore[] = {ignored.id};
    vm().stampDynamicObstacles(planner, tavi, ignore);
    // A standing person raises the cost of its cells from 1 to 10 but does not block them, so a
    // route may still go through at a price.
    EXPECT_EQ(planner.cellCost(1, 2.5f, 2.5f), 10.0f);
    EXPECT_EQ(planner.cellAt(1, 4.5f, 1.5f), cell::Footprint | cell::FootprintCore);
    EXPECT_EQ(planner.cellAt(1, 4.5f, 2.5f), 0);
    EXPECT_EQ(planner.cellAt(1, 6.5f, 1.5f), 0);
    EXPECT_EQ(planner.cellAt(1, 3.5f, 1.5f), 0);
    EXPECT_EQ(planner.cellCost(1, 0.5f, 0.5f), 1.0f);  // not the routing person itself
    // A walking person costs its whole tile.
    other.route.emplace();
    // Walking takes both a route and the active mark; (2.05, 2.95) is a corner of the person's
    // tile, away from its centre.
    other.routeActive = true;
    vm().stampDynamicObstacles(planner, tavi, {});
    EXPECT_EQ(planner.cellCost(1, 2.05f, 2.95f), 10.0f);
    // This chair was on the ignore list in the call before; with an empty list it blocks like any
    // other.
    EXPECT_EQ(planner.cellAt(1, 4.5f, 2.5f), cell::Footprint | cell::FootprintCore);
    // With QVT_TILE_FOOTPRINTS an object blocks its whole tile.
    chair.x = 4.9f;
    env::ScopedOverride tiles("QVT_TILE_FOOTPRINTS", "1");
    // The switches are reset after the override is in place, so that the next stamping goes by the
    // new value. The chair was moved to 4.9 so that the probed 4.05, at the far side of its tile,
    // is blocked by the tile and not by nearness.
    routing_internal::resetRoutingSwitchesForTesting();
    vm().stampDynamicObstacles(planner, tavi, {});
    EXPECT_EQ(planner.cellAt(1, 4.05f, 1.5f), cell::Footprint | cell::FootprintCore);
}

// Two stair pieces on two floors, linked; a passage through a wall on the ground.
class Portals : public RoutingWorld {
protected:
    void SetUp() override {
        RoutingWorld::SetUp();
        WalkMap map(8, 6, 1, 2);
        // Runs along y = 3 over the full width of the ground level, so the passage standing on it
        // is the way between the two halves.
        map.addWall(1, 0, 3, 8, 3, false);
        vm().setWalkMap(std::move(map));
        bottom = &place(kStairType, 1.5f, 1.5f, 1);
        top = &place(kStairEndType, 4.5f, 1.5f, 2);
        // Word 80 of the bottom piece names the top piece, which is how the stairs' link finds its
        // other end.
        bottom->data[80] = top->id;
        passage = &place(kPassageType, 6.5f, 3.0f, 1);
        // Placed to show that it adds no link: the tests below count just the stairs and the
        // passage.
        place(kPlainSlotType, 5.5f, 5.5f, 1);
    }
    Object* bottom = nullptr;
    Object* top = nullptr;
    Object* passage = nullptr;
};

TEST_F(Portals, SlotsPairWithTheirSwappedEndingsAndMergeBothWays) {
    vm().rebuildObjectPortals();
    const std::vector<WalkMap::StairLink>& links = map().stairLinks();
    ASSERT_EQ(links.size(), 2u);
    // Each link was found from both of its ends: one two-way link each.
    EXPECT_EQ(std::tuple(links[0].objectA, links[0].objectB, links[0].oneWay), std::tuple(bottom->id, top->id, uint8_t(0)));
    EXPECT_EQ(std::tuple(links[0].levelA, links[0].levelB), std::tuple(1, 2));
    EXPECT_EQ(std::tuple(links[0].ax, links[0].ay, links[0].bx), std::tuple(1.5f, 1.5f, 4.5f));
    EXPECT_EQ(links[0].rampIndex, -1);
    EXPECT_EQ(std::tuple(links[1].objectA, links[1].objectB, links[1].oneWay), std::tuple(passage->id, passage->id, uint8_t(0)));
    EXPECT_EQ(std::tuple(links[1].slotA, links[1].slotB), std::tuple(int16_t(0), int16_t(1)));
    // The passage links to itself: its two slots lie 0.75 to either side of the wall at y = 3.
    EXPECT_EQ(std::tuple(links[1].ay, links[1].by), std::tuple(2.25f, 3.75f));

    // Nothing changed: the map keeps its count, and the planner stays.
    const int count = map().changeCount();
    const std::shared_ptr<PathPlanner> planner = vm().pathPlanner();
    // A rebuild that finds the same links must not count as a change, or each call would throw
    // away a planner that is still good.
    vm().rebuildObjectPortals();
    EXPECT_EQ(map().changeCount(), count);
    EXPECT_EQ(vm().pathPlanner(), planner);
    // Without a portal tree on the bottom piece only the top piece's one-way link remains.
    passage->x = -1;
    // The passage's x of -1 puts it out of the world, so its link goes and the stairs' link is
    // left. This time the map must count a change, since the planner has to follow.
    vm().rebuildObjectPortals();
    EXPECT_EQ(map().stairLinks().size(), 1u);
    EXPECT_GT(map().changeCount(), count);
}

TEST_F(Portals, ALinkFollowsTheRampWhoseEndsLieNearest) {
    // Ramps along +x of 12 steps, 3 tiles, beside the run from (1.5, 1.5) to (4.5, 1.5).
    auto ramp = [](float startY) {
        WalkMap::Ramp r;
        r.bottomX = 1, r.bottomY = 1, r.bottomLevel = 1, r.topX = 5, r.topY = 1, r.topLevel = 2;
        // The run ends at 1.5 + 12 x 0.25 = 4.5, directly beside the top piece, so both ends are
        // off by the same distance in y.
        r.startX = 1.5f, r.startY = startY, r.dirX = 1.0f, r.steps = 12;
        return r;
    };
    map().addRamp(ramp(3.1f));  // 1.6 from both pieces: 3.2, too far
    vm().rebuildObjectPortals();
    EXPECT_EQ(map().stairLinks()[0].rampIndex, -1);
    map().addRamp(ramp(0.2f));  // 1.3 from both: 2.6
    map().addRamp(ramp(2.5f));  // 1.0 from both: nearer still
    vm().rebuildObjectPortals();
    // The index is the order of adding: the rejected ramp is 0, the one at a total of 2.6 is 1,
    // and the one at 2.0 is 2. The nearest wins, not the first that is near enough.
    EXPECT_EQ(map().stairLinks()[0].rampIndex, 2);
}

TEST_F(Portals, StairsRaiseTheCostInFrontOfThemBySideKind) {
    for (const uint8_t kind : {0, 1, 2, 3, 4}) {
        bottom->stairSideKind = kind;
        // A rebuild has to replace the earlier rectangles: after the 2 of kind 3, kind 4 gives 4
        // and not 6.
        vm().rebuildObjectPortals();
        const std::vector<WalkMap::CostRect>& rects = map().costRects();
        EXPECT_EQ(rects.size(), kind == 4 ? 4u : kind >= 2 ? 2u : 0u) << int(kind);
        if (kind == 2) {
            // Before the bottom piece's low x edge, over its low y edge; after the top
            // piece's high x edge.
            const FootprintRect low = vm().objectFootprint(*bottom)[0];
            const FootprintRect high = vm().objectFootprint(*top)[0];
            EXPECT_EQ(rects[0].level, 1);
            EXPECT_FLOAT_EQ(rects[0].x0, low.minX - 0.32499f);
            // The strip lies outside the footprint and ends exactly at its edge, so the stairs'
            // own cells are not made dearer by it. Along y it reaches 0.32499 outside and 0.12499
            // inside the corner.
            EXPECT_FLOAT_EQ(rects[0].x1, low.minX);
            EXPECT_FLOAT_EQ(rects[0].y0, low.minY - 0.32499f);
            EXPECT_FLOAT_EQ(rects[0].y1, low.minY + 0.12499f);
            EXPECT_EQ(rects[0].cost, 10.0f);
            EXPECT_EQ(rects[1].level, 2);
            EXPECT_FLOAT_EQ(rects[1].x0, high.maxX);
            EXPECT_FLOAT_EQ(rects[1].x1, high.maxX + 0.32499f);
        }
    }
}

TEST_F(Portals, PortalObjectsServeTheirPlannerPortals) {
    vm().rebuildObjectPortals();
    Object& tavi = place(kTaviType, 6.5f, 1.5f);
    PathPlanner& planner = *vm().pathPlanner();
    ASSERT_EQ(planner.portals().size(), 2u);
    // Portals are numbered like the links, stairs 0 and passage 1, and the flag gives the
    // direction: true goes from end A to end B.
    const routing_internal::PortalObject there = routing_internal::resolvePortalObject(vm(), planner, 1, true, tavi);
    ASSERT_TRUE(there.found);
    EXPECT_EQ(std::tuple(there.from, there.to, there.treeOwner), std::tuple(passage->id, passage->id, passage->id));
    EXPECT_EQ(std::tuple(there.checkTree, there.actionTree), std::tuple(kPortalOpen, kPortalAction));
    // The third and fourth values are the level left and the level reached, 1 and 1 here, against
    // 2 and 1 for going down the stairs below. The two after them are the objects at either end,
    // both the passage itself.
    EXPECT_EQ(there.args, (std::array<int16_t, 10>{0, 0, 1, 1, passage->id, passage->id, 0, 1, 1, 0}));
    // Taken backwards, the stairs swap their roles: the top piece is where the person leaves from
    // and the bottom piece where it arrives.
    const routing_internal::PortalObject back = routing_internal::resolvePortalObject(vm(), planner, 0, false, tavi);
    EXPECT_EQ(std::tuple(back.from, back.to, back.args[2], back.args[3]), std::tuple(top->id, bottom->id, int16_t(2), int16_t(1)));
    EXPECT_FALSE(routing_internal::portalLocked(vm(), tavi, planner, 1, true));
}

// Route planning over the passage lot: the Tavi south of the wall, its goals north.
class Planning : public Portals {
protected:
    Route routeTo(std::vector<RouteGoalPoint> goals, int level = 1) {
        Route route;
        route.goalLevel = level;
        route.goalPoints = std::move(goals);
        // Goals are numbered from 10 in list order, so `reachedA` tells which one a plan chose: 11
        // is the second goal. The list runs parallel to the goal points.
        for (size_t k = 0; k < route.goalPoints.size(); ++k) route.goalListA.push_back(int16_t(10 + k));
        return route;
    }
    bool plan(Object& person, Route& route, RouteFail& fail) { return planRoute(vm(), person, route, fail); }
};

TEST_F(Planning, GoalsAreTriedInGroupsOfTheirScores) {
    vm().rebuildObjectPortals();
    Object& tavi = place(kTaviType, 1.5f, 4.5f);
    place(kChairType, 2.5f, 2.5f);  // a goal in its footprint cannot be reached
    struct Case {
        std::vector<RouteGoalPoint> goals;
        int16_t reached;
    };
    // Scores 0, 0.5, 3: the first two together, the nearer third only if both fail.
    // Scores 0, 5, 10, 20: one at a time, then the last two together (the nearer wins).
    const Case cases[] = {
        {{{2.5f, 2.5f, 0}, {7.5f, 5.5f, 0.5f}, {2.5f, 4.5f, 3}}, 11},
        {{{2.5f, 2.5f, 0}, {2.5f, 2.5f, 0.5f}, {2.5f, 4.5f, 3}}, 12},
        {{{2.5f, 2.5f, 0}, {2.5f, 2.5f, 5}, {7.5f, 5.5f, 10}, {2.5f, 4.5f, 20}}, 13},
    };
    for (const Case& c : cases) {
        Route route = routeTo(c.goals);
        // Starts at a value no plan here sets, so the check for 0 shows that success writes the
        // code.
        RouteFail fail = 99;
        EXPECT_TRUE(plan(tavi, route, fail));
        EXPECT_EQ(fail, 0);
        // In the first row goal 11 wins although goal 12 is a single tile away, because 11 belongs
        // to an earlier group. In the last row 12 and 13 are tried together, and there the nearer
        // one wins.
        EXPECT_EQ(route.reachedA, c.reached);
        EXPECT_EQ(route.planStamp, 1);
        EXPECT_EQ(tavi.routingState, 1);
    }
    Route none = routeTo({});
    RouteFail fail = 99;
    EXPECT_FALSE(plan(tavi, none, fail));
    // With no goals nothing is planned: the code keeps its 99, and the state that the plans above
    // left at 1 goes to 0.
    EXPECT_EQ(fail, 99);
    EXPECT_EQ(none.reachedA, -1);
    EXPECT_EQ(tavi.routingState, 0);
    Route walled = routeTo({{2.5f, 2.5f, 0}});
    EXPECT_FALSE(plan(tavi, walled, fail));
    // When the last goal has failed too, the caller learns why: here the goal lies in the chair's
    // footprint.
    EXPECT_EQ(fail, plan_fail::GoalInFootprint);
}

TEST_F(Planning, APortalObjectOnTheWayGivesAPortalStepAndItsLockIsHeard) {
    vm().rebuildObjectPortals();
    Object& tavi = place(kTaviType, 6.5f, 1.5f);
    Route route = routeTo({{6.5f, 5.0f, 0}});
    RouteFail fail = 0;
    ASSERT_TRUE(plan(tavi, route, fail));
    ASSERT_GE(route.steps.size(), 3u);
    // The portal step stands at the near end, y = 2.25, and the step after it at the far end,
    // 3.75. The two belong together, so the list cannot end with the portal step.
    const auto portal = std::find_if(route.steps.begin(), route.steps.end(), [](const RouteStep& s) { return s.portalFrom != 0; });
    ASSERT_NE(portal, route.steps.end());
    EXPECT_EQ(portal->portalFrom, passage->id);
    EXPECT_EQ(portal->portalTreeOwner, passage->id);
    EXPECT_EQ(portal->portalObject, 0);  // not a door
    EXPECT_EQ(portal->facing, 2);
    EXPECT_FLOAT_EQ(portal->y, 2.25f);
    EXPECT_FLOAT_EQ((portal + 1)->y, 3.75f);

    // A passage whose check tree refuses: no way, unless portal objects are switched off.
    Object& locked = vm().createObject(kLotGroup, kLockedType);
    locked.data[data::Facing] = 2;
    // Takes the open passage out of the world, so that the refusing one is the sole way through
    // the wall.
    passage->x = -1;
    vm().placeObjectAt(locked, 6.5f, 3.0f, 1);
    // The links must be rebuilt after the objects are moved, before planning can see the new
    // passage.
    vm().rebuildObjectPortals();
    Route refused = routeTo({{6.5f, 5.0f, 0}});
    EXPECT_FALSE(plan(tavi, refused, fail));
    // A refusal by the check tree ends as an ordinary missing path; the result does not name a
    // lock.
    EXPECT_EQ(fail, plan_fail::NoPath);
    // With the switch off the plan goes through on the same map, and its steps name no portal
    // object, so nothing would be asked at the passage.
    vm().routing.objectPortals = false;
    Route open = routeTo({{6.5f, 5.0f, 0}});
    EXPECT_TRUE(plan(tavi, open, fail));
    EXPECT_TRUE(std::none_of(open.steps.begin(), open.steps.end(), [](const RouteStep& s) { return s.portalFrom != 0; }));
}

TEST_F(Planning, ADoorOnTheWayGivesADoorWaitBeforeTheStepThroughIt) {
    map().openDoorway({2, 2, 1}, 6);  // facing -y: opens the edge at y = 3
    Object& door = place(kDoorType, 2.5f, 2.5f);
    Object& tavi = place(kTaviType, 2.5f, 0.5f);
    Route route = routeTo({{2.5f, 5.0f, 0}});
    RouteFail fail = 0;
    ASSERT_TRUE(plan(tavi, route, fail));
    // On this route the wait for the door is the first step with a phase count; everything before
    // it is walking.
    const auto wait = std::find_if(route.steps.begin(), route.steps.end(), [](const RouteStep& s) { return s.phaseCount > 0; });
    ASSERT_NE(wait, route.steps.end());
    // 15 is the fallback count. With a door animation the wait comes from its length, as the last
    // test of this suite checks.
    EXPECT_EQ(wait->phaseCount, 15);  // no door animation known
    EXPECT_EQ(wait->portalObject, door.id);
    EXPECT_EQ(wait->facing, 2);
    EXPECT_FLOAT_EQ(wait->x, 2.5f);
    // The person waits at the centre of the door's tile, facing the edge at y = 3, and the next
    // step at y = 3.5 is the one that crosses it. Both name the door.
    EXPECT_FLOAT_EQ(wait->y, 2.5f);
    ASSERT_NE(wait + 1, route.steps.end());
    EXPECT_EQ((wait + 1)->portalObject, door.id);
    EXPECT_FLOAT_EQ((wait + 1)->y, 3.5f);
    // Exactly two steps follow the wait: the one through the door and the one to the goal.
    EXPECT_EQ(wait - route.steps.begin(), std::ptrdiff_t(route.steps.size()) - 3);
}

TEST_F(RoutingWorld, StairStepsPlayOnePhaseAStep) {
    vm().setWalkMap(WalkMap(8, 3, 1, 2));
    Object& tavi = place(kTaviType, 0.5f, 1.5f);
    WalkMap::Ramp ramp;
    ramp.bottomLevel = 1, ramp.topLevel = 2;
    ramp.startX = 2.0f, ramp.startY = 1.5f, ramp.dirX = 1.0f;
    // 3.0 is the whole climb, so with 4 steps a single rise is 0.75.
    ramp.bottomHeight = 0, ramp.topHeight = 3.0f;
    ramp.facing = 4;
    using Steps = std::vector<std::pair<std::string, int>>;
    struct Case {
        int steps;
        bool up;
        Steps names;
    };
    // Going up, 4 steps give a start, 3 loops and a stop; going down they give 2 loops, and a
    // single step has none either way. Loops alternate feet beginning with L. Upwards the level
    // changes with the stop phase, while downwards the start phase is still on the upper level and
    // the rest on the lower.
    const Case cases[] = {
        {4, true,
         {{"walk", 1}, {"stairs-up-start-R", 1}, {"stairs-up-loop-L", 1}, {"stairs-up-loop-R", 1}, {"stairs-up-loop-L", 1},
          {"stairs-up-stop-R", 2}, {"walk", 2}}},
        {4, false,
         {{"walk", 2}, {"stairs-down-start-R", 2}, {"stairs-down-loop-L", 1}, {"stairs-down-loop-R", 1},
          {"stairs-down-stop-R", 1}, {"walk", 1}}},
        {1, true, {{"walk", 1}, {"stairs-up-start-R", 1}, {"stairs-up-stop-R", 2}, {"walk", 2}}},
        {1, false, {{"walk", 2}, {"stairs-down-start-R", 2}, {"stairs-down-stop-R", 1}, {"walk", 1}}},
    };
    for (const Case& c : cases) {
        ramp.steps = c.steps;
        Route route;
        addStairSteps(vm(), tavi, ramp, c.up, route);
        EXPECT_EQ(stepNames(route), c.names) << c.steps << c.up;
        const RouteStep& start = route.steps[1];
        // Going down, the person faces opposite to the ramp: 4 turned by half of the 8 directions
        // is 0.
        EXPECT_EQ(start.facing, c.up ? 4 : 0);
        EXPECT_EQ(start.phaseCount, 1);
        // Heights go up a rise a step: 3.0 over the run.
        EXPECT_FLOAT_EQ(start.phaseSpeed, c.up ? 3.0f / float(c.steps) : 3.0f);
        // A step is 0.25 deep. With 4 of them the run goes from 2.0 to 3.0, so climbing begins at
        // 1.9 and ends at 3.12, and descending begins at 3.18 and ends at 1.73.
        EXPECT_FLOAT_EQ(route.steps.front().x, c.up ? 2.0f - 0.1f : 2.0f + float(c.steps) * 0.25f + 0.18f);
        EXPECT_FLOAT_EQ(route.steps.back().x, c.up ? 2.0f + float(c.steps) * 0.25f + 0.12f : 2.0f - 0.27f);
    }
}

TEST(RoutingAnimations, PhasesLastTheirPersonsAnimations) {
    TestLot lot = routingLot();
    auto animation = [&](const char* name, float milliseconds) {
        Animation a;
        a.name = name;
        a.length = milliseconds;
        // The resource key is built from the name with "_anim" added, while the route steps carry
        // the plain name.
        lot.resource(test::namedKey(type::ANIM, std::string(name) + "_anim"), writeAnimation(a));
    };
    animation("o-door-open-CW", 1000);
    animation("a-stairs-up-start-R", 500);
    animation("a-female-stairs-up-stop-R", 200);
    animation("c-stairs-up-stop-R", 300);
    test::LotVm l = lot.open();
    VM& vm = *l.vm;
    vm.setWalkMap(WalkMap(8, 3, 1, 2));
    EXPECT_EQ(routing_internal::doorOpenWait(vm), 30);  // 1 s at 30 ticks a second
    WalkMap::Ramp ramp;
    // A single step leaves just a start and a stop phase, so two names show the whole lookup.
    ramp.bottomLevel = 1, ramp.topLevel = 2, ramp.startX = 2, ramp.startY = 1.5f, ramp.dirX = 1, ramp.steps = 1;
    struct Case {
        int16_t lifeStage, gender;
        std::vector<std::pair<std::string, int>> phases;
    };
    // Lengths become ticks at 30 a second: 500 ms is 15, 200 ms is 6 and 300 ms is 9. Gender 1
    // finds the female stop, and life stage 3 prefers its own "c-" stop but falls back to the "a-"
    // start. Gender 2 finds no stop at all, so the bare name stays with a count of 1.
    const Case cases[] = {
        {0, 2, {{"a-stairs-up-start-R", 15}, {"stairs-up-stop-R", 1}}},
        {0, 1, {{"a-stairs-up-start-R", 15}, {"a-female-stairs-up-stop-R", 6}}},
        {3, 1, {{"a-stairs-up-start-R", 15}, {"c-stairs-up-stop-R", 9}}},
    };
    for (const Case& c : cases) {
        Object& tavi = vm.createObject(kLotGroup, kTaviType);
        tavi.person->data[person::LifeStage] = c.lifeStage;
        tavi.person->data[65] = c.gender;
        Route route;
        addStairSteps(vm, tavi, ramp, true, route);
        std::vector<std::pair<std::string, int>> phases;
        for (const RouteStep& step : route.steps) {
            // The walking steps at both ends carry no phase count and are left out.
            if (step.phaseCount > 0) phases.push_back({step.animation, step.phaseCount});
        }
        EXPECT_EQ(phases, c.phases) << c.lifeStage << "/" << c.gender;
    }
}

}  // namespace
}  // namespace qvt::vm::testing
