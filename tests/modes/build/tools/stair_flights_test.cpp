// Modular flights found from any piece, sold whole and undone, their railings put on and
// taken off; the walk map's ramps of modular flights; the floor opened over a catalog
// staircase.
#include <gtest/gtest.h>

#include <algorithm>

#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/stair_flights.h"
#include "modes/rules/placement.h"
#include "tests/modes/build/tools/stairs_fixture.h"
#include "vm/object.h"

namespace qvt {
namespace {

using test::StairsTest;

// collectStairFlight answers the steps from head to foot, then placeholders and landings together
// by rising id, so comparing with this checks the order too.
std::vector<int16_t> expectedFlight(const StairsTest::Flight& f) {
    std::vector<int16_t> ids = f.steps;
    std::vector<int16_t> rest = f.placeholders;
    rest.push_back(f.topLanding);
    rest.push_back(f.bottomLanding);
    std::sort(rest.begin(), rest.end());
    ids.insert(ids.end(), rest.begin(), rest.end());
    return ids;
}

TEST_F(StairsTest, AnyPieceCollectsTheSameFlightStepsFirst) {
    const Flight f = handFlight(2, 5, 4, 16);
    const std::vector<int16_t> whole = expectedFlight(f);
    // Sixteen steps, a placeholder for every four of them and two landings: 16 + 4 + 2 = 22.
    ASSERT_EQ(whole.size(), 22u);
    for (const int16_t clicked : {f.topLanding, f.bottomLanding, f.placeholders[1], f.steps[0], f.steps[7],
                                  f.steps[15]})
        EXPECT_EQ(builder->collectStairFlight(clicked), whole) << clicked;

    const vm::Object& lone = place(test::kStairStub, 9.5f, 9.5f);
    EXPECT_EQ(builder->collectStairFlight(lone.id), std::vector<int16_t>{lone.id});
    EXPECT_TRUE(builder->collectStairFlight(place(test::kStairChair, 1.5f, 1.5f).id).empty());
    vm::Object& parked = place(test::kStairStep, -1, -1);
    EXPECT_TRUE(builder->collectStairFlight(parked.id).empty());
    EXPECT_TRUE(builder->collectStairFlight(999).empty());
}

TEST_F(StairsTest, LinksThatLoopAreWalkedOnce) {
    // Each step names the other as next and previous, so the walk never meets the -1 that ends a
    // flight. It has to stop at a piece already taken.
    vm::Object& a = place(test::kStairStep, 3.25f, 3.5f);
    vm::Object& b = place(test::kStairStep, 3.5f, 3.5f);
    a.data[kStairNextWord] = b.id;
    a.data[kStairPreviousWord] = b.id;
    b.data[kStairNextWord] = a.id;
    b.data[kStairPreviousWord] = a.id;
    const std::vector<int16_t> flight = builder->collectStairFlight(a.id);
    ASSERT_EQ(flight.size(), 2u);
    EXPECT_NE(flight[0], flight[1]);
}

TEST_F(StairsTest, SellingAFlightRefundsStepsAndRailingsAndUndoPutsItBack) {
    const Flight f = handFlight(2, 5, 4, 16);
    // handFlight gives every step state 1, no railing, so these two changes make three railing
    // sides in the whole flight.
    vm.objectById(f.steps[3])->attributes[0] = 4;  // both sides: twice the railing price
    vm.objectById(f.steps[4])->attributes[0] = 2;  // one side
    const float altitude = vm.objectById(f.steps[9])->altitude;
    const BuildEditResult sold = builder->sellModularStairs(f.steps[9]);
    ASSERT_TRUE(sold.ok) << sold.message;
    // Each step is worth 25, so 16 refund 400, and three railing sides add 3 * 10. A refund is a
    // negative cost: the funds rise from 5000 to 5430.
    EXPECT_EQ(sold.cost, -(400 + 3 * 10));
    EXPECT_EQ(sold.count, 22);
    EXPECT_EQ(sold.message, "a flight of 22 objects sold for \xC2\xA7" "430");
    EXPECT_EQ(funds(), 5430);
    // A sold piece keeps its object and id and is moved to a negative x, so undo can bring back
    // the same ids and links.
    for (const int16_t id : expectedFlight(f)) EXPECT_LT(vm.objectById(id)->x, 0) << id;

    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(funds(), 5000);
    const vm::Object& back = *vm.objectById(f.steps[9]);
    EXPECT_GE(back.x, 0);
    EXPECT_FLOAT_EQ(back.altitude, altitude) << "each piece returns to its own height";
    EXPECT_EQ(back.level, 1);
    EXPECT_EQ(builder->collectStairFlight(f.topLanding), expectedFlight(f));
    ASSERT_TRUE(builder->redo());
    EXPECT_EQ(funds(), 5430);
    EXPECT_LT(vm.objectById(f.steps[0])->x, 0);

    const BuildEditResult none = builder->sellModularStairs(place(test::kStairChair, 1.5f, 1.5f).id);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.message, "no modular stairs there");
}

TEST_F(StairsTest, RailingsGoOnAndComeOffSideBySide) {
    const Flight f = handFlight(2, 5, 4, 4);
    // Railing states as the steps hold them: 1 is none, 2 side 0, 3 side 1 and 4 both sides.
    for (const int16_t id : f.steps) vm.objectById(id)->attributes[0] = 2;  // side 0 on every step
    auto states = [&] {
        std::vector<int> s;
        for (const int16_t id : f.steps) s.push_back(vm.objectById(id)->attributes[0]);
        return s;
    };

    // Clicking a landing changes the whole flight. Side 1 joins side 0, so 2 becomes 4 on four
    // steps at 10 each.
    const BuildEditResult on = builder->setRailing(f.topLanding, 1, false);
    ASSERT_TRUE(on.ok) << on.message;
    EXPECT_EQ(on.message, "railing put on 4 steps for \xC2\xA7" "40");
    EXPECT_EQ(states(), (std::vector<int>{4, 4, 4, 4}));
    EXPECT_EQ(funds(), 4960);

    const BuildEditResult again = builder->setRailing(f.steps[1], 0, false);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.cost, 0);
    EXPECT_EQ(again.message, "the railing is there already");

