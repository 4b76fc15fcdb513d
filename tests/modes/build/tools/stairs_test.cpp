// The straight-stairs tool: a flight of pieces from the plan, charged per step, its floors
// opened and its ramp on the walk map; refused for money, undone whole, and taken back
// piece by piece when a part does not go in.
#include <gtest/gtest.h>

#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/stair_flights.h"
#include "tests/modes/build/tools/stairs_fixture.h"
#include "vm/object.h"

namespace qvt {
namespace {

using Point = std::optional<std::pair<float, float>>;

class StraightStairs : public test::StairsTest {
protected:
    void SetUp() override {
        StairsTest::SetUp();
        floorTiles(1, 2, 5, 8, 6);  // the upper storey over the whole flight
    }
    BuildEditResult build(float distance, const ModularStairsEntry& set = test::pricedStairSet(), bool whole = false) {
        return builder->placeStairs(set, {2, 5, 2}, 4, Point{std::pair{2.5f + distance, 5.5f}}, whole);
    }
    std::vector<const vm::Object*> onLot() const {
        std::vector<const vm::Object*> out;
        for (const auto& [id, o] : vm.objects)
            if (o && o->x >= 0 && o->y >= 0) out.push_back(o.get());
        return out;
    }
};

TEST_F(StraightStairs, SixteenStepsAreTwentyTwoObjectsForFourHundred) {
    const BuildEditResult r = build(4.5f);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.cost, 400);
    EXPECT_EQ(r.count, 16);
    EXPECT_EQ(r.message, "16 steps of Demo from (2,5) level 2 down to level 1 for \xC2\xA7" "400 (22 objects, 0 ground "
                         "points moved)");
    EXPECT_EQ(funds(), 4600);
    EXPECT_EQ(onLot().size(), 22u);

    // The chain from the top step down: its pieces, levels, heights and links.
    const std::vector<int16_t> flight = builder->collectStairFlight(builder->undoStack.back().added[0].id);
    ASSERT_EQ(flight.size(), 22u);
    for (int i = 0; i < 16; ++i) {
        const vm::Object& step = *vm.objectById(flight[size_t(i)]);
        const uint16_t type = i == 0 ? test::kStairTop : i == 15 ? test::kStairEnd : test::kStairStep;
        EXPECT_EQ(step.instance, type) << i;
        EXPECT_EQ(step.level, i == 0 ? 2 : 1) << i;
        EXPECT_FLOAT_EQ(step.altitude, 3.0f - float(i + 1) * 0.1875f) << i;
        EXPECT_FLOAT_EQ(step.x, 3.0f + float(i + 1) * 0.25f) << i;
        EXPECT_EQ(step.data[41], 25);
        EXPECT_EQ(step.data[kStairNextWord], i < 15 ? flight[size_t(i + 1)] : -1);
        EXPECT_EQ(step.data[kStairPreviousWord], i > 0 ? flight[size_t(i - 1)] : -1);
    }
    int placeholders = 0;
    for (const vm::Object* o : onLot())
        if (o->instance == test::kStairCutout) {
            ++placeholders;
            EXPECT_EQ(o->level, 2);
        }
    EXPECT_EQ(placeholders, 4);
    // The floor above the steps is open, the top tile's kept; the walk map climbs the flight.
    for (uint32_t x = 3; x <= 6; ++x) EXPECT_EQ(house.tileQuarters(1, x, 5)[0], 0) << x;
    EXPECT_NE(house.tileQuarters(1, 2, 5)[0], 0);
    EXPECT_NE(house.tileQuarters(1, 7, 5)[0], 0);
    ASSERT_EQ(vm.walkMap->ramps().size(), 1u);
    EXPECT_EQ(vm.walkMap->ramps()[0].topX, 2);
    EXPECT_EQ(vm.walkMap->ramps()[0].bottomX, 7);

