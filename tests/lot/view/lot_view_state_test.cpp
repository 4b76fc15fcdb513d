// The lot's view state (wall modes, split levels), the point test of a level cut, the
// colliders the effects meet and the doors that open for the Tavis.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "lot/house/lot.h"
#include "lot/view/lot_colliders.h"
#include "lot/view/lot_doors.h"
#include "lot/view/lot_view_state.h"
#include "tests/support/house_edit_lot.h"
#include "tests/support/test_lot.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Sets each corner height of one level. There are (width + 1) × (height + 1) corners a level,
// stored by level, then x, then y. On a 4 × 4 lot whose first level is 0, corner (2, 3) of level 1
// is at (1 × 5 + 2) × 5 + 3 = 38.
void raiseLevel(Lot& lot, int32_t level, float height) {
    for (uint32_t x = 0; x <= lot.width; ++x)
        for (uint32_t y = 0; y <= lot.height; ++y)
            lot.elevations[(static_cast<size_t>(level - lot.firstLevel) * (lot.width + 1) + x) * (lot.height + 1) + y] =
                height;
}

TEST(LotViewState, ASplitLevelLessThanOneAndAHalfUpIsShownWithTheOneBelow) {
    // The limit itself is not a split: 1.5 stands as a level of its own, and 1.49 belongs to the
    // level below.
    for (const auto& [height, split] : {std::pair{1.5f, false}, {1.49f, true}, {3.0f, false}}) {
        Lot lot = test::editLot(4, 4, 2);
        raiseLevel(lot, 1, height);
        for (uint32_t x = 0; x < 3; ++x) lot.setFloorQuarter(1, x, 0, 0, 1);  // three tiles, one quarter each
        LotViewState state;
        state.reset(lot);
        EXPECT_EQ(state.splitAbove.size(), 2u);
        // Entry 0 says whether the level above level 0 is a split of it.
        EXPECT_EQ(state.splitAbove[0], split) << height;
        EXPECT_EQ(state.topLevel, 1);
        // For a split, looking at level 0 also shows level 1, and level 1 in turn names 0 as the
        // level it goes with. INT_MAX means there is no such level.
        EXPECT_EQ(state.visibleLevel(0), split ? 1 : 0) << height;
        EXPECT_EQ(state.upperLevel(1), split ? 0 : INT_MAX) << height;
        // INT_MAX as a view level means no cut, and it has to pass through unchanged.
        EXPECT_EQ(state.visibleLevel(INT_MAX), INT_MAX);
        EXPECT_EQ(state.upperLevel(0), INT_MAX);
    }
}

TEST(LotViewState, WallModesAndTheViewDirection) {
    LotViewState state;
    state.reset(test::editLot(4, 4));
    struct Case {
        int mode;
        int wallMode;
        bool roofs;
    };
    // The drawn wall mode runs against the state's mode, 2 - mode held within 0 to 2: -1 and 0
    // give 2, 1 gives 1, and 2 and 3 give 0. Mode 3 differs from 2 only by its roofs.
    for (const Case& c : {Case{-1, 2, false}, Case{0, 2, false}, Case{1, 1, false}, Case{2, 0, false}, Case{3, 0, true}}) {
        state.wallMode = c.mode;
        const LotViewOptions options = state.viewOptions({0, 0}, 0);
        EXPECT_EQ(options.wallMode, c.wallMode) << c.mode;
        EXPECT_EQ(options.showRoofs, c.roofs) << c.mode;
        EXPECT_EQ(options.viewDirection, (simd_float2{1, 0})) << "a zero direction";
    }
    // A direction other than zero is passed on as it is, not scaled to length 1.
    EXPECT_EQ(state.viewOptions({0, -2}, 0).viewDirection, (simd_float2{0, -2}));
    // The loop left mode 3, so both options have wall mode 0. There two directions still count as
    // one view, while another level does not.
    LotViewOptions a = state.viewOptions({1, 1}, 0), b = state.viewOptions({0, 1}, 0);
    EXPECT_TRUE(sameView(a, b));
    b.level = 1;
    EXPECT_FALSE(sameView(a, b));
}

