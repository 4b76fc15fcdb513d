// The buy panel drawn from the demo's scripts: the tabs, categories and subsorts narrow the
// list, an item click holds it, the grid's prices and greyed thumbnails, the tooltip, the
// tools, and clicks the tutorial's gate refuses.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/modes/buy/buy_fixture.h"
#include "tests/support/buy_ui_package.h"

namespace qvt {
namespace {

using test::BuyFixture;

class Panel : public BuyFixture {
protected:
    void SetUp() override {
        BuyFixture::SetUp();
        buy_->enter();
        UiScreen screen;
        buy_->drawPanel(screen, 1280, 720);
    }
    void TearDown() override {
        buy_->leave();
        BuyFixture::TearDown();
    }
    // The centre of the first hit area of the kind and value.
    std::optional<simd_float2> areaOf(int kind, int value) {
        buy_->ensurePanel();
        for (const BuyMode::HitArea& a : buy_->hitAreas())
            if (a.kind == kind && a.value == value) return simd_float2{(a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2};
        return std::nullopt;
    }
    bool click(int kind, int value) {
        const std::optional<simd_float2> at = areaOf(kind, value);
        return at && buy_->handleClick(*at);
    }
};

TEST_F(Panel, CategoriesAndSubsortsNarrowTheList) {
    EXPECT_TRUE(buy_->visibleItems().empty()) << "nothing chosen";
    buy_->panelShown();
    ASSERT_TRUE(click(2, 0)) << "seating";
    EXPECT_TRUE(buy_->panelDirty()) << "the panel laid out for its hit areas is still to be shown";
    ASSERT_EQ(buy_->visibleItems().size(), 1u);
    EXPECT_EQ(buy_->visibleItems()[0]->guid, demo::kChairGuid);
    // A subsort keeps what has its bit: the demo's chair has none.
    ASSERT_TRUE(click(3, 1));
    EXPECT_EQ(buy_->functionMask, 1);
    EXPECT_TRUE(buy_->visibleItems().empty());
    ASSERT_TRUE(click(3, 2));
    EXPECT_EQ(buy_->functionMask, 2) << "in function mode the mask is simply set";
    ASSERT_TRUE(click(3, 0)) << "all";
    EXPECT_EQ(buy_->visibleItems().size(), 1u);
    ASSERT_TRUE(click(6, 0)) << "back";
    EXPECT_EQ(buy_->functionCategory, -1);

    // By room: the kitchen holds the fridge; its subsort toggles off when chosen twice.
    ASSERT_TRUE(click(1, 1));
    EXPECT_EQ(buy_->sortMode, 1);
    ASSERT_TRUE(click(4, 0)) << "the kitchen";
    EXPECT_EQ(buy_->roomCategory, 0);
    const size_t kitchen = buy_->visibleItems().size();
    EXPECT_GE(kitchen, 1u);
    const int fridgeBit = [&] {
        for (int bit = 0; bit < 9; ++bit)
            if (buy_->catalog().byGuid(demo::kFridgeGuid)->hasFunction(bit)) return bit;
        return 0;
    }();
    ASSERT_TRUE(click(5, 1 << fridgeBit));
    EXPECT_EQ(buy_->roomMask, 1 << fridgeBit);
    ASSERT_TRUE(click(5, 1 << fridgeBit));
    EXPECT_EQ(buy_->roomMask, 0) << "the chosen subsort again clears it";
}

// Every subsort button of the demo's categories is named for its subsort, and a category
// shows a button only where it has a subsort.
TEST_F(Panel, EachCategoryShowsItsOwnNamedSubsorts) {
    const UiScriptTree script = test::buyCatalogScript();
    for (int category = 0; category < 9; ++category) {
        ASSERT_TRUE(click(2, category)) << category;
        const UiScriptElement* panel = script.elements.at(0).findById(static_cast<uint32_t>(category + 177) * 256);
        ASSERT_NE(panel, nullptr) << category;
        size_t buttons = 0;
        for (const UiScriptElement& button : panel->children) {
            if ((button.id() & 0xF0) == 0x10) continue;  // back
            ++buttons;
            EXPECT_GE(button.attributeOr("caption", "").size(), 3u)
                << "category " << category << " button " << std::hex << button.id();
        }
        buy_->ensurePanel();
        const size_t live = static_cast<size_t>(std::count_if(buy_->hitAreas().begin(), buy_->hitAreas().end(),
                                                              [](const BuyMode::HitArea& a) { return a.kind == 3; }));
        EXPECT_EQ(live, buttons) << "category " << category;
        ASSERT_TRUE(click(6, 0));
    }
}

TEST_F(Panel, AnItemClickHoldsItAndThePricesShowWhatIsAffordable) {
    ASSERT_TRUE(click(2, 7)) << "lights: the lamp, dearer than the funds";
    ASSERT_EQ(buy_->visibleItems().size(), 1u);
    UiScreen screen;
    buy_->drawPanel(screen, 1280, 720);
    const RgbaImage* lamp = buy_->catalog().thumbnail(*buy_->visibleItems()[0]);
    ASSERT_NE(lamp, nullptr);
    const auto grey = std::find_if(screen.items.begin(), screen.items.end(),
                                   [&](const UiDrawItem& item) { return item.image == lamp; });
    ASSERT_NE(grey, screen.items.end());
    EXPECT_FLOAT_EQ(grey->r, 0.45f);

    ASSERT_TRUE(click(6, 0));
    ASSERT_TRUE(click(2, 0));
    ASSERT_TRUE(click(10, 0));
    EXPECT_NE(buy_->heldId(), 0);
    EXPECT_TRUE(buy_->heldIsNew());
    EXPECT_EQ(buy_->heldEntry()->guid, demo::kChairGuid);
    buy_->drawPanel(screen, 1280, 720);
    const RgbaImage* chair = buy_->catalog().thumbnail(*buy_->heldEntry());
    const auto bright = std::find_if(screen.items.begin(), screen.items.end(),
                                     [&](const UiDrawItem& item) { return item.image == chair; });
    ASSERT_NE(bright, screen.items.end());
    EXPECT_FLOAT_EQ(bright->r, 1.0f);

    // Hovering the item shows its tooltip with its description.
    const std::optional<simd_float2> item = areaOf(10, 0);
    ASSERT_TRUE(item);
    buy_->hoverPanel(*item);
    EXPECT_EQ(buy_->hoveredEntry(), buy_->heldEntry());
    UiScreen without;
    buy_->hoverPanel({1200, 20});
    buy_->drawPanel(without, 1280, 720);
    buy_->hoverPanel(*item);
    const size_t before = without.items.size();
    UiScreen withTip;
    buy_->drawPanel(withTip, 1280, 720);
    EXPECT_GT(withTip.items.size(), before);
}

TEST_F(Panel, ToolsUndoAndTheGate) {
    ASSERT_TRUE(click(11, 1));
    EXPECT_EQ(buy_->tool(), 1);
    ASSERT_TRUE(click(11, 2));
    EXPECT_EQ(buy_->tool(), 2);
    EXPECT_TRUE(buy_->elementBounds(0xCC607031, 0).has_value());
    EXPECT_FALSE(buy_->elementBounds(0x12345678, 0).has_value());
    EXPECT_FALSE(click(12, 1));

    // While the tutorial refuses, a panel click is swallowed and does nothing.
    buy_->gateHook = [](simd_float2) { return false; };
    ASSERT_TRUE(click(11, 0));
    EXPECT_EQ(buy_->tool(), 2);
    EXPECT_FALSE(buy_->handleClick({1200, 20})) << "off the panel";
    buy_->gateHook = nullptr;
    ASSERT_TRUE(click(11, 0));
    EXPECT_EQ(buy_->tool(), 0);
    EXPECT_TRUE(buy_->isOverPanel(*areaOf(11, 0)));
    EXPECT_FALSE(buy_->isOverPanel({1200, 20}));

    // Expanding shows the larger grid; collapsing the smaller one.
    ASSERT_TRUE(click(9, 0));
    EXPECT_TRUE(buy_->expanded);
    EXPECT_TRUE(lastSound("ui_panel_expand"));
    ASSERT_TRUE(click(9, 0));
    EXPECT_FALSE(buy_->expanded);
}

}  // namespace
}  // namespace qvt
