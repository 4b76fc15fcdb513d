// The terrain brush: the grid steps of each mode, strokes charged as their rounded total
// grows, the limits, paint masks, strokes closed and undone, the storeys that follow.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/terrain_tool.h"
#include "tests/modes/build/tools/builder_fixture.h"

namespace qvt {
namespace {

using test::BuilderTest;

// A brush is 32 by 32 weights, so it must hold exactly 1024 bytes; one of 1023 is turned down in
// OnlyBareGroundTakesTheBrush.
const std::vector<uint8_t> kFull(1024, 255);

// A brush of one weight at its very centre, nothing elsewhere.
std::vector<uint8_t> dot(uint8_t weight) {
    std::vector<uint8_t> b(1024, 0);
    b[16 * 32 + 16] = weight;
    return b;
}

// Tests drive the tool in two ways: begin, apply and end by hand when the state between
// applications matters, or stroke() for a whole scripted stroke that lands on the undo stack as
// one entry.
class TerrainTest : public BuilderTest {
protected:
    float ground(int32_t x, int32_t y) const { return house.elevation(0, x, y); }
    BuildEditResult stroke(TerrainMode mode, float x, float y, int repeat, int size,
                           const std::vector<uint8_t>& brush = kFull, const std::string& paint = "") {
        return runTerrainStroke(*builder, mode, x, y, repeat, size, brush, paint);
    }
};

// Heights move in grid steps of 0.00625. At full weight one raise is nine steps, 0.05625, and one
// lowering is a single step, so the two are not inverse.
TEST_F(TerrainTest, RaisingClimbsNineGridStepsLoweringOne) {
    builder->beginTerrainStroke(TerrainMode::Raise, 6, 6);
    const BuildEditResult up = builder->applyTerrainBrush(6, 6, 2, kFull, "");
    ASSERT_TRUE(up.ok) << up.message;
    EXPECT_EQ(up.count, 100);
    // The sum is 100 * 0.05625 = 5.625, which rounds to 6.
    EXPECT_EQ(up.cost, 6) << "100 corners moved 0.05625 each, rounded";
    EXPECT_EQ(up.message, "100 terrain points moved for \xC2\xA7" "6");
    EXPECT_FLOAT_EQ(ground(6, 6), 0.05625f);
    EXPECT_FLOAT_EQ(ground(0, 6), 0.0f) << "the outer ring never moves";
    // The money is gone before the stroke is closed: charging happens on application, not at the
    // end.
    EXPECT_EQ(funds(), 4994);
    builder->endTerrainStroke();

    builder->beginTerrainStroke(TerrainMode::Lower, 6, 6);
    ASSERT_TRUE(builder->applyTerrainBrush(6, 6, 0, kFull, "").ok);
    EXPECT_FLOAT_EQ(ground(6, 6), 0.05f);
    const double steps = ground(6, 6) / 0.00625;
    EXPECT_NEAR(steps, std::round(steps), 1e-4) << "on the grid";
    // The span is lopsided around (6,6): corner (5,5) moves and (7,7) does not, so it keeps the
    // height from the raise.
    EXPECT_FLOAT_EQ(ground(5, 5), 0.05f) << "a size-0 brush spans two tiles";
    EXPECT_FLOAT_EQ(ground(7, 7), 0.05625f);
    builder->endTerrainStroke();
}

TEST_F(TerrainTest, FlattenTakesTheStartHeightOffTheGrid) {
    house.elevations[size_t(6) * 13 + 6] = 0.1f;
    builder->beginTerrainStroke(TerrainMode::Flatten, 6.5f, 6.0f);
    // Read before the brush is applied, because the corner it is interpolated from is about to
    // change. Halfway between (6,6) at 0.1 and (7,6) at 0 gives 0.05.
    const float target = house.heightAt(0, 6.5f, 6.0f);
    ASSERT_TRUE(builder->applyTerrainBrush(6, 6, 1, dot(1), "").ok);
    EXPECT_FLOAT_EQ(ground(6, 6), target) << "any weight sets the height";
    EXPECT_FLOAT_EQ(target, 0.05f);
}

// Weight 10 moves the centre corner one grid step per application. Rounding each application alone
// would never charge anything, so the rounded total of the stroke is compared with what was
// already paid.
TEST_F(TerrainTest, SmallMovesAreChargedAsTheirRoundedTotalGrows) {
    builder->beginTerrainStroke(TerrainMode::Raise, 6, 6);
    const BuildEditResult first = builder->applyTerrainBrush(6, 6, 0, dot(10), "");
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.cost, 0);
    EXPECT_EQ(first.message, "1 terrain points moved");
    int32_t paid = 0;
    for (int i = 0; i < 120; ++i) paid += builder->applyTerrainBrush(6, 6, 0, dot(10), "").cost;
    // 121 steps of 0.00625 are 0.75625: one unit charged once the total passed 0.5.
    EXPECT_EQ(paid, 1);
    const BuildEditResult closed = builder->endTerrainStroke();
    // The closing result reports the whole stroke, the first free application included, hence 121
    // changes and the one unit paid along the way.
    EXPECT_EQ(closed.cost, 1);
    EXPECT_EQ(closed.message, "121 terrain changes for \xC2\xA7" "1");
    EXPECT_EQ(builder->endTerrainStroke().message, "no stroke");
}

TEST_F(TerrainTest, AStrokeThatCannotBePaidLeavesTheLotAsItWas) {
    // One short of the 6 that this brush costs on level ground.
    setFunds(5);
    const LotArchitecture start = builder->snapshot();
    builder->beginTerrainStroke(TerrainMode::Raise, 6, 6);
    const BuildEditResult r = builder->applyTerrainBrush(6, 6, 2, kFull, "");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "not enough money (\xC2\xA7" "6)");
    EXPECT_EQ(builder->snapshot(), start);
    EXPECT_EQ(funds(), 5);
    EXPECT_TRUE(builder->terrainEdit.has_value()) << "the stroke stays open";
    // The refused application was rolled back, so the open stroke holds no change and closing it
    // adds nothing to the undo stack.
    EXPECT_EQ(builder->endTerrainStroke().message, "nothing changed");
    EXPECT_EQ(builder->undoCount(), 0u);