    const BuildEditResult off = builder->setRailing(f.steps[2], 0, true);
    ASSERT_TRUE(off.ok);
    EXPECT_EQ(off.cost, -40);
    EXPECT_EQ(off.message, "railing taken off 4 steps for \xC2\xA7" "40");
    EXPECT_EQ(states(), (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(builder->setRailing(f.steps[2], 0, true).message, "no railing on that side");

    // Two undos reach the start, because the calls that found nothing to change left no entry in
    // the history.
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(states(), (std::vector<int>{4, 4, 4, 4}));
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(states(), (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(funds(), 5000);
    ASSERT_TRUE(builder->redo());
    EXPECT_EQ(states(), (std::vector<int>{4, 4, 4, 4}));

    // One short of the 40 for four steps. The refusal comes before any step changes, so the flight
    // is not left with half a railing.
    setFunds(39);
    for (const int16_t id : f.steps) vm.objectById(id)->attributes[0] = 1;
    const BuildEditResult poor = builder->setRailing(f.steps[0], 0, false);
    EXPECT_FALSE(poor.ok);
    EXPECT_EQ(poor.errorCode, 22);
    EXPECT_EQ(poor.message, "not enough money (\xC2\xA7" "40)");
    EXPECT_EQ(states(), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(StairsTest, RailingsOfAPlainStairAndOfWhatTakesNone) {
    // A type-10 stair outside any flight whose function answers 0 has both railings.
    vm::Object& plain = place(test::kPlainStair, 4.5f, 4.5f);
    plain.attributes[0] = 0;
    const BuildEditResult off = builder->setRailing(plain.id, 1, true);
    ASSERT_TRUE(off.ok);
    // The answer 0 is treated like state 4, so taking side 1 off leaves side 0, state 2.
    EXPECT_EQ(plain.attributes[0], 2);
    EXPECT_EQ(builder->setRailing(place(test::kStairChair, 1.5f, 1.5f).id, 0, false).message, "no staircase there");
    EXPECT_EQ(builder->setRailing(place(test::kStairStub, 9.5f, 9.5f).id, 0, false).message, "no staircase there")
        << "a landing alone takes no railing";
    EXPECT_EQ(builder->setRailing(777, 0, false).message, "no staircase there");
}

TEST_F(StairsTest, AFlightOneStoreyHighGivesOneRamp) {
    const Flight f = handFlight(2, 5, 4, 16);
    const std::vector<vm::WalkMap::Ramp> ramps = modularStairRamps(vm, house);
    ASSERT_EQ(ramps.size(), 1u);
    const vm::WalkMap::Ramp& r = ramps[0];
    // The flight starts at the top tile's edge, x = 3.0, and 16 steps of a quarter tile bring its
    // foot to 7.0. The landing's centre is at 7.5, hence tile 7. The ramp points from foot to
    // head, so dirX is -1, and it rises 16 * 0.1875 = 3.0.
    EXPECT_EQ(r.steps, 16);
    EXPECT_EQ((std::array{r.topX, r.topY, r.topLevel}), (std::array{2, 5, 2}));
    EXPECT_EQ((std::array{r.bottomX, r.bottomY, r.bottomLevel}), (std::array{7, 5, 1})) << "the landing tile";
    EXPECT_FLOAT_EQ(r.topHeight - r.bottomHeight, 3.0f);
    EXPECT_FLOAT_EQ(r.dirX, -1);
    EXPECT_FLOAT_EQ(r.startX, 7.0f);
    EXPECT_EQ(r.facing, vm::dirOfVector(-1, 0));

    // The builder's rebuild marks it on the walk map.
    builder->applyPending();
    ASSERT_EQ(vm.walkMap->ramps().size(), 1u);
    EXPECT_EQ(vm.walkMap->ramps()[0].steps, 16);

    // A broken middle link never reaches the End piece.
    vm.objectById(f.steps[8])->data[kStairNextWord] = 999;
    EXPECT_TRUE(modularStairRamps(vm, house).empty());
}

TEST_F(StairsTest, FlightsThatAreNotOneStoreyAlongAnAxisGiveNoRamp) {
    const Flight f = handFlight(2, 5, 4, 16);
    vm::Object& head = *vm.objectById(f.steps[0]);
    // One property is spoiled at a time and put back before the next, so each empty result has one
    // cause. Direction 4 lies along x, 3 is a diagonal.
    head.data[vm::data::Facing] = 3;
    EXPECT_TRUE(modularStairRamps(vm, house).empty()) << "a diagonal facing";
    head.data[vm::data::Facing] = 4;
    head.level = 3;
    EXPECT_TRUE(modularStairRamps(vm, house).empty()) << "two storeys";
    head.level = 2;
    vm::Object& foot = *vm.objectById(f.steps[15]);
    // 1e30 lies outside the range of int32_t, and converting it to a tile number would be
    // undefined behaviour in C++.
    foot.x = 1e30f;
    EXPECT_TRUE(modularStairRamps(vm, house).empty()) << "a foot far off the lot";
}

TEST_F(StairsTest, APieceStandsAtItsAltitudeOrOnItsFloor) {
    // place leaves the altitude at -1000, which counts as none, so the floor's 3.0 is used. A set
    // altitude wins over it.
    vm::Object& piece = place(test::kStairStep, 2.5f, 2.5f, 2);
    EXPECT_FLOAT_EQ(stairPieceHeight(house, piece), 3.0f);
    piece.altitude = 1.25f;
    EXPECT_FLOAT_EQ(stairPieceHeight(house, piece), 1.25f);
    piece.altitude = -1000.0f;
    piece.level = 9;
    EXPECT_FLOAT_EQ(stairPieceHeight(house, piece), 0.0f) << "no such level";
}

TEST_F(StairsTest, TheFloorOverACatalogStaircaseOpens) {
    vm::Object& low = place(test::kCatalogStairLow, 3.5f, 4.5f);
    vm::Object& pad = place(test::kCatalogLowPad, 3.5f, 3.5f);
    vm::Object& other = place(test::kCatalogStairLow, 3.5f, 5.5f);
    // Pad and second low step both name the first as their lead, which makes the three one
    // staircase.
    pad.data[vm::data::MultiTileLead] = low.id;
    other.data[vm::data::MultiTileLead] = low.id;
    EXPECT_EQ(builder->openFloorOverStairs(low.id).message, "no floor over the stairs");
    EXPECT_EQ(builder->undoCount(), 0u);

    // The end corner is left out, so tiles (3, 3), (3, 4) and (3, 5) get floor. With one quarter
    // taken from (3, 5), the tiles over the two low steps have 4 + 3 = 7 to open.
    floorTiles(1, 3, 3, 4, 6);
    house.setFloorQuarter(1, 3, 5, 2, 0);
    const BuildEditResult opened = builder->openFloorOverStairs(low.id);
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(opened.count, 7);
    EXPECT_EQ(opened.message, "7 quarter tiles of floor opened over the stairs");
    EXPECT_EQ(house.tileQuarters(1, 3, 4)[0], 0);
    EXPECT_EQ(house.tileQuarters(1, 3, 3)[0], 1) << "the pad's tile keeps its floor";
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(house.tileQuarters(1, 3, 4)[0], 1);
}

}  // namespace
}  // namespace qvt