TEST(Lot, IsShownAtLevel) {
    Lot lot = test::editLot(4, 4, 2);
    // The upper level needs a floor at the tested tile for the cut to have something to measure
    // against, so the whole level is paved.
    for (uint32_t x = 0; x < 4; ++x)
        for (uint32_t y = 0; y < 4; ++y)
            for (int q = 0; q < 4; ++q) lot.setFloorQuarter(1, x, y, q, 1);
    EXPECT_TRUE(lot.isShownAtLevel(INT_MAX, 1, 1, 100, 0));
    EXPECT_TRUE(lot.isShownAtLevel(0, 1, 1, 2.4f, 0)) << "0.4 below the next floor, still shown";
    // The upper floor lies at 3, so the cut at level 0 already hides a point half a unit below it.
    EXPECT_FALSE(lot.isShownAtLevel(0, 1, 1, 2.5f, 0));
    EXPECT_FALSE(lot.isShownAtLevel(1, 1, 1, 3.5f, 0)) << "a standard storey above the cut";
    EXPECT_TRUE(lot.isShownAtLevel(1, 1, 1, 3.5f, 1));
    EXPECT_TRUE(lot.isShownAtLevel(1, -5, 40, 2.0f, 0)) << "below the floor, clamped onto the lot";
    LotObject thing;
    // The object stands just above the upper floor at 3, and this is what lifts the first view
    // level to 1. The same lot without objects starts at 0.
    thing.position = {2, 2, 3.1f};
    lot.objects.push_back(thing);
    EXPECT_EQ(lot.initialViewLevel(), 1);
    EXPECT_EQ(test::editLot(4, 4, 2).initialViewLevel(), 0);
    EXPECT_EQ(test::editLot(4, 4, 2, 1).initialViewLevel(), 1);
    // A lot without a level 0 starts on a level it does have.
    EXPECT_EQ(test::editLot(4, 4, 1, -1).initialViewLevel(), -1);
}

TEST(LotColliders, FloorsLevelsAndWalls) {
    Lot one = test::editLot(4, 4);
    EXPECT_EQ(LotColliders(&one).levelAt({1, 1, 50}), 0) << "one level";

    Lot lot = test::editLot(4, 4, 2);
    // Only quarter 3 of tile (1, 1) has an upper floor, so the checks on level 1 below depend on
    // which quarter a point falls in.
    lot.setFloorQuarter(1, 1, 1, 3, 1);
    // The colliders keep the pointer and read the lot at each call: the walls set further down are
    // met by this same object. The lot has to outlive them.
    const LotColliders colliders(&lot);
    EXPECT_EQ(colliders.levelAt({1, 1, 2.995f}), 1) << "0.005 below the upper floor is on it";
    // The tolerance ends between the two heights: 0.005 below the floor still counts as on it,
    // 0.02 below does not.
    EXPECT_EQ(colliders.levelAt({1, 1, 2.98f}), 0);
    float height = -1;
    EXPECT_TRUE(colliders.floorHeightAt(0, 2.5f, 2.5f, height));
    EXPECT_FLOAT_EQ(height, 0);
    EXPECT_TRUE(colliders.floorHeightAt(1, 1.5f, 1.5f, height)) << "the tile's centre tests quarter 3";
    EXPECT_FLOAT_EQ(height, 3);
    EXPECT_FALSE(colliders.floorHeightAt(1, 1.1f, 1.5f, height)) << "quarter 0 has no floor";
    EXPECT_FALSE(colliders.floorHeightAt(0, -0.1f, 1, height));
    EXPECT_FALSE(colliders.floorHeightAt(2, 1, 1, height));

    // A wall along x at y = 2; a fence along y at x = 3.
    lot.walls = {LotWall{1, 0, 2, 0, 4, 2, 0, 1}, LotWall{2, 3, 0, 0, 3, 4, 0, 300}};
    fx::Float3 point{}, normal{};
    // The point is the centre of a body of radius 0.1 as it touches: 2 - 0.1 = 1.9. The normal
    // points back to the side the move came from.
    EXPECT_TRUE(colliders.hitWall({1, 1, 1}, {1, 3, 1}, 0.1f, point, normal));
    EXPECT_NEAR(point[1], 1.9f, 1e-5f);
    EXPECT_FLOAT_EQ(normal[1], -1);
    // With its radius the move reaches 1.5 + 0.1 = 1.6, short of the wall at 2.
    EXPECT_FALSE(colliders.hitWall({1, 1, 1}, {1, 1.5f, 1}, 0.1f, point, normal)) << "ends short of the wall";
    EXPECT_FALSE(colliders.hitWall({1, 1, 1}, {3, 1, 1}, 0.1f, point, normal)) << "parallel";
    EXPECT_FALSE(colliders.hitWall({1, 1, 1}, {1, 0, 1}, 0.1f, point, normal)) << "away";
    EXPECT_FALSE(colliders.hitWall({2, 1, 1}, {3.9f, 1, 1}, 0.1f, point, normal)) << "through the fence";
    // The start is 0.05 from the wall, already inside the radius. It is a hit at the start itself,
    // and the point is not pushed back to 1.9.
    EXPECT_TRUE(colliders.hitWall({1, 1.95f, 1}, {1, 1.96f, 1}, 0.1f, point, normal)) << "starting within reach";
    EXPECT_NEAR(point[1], 1.95f, 1e-5f);
}

