// Build mode driven by pointer rays and by scripted steps on the demo's lot: snapping,
// presses, drags and releases, the terrain stroke's clock, the drag preview's marks and
// sounds, and the switch table of the steps with its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "modes/build/tools/lot_builder.h"
#include "render/renderer.h"
#include "tests/modes/build/build_mode_fixture.h"

namespace qvt {
namespace {

// Each expected run reads start x, start y, end x, end y in whole lattice points. The end turns to
// the nearest multiple of 45 degrees and keeps the longer component: (3,1) lies at about 18
// degrees, under the 22.5 midway, and becomes (3,0), while (3,2) at about 34 degrees becomes the
// diagonal (3,3).
TEST(BuildSnapping, DragsSnapToTheNearestOfEightDirections) {
    struct Case {
        simd_float2 start, end;
        SnappedRun run;
    } cases[] = {
        {{0, 0}, {3, 1}, {0, 0, 3, 0}},
        {{0, 0}, {3, 2}, {0, 0, 3, 3}},
        {{0.4f, 0.4f}, {0.2f, -0.3f}, {0, 0, 0, 0}},
        {{5, 5}, {1.6f, 5.4f}, {5, 5, 2, 5}},
        {{5, 5}, {2, 8}, {5, 5, 2, 8}},
        {{0, 0}, {-0.5f, 0}, {0, 0, -1, 0}},  // halves away from zero
        {{0, 0}, {NAN, 1e30f}, {0, 0, -(1 << 30), 1 << 30}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(snapRun(c.start, c.end), c.run) << c.end.x << "," << c.end.y;
    }
    // Rounding half to even would give -2 here. The next two lines pin the limits: converting an
    // oversized or NaN float to int is undefined in C++, so results stop at 2^30 either way and
    // NaN lands on the lower bound.
    EXPECT_EQ(roundedCoordinate(-2.5f), -3);
    EXPECT_EQ(roundedCoordinate(-1e30f), -(1 << 30));
    EXPECT_EQ(roundedCoordinate(NAN), -(1 << 30));
}

// Tests start with build mode already entered, so one that needs it off calls leave() itself. The
// lot, renderer, sound log, change counter and clock used below are inherited from the base
// fixture.
class BuildInput : public test::BuildModeFixture {
protected:
    void SetUp() override {
        BuildModeFixture::SetUp();
        build_->enter();
    }
    // Press, drag and release straight down on lot points.
    bool drag(simd_float2 from, simd_float2 to, bool ctrl = false, bool shift = false) {
        // A refused press ends the gesture, so false can mean that neither the drag nor the
        // release was sent. Otherwise the result is the release's. updatePreview() is not called
        // here, so tests about marks or section sounds must send their own frames.
        if (!build_->pointerDown(above(from.x, from.y), kDown, ctrl, shift)) return false;
        build_->pointerDrag(above(to.x, to.y), kDown);
        return build_->applyTool(above(to.x, to.y), kDown);
    }
    // Unused marks stay in previewInstances, parked at z -1000, so the list's size says nothing
    // about what is visible. Anything above -100 counts as drawn.
    size_t drawnMarks() const {
        size_t n = 0;
        for (const int i : build_->previewInstances)
            if (renderer_->instance(i)->transform.columns[3].z > -100) ++n;
        return n;
    }
};

TEST_F(BuildInput, PressesNeedATheToolAndARayOntoTheLot) {
    // This check has to come before a tool is selected, since the missing tool is its only reason
    // for refusal: the ray itself points straight down onto the lot.
    EXPECT_FALSE(build_->pointerDown(above(2, 2), kDown, false, false)) << "no tool";
    build_->selectWallTool(false);
    // With a z component of 0 the ray runs parallel to the ground at height 30 and can't meet it.
    EXPECT_FALSE(build_->pointerDown({2, 2, 30}, {1, 0, 0}, false, false)) << "a level ray";
    // The refused press above must not have left a drag open, or this release would be accepted.
    EXPECT_FALSE(build_->applyTool(above(2, 2), kDown)) << "no drag started";
}

TEST_F(BuildInput, AWallIsDrawnByADragAndNotByAShortOne) {
    build_->selectWallTool(false);
    // The ends round to (1,1) and (4,1), a run of three sections, of which the first and the last
    // are checked.
    ASSERT_TRUE(drag({1.1f, 1.2f}, {4.2f, 1.4f}));
    EXPECT_TRUE(hasWall(1, 1, 2, 1));
    EXPECT_TRUE(hasWall(3, 1, 4, 1));
    EXPECT_EQ(sounds_, (std::vector<std::string>{"ui_build_wall_mdown", "ui_build_wall_mup"}));
    EXPECT_EQ(lotChanges_, 1);
    const size_t steps = build_->undoList.size();
    sounds_.clear();
    // Both points round to (2,3), so the run has no length. The gesture is still accepted and
    // returns true; what shows that nothing was built is the missing release sound and the
    // unchanged undo list.
    ASSERT_TRUE(drag({2.1f, 3.1f}, {2.3f, 3.3f}));
    EXPECT_EQ(sounds_, (std::vector<std::string>{"ui_build_wall_mdown"})) << "the press sound only";
    EXPECT_EQ(build_->undoList.size(), steps);
}

TEST_F(BuildInput, ACtrlRoomDragDeletesItsFourSidesOneReportEach) {
    build_->selectWallTool(true);
    // The room has to stand first, otherwise the deletion would have nothing to report and the
    // final checks for missing walls would pass for the wrong reason.
    ASSERT_TRUE(drag({1, 1}, {3, 3}));
    ASSERT_TRUE(hasWall(1, 1, 1, 2) && hasWall(3, 3, 2, 3));
    // Capture starts after the room is built, so the reports of the building drag don't enter the
    // count.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(drag({1, 1}, {3, 3}, true));
    const std::string out = testing::internal::GetCapturedStdout();
    size_t reports = 0;
    // Each side's report mentions "funds" once, so counting the word counts the reports. The
    // search resumes one character past the last hit, which keeps the loop moving.
    for (size_t at = out.find("funds"); at != std::string::npos; at = out.find("funds", at + 1)) ++reports;
    EXPECT_EQ(reports, 4u) << out;
    EXPECT_FALSE(hasWall(1, 1, 1, 2) || hasWall(3, 3, 2, 3) || hasWall(1, 1, 2, 1) || hasWall(3, 1, 3, 2));
    EXPECT_EQ(soundCount("ui_build_walldelete_mdown"), 1u);
}

TEST_F(BuildInput, AFloorClickCoversTheWholeTileAndCtrlClears) {
    build_->selectCovering(build_->catalog.floors[0]);
    // tileQuarters returns a pointer to the four quarters, so the old value is copied out as a
    // number before the drag changes the floor.
    const uint16_t before = lot_.tileQuarters(0, 2, 2)[0];
    // Both points lie in tile (2,2). Floors go by the tile that contains the point, not by the
    // nearest lattice corner, which for y = 2.6 would be 3.
    ASSERT_TRUE(drag({2.3f, 2.6f}, {2.4f, 2.7f}));
    const auto covered = lot_.tileQuarters(0, 2, 2);
    EXPECT_NE(covered[0], before);
    EXPECT_TRUE(covered[0] == covered[1] && covered[1] == covered[2] && covered[2] == covered[3]);
    EXPECT_EQ(sounds_.back(), "ui_build_flooring_plop");
    ASSERT_TRUE(drag({2.3f, 2.6f}, {2.4f, 2.7f}, true));
    // 0 is the value of a quarter without a covering.
    EXPECT_EQ(lot_.tileQuarters(0, 2, 2)[0], 0);
}

TEST_F(BuildInput, ACtrlStairsClickAwayFromStairsFindsNone) {
    build_->selectStairs(build_->catalog.modularStairs.at(0));
    // The gesture counts as handled and returns true although the tool found nothing to delete.
    // The refusal is told only through statusMessage.
    ASSERT_TRUE(drag({2.5f, 2.5f}, {2.5f, 2.5f}, true));
    // rfind with position 0 can match only at the start of the string, so this is a prefix test.
    EXPECT_EQ(build_->statusMessage.rfind("cannot: ", 0), 0u);
    EXPECT_NE(build_->statusMessage.find("(no stairs there)"), std::string::npos) << build_->statusMessage;
}

// The brush runs at most every 0.1 s while the button is held, the lot is published at most
// every 0.3 s, and the release commits the stroke as one step.
TEST_F(BuildInput, TheTerrainStrokeKeepsToItsClock) {
    build_->selectTerrainTool(0, nullptr);
    int loops = 0;
    // The returned number is the loop's handle. Counting up also shows at the end whether the
    // sound was started again on later brush runs.
    build_->startLoopSound = [&](const std::string& name) {
        EXPECT_EQ(name, "ui_build_terrain_lp");
        return ++loops;
    };
    int stopped = 0;
    build_->stopLoopSound = [&](int) { ++stopped; };
    // Summing the elevations of 11 by 11 corners detects a rise anywhere around the brush without
    // depending on its shape or strength.
    const auto height = [&] {
        float sum = 0;
        for (int32_t x = 0; x <= 10; ++x)
            for (int32_t y = 0; y <= 10; ++y) sum += lot_.elevation(0, x, y);
        return sum;
    };
    const float flat = height();
    // The press itself runs the brush and publishes the lot, without waiting for a first frame.
    ASSERT_TRUE(build_->pointerDown(above(3, 2), kDown, false, false));
    const float first = height();
    EXPECT_GT(first, flat);
    EXPECT_EQ(lotChanges_, 1);
    // The times count from the press at 100. After 0.05 s the brush must rest; after 0.125 s it
    // runs again but 0.3 s have not passed since the publication; after 0.375 s both are due.
    now_ = 100.05;
    build_->updatePreview();
    EXPECT_EQ(height(), first);
    now_ = 100.125;
    build_->updatePreview();
    const float second = height();
    EXPECT_GT(second, first);
    EXPECT_EQ(lotChanges_, 1) << "a tenth of a second after the last publication";
    now_ = 100.375;
    build_->updatePreview();
    EXPECT_EQ(lotChanges_, 2);
    // Read while the stroke is still open, after several brush runs, so the one step added below
    // stands for the whole stroke.
    const size_t steps = build_->builder->undoCount();
    EXPECT_TRUE(build_->applyTool(above(3, 2), kDown));
    EXPECT_EQ(build_->builder->undoCount(), steps + 1);
    EXPECT_EQ(std::pair(loops, stopped), std::pair(1, 1));
}

TEST_F(BuildInput, WithThePanelHiddenEveryMarkIsParked) {
    build_->selectCovering(build_->catalog.floors[0]);
    // The hover gives the preview its cursor point; updatePreview() then places the single tile
    // mark there.
    build_->pointerHover(above(2.5f, 2.5f), kDown);
    build_->updatePreview();
    EXPECT_EQ(drawnMarks(), 1u);
    const size_t instances = build_->previewInstances.size();
    // Leaving moves the marks out of sight and keeps their instances, so the list must have the
    // same length afterwards.
    build_->leave();
    EXPECT_EQ(drawnMarks(), 0u);
    EXPECT_EQ(build_->previewInstances.size(), instances);
    for (const int i : build_->previewInstances)
        EXPECT_EQ(renderer_->instance(i)->transform.columns[3].z, -1000.0f);
}

// The edge of what the tools may change is drawn while build mode is on: bands just inside
// the lot that go all round it, each at the height of its corners, and parked on leaving.
TEST_F(BuildInput, TheLotsBorderIsDrawnAllRoundWhileBuildModeIsOn) {
    // Without this guard an empty list would skip the checks inside the loop.
    ASSERT_FALSE(build_->borderInstances.empty());
    float perimeter = 0;
    for (const int i : build_->borderInstances) {
        const simd_float4x4& t = renderer_->instance(i)->transform;
        const float x = t.columns[3].x, y = t.columns[3].y;
        const float dx = t.columns[0].x, dy = t.columns[0].y;  // along the band, its length
        const float wx = t.columns[1].x, wy = t.columns[1].y;  // across it, toward the inside
        perimeter += std::hypot(dx, dy);
        // Exact float comparison works because lot coordinates on the edge are whole numbers,
        // which a float holds exactly at this size.
        const bool onEdge = x == 0 || y == 0 || x == static_cast<float>(lot_.width) || y == static_cast<float>(lot_.height);
        EXPECT_TRUE(onEdge) << x << "," << y;
        // Half the length plus the full width from the band's origin. A band whose width vector
        // pointed outward would put this point off the lot.
        const float mx = x + dx / 2 + wx, my = y + dy / 2 + wy;  // the middle of its inner side
        EXPECT_TRUE(mx > 0 && my > 0 && mx < static_cast<float>(lot_.width) && my < static_cast<float>(lot_.height))
            << "inside at " << mx << "," << my;
        // The expected height is the higher of the ground at the band's two ends, raised by 0.03.
        // The far end is a float sum, so it is rounded; a plain cast could drop a value just under
        // a whole number to the corner before.
        const float ground = std::max(lot_.elevation(0, static_cast<int32_t>(x), static_cast<int32_t>(y)),
                                      lot_.elevation(0, static_cast<int32_t>(std::lround(x + dx)),
                                                     static_cast<int32_t>(std::lround(y + dy))));
        EXPECT_NEAR(t.columns[3].z, ground + 0.03f, 1e-5f);
    }
    // The lengths must add up to the full perimeter, so a missing band shows here even when the
    // others are placed correctly.
    EXPECT_FLOAT_EQ(perimeter, 2.0f * static_cast<float>(lot_.width + lot_.height));
    build_->leave();
    for (const int i : build_->borderInstances) EXPECT_EQ(renderer_->instance(i)->transform.columns[3].z, -1000.0f);
}

TEST_F(BuildInput, AFloorRectangleShowsAtMost400TilesColumnByColumn) {
    build_->selectCovering(build_->catalog.floors[0]);
    // The drag state is written directly, without a press, to span tiles 0 to 29 both ways: 900
    // tiles, well over the limit.
    build_->dragStarted = true;
    build_->dragStart = {0.5f, 0.5f};
    build_->cursorPoint = {29.5f, 29.5f};
    build_->cursorValid = true;
    build_->updatePreview();
    EXPECT_EQ(build_->previewUsed, 400u);
    // With 30 tiles in a column, mark 399 is 13 * 30 + 9, so it lies in column 13, row 9. The mark
    // is inset by 0.04 from the tile's corner, giving 13.04 and 9.04.
    const simd_float4 last = renderer_->instance(build_->previewInstances[399])->transform.columns[3];
    EXPECT_NEAR(last.x, 13.04f, 1e-4);
    EXPECT_NEAR(last.y, 9.04f, 1e-4);
    // Ctrl shows the tiles to clear in red.
    build_->ctrlHeld = true;
    build_->updatePreview();
    EXPECT_EQ(renderer_->instance(build_->previewInstances[0])->model, build_->noQuadModel);
}

TEST_F(BuildInput, AGrowingWallDragSoundsOncePerFrameAndCtrlBarsAreGreen) {
    build_->selectWallTool(false);
    ASSERT_TRUE(build_->pointerDown(above(1, 1), kDown, true, false));
    sounds_.clear();
    // From x = 1 the frames show 2, 5, 5, 3 and 4 sections. Only the growing ones sound, 0 to 2, 2
    // to 5 and 3 to 4, so there are three sounds, one for each such frame however many sections it
    // added.
    for (const float x : {3.0f, 6.0f, 6.0f, 4.0f, 5.0f}) {
        build_->pointerDrag(above(x, 1), kDown);
        build_->updatePreview();
    }
    EXPECT_EQ(sounds_, (std::vector<std::string>(3, "ui_build_walldelete_section")));
    EXPECT_EQ(build_->lastSectionCount, 4);
    EXPECT_EQ(build_->previewUsed, 5u) << "four bars and the corner marker";
    for (size_t i = 0; i < build_->previewUsed; ++i)
        EXPECT_EQ(renderer_->instance(build_->previewInstances[i])->model, build_->okQuadModel);
    // A wall along the fence is refused there: red bars on the fence, green beyond.
    build_->ctrlHeld = false;
    // The press from before is still held, so moving its start and cursor is enough to preview
    // another run.
    build_->dragStart = {1, 5};
    build_->cursorPoint = {5, 5};
    build_->updatePreview();
    const auto model = [&](size_t i) { return renderer_->instance(build_->previewInstances[i])->model; };
    EXPECT_EQ(model(0), build_->noQuadModel);
    EXPECT_EQ(model(1), build_->noQuadModel);
    EXPECT_EQ(model(2), build_->okQuadModel);
    EXPECT_EQ(model(3), build_->okQuadModel);
}

TEST_F(BuildInput, TheRoofDragIsDrawnWithoutSectionSoundsAndTheMarkerSitsOnTheNearestCorner) {
    build_->selectRoofTool(1);
    build_->pointerHover(above(2.3f, 3.7f), kDown);
    build_->updatePreview();
    ASSERT_EQ(build_->previewUsed, 1u);
    const simd_float4 corner = renderer_->instance(build_->previewInstances[0])->transform.columns[3];
    // The pointer at (2.3, 3.7) is nearest to corner (2,4). The marker's origin lies 0.12 before
    // the corner on both axes.
    EXPECT_NEAR(corner.x, 1.88f, 1e-4);
    EXPECT_NEAR(corner.y, 3.88f, 1e-4);
    ASSERT_TRUE(build_->pointerDown(above(1, 1), kDown, false, false));
    sounds_.clear();
    build_->pointerDrag(above(3, 3), kDown);
    build_->updatePreview();
    EXPECT_TRUE(sounds_.empty());
    // This fits the eight unit sides of the 2 by 2 rectangle plus the corner marker.
    EXPECT_EQ(build_->previewUsed, 9u);
}

TEST_F(BuildInput, APressPlacesTheHeldDoorOnTheTileUnderThePointer) {
    ASSERT_TRUE(build_->holdBuildObject(door()));
    // Remembered before the press, because placing the door puts a new object with another id in
    // the hand.
    const int16_t id = build_->heldId;
    build_->facing = 6;
    ASSERT_TRUE(build_->pointerDown(above(2.7f, 3.2f), kDown, false, false));
    const vm::Object* placed = vm().objectById(id);
    // The door goes to the centre of the tile containing the pointer: 2.7 gives 2.5 and 3.2 gives
    // 3.5.
    EXPECT_EQ(std::pair(placed->x, placed->y), std::pair(2.5f, 3.5f)) << build_->statusMessage;
    EXPECT_EQ(placed->data[vm::data::Facing], 6);
    EXPECT_NE(build_->heldId, id) << "the next door is held";
}

TEST_F(BuildInput, AFloorClickInATileCutByADiagonalCoversTheClickedHalf) {
    // The builder numbers levels from 1 while lot_ numbers them from 0, so this wall and the
    // quarters read below are on the same ground level.
    ASSERT_TRUE(build_->builder->drawWall(1, 1, 1, 2, 2).ok);
    build_->selectCovering(build_->catalog.floors[0]);
    ASSERT_TRUE(drag({1.8f, 1.2f}, {1.8f, 1.2f}));
    const auto quarters = lot_.tileQuarters(0, 1, 1);
    EXPECT_EQ(std::count(quarters, quarters + 4, 0), 2) << "one half of the tile";
    // 12 is 1100 in binary, two bits set, as many as the quarters the click covered.
    EXPECT_EQ(build_->builder->halfTileQuarters(1, 1.8f, 1.2f), 12);
}

// A storey over the ground's tile (1, 2) and a flight planned from it toward +x: a strip a
// step, each 0.1875 below the one before.
TEST_F(BuildInput, AStairsPlanShowsAStripAStep) {
    lot_.addTopLevel();
    // Level index 1 of the lot is the build mode's level 2.
    for (int q = 0; q < 4; ++q) lot_.setFloorQuarter(1, 1, 2, q, 1);
    // The lot was edited directly and not through a tool, so the change has to be published by
    // hand.
    build_->publishLotChange();
    build_->level = 2;
    build_->selectStairs(build_->catalog.modularStairs.at(0));
    // The point lies in tile (1,2) close to its +x side, and the side nearest the pointer sets the
    // direction of the flight.
    build_->pointerHover(above(1.9f, 2.5f), kDown);
    ASSERT_TRUE(build_->cursorValid);
    build_->updatePreview();
    const BuildMode::Cell cell = build_->cellUnderPoint(build_->cursorPoint, build_->cursorPoint);
    const int steps = build_->builder->previewStairs({cell.x, cell.y, 2}, cell.side, std::nullopt, false);
    ASSERT_EQ(steps, 16);
    ASSERT_EQ(build_->previewUsed, 17u) << "the start tile and 16 strips";
    const float top = simulation_->floorHeight(2, 2, 2.5f);
    const simd_float4 last = renderer_->instance(build_->previewInstances[16])->transform.columns[3];
    // Mark 0 is the start tile, so mark 16 is the last strip: 16 steps of 0.1875 descend 3.0 from
    // the upper floor, and the strip is raised by 0.03.
    EXPECT_NEAR(last.z, top - 3.0f + 0.03f, 1e-4);
    EXPECT_EQ(renderer_->instance(build_->previewInstances[0])->model, build_->okQuadModel);
}

using BuildSteps = BuildInput;

TEST_F(BuildSteps, ARestylingIsUndoneAndRedoneWithItsCost) {
    // Taken before the restyling, so that undo can be checked to return the full cost and redo to
    // charge the same amount again.
    const int32_t funds = vm().householdFunds();
    steps({"--build-design", "2,0:1,accept", "-"});
    const MaterialOverrideMap blue{{"box", demo::kChairBlueMaterial}};
    ASSERT_EQ(vm().objectById(demo::kChairId)->materialOverrides, blue) << build_->statusMessage;
    ASSERT_EQ(build_->undoList.size(), 1u);
    EXPECT_EQ(build_->undoList[0].kind, BuildUndoEntry::DesignChange);
    const int32_t cost = funds - vm().householdFunds();
    EXPECT_GT(cost, 0);
    EXPECT_TRUE(build_->undo());
    EXPECT_TRUE(vm().objectById(demo::kChairId)->materialOverrides.empty());
    EXPECT_EQ(vm().householdFunds(), funds);
    EXPECT_TRUE(build_->redo());
    EXPECT_EQ(vm().objectById(demo::kChairId)->materialOverrides, blue);
    EXPECT_EQ(vm().householdFunds(), funds - cost);
}

TEST_F(BuildSteps, FundsAreSetAndTheLaterFireplaceOfAnIdIsTaken) {
    steps({"--build-funds", "1234", "-"});
    EXPECT_EQ(vm().householdFunds(), 1234);
    ASSERT_FALSE(build_->catalog.fireplaces.empty());
    // The copy keeps its id and differs in name and mantle. The message therefore tells which of
    // the two entries was used. A missing mantle is reported as status, whereas an unknown
    // fireplace id throws.
    FireplaceEntry later = build_->catalog.fireplaces[0];
    later.name = "Lareira Nova";
    later.mantle = "No Such Mantle";
    build_->catalog.fireplaces.push_back(later);
    steps({"--fireplace", std::to_string(later.id) + ",2,2,2", "-"});
    EXPECT_EQ(build_->statusMessage, "Lareira Nova: no object \"No Such Mantle\"");
}

// Steps that can't run are skipped without output or exception: outside the mode, with no value,
// with three numbers where a wall needs four, or with an unknown tool name.
TEST_F(BuildSteps, NothingRunsOutsideTheModeOrWithoutAValue) {
    build_->leave();
    EXPECT_EQ(steps({"--wall", "1,1,5,1"}), "");
    build_->enter();
    EXPECT_EQ(steps({"--wall"}), "");
    EXPECT_EQ(steps({"--wall", "1,1,5"}), "");
    EXPECT_FALSE(hasWall(1, 1, 2, 1));
    EXPECT_EQ(steps({"--build-tool", "spade"}), "");
    // The literal is split after the section sign because a hex escape takes in all hex digits
    // that follow, and would swallow the 75.
    EXPECT_EQ(steps({"--build-tool", "pool"}), "quolvet: build mode: pool tool (\xC2\xA7" "75 a tile)\n");
}

TEST_F(BuildSteps, EachPositionIsTestedAndTheLastIsNeverASwitch) {
    // Values are looked at as possible switches too, but "1,1,5,1" matches none. A following
    // switch can serve as a value, as "--build-redo" does here; it would run as well if another
    // element came after it. That is why scripts end with "-".
    const std::string out = steps({"--wall", "1,1,5,1", "--room", "2,2,4,4", "--build-undo", "--build-redo"});
    const size_t tool = out.find("quolvet: build mode: wall tool\n");
    const size_t line = out.find("quolvet: build: --wall 1,1,5,1: ");
    ASSERT_NE(tool, std::string::npos) << out;
    EXPECT_LT(tool, line);
    EXPECT_NE(out.find("quolvet: build: --room 2,2,4,4: "), std::string::npos);
    EXPECT_EQ(out.find("quolvet: build: 1,1,5,1"), std::string::npos);
    // The undo ran (its value "--build-redo" is the last element, never a switch).
    EXPECT_TRUE(hasWall(1, 1, 2, 1));
    EXPECT_FALSE(hasWall(2, 2, 3, 2));
    EXPECT_NE(out.find("quolvet: build mode: undone; funds "), std::string::npos);
    EXPECT_EQ(out.find("redone"), std::string::npos);
}

// Each of the four sides has three sections. The section sounds stop short of that number, and the
// whole room has a single press and release sound.
TEST_F(BuildSteps, TwelveSectionsPlayEightSectionSounds) {
    const std::string out = steps({"--room", "1,1,4,4"});
    EXPECT_NE(out.find("quolvet: build: --room 1,1,4,4: "), std::string::npos) << out;
    EXPECT_EQ(soundCount("ui_build_wall_section"), 8u) << out;
    EXPECT_EQ(soundCount("ui_build_wall_mdown"), 1u);
    EXPECT_EQ(soundCount("ui_build_wall_mup"), 1u);
}

TEST_F(BuildSteps, FloorsAreLaidAndClearedByName) {
    std::string out = steps({"--floor", "1,1,2,2,ladrilho demo"});
    EXPECT_EQ(build_->currentTool, BuildTool::Floor);
    EXPECT_NE(lot_.tileQuarters(0, 1, 1)[0], 0);
    // Drawing a wall switches the tool to Wall, so the check below can tell that clearing by
    // "none" leaves the tool alone.
    steps({"--wall", "0,0,0,3"});
    out = steps({"--floor", "1,1,2,2,none"});
    EXPECT_EQ(lot_.tileQuarters(0, 2, 2)[0], 0);
    EXPECT_EQ(build_->currentTool, BuildTool::Wall) << "no pattern: the tool stays";
    EXPECT_NE(out.find("quolvet: build: --floor 1,1,2,2,none: "), std::string::npos) << out;
    // The try block below would pass silently if nothing were thrown, so the throw is required
    // here first and the step is run again just to read its message.
    EXPECT_THROW(steps({"--floor", "1,1,2,2,marble"}), std::runtime_error);
    try {
        steps({"--floor", "1,1,2,2,marble"});
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "--floor: no pattern \"marble\"");
    }
}

TEST_F(BuildSteps, ADoorIsHeldOrPlacedWithItsFacingInRange) {
    // A name without a position only takes the door in hand; with "@x,y,facing" it is bought and
    // placed at once.
    EXPECT_EQ(steps({"--door", "Door - Demo"}).find("quolvet: build:"), std::string::npos);
    EXPECT_NE(build_->heldId, 0);
    EXPECT_EQ(build_->currentTool, BuildTool::BuildObject);
    const int32_t funds = vm().householdFunds();
    const std::string out = steps({"--door", "Door - Demo@2,2,9"});
    EXPECT_NE(out.find("quolvet: build mode: bought Porta Demo as object "), std::string::npos) << out;
    EXPECT_EQ(vm().householdFunds(), funds - demo::kDoorPrice);
    const BuildUndoEntry& bought = build_->undoList.back();
    ASSERT_EQ(bought.kind, BuildUndoEntry::PlacedObject);
    // Facings run from 0 to 7, so the 9 in the step wraps round to 1.
    EXPECT_EQ(vm().objectById(static_cast<int16_t>(bought.objectId))->data[vm::data::Facing], 1);
    ASSERT_TRUE(bought.record);
    // The z part of a quaternion turning about the vertical is the sine of half the angle.
    // Dividing by 360 instead of 180 does the halving: sin(22.5 degrees), about 0.383.
    EXPECT_NEAR(bought.record->rotation.z, std::sin(45.0 * M_PI / 360.0), 1e-6) << "facing 1: a turn of 45 degrees";
}

TEST_F(BuildSteps, BadValuesEndTheRunAfterTheStepsBeforeThem) {
    // Catches std::exception because number errors and unknown names needn't share a narrower
    // type. "no error" stands for a run that ended normally.
    const auto message = [&](std::vector<std::string> args) {
        try {
            steps(std::move(args));
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    // Steps run in order and are not rolled back, so the first wall remains when the second one
    // throws.
    EXPECT_EQ(message({"--wall", "1,1,3,1", "--wall", "x,1,2,1"}), "invalid stoi argument");
    EXPECT_TRUE(hasWall(1, 1, 2, 1)) << "the step before stays";
    EXPECT_EQ(message({"--wall", "1,1,99999999999,1"}), "stoi argument out of range");
    EXPECT_EQ(message({"--fence", "1,3,2,3,barbed"}), "--fence: no fence \"barbed\"");
    EXPECT_EQ(message({"--door", "Sofa"}), "--door: no build object \"Sofa\"");
    EXPECT_EQ(message({"--stairs", "9,1,1,1,0"}), "--stairs: no modular stairs 9");
    EXPECT_EQ(message({"--fireplace", "5,1,1,2"}), "--fireplace: no fireplace 5");
    EXPECT_EQ(message({"--terrain-paint", "lava,1,1"}), "--terrain-paint: no paint \"lava\"");
    EXPECT_EQ(message({"--roof-pattern", "thatch"}), "--roof-pattern: no pattern \"thatch\"");
    // Points far off the lot and numbers that are not finite are refused, not undefined.
    EXPECT_EQ(message({"--floor-click", "1e30,-1e30,ladrilho demo", "--delete-roof", "nan,inf"}), "no error");
    // The same oversized number that throws in a wall step is tolerated in a door's position.
    EXPECT_EQ(message({"--door", "Door - Demo@99999999999,2,2"}), "no error");
    EXPECT_EQ(build_->heldId != 0, true) << "the first number did not read: placed at 0,0 or refused";
}

TEST_F(BuildSteps, TheDormerAndTheFenceComeFromTheCatalog) {
    const std::string out = steps({"--fence", "1,3,4,3,cerca demo", "--dormer", "7,2,2,0"});
    EXPECT_NE(out.find("quolvet: build: --fence 1,3,4,3,cerca demo: "), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: build: --dormer 7,2,2,0: a 2-wide gable dormer"), std::string::npos) << out;
    // Each step selects its own tool, so the last one, the dormer, decides which remains.
    EXPECT_EQ(build_->currentTool, BuildTool::Dormer);
    // Fences are kept among the wall segments, so the first section of the run is found by the
    // wall lookup.
    EXPECT_NE(lot_.findWallSegment(0, 1, 3, 2, 3), nullptr);
}

}  // namespace
}  // namespace qvt
