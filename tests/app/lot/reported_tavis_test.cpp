/*
 * Checks that a frame report lists the persons of a lot in id order with position and animation.
 * One person gets its values by hand; the other is left alone, which shows that a person without
 * an animation is still reported, with an empty name.
 */
#include <gtest/gtest.h>

#include "app/lot/frame_report.h"
#include "tests/vm/interaction_fixture.h"

namespace qvt {
namespace {

TEST(ReportedTavis, EveryPersonInIdOrderWithItsAnimation) {
    vm::testing::queue_lot::QueueLot lot;
    lot.person->x = 2.5f;
    lot.person->y = 3;
    lot.person->animation.main.name = "a2o-stand";
    const std::vector<FrameReport::Tavi> tavis = reportedTavis(lot.vm());
    ASSERT_EQ(tavis.size(), 2u) << "the target and the plain object are no persons";
    EXPECT_EQ(tavis[0].id, lot.person->id);
    EXPECT_EQ(tavis[0].x, 2.5f);
    EXPECT_EQ(tavis[0].y, 3);
    EXPECT_EQ(tavis[0].animation, "a2o-stand");
    EXPECT_EQ(tavis[1].id, lot.other->id);
    EXPECT_EQ(tavis[1].animation, "");
}

}  // namespace
}  // namespace qvt