    ASSERT_TRUE(builder->undo());
    EXPECT_TRUE(onLot().empty());
    EXPECT_EQ(funds(), 5000);
    EXPECT_NE(house.tileQuarters(1, 4, 5)[0], 0);
    EXPECT_TRUE(vm.walkMap->ramps().empty());
    ASSERT_TRUE(builder->redo());
    EXPECT_EQ(onLot().size(), 22u);
    EXPECT_EQ(vm.walkMap->ramps().size(), 1u);
}

TEST_F(StraightStairs, APlanThatFailsOrMoneyShortChangesNothing) {
    const LotArchitecture start = builder->snapshot();
    const BuildEditResult diagonal = builder->placeStairs(test::pricedStairSet(), {2, 5, 2}, 4,
                                                          Point{std::pair{2.9f, 5.5f}}, false);
    EXPECT_FALSE(diagonal.ok);
    EXPECT_EQ(diagonal.errorCode, 120);
    EXPECT_EQ(diagonal.message, "cannot place the stairs (error 0x78)");
    EXPECT_EQ(builder->placeStairs(test::pricedStairSet(), {2, 5, 2}, 5, std::nullopt, false).message,
              "cannot place the stairs (error 0x71)");

    setFunds(399);
    const BuildEditResult poor = build(4.5f);
    EXPECT_FALSE(poor.ok);
    EXPECT_EQ(poor.errorCode, 22);
    EXPECT_EQ(poor.cost, 0);
    EXPECT_EQ(poor.message, "not enough money (\xC2\xA7" "400)");
    EXPECT_EQ(funds(), 399);
    EXPECT_TRUE(onLot().empty());
    EXPECT_EQ(builder->snapshot(), start);
    EXPECT_EQ(builder->undoCount(), 0u);
}

TEST_F(StraightStairs, OneStepAndALastStepOfTheMiddleKind) {
    flatLevel(0, 3.0f - 0.1875f);
    const BuildEditResult one = build(0.7f);
    ASSERT_TRUE(one.ok) << one.message;
    EXPECT_EQ(one.count, 1);
    int tops = 0, others = 0;
    for (const vm::Object* o : onLot()) (o->instance == test::kStairTop ? tops : others) += 1;
    EXPECT_EQ(tops, 1);
    EXPECT_EQ(others, 2) << "the two landings";
    ASSERT_TRUE(builder->undo());

    ModularStairsEntry set = test::pricedStairSet();
    set.bottomStepGuid = 0;
    // Ground 0.75 under the storey: a platform, whose floor a step may not run into.
    flatLevel(0, 3.0f - 4 * 0.1875f);
    EXPECT_EQ(build(1.5f, set).errorCode, 120);
    for (int q = 0; q < 4; ++q) house.setFloorQuarter(1, 3, 5, q, 0);
    ASSERT_TRUE(build(1.5f, set).ok);
    int ends = 0, steps = 0;
    for (const vm::Object* o : onLot()) {
        ends += o->instance == test::kStairEnd;
        steps += o->instance == test::kStairStep;
    }
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(steps, 3);
}

TEST_F(StraightStairs, APartThatDoesNotGoInTakesTheWholeFlightBack) {
    // Hills beside the steps make the flight move ground before it places anything.
    for (int32_t y = 4; y <= 7; ++y) house.elevations[size_t(5) * 13 + size_t(y)] = 2.0f;
    const LotArchitecture start = builder->snapshot();
    // Leave ids for the top landing, four steps and a placeholder, none for the bottom landing.
    while (vm.objects.size() < size_t(32767 - 6)) vm.allocateObjectId(0, test::kLotGroup, 0).x = -1;
    const size_t before = vm.objects.size();
    const BuildEditResult r = build(1.5f);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorCode, 113);
    EXPECT_EQ(r.cost, 0);
    EXPECT_EQ(r.message, "cannot place the stairs: a part does not go there");
    EXPECT_EQ(vm.objects.size(), before) << "every piece placed is gone again";
    EXPECT_EQ(builder->snapshot(), start) << "ground and floors as they were";
    EXPECT_EQ(funds(), 5000);
    EXPECT_EQ(builder->undoCount(), 0u);
}

TEST_F(StraightStairs, AStepWithoutADefinitionStopsTheFlight) {
    const LotArchitecture start = builder->snapshot();
    ModularStairsEntry missing = test::pricedStairSet();
    missing.stepGuid = 0x12345678;
    const BuildEditResult r = build(4.5f, missing);
    EXPECT_EQ(r.errorCode, 116) << r.message;
    EXPECT_TRUE(onLot().empty());
    EXPECT_EQ(builder->snapshot(), start);
    missing.topStepGuid = 0;
    EXPECT_EQ(build(4.5f, missing).errorCode, 115);
}

}  // namespace
}  // namespace qvt
