#include "vm/routing/placement_services.h"

#include <gtest/gtest.h>

#include "tests/vm/routing_fixture.h"

namespace qvt::vm::testing {
namespace {


constexpr uint16_t kMarkerType = 0xA6;

class PlacementServices : public RoutingWorld {
protected:
    void SetUp() override {
        resetFootprintCachesForTesting();
        routing_internal::resetRoutingSwitchesForTesting();
        TestLot lot = test::routingLot();
        lot.objectType(kLotGroup, kMarkerType, kRouteAheadMarkerGuid, kPortalAction);
        l = lot.open();
        vm().setWalkMap(WalkMap(8, 8, 1, 1));
    }
};

TEST_F(PlacementServices, FreeTileSpiralsOutInTheRoomFirst) {
    // Room 2 is the column x = 3; the object's own tile (3, 3) is taken by a person. The
    // spiral's first step is +x, then +y: in the room, +y comes first.
    struct Case {
        bool roomFull;  // every other tile of room 2 taken
        float x, y;
    } cases[] = {{false, 3.5f, 4.5f}, {true, 4.5f, 3.5f}};
    for (const Case& c : cases) {
        SetUp();
        for (int y = 0; y < 8; ++y) map().setRoom({3, y, 1}, 2);
        place(kTaviType, 3.5f, 3.5f);
        if (c.roomFull) {
            for (int y = 0; y < 8; ++y) {
                if (y != 3) place(kTaviType, 3.5f, float(y) + 0.5f);
            }
        }
        Object& mover = place(kChairType, 3.4f, 3.4f);
        mover.data[data::Container] = 5;
        ASSERT_TRUE(placeAtFreeTile(vm(), mover)) << c.roomFull;
        EXPECT_EQ(mover.x, c.x) << c.roomFull;
        EXPECT_EQ(mover.y, c.y) << c.roomFull;
        EXPECT_EQ(mover.data[data::Container], 0);
    }
    Object& outside = place(kChairType, -1, -1);
    EXPECT_FALSE(placeAtFreeTile(vm(), outside));
}

TEST_F(PlacementServices, PositionFreeOfPersons) {
    Object& self = place(kTaviType, 1.5f, 1.5f);
    Object& other = place(kTaviType, 4.0f, 4.0f);
    EXPECT_TRUE(positionFreeOfPersons(vm(), 1.5f, 1.5f, 1, self));
    EXPECT_FALSE(positionFreeOfPersons(vm(), 4.4f, 4.0f, 1, self));
    EXPECT_TRUE(positionFreeOfPersons(vm(), 4.6f, 4.0f, 1, self));
    other.data[data::Container] = self.id;  // carried: no longer in the way
    EXPECT_TRUE(positionFreeOfPersons(vm(), 4.4f, 4.0f, 1, self));
}

TEST_F(PlacementServices, PersonsListFollowsEveryTableChange) {
    Object& first = place(kTaviType, 1.5f, 1.5f);
    const int16_t firstId = first.id;
    EXPECT_EQ(vm().persons(), std::vector<int16_t>{firstId});
    // A person removed and an object made under its id keep the object count: the list
    // must still forget the person.
    vm().removeObject(firstId);
    Object& chair = vm().createObject(kLotGroup, kChairType, firstId);
    ASSERT_EQ(chair.id, firstId);
    EXPECT_TRUE(vm().persons().empty());
}

TEST_F(PlacementServices, MarkerGoesAheadInClearSight) {
    Object& tavi = place(kTaviType, 1.5f, 1.5f);
    const Route route = routeTo(6.5f, 1.5f);
    const int16_t marker = routeAheadMarker(vm(), tavi, route);
    ASSERT_NE(marker, 0);
    EXPECT_EQ(vm().objectById(marker)->guid(), kRouteAheadMarkerGuid);
    // From a length of 5: 2, 2.5, 3 and so on up to 5, the last point accepted.
    EXPECT_FLOAT_EQ(vm().objectById(marker)->x, 6.5f);
    // A wall across the way at x = 4 hides everything past it: the marker stays before it,
    // and the same marker is reused.
    map().addWall(1, 4, 0, 4, 8, false);
    EXPECT_EQ(routeAheadMarker(vm(), tavi, route), marker);
    EXPECT_LT(vm().objectById(marker)->x, 4.0f);
    EXPECT_FLOAT_EQ(vm().objectById(marker)->x, 3.5f);
    // Nothing accepted (the first point is behind the wall): the marker stays where it was.
    vm().placeObjectAt(tavi, 3.5f, 1.5f, 1);
    EXPECT_EQ(routeAheadMarker(vm(), tavi, routeTo(6.5f, 1.5f)), marker);
    EXPECT_FLOAT_EQ(vm().objectById(marker)->x, 3.5f);
}

TEST_F(PlacementServices, NoMarkerDefinitionNoMarker) {
    l = test::routingLot().open();
    vm().setWalkMap(WalkMap(8, 8, 1, 1));
    Object& tavi = place(kTaviType, 1.5f, 1.5f);
    EXPECT_EQ(routeAheadMarker(vm(), tavi, routeTo(5.5f, 1.5f)), 0);
}

}  // namespace
}  // namespace qvt::vm::testing
