// Load progress: it only rises, clamps, and the milestones give their table's fractions.
#include <gtest/gtest.h>

#include "res/load_progress.h"

namespace qvt {
namespace {

// The value is kept behind static calls and outlives a test, so the tests here call begin() first
// to drop whatever an earlier one left.
TEST(LoadProgress, OnlyRisesAndClamps) {
    LoadProgress::begin();
    EXPECT_FLOAT_EQ(LoadProgress::value(), 0);
    LoadProgress::raise(0.5f);
    LoadProgress::raise(0.3f);
    EXPECT_FLOAT_EQ(LoadProgress::value(), 0.5f);
    // Either rule alone would hold the value here: -1 lies below 0.5 and also below the range.
    // Only the 1.7 further down needs the clamp.
    LoadProgress::raise(-1);
    EXPECT_FLOAT_EQ(LoadProgress::value(), 0.5f);
    LoadProgress::raise(1.7f);
    EXPECT_FLOAT_EQ(LoadProgress::value(), 1);
    LoadProgress::begin();  // a new load starts over
    EXPECT_FLOAT_EQ(LoadProgress::value(), 0);
    LoadProgress::complete();
    EXPECT_FLOAT_EQ(LoadProgress::value(), 1);
}

TEST(LoadProgress, MilestonesRaiseToTheirStageAndTavisStopAtSeventyPercent) {
    LoadProgress::begin();
    LoadProgress::milestone("ResourceIndex");
    LoadProgress::milestone("loadObjects");  // below: unchanged
    EXPECT_FLOAT_EQ(LoadProgress::value(), 0.30f);
    LoadProgress::milestone("no such stage");
    LoadProgress::milestone("resourceindex");  // exact names only
    LoadProgress::milestone("Buy mode");       // the blanks belong to the name
    EXPECT_FLOAT_EQ(LoadProgress::value(), 0.30f);

    LoadProgress::milestone("loadLotObjects");
    // However often this name repeats, its share ends at 0.70. The two leading blanks are part of
    // the name.
    for (int i = 0; i < 10; ++i) LoadProgress::milestone("  Tavi to the GPU");
    EXPECT_NEAR(LoadProgress::value(), 0.70f, 1e-6f);

    // Without this reset the value would stay at 0.70, and the fractions 0.42 and 0.44 below it
    // could not show.
    LoadProgress::begin();
    LoadProgress::milestone("morv: catalog");
    EXPECT_FLOAT_EQ(LoadProgress::value(), 0.42f);
    LoadProgress::milestone("morv: ui");
    EXPECT_FLOAT_EQ(LoadProgress::value(), 0.44f);
    LoadProgress::milestone("morv: studio");
    EXPECT_FLOAT_EQ(LoadProgress::value(), 0.72f);
    EXPECT_FLOAT_EQ(LoadProgress::fractionOf("  Build mode"), 0.97f);
}

}  // namespace
}  // namespace qvt
