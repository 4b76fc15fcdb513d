// Buy mode on the demo's lot: entering and leaving, holding, buying, moving, turning,
// selling, undo and redo, and what the player is told when something cannot be done.
#include "modes/buy/buy_mode.h"

#include <gtest/gtest.h>

#include <climits>

#include "modes/rules/lot_value.h"
#include "modes/rules/placement.h"
#include "tests/modes/buy/buy_fixture.h"

namespace qvt {
namespace {

using test::BuyFixture;

TEST(BuyMoney, GroupsOfThreeAndTheSign) {
    const struct {
        int64_t amount;
        const char* text;
    } rows[] = {{0, "§0"},           {1000, "§1.000"}, {-1, "-§1"}, {-500, "-§500"}, {1234567, "§1.234.567"},
                {-15, "-§15"},       {999, "§999"},    {INT32_MIN, "-§2.147.483.648"},
                {INT32_MAX, "§2.147.483.647"}};
    for (const auto& row : rows) {
        EXPECT_EQ(formatBuyMoney(row.amount), row.text) << row.amount;
        EXPECT_EQ(formatDesignCost(row.amount), row.text);
    }
}

TEST_F(BuyFixture, EnteringPausesAndLeavingRestoresThePauseWord) {
    ASSERT_TRUE(buy_->uiReady());
    vm().globals[vm::global::Paused] = 0;
    testing::internal::CaptureStdout();
    buy_->enter();
    EXPECT_EQ(vm().globals[vm::global::Paused], 1);
    EXPECT_TRUE(buy_->active());
    EXPECT_EQ(buy_->lastMessage(), "entered (3 catalog items, funds §20.000)");
    EXPECT_EQ(buy_->level(), 1);
    buy_->leave();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(vm().globals[vm::global::Paused], 0);
    EXPECT_FALSE(buy_->active());
    EXPECT_NE(out.find("quolvet: buy mode: entered (3 catalog items, funds §20.000)\n"), std::string::npos);
    EXPECT_NE(out.find("quolvet: buy mode: left\n"), std::string::npos);
    // Inactive, it answers nothing.
    EXPECT_FALSE(buy_->pressOnLot({0, 0}, above(3, 2), kDown));
    EXPECT_FALSE(buy_->changeLevel(1));
    EXPECT_FALSE(buy_->elementBounds(0xCC607031, 0));
}

TEST_F(BuyFixture, BuyingChargesTheHouseholdAndUndoParksAndRefunds) {
    buy_->enter();
    const size_t objects = vm().objectCount;
    ASSERT_TRUE(buy_->holdNew(entry(demo::kChairGuid)));
    EXPECT_EQ(buy_->lastMessage(), "holding Cadeira Demo (§150)");
    const int16_t chair = buy_->heldId();
    ASSERT_TRUE(buy_->placeHeld(3, 2, 0));
    EXPECT_EQ(buy_->lastMessage(), "bought Cadeira Demo as object " + std::to_string(chair) +
                                       " at (3, 2) facing 0 for §150; funds §19.850");
    EXPECT_EQ(buy_->heldId(), 0);
    EXPECT_EQ(vm().householdFunds(), demo::kFamilyFunds - demo::kChairPrice);
    EXPECT_EQ(vm().objectCount, objects + 1);
    EXPECT_TRUE(lastSound("ui_object_plop"));
    ASSERT_EQ(buy_->undoList().size(), 1u);

    ASSERT_TRUE(buy_->undo());
    EXPECT_EQ(buy_->lastMessage(), "undone; funds §20.000");
    EXPECT_LT(vm().objectById(chair)->x, 0) << "parked off the lot";
    ASSERT_TRUE(buy_->redo());
    EXPECT_EQ(vm().objectById(chair)->x, 3.5f);
    EXPECT_EQ(vm().householdFunds(), demo::kFamilyFunds - demo::kChairPrice);
    ASSERT_TRUE(buy_->undo());
    EXPECT_FALSE(buy_->undo()) << "an empty list answers false";
    // Leaving deletes what only a redo could bring back.
    buy_->leave();
    EXPECT_EQ(vm().objectById(chair), nullptr);
    EXPECT_EQ(vm().objectCount, objects);
    EXPECT_EQ(vm().householdFunds(), demo::kFamilyFunds);
}

TEST_F(BuyFixture, SellingBoughtObjectsRefundsTheirPriceAndOlderOnesTheirValue) {
    buy_->enter();
    ASSERT_TRUE(buy_->holdNew(entry(demo::kChairGuid)));
    const int16_t chair = buy_->heldId();
    ASSERT_TRUE(buy_->placeHeld(3, 2, 0));
    // Bought in this visit: its full price back, its history gone.
    ASSERT_TRUE(buy_->pickUp(chair));
    ASSERT_TRUE(buy_->sellHeld());
    EXPECT_EQ(buy_->lastMessage(), "returned object " + std::to_string(chair) + " for its full price; funds §20.000");
    EXPECT_TRUE(buy_->undoList().empty());
    EXPECT_EQ(vm().objectById(chair), nullptr);

    // The lamp that stood there: its value back, undone and redone.
    const int32_t value = placement::refundValue(vm(), demo::kLampId);
    ASSERT_TRUE(buy_->pickUp(demo::kLampId));
    EXPECT_TRUE(lastSound("ui_object_pickup"));
    ASSERT_TRUE(buy_->sellHeld());
    EXPECT_EQ(buy_->lastMessage(), "sold object 6 for " + formatBuyMoney(value) + "; funds " +
                                       formatBuyMoney(demo::kFamilyFunds + value));
    EXPECT_TRUE(lastSound("ui_object_sell"));
    EXPECT_LT(vm().objectById(demo::kLampId)->x, 0);
    ASSERT_TRUE(buy_->undo());
    EXPECT_EQ(vm().householdFunds(), demo::kFamilyFunds) << "the refund taken back";
    EXPECT_GE(vm().objectById(demo::kLampId)->x, 0);
    ASSERT_TRUE(buy_->redo());
    EXPECT_EQ(vm().householdFunds(), demo::kFamilyFunds + value);
    // Leaving takes the sold lamp out of play.
    buy_->leave();
    EXPECT_EQ(vm().objectById(demo::kLampId), nullptr);
}

TEST_F(BuyFixture, AFailedPlacementKeepsTheObjectHeldAndSaysWhy) {
    buy_->enter();
    ASSERT_TRUE(buy_->holdNew(entry(demo::kChairGuid)));
    const size_t undo = buy_->undoList().size();
    EXPECT_FALSE(buy_->placeHeld(5, 7, 4)) << "facing the room's wall";
    EXPECT_EQ(buy_->lastMessage(), "cannot place at (5, 7, level 1): H\xC3\xA1 uma parede na frente. (no wall allowed in front)");
    EXPECT_TRUE(lastSound("ui_error"));
    // Every code with the table's own message for it.
    EXPECT_FALSE(buy_->placeHeld(7, 1, 0));
    EXPECT_EQ(buy_->lastMessage(), "cannot place at (7, 1, level 1): over a pool");
    EXPECT_NE(buy_->heldId(), 0);
    EXPECT_EQ(buy_->undoList().size(), undo);
    // Too dear: the lamp costs more than the family has.
    ASSERT_TRUE(buy_->holdNew(entry(demo::kLampGuid)));
    EXPECT_FALSE(buy_->placeHeld(3, 2, 0));
    EXPECT_EQ(buy_->lastMessage(), "not bought: not enough funds");
    EXPECT_NE(buy_->heldId(), 0);
    buy_->leave();
}

TEST_F(BuyFixture, PressDragAndReleaseMoveWhatTheHandTakes) {
    buy_->enter();
    // A press on the lot's chair picks it up; a drag two tiles on and the release put it there.
    ASSERT_TRUE(buy_->pressOnLot({0, 0}, above(4, 3), kDown));
    EXPECT_EQ(buy_->heldId(), demo::kChairId);
    EXPECT_TRUE(buy_->pressPicked());
    buy_->dragOnLot(above(4, 5), kDown);
    EXPECT_TRUE(buy_->releaseOnLot());
    EXPECT_EQ(buy_->lastMessage(), "moved object 2");
    EXPECT_EQ(vm().objectById(demo::kChairId)->y, 5.5f);
    ASSERT_TRUE(buy_->undo());
    EXPECT_EQ(vm().objectById(demo::kChairId)->y, 3.5f) << "back where it stood";
    ASSERT_TRUE(buy_->redo());
    EXPECT_EQ(vm().objectById(demo::kChairId)->y, 5.5f);

    // Released on the same tile it stays held, following the pointer; a press while
    // holding fixes the tile and a drag turns it among the four straight facings.
    ASSERT_TRUE(buy_->pressOnLot({0, 0}, above(4, 5), kDown));
    EXPECT_FALSE(buy_->releaseOnLot());
    EXPECT_EQ(buy_->heldId(), demo::kChairId);
    buy_->hoverOnLot(above(3, 2), kDown);
    ASSERT_TRUE(buy_->lastTest().ok) << buy_->lastTest().reason;
    ASSERT_TRUE(buy_->pressOnLot({0, 0}, above(3, 2), kDown));
    const int facing = buy_->facing();
    buy_->dragOnLot({3.5f, 2.8f, 20}, kDown);  // less than half a tile from the centre
    EXPECT_EQ(buy_->facing(), facing);
    EXPECT_FALSE(buy_->rotated());
    buy_->dragOnLot({3.5f, 4.5f, 20}, kDown);  // towards +y
    EXPECT_EQ(buy_->facing(), 2);
    buy_->dragOnLot({5.5f, 2.5f, 20}, kDown);  // towards +x
    EXPECT_EQ(buy_->facing(), 4);
    EXPECT_TRUE(buy_->rotated());
    EXPECT_TRUE(buy_->releaseOnLot());
    EXPECT_EQ(vm().objectById(demo::kChairId)->x, 3.5f);
    EXPECT_EQ(vm().objectById(demo::kChairId)->data[vm::data::Facing], 4);
    buy_->leave();
}

TEST_F(BuyFixture, LeavingDropsWhatIsHeld) {
    buy_->enter();
    const size_t objects = vm().objectCount;
    ASSERT_TRUE(buy_->holdNew(entry(demo::kChairGuid)));
    const int16_t held = buy_->heldId();
    buy_->hoverOnLot(above(3, 2), kDown);
    buy_->updateFootprint();
    EXPECT_FALSE(buy_->markerInstances().empty()) << "the footprint under it";
    buy_->leave();
    EXPECT_EQ(vm().objectById(held), nullptr);
    EXPECT_EQ(vm().objectCount, objects);

    buy_->enter();
    ASSERT_TRUE(buy_->pickUp(demo::kChairId));
    buy_->hoverOnLot(above(3, 2), kDown);
    EXPECT_EQ(vm().objectById(demo::kChairId)->x, 3.5f) << "the preview";
    buy_->leave();
    EXPECT_EQ(vm().objectById(demo::kChairId)->x, 4.5f) << "put back";
    EXPECT_EQ(vm().objectById(demo::kChairId)->y, 3.5f);
}

TEST_F(BuyFixture, TurningByStepsAndTheEyedropper) {
    buy_->enter();
    ASSERT_TRUE(buy_->pickUp(demo::kChairId));
    const int facing = buy_->facing();
    buy_->rotateBy(-2);
    EXPECT_EQ(buy_->facing(), (facing + 6) % 8);
    EXPECT_TRUE(lastSound("ui_object_rotate"));
    buy_->rotateBy(2);
    EXPECT_EQ(buy_->facing(), facing);
    buy_->dropHeld();

    buy_->selectTool(1);
    ASSERT_TRUE(buy_->pressOnLot({0, 0}, above(4, 3), kDown));
    EXPECT_TRUE(buy_->heldIsNew()) << "a new one of the chair's kind";
    EXPECT_EQ(vm().objectById(buy_->heldId())->guid(), demo::kChairGuid);
    EXPECT_EQ(buy_->tool(), 0) << "back to the hand";
    buy_->leave();
}

TEST_F(BuyFixture, LevelsStayOnTheLot) {
    buy_->enter();
    // The demo's house has a level below the ground, which buy mode never works on.
    ASSERT_EQ(vm().lot->firstLevel, -1);
    EXPECT_EQ(buy_->level(), 1) << "the ground";
    EXPECT_FALSE(buy_->changeLevel(-1)) << "no level below the ground";
    EXPECT_TRUE(buy_->changeLevel(5)) << "the storey above, and no higher";
    EXPECT_EQ(buy_->level(), 2);
    EXPECT_FALSE(buy_->changeLevel(1)) << "nor above the house's top";
    EXPECT_TRUE(buy_->changeLevel(-1));
    EXPECT_EQ(buy_->level(), 1);
    buy_->leave();
}

TEST_F(BuyFixture, FloorHits) {
    buy_->enter();
    const std::optional<simd_float3> hit = buy_->floorHit(above(3, 2), kDown);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->x, 3.5f, 1e-4);
    EXPECT_NEAR(hit->z, simulation_->floorHeight(1, 3.5f, 2.5f), 0.01);
    EXPECT_FALSE(buy_->floorHit(above(3, 2), {0, 0, 1})) << "looking up";
    EXPECT_FALSE(buy_->floorHit({3, 2, -5}, kDown)) << "from below the floor";
    // A nearly level ray marches only as far as the lot reaches, and meets nothing.
    const simd_float3 flat{0.99999f, 0, -0.00011f};
    EXPECT_FALSE(buy_->floorHit({5, 5, 3}, flat));
}

}  // namespace
}  // namespace qvt
