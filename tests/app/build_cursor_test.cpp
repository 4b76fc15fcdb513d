// Build mode over the demo's lot in the lot scene's hands: the cursor (its tools' cursors,
// the panel's arrow) and the level in view.
#include <gtest/gtest.h>

#include "app/lot/frame_loop.h"
#include "app/lot_cursor.h"
#include "lot/view/lot_camera.h"
#include "lot/view/lot_view_state.h"
#include "tests/modes/build/build_mode_fixture.h"

namespace qvt {
namespace {

using test::BuildModeFixture;

TEST_F(BuildModeFixture, TheCursorFollowsBuildModesTool) {
    int shown = -1;
    LotCursorBinder cursor{nullptr, nullptr, [&](int number) { shown = number; }, {}, nullptr, build_.get()};
    const simd_float2 overLot{1000, 100};
    cursor.updateLotCursor(overLot);
    EXPECT_EQ(cursor.context.mode, 0) << "inactive: not build mode's";

    testing::internal::CaptureStdout();
    build_->enter();
    const struct {
        int tool, cursor;
    } tools[] = {{BuildTool::Wall, 6}, {BuildTool::Room, 7}, {BuildTool::None, 0}};
    for (const auto& row : tools) {
        if (row.tool == BuildTool::None) build_->currentTool = BuildTool::None;
        else build_->selectWallTool(row.tool == BuildTool::Room);
        cursor.updateLotCursor(overLot);
        EXPECT_EQ(cursor.context.mode, 3);
        EXPECT_EQ(cursor.context.buildTool, row.tool);
        EXPECT_EQ(shown, row.cursor) << row.tool;
    }
    // Over the panel: the arrow, the UI's.
    const std::optional<UiRect> undo = build_->elementBounds(0xA1, 0);
    ASSERT_TRUE(undo);
    cursor.updateLotCursor({(undo->x0 + undo->x1) / 2, (undo->y0 + undo->y1) / 2});
    EXPECT_TRUE(cursor.context.overUi);
    EXPECT_EQ(shown, 0);
    build_->leave();
    testing::internal::GetCapturedStdout();
}

// Page Up and Page Down step the level being built with the view, never below the ground
// from above it, never past the levels the view has.
TEST_F(BuildModeFixture, TheViewLevelStepsTheLevelBeingBuilt) {
    Lot house;
    house.width = house.height = 10;
    house.levelCount = 3;
    LotCamera camera{CameraPreset{}};
    LotCameraFollow follow{camera, house};
    const LotViewState viewState;
    testing::internal::CaptureStdout();
    build_->enter();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(build_->level, 1);
    const struct {
        int step, level, view;
    } steps[] = {{1, 2, 1}, {1, 3, 2}, {1, 3, 2}, {-1, 2, 1}, {-1, 1, 0}, {-1, 1, 0}};
    for (const auto& s : steps) {
        const int before = build_->level;
        testing::internal::CaptureStdout();
        changeViewLevel(s.step, follow, viewState, nullptr, build_.get());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(build_->level, s.level);
        EXPECT_EQ(follow.viewLevel(), s.view);
        // A step says where it went; one refused says nothing.
        EXPECT_EQ(out, s.level != before ? "quolvet: build mode: level " + std::to_string(s.level) + "\n" : "");
    }
}

}  // namespace
}  // namespace qvt