    // A scripted stroke that stops there reports why.
    EXPECT_EQ(stroke(TerrainMode::Raise, 6, 6, 5, 2).message, "not enough money (\xC2\xA7" "6)");
}

TEST_F(TerrainTest, TheHeightLimitsRefuseWithTheirCodes) {
    // The upper limit is 28.125, which is 4500 grid steps. All storeys are shifted together, so
    // they keep their distance from the ground.
    for (float& e : house.elevations) e += 28.125f;
    builder->beginTerrainStroke(TerrainMode::Raise, 6, 6);
    const BuildEditResult top = builder->applyTerrainBrush(6, 6, 0, kFull, "");
    EXPECT_FALSE(top.ok);
    EXPECT_EQ(top.errorCode, 102);
    EXPECT_EQ(top.message, "cannot: can't raise terrain further");
    // Some corners below the limit move; the result still carries the code.
    house.elevations[size_t(6) * 13 + 6] = 28.0f;
    const BuildEditResult some = builder->applyTerrainBrush(6, 6, 0, kFull, "");
    EXPECT_TRUE(some.ok);
    EXPECT_EQ(some.count, 1);
    // A nonzero code does not mean failure here. Callers must look at ok first and treat the code
    // as a remark on a partial result.
    EXPECT_EQ(some.errorCode, 102);
    builder->endTerrainStroke();

    for (float& e : house.elevations) e = -28.125f;
    EXPECT_EQ(stroke(TerrainMode::Lower, 6, 6, 1, 0).message, "cannot: can't lower terrain further");
}

