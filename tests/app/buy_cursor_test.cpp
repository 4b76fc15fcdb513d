// The lot's cursor in buy mode over the demo's lot: its tool's cursors, the hand over what
// it can take and while it carries something, the panel's arrow.
#include <gtest/gtest.h>

#include "app/lot_cursor.h"
#include "tests/modes/buy/buy_fixture.h"

namespace qvt {
namespace {

using test::BuyFixture;

TEST_F(BuyFixture, TheCursorFollowsBuyModesTool) {
    int shown = -1;
    LotCursorBinder cursor{nullptr, nullptr, [&](int number) { shown = number; }, {}, buy_.get()};
    const simd_float2 overLot{1000, 100};
    cursor.updateLotCursor(overLot);
    EXPECT_EQ(cursor.context.mode, 0) << "inactive: not buy mode's";

    buy_->enter();
    cursor.updateLotCursor(overLot);
    EXPECT_EQ(cursor.context.mode, 2);
    EXPECT_EQ(shown, 0);
    buy_->hoverOnLot(above(4, 3), kDown);  // the lot's chair
    cursor.updateLotCursor(overLot);
    EXPECT_TRUE(cursor.context.overMovable);
    EXPECT_EQ(shown, 2);

    // Pressed on it: carried; then turned while a press holds it.
    ASSERT_TRUE(buy_->pressOnLot(overLot, above(4, 3), kDown));
    cursor.updateLotCursor(overLot);
    EXPECT_TRUE(cursor.context.holding);
    EXPECT_EQ(shown, 3);
    buy_->releaseOnLot();
    ASSERT_TRUE(buy_->pressOnLot(overLot, above(3, 2), kDown));
    buy_->dragOnLot({3.5f, 4.5f, 20}, kDown);
    cursor.updateLotCursor(overLot);
    EXPECT_EQ(shown, 4) << "placing and turning";
    buy_->dropHeld();

    const struct {
        int tool, cursor;
    } tools[] = {{1, 5}, {2, 6}, {0, 0}};
    for (const auto& row : tools) {
        buy_->selectTool(row.tool);
        buy_->hoverOnLot(above(3, 2), kDown);
        cursor.updateLotCursor(overLot);
        EXPECT_EQ(cursor.context.buyTool, row.tool);
        EXPECT_EQ(shown, row.cursor) << row.tool;
    }
    // Over the panel: the arrow, the UI's.
    buy_->ensurePanel();
    ASSERT_FALSE(buy_->hitAreas().empty());
    const BuyMode::HitArea& a = buy_->hitAreas().front();
    cursor.updateLotCursor({(a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2});
    EXPECT_TRUE(cursor.context.overUi);
    buy_->leave();
}

}  // namespace
}  // namespace qvt
