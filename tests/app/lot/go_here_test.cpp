#include "app/lot/go_here.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene/matrix.h"
#include "tests/support/generated_lot.h"
#include "tests/vm/vm_fixture.h"
#include "vm/records/walk_map.h"

namespace qvt {
namespace {

simd_float3 towards(simd_float3 from, simd_float3 to) {
    return m4::normalise(m4::sub(to, from));
}

// An 8 by 8 lot of two storeys: the ground floored everywhere, the upper storey over the
// west half only.
class GoHere : public ::testing::Test {
protected:
    Lot lot = test::plainLot(8, 8, 2);
    vm::WalkMap map{8, 8, 1, 2};
    GoHereSearch search;
    const simd_float3 eye{4.5f, -6, 10};

    void SetUp() override {
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) {
                map.setFloor({x, y, 1}, 1);
                map.setFloor({x, y, 2}, x < 4 ? 1 : 0);
            }
        search.walkMap = &map;
        search.lot = &lot;
        search.floorHeight = [this](int level, float x, float y) { return lot.heightAt(level - 1, x, y); };
    }
    GoHereTarget at(simd_float3 point, int visibleLevel, bool forGoHere = true) {
        search.visibleLevel = visibleLevel;
        return goHereTarget(search, eye, towards(eye, point), forGoHere);
    }
};

TEST_F(GoHere, TheFirstFloorTheRayMeetsFromTheLevelInViewDown) {
    const GoHereTarget ground = at({5.5f, 3.5f, 0}, 0);
    ASSERT_TRUE(ground.found);
    EXPECT_NEAR(ground.x, 5.5f, 1e-4f);
    EXPECT_NEAR(ground.y, 3.5f, 1e-4f);
    EXPECT_EQ(ground.level, 1);
    EXPECT_GT(ground.t, 0);

    // With the upper storey in view, the ray stops on its floor, 3 up ...
    const GoHereTarget upper = at({1.5f, 3.5f, 3}, 1);
    ASSERT_TRUE(upper.found);
    EXPECT_EQ(upper.level, 2);
    EXPECT_NEAR(upper.x, 1.5f, 1e-4f);
    // ... and where it has no floor, on the ground below; all levels start at the top.
    EXPECT_EQ(at({5.5f, 3.5f, 3}, 1).level, 1);
    EXPECT_EQ(at({1.5f, 3.5f, 3}, INT_MAX).level, 2);

    // The view cuts the upper storey away: its floor is passed over for the ground's.
    search.shownLevel = [](int level) { return level - 1; };
    const GoHereTarget cut = at({1.5f, 3.5f, 3}, 1);
    ASSERT_TRUE(cut.found);
    EXPECT_EQ(cut.level, 1);
}

TEST_F(GoHere, NoTarget) {
    search.visibleLevel = 0;
    EXPECT_FALSE(goHereTarget(search, eye, {1, 0, 0.000005f}, true).found);  // along the floor
    EXPECT_FALSE(goHereTarget(search, eye, {0, 0.5f, 0.866f}, true).found);  // up, away from it
    EXPECT_FALSE(at({4.5f, 20, 0}, 0).found);                                 // off the lot
    map.setFloor({5, 3, 1}, 0);
    EXPECT_FALSE(at({5.5f, 3.5f, 0}, 0).found);  // no floor
    search.walkMap = nullptr;
    EXPECT_FALSE(at({2.5f, 3.5f, 0}, 0).found);
}

TEST_F(GoHere, ADiagonalWallStopsAGoHereButNotAPick) {
    map.addWall(1, 5, 3, 6, 4, false);
    EXPECT_FALSE(at({5.5f, 3.5f, 0}, 0, true).found);
    EXPECT_TRUE(at({5.5f, 3.5f, 0}, 0, false).found);
}

class TopPlaced : public ::testing::Test {
protected:
    test::LotVm lot = openLot();
    static test::LotVm openLot() {
        vm::testing::BhavAssembler main("Main");
        main.expression(test::Operand::temp(0), test::op::Assign, test::Operand::literal(1), test::Target::returnTrue(),
                        test::Target::returnTrue());
        return vm::testing::lotWithMain(main).open();
    }
    vm::Object& make(int16_t id, float x, int16_t container) {
        vm::Object& object = lot.vm->createObject(test::kLotGroup, vm::testing::kObjectType, id);
        object.x = x;
        object.y = x;
        object.data[vm::data::Container] = container;
        return object;
    }
};

TEST_F(TopPlaced, TheContainerChainToAnObjectOnATile) {
    make(1, 2.5f, 0);
    make(2, -1, 1);
    make(3, -1, 2);
    make(4, -1, 4);  // holds itself
    const PlacedObject carried = topPlacedObject(*lot.vm, 3);
    ASSERT_TRUE(carried.found);
    EXPECT_EQ(carried.object->id, 1);
    EXPECT_TRUE(topPlacedObject(*lot.vm, 1).found);
    EXPECT_FALSE(topPlacedObject(*lot.vm, 4).found);
    EXPECT_EQ(topPlacedObject(*lot.vm, 4).object->id, 4);
    EXPECT_FALSE(topPlacedObject(*lot.vm, 99).found);
    EXPECT_EQ(topPlacedObject(*lot.vm, 99).object, nullptr);

    // Nine links down from the placed one: past the eighth link, not found.
    for (int16_t id = 10; id < 19; ++id) make(id, -1, static_cast<int16_t>(id == 10 ? 1 : id - 1));
    EXPECT_TRUE(topPlacedObject(*lot.vm, 16).found);
    EXPECT_FALSE(topPlacedObject(*lot.vm, 17).found);
}

}  // namespace
}  // namespace qvt