TEST_F(TerrainTest, OnlyBareGroundTakesTheBrush) {
    // One covered quarter is enough to close the whole tile to the brush, and with it the
    // neighbours that share a corner.
    house.setFloorQuarter(0, 6, 6, 0, 1);
    EXPECT_EQ(stroke(TerrainMode::Raise, 6.5f, 6.5f, 1, 0).errorCode, 139);
    EXPECT_EQ(stroke(TerrainMode::Raise, 5.5f, 5.5f, 1, 0).errorCode, 139) << "its corner (6,6) is covered";
    EXPECT_EQ(stroke(TerrainMode::Raise, 40, 2, 1, 0).message, "only exposed terrain can be edited");
    // NaN compares false with everything, so a test for "below 0 or beyond the edge" would let it
    // through; the start point has to be proved inside the lot instead.
    EXPECT_EQ(stroke(TerrainMode::Raise, NAN, 2, 1, 0).errorCode, 139);
    house.addWall(0, 3, 3, 3, 4, 1, 0);
    // The start tile (2,2) has no wall along its sides; touching the wall's end at its high corner
    // is what rules it out.
    EXPECT_EQ(stroke(TerrainMode::Raise, 2.5f, 2.5f, 1, 0).errorCode, 139) << "a wall ends at (3,3)";
    EXPECT_EQ(stroke(TerrainMode::Raise, 9.5f, 9.5f, 1, 0, std::vector<uint8_t>(1023, 255)).message, "no terrain");
}

TEST_F(TerrainTest, PaintSizesTheMasksThenMovesWeightBetweenThem) {
    house.paintMasks.push_back({"old", {1, 2, 3}});
    const BuildEditResult painted = stroke(TerrainMode::Paint, 6, 6, 1, 0, kFull, "grass");
    ASSERT_TRUE(painted.ok) << painted.message;
    // Masks have four cells to a tile plus a closing one: 12 * 4 + 1 = 49.
    EXPECT_EQ(house.paintMaskWidth, 49u);
    EXPECT_EQ(house.paintMaskHeight, 49u);
    ASSERT_EQ(house.paintMasks.size(), 2u);
    EXPECT_EQ(house.paintMasks[0].cells, std::vector<uint8_t>(49 * 49, 0)) << "cleared by the first paint";
    const std::vector<uint8_t>& grass = house.paintMasks[1].cells;
    // Corner (6,6) is mask cell (24,24). Weight 255 adds a quarter of itself, rounded down to 63,
    // which is also why weights below 4 add nothing.
    EXPECT_EQ(grass[24 * 49 + 24], 63);
    EXPECT_EQ(grass[24 * 49 + 15], 0) << "outside the two-tile brush";
    EXPECT_EQ(painted.cost, 0);
    // The two-tile brush covers 8 by 8 mask cells, each counted as a change. Painting costs
    // nothing.
    EXPECT_EQ(painted.message, "64 terrain changes for \xC2\xA7" "0");

    // Weights 1 to 3 change nothing; an empty name only takes weight.
    EXPECT_EQ(stroke(TerrainMode::Paint, 6, 6, 1, 0, std::vector<uint8_t>(1024, 3), "grass").message,
              "nothing changed");
    EXPECT_TRUE(stroke(TerrainMode::Paint, 6, 6, 1, 0, kFull, "").ok);
    EXPECT_EQ(house.paintMasks[1].cells[24 * 49 + 24], 0);
    EXPECT_EQ(house.paintMasks.size(), 2u);

    // Two undos are enough for three strokes, since the one that changed nothing left no entry.
    // The first gives back the weight taken by the empty name, the second removes the grass mask
    // and the mask size.
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(house.paintMasks[1].cells[24 * 49 + 24], 63);
    ASSERT_TRUE(builder->undo());
    EXPECT_EQ(house.paintMasks.size(), 1u);
    EXPECT_EQ(house.paintMaskWidth, 0u);
}

TEST_F(TerrainTest, AMaskOneWideCountsAsNone) {
    house.paintMaskWidth = 1;
    house.paintMaskHeight = 1;
    house.paintMasks.push_back({"grass", {200}});
    // The mask is found by name and resized in place, and its old weight of 200 is dropped rather
    // than carried into the new cells.
    ASSERT_TRUE(stroke(TerrainMode::Paint, 6, 6, 1, 0, kFull, "grass").ok);
    EXPECT_EQ(house.paintMaskWidth, 49u);
    EXPECT_EQ(house.paintMasks[0].cells.size(), 49u * 49u);
    EXPECT_EQ(house.paintMasks[0].cells[0], 0);
}

