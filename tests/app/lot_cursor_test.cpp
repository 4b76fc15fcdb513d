/*
 * Checks which cursor number is asked for as the pointer moves between a lot, the live UI drawn
 * over it and an open pie menu. One binder is updated five times while its surroundings change,
 * and a callback records each number. The whole sequence is compared at the end, so the order of
 * the updates matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/lot_cursor.h"
#include "media/ui_resources.h"
#include "tests/support/live_ui_package.h"
#include "tests/support/pie_lot.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"
#include "ui/live/live_ui.h"
#include "ui/pie/pie_menu.h"

namespace qvt {
namespace {

// Live mode's "nothing" cursor over the lot, the arrow over the live UI and while a pie
// menu is open, the arrow with no live UI.
TEST(LotCursor, LiveModeOverTheLotTheArrowOverTheUi) {
    test::PieLot lot{{"Eat"}};
    test::TempDir data;
    test::writePackage(data / "UI" / "ui.package", test::liveUiResources());
    const UiResources resources{nullptr, data.path(), "English"};
    const FontLibrary fonts{data / "Fonts"};
    LiveUi live{lot.vm(), resources, fonts, data.path()};
    PieMenu pie{lot.vm(), data / "Fonts"};
    ASSERT_TRUE(live.loaded());
    live.setRequestedSize(1280, 720);
    live.ensureHitAreas();
    ASSERT_FALSE(live.hitAreas().empty());
    const UiRect& area = live.hitAreas().front().rect;
    const simd_float2 overUi{(area.x0 + area.x1) / 2, (area.y0 + area.y1) / 2};
    const simd_float2 overLot{900, 250};
    ASSERT_FALSE(live.isOverAnyUi(overLot));

    std::vector<int> shown;
    LotCursorBinder cursor{&live, &pie, [&](int number) { shown.push_back(number); }, {}};
    cursor.updateLotCursor({-1, -1});
    cursor.updateLotCursor(overLot);
    cursor.updateLotCursor(overUi);
    EXPECT_EQ(cursor.context.mode, 1);
    pie.setControlledTavi(lot.person->id);
    ASSERT_TRUE(pie.openForClick(lot.thing->id, overLot, 0));
    cursor.updateLotCursor(overLot);
    // The menu is closed as well, so that the last arrow comes from the missing live UI alone.
    cursor.liveUi = nullptr;
    pie.close();
    cursor.updateLotCursor(overLot);
    EXPECT_EQ(cursor.context.mode, 0);
    // One entry an update, repeats included: 25 at (-1, -1) and over the lot, then three arrows,
    // 0.
    EXPECT_EQ(shown, (std::vector<int>{25, 25, 0, 0, 0}));
}

}  // namespace
}  // namespace qvt