// One door and one Tavi in the VM of a test lot. The callbacks give the door a fixed place and
// record the names of the animations it is told to play, so a test can see both the state and each
// change of it.
struct Doors {
    test::LotVm l = test::TestLot().open();
    vm::Object* door = nullptr;
    vm::Object* tavi = nullptr;
    LotDoors doors;
    std::vector<std::string> played;

    Doors() {
        door = &l.vm->allocateObjectId(0, test::kLotGroup, 0);
        tavi = &l.vm->allocateObjectId(0, test::kLotGroup, 0);
        tavi->person = std::make_unique<vm::PersonRecord>();
        doors.addDoor(door->id);
        doors.placementOf = [](int16_t) { return Xform{{}, {5, 5.5f, 0}}; };  // its centre at (5, 5)
        // The callback holds this object's address, so a Doors has to stay where it was built: a
        // copy would go on writing to the first one's list.
        doors.playAnimation = [this](int16_t, const std::string& name, double) { played.push_back(name); };
    }
    void at(float x, float y) { doors.update(*l.vm, {{x, y, 0}}, 0); }
    void routeThrough(bool routing) {
        // Only the flag says whether the route is being walked. The step through the door stays in
        // the route even with false, so a door that closes then does so because of the flag.
        tavi->routeActive = routing;
        tavi->route.emplace();
        vm::RouteStep step;
        step.portalObject = door->id;
        tavi->route->steps = {step};
    }
};

// Half a tile opens the door, two tiles close it, and at one tile it keeps the state it has.
// Without that band a Tavi standing at the limit would make it flip from frame to frame.
TEST(LotDoors, OpenForTavisNearOrRoutingAndHoldInTheDeadBand) {
    Doors d;
    d.at(6, 5);  // 1.0 away: the dead band
    EXPECT_EQ(d.doors.openCount(), 0u);
    d.at(5.5f, 5);  // 0.5 away, on the side the door faces away from
    EXPECT_EQ(d.doors.openCount(), 1u);
    d.at(6, 5);
    EXPECT_EQ(d.doors.openCount(), 1u) << "stays open in the dead band";
    d.at(7, 5);
    EXPECT_EQ(d.doors.openCount(), 0u);
    // Four updates played two animations: holding the door, open or closed, plays nothing.
    ASSERT_EQ(d.played.size(), 2u);
    EXPECT_EQ(d.played[0], "o-door-open-CW");
    // Closing turns the opposite way from the opening before it, so the door swings back along the
    // same path.
    EXPECT_EQ(d.played[1], "o-door-close-CCW");
    // From the opposite side of the door, the opening turns the other way.
    d.at(5, 4.5f);
    EXPECT_EQ(d.played.back(), "o-door-open-CCW");
    d.doors.update(*d.l.vm, {}, 0);
    EXPECT_EQ(d.doors.openCount(), 0u) << "no Tavis: closes";
}

// A Tavi routing through from afar opens the door and keeps it open until it is done.
TEST(LotDoors, ARoutingTaviKeepsTheDoorOpen) {
    Doors d;
    d.routeThrough(true);
    // The Tavi is about 21 tiles from the door, far past the closing distance, so only the route
    // can hold it open.
    for (int frame = 0; frame < 5; ++frame) d.at(20, 20);
    EXPECT_EQ(d.doors.openCount(), 1u);
    EXPECT_EQ(d.played.size(), 1u) << "opened once, not flipped every frame";
    d.routeThrough(false);
    d.at(20, 20);
    EXPECT_EQ(d.doors.openCount(), 0u);

    // A door its own trees animate is left to them.
    d.door->animation.startCount += 1;
    d.at(5, 5);
    EXPECT_EQ(d.doors.openCount(), 0u);
}

}  // namespace
}  // namespace qvt