TEST_F(TerrainTest, WaterStandsOnlyOnceTheHollowIsDeeperThanItsMargin) {
    ASSERT_TRUE(house.waterLevels.empty());
    ASSERT_TRUE(stroke(TerrainMode::Water, 6, 6, 1, 0).ok);
    ASSERT_EQ(house.waterLevels.size(), 13u * 13u) << "the first water stroke makes the levels";
    // A water application digs one grid step, like lowering, and sets the water a fixed depth
    // down.
    EXPECT_FLOAT_EQ(ground(6, 6), -0.00625f);
    EXPECT_FLOAT_EQ(house.waterLevel(6, 6), -0.25f) << "wet, but under its ground";
    EXPECT_FLOAT_EQ(house.waterLevel(4, 6), -0.35f) << "the shore dips under the water";
    ASSERT_TRUE(builder->undo());
    // Undo takes the levels away altogether instead of leaving a flat set, so the lot is again one
    // without water.
    EXPECT_TRUE(house.waterLevels.empty());

    const BuildEditResult pond = stroke(TerrainMode::Water, 6, 6, 45, 0);
    ASSERT_TRUE(pond.ok) << pond.message;
    // That is -0.28125, deeper than the -0.25 at which the first application put the water; 40
    // applications would only have drawn level with it.
    EXPECT_FLOAT_EQ(ground(6, 6), -45 * 0.00625f);
    EXPECT_GT(house.waterLevel(6, 6), ground(6, 6)) << "a pond";
    EXPECT_EQ(pond.cost, 1);
}

TEST_F(TerrainTest, StoreysAboveFollowTheGroundAndBasementsStay) {
    Lot basement = test::editLot(12, 12, 3, -1);
    // The VM and the new builder must work on the same lot, so the VM is moved from the fixture's
    // house to this one first.
    vm.lot = &basement;
    LotBuilder b(vm, basement, &catalog);
    ASSERT_TRUE(runTerrainStroke(b, TerrainMode::Raise, 6, 6, 1, 0, kFull, "").ok);
    EXPECT_FLOAT_EQ(basement.elevation(0, 6, 6), 0.05625f);
    // The storey gains the same 0.05625 as the ground below it, which keeps the rooms 3 high,
    // while the basement floor stays at -3.
    EXPECT_FLOAT_EQ(basement.elevation(1, 6, 6), 3.05625f);
    EXPECT_FLOAT_EQ(basement.elevation(-1, 6, 6), -3.0f);
    ASSERT_TRUE(b.undo());
    EXPECT_FLOAT_EQ(basement.elevation(1, 6, 6), 3.0f);
    ASSERT_TRUE(b.redo());
    EXPECT_FLOAT_EQ(basement.elevation(0, 6, 6), 0.05625f);
}

TEST_F(TerrainTest, AScriptedStrokeAppliesAtLeastOnceAndCommitsOnce) {
    // A repeat of 0 is treated as 1, so the height is that of one full raise.
    const BuildEditResult r = stroke(TerrainMode::Raise, 6, 6, 0, 0);
    ASSERT_TRUE(r.ok);
    EXPECT_FLOAT_EQ(ground(6, 6), 0.05625f);
    EXPECT_EQ(builder->undoCount(), 1u);
    ASSERT_TRUE(stroke(TerrainMode::Smooth, 6, 6, 3, 1).ok);
    EXPECT_LT(ground(6, 6), 0.05625f) << "the peak pulled towards its neighbours";
    // Three smoothing applications make one entry, and the single undo below takes all three back.
    EXPECT_EQ(builder->undoCount(), 2u);
    ASSERT_TRUE(builder->undo());
    EXPECT_FLOAT_EQ(ground(6, 6), 0.05625f);
}

}  // namespace
}  // namespace qvt
