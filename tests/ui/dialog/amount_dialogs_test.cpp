// The select-items and fill-amount dialogs.
#include <gtest/gtest.h>

#include "tests/ui/dialog/dialog_rig.h"
#include "ui/dialog/dialog_elements.h"

namespace qvt {
namespace {

using Hit = DialogWindow::Hit;
using test::dialogOf;
using test::dialogWindow;
using test::PackageResource;

// The window with a strip `stripWidth` wide at (50, 40), 44 high, and its buttons.
PackageResource selectScript(int32_t stripWidth) {
    // Six child windows, of which the strip 0x1006 is the first. Its width alone varies, and with
    // it the number of cells that fit.
    return test::dialogScriptResource(
        0x2CB242F6, dialogWindow("VXWinGen", 1, 0, 0, 400, 150,
                                 {dialogWindow("VXWinGen", 0x1006, 50, 40, 50 + stripWidth, 84),
                                  dialogWindow("VXWinBtn", 0x1004, 10, 40, 40, 84), dialogWindow("VXWinBtn", 0x1005, 360, 40, 390, 84),
                                  dialogWindow("VXWinBtn", 0xA000, 100, 100, 150, 130),
                                  dialogWindow("VXWinBtn", 0xA001, 160, 100, 210, 130), dialogWindow("VXWinGen", 7, 0, 0, 1, 1)}));
}

// Items get the ids 10, 11, 12 and on, so an id is never mistaken for an index. The funds are the
// largest possible, so prices do not matter until a test lowers them.
vm::Dialog itemsDialog(std::vector<int32_t> prices) {
    vm::Dialog d = dialogOf(4, {"OK", "Cancelar"});
    uint16_t id = 10;
    for (int32_t price : prices) {
        vm::DialogEntry e;
        e.id = id++;
        e.price = price;
        d.entries.push_back(e);
    }
    d.funds = INT32_MAX;
    return d;
}

// The indexes of the items that can be clicked, in layout order; a selection, in contrast, holds
// ids.
std::vector<int32_t> selectable(const DialogWindow::Layout& l) {
    std::vector<int32_t> values;
    for (const auto& h : l.hits)
        if (h.hit == Hit::Select) values.push_back(h.value);
    return values;
}

// A fifth cell would need 5 * 44 + 4 * 5 = 240 of the 200, so four are shown.
TEST(SelectItemsDialog, TheStripHoldsWhatFits) {
    test::DialogRig rig({selectScript(200)}, {.fonts = false});
    vm::Dialog d = itemsDialog({1, 2, 3, 4, 5, 6});
    DialogWindow::Layout l = rig->layout(d, 1280, 720);
    EXPECT_EQ(selectable(l), (std::vector<int32_t>{0, 1, 2, 3}));
    // 4 cells of 44 with 5 between leave 4.5 on each side, rounded away from zero.
    ASSERT_EQ(l.root.children.size(), 10u);
    // The script's six windows and four cells make the ten. The first cell starts at 50 + 5 = 55
    // and the next one 44 + 5 further on, at 104.
    EXPECT_EQ(l.root.children[5].attributeOr("area", ""), "(55,40,99,84)");  // after the first five
    EXPECT_EQ(l.root.children[6].attributeOr("area", ""), "(104,40,148,84)");
    // A cell's id is 0xD000 plus the item's index, shifted left by 8 bits, and the low byte is
    // left for the id of a window inside the cell.
    EXPECT_EQ(l.root.children[5].attributeOr("id", ""), "0x00D00000");
    EXPECT_EQ(l.root.children[5].children.at(0).attributeOr("id", ""), "0x00D00002");
    // Hits are in screen coordinates, so they include the dialog's own position.
    EXPECT_EQ(l.hits.front().x0, l.x0 + 55);

    const auto [x, y] = test::centreOf(l, Hit::Next);
    // Six items with four shown can start at index 2 at the latest, so further clicks change
    // nothing.
    for (int i = 0; i < 4; ++i) rig->handleClick(d, x, y, 1280, 720);
    l = rig->layout(d, 1280, 720);
    EXPECT_EQ(selectable(l), (std::vector<int32_t>{2, 3, 4, 5}));  // kept to the last page

    // A strip of 30 is narrower than one cell and still shows one, so the items stay reachable.
    test::DialogRig narrow({selectScript(30)}, {.fonts = false});
    EXPECT_EQ(selectable(narrow->layout(d, 1280, 720)).size(), 1u);

    vm::Dialog three = itemsDialog({1, 2, 3});
    // The click position is still right, as script and screen size are the same. Three items fit
    // at once, so there is nowhere to scroll.
    for (int i = 0; i < 3; ++i) rig->handleClick(three, x, y, 1280, 720);
    EXPECT_EQ(selectable(rig->layout(three, 1280, 720)), (std::vector<int32_t>{0, 1, 2}));
}

TEST(SelectItemsDialog, TheBudgetDecidesWhatCanBePicked) {
    test::DialogRig rig({selectScript(200)}, {.fonts = false});
    vm::Dialog d = itemsDialog({60, 50, 40});
    d.funds = 100;
    d.selectFlag0 = true;  // several
    d.selectFlag1 = true;  // within the funds
    d.selection = {10};
    DialogWindow::Layout l = rig->layout(d, 1280, 720);
    // Item 0 is picked and uses 60 of the 100. Item 1 would make 110 and is left out; item 2 makes
    // exactly 100 and is allowed. Item 0 stays clickable so that it can be put back.
    EXPECT_EQ(selectable(l), (std::vector<int32_t>{0, 2}));
    d.selectFlag0 = false;
    // With a single choice the new item replaces the old one, so each price is compared alone with
    // 100.
    EXPECT_EQ(selectable(rig->layout(d, 1280, 720)), (std::vector<int32_t>{0, 1, 2}));
    d.selectFlag0 = true;
    d.selectFlag1 = false;
    // Without the second flag the prices are not checked, though all three add up to 150.
    EXPECT_EQ(selectable(rig->layout(d, 1280, 720)), (std::vector<int32_t>{0, 1, 2}));

    // Picking: several add up; one alone replaces; a picked item goes again.
    l = rig->layout(d, 1280, 720);
    // Lays out afresh for each click, because the hits depend on the selection so far. The value
    // is an index: 2 picks the item with id 12.
    const auto pick = [&](int32_t value) {
        const auto [x, y] = test::centreOf(rig->layout(d, 1280, 720), Hit::Select, value);
        rig->handleClick(d, x, y, 1280, 720);
    };
    pick(2);
    EXPECT_EQ(d.selection, (std::vector<int16_t>{10, 12}));
    pick(0);
    EXPECT_EQ(d.selection, (std::vector<int16_t>{12}));
    d.selectFlag0 = false;
    pick(1);
    EXPECT_EQ(d.selection, (std::vector<int16_t>{11}));
}

TEST(SelectItemsDialog, CellTemplatesAndTheirSizes) {
    // A template of width -5 takes the default 44, so nothing divides by zero.
    UiScriptElement cell = dialogWindow("VXWinGen", 0, 0, 0, -5, 30,
                                        {dialogWindow("VXWinBMP", 1, 0, 0, 10, 10), dialogWindow("VXWinBtn", 3, 0, 0, 10, 10)});
    cell.children[0].setAttribute("image", uiImageRef(0x77));
    test::DialogRig rig({selectScript(200), test::dialogScriptResource(0x2CB242F7, cell),
                         test::uiImageResource(kUiImageGroup, 0x77, test::solidImage(40, 20, {1, 2, 3, 255}))},
                        {.fonts = false});
    vm::Dialog d = itemsDialog({1, 2, 3, 4, 5});
    const DialogWindow::Layout l = rig->layout(d, 1280, 720);
    EXPECT_EQ(selectable(l).size(), 4u);
    // The template's height of 30 is kept and centred in the strip's 44: 7 above, so from 47 to
    // 77.
    EXPECT_EQ(l.root.children[5].attributeOr("area", ""), "(55,47,99,77)");
    // The picture is 40 wide with frames of 10, so this is the second one.
    EXPECT_EQ(l.root.children[5].children[0].attributeOr("imagerect", ""), "(10,0,20,20)");  // the selectable frame
    // States are keyed by window id, here window 3 inside the cell of item 1: 0x00D00103.
    EXPECT_EQ(l.states.at(static_cast<int32_t>((0xD001u << 8) + 3)), 1);

    // What the budget does not pay for: frame 0, disabled, no hit.
    d.selectFlag1 = true;
    // Funds of 1 pay for the first item only, whose price is 1; the second costs 2.
    d.funds = 1;
    d.selection = {10};
    const DialogWindow::Layout dear = rig->layout(d, 1280, 720);
    EXPECT_EQ(selectable(dear), (std::vector<int32_t>{0}));
    // The picked item has state 2, against 1 for one that can be picked and 0 for one that cannot.
    EXPECT_EQ(dear.states.at(static_cast<int32_t>((0xD000u << 8) + 3)), 2);
    EXPECT_EQ(dear.states.at(static_cast<int32_t>((0xD001u << 8) + 3)), 0);
    EXPECT_EQ(dear.root.children[6].children[0].attributeOr("imagerect", ""), "(0,0,10,20)");
}

// The gauge holds two step buttons and, as window 3, the area of the bar: 40 wide and 80 high, in
// the gauge's own coordinates. The tests' numbers for the bar follow from that size.
PackageResource fillScript() {
    return test::dialogScriptResource(
        0x2CB242F8, dialogWindow("VXWinGen", 1, 0, 0, 300, 200,
                                 {dialogWindow("VXWinGen", 0xCCB5FD79, 20, 20, 120, 180,
                                               {dialogWindow("VXWinBtn", 1, 0, 0, 40, 20), dialogWindow("VXWinBtn", 2, 50, 0, 90, 20),
                                                dialogWindow("VXWinGen", 3, 30, 40, 70, 120)}),
                                  dialogWindow("VXWinBtn", 0xACB50208, 150, 150, 200, 180),
                                  dialogWindow("VXWinBtn", 0xACB50200, 210, 150, 260, 180)}));
}

// Of the parameters the first is the minimum, the third the fixed cost and the last the maximum.
// The chosen value may lie outside that range, which the tests use.
vm::Dialog fillOf(std::array<int, 4> params, int chosen, int funds = INT32_MAX) {
    vm::Dialog d = dialogOf(6, {"OK", "Cancelar"});
    d.type = 14;
    d.fillParams = params;
    d.fillValue = chosen;
    d.funds = funds;
    return d;
}

TEST(FillDialog, CostsAndTheGauge) {
    test::DialogRig rig({fillScript()}, {.fonts = false});
    DialogWindow::Layout l = rig->layout(fillOf({0, 7, 5, 100}, 10), 1280, 720);
    // The amount costs 2, the fixed cost is 5 and the total 7. The literal is split because a hex
    // escape would take the following digit as part of itself.
    EXPECT_EQ(l.texts.at(0x4DADF755), "\xC2\xA7" "2");
    EXPECT_EQ(l.texts.at(0x4CB613E7), "\xC2\xA7" "5");
    EXPECT_EQ(l.texts.at(0x4CB613F8), "\xC2\xA7" "7");
    EXPECT_EQ(l.texts.at(0x0CB613B4), "10");
    EXPECT_EQ(l.buttonIds, (std::vector<int32_t>{static_cast<int32_t>(0xACB50208), static_cast<int32_t>(0xACB50200)}));

    l = rig->layout(fillOf({20, 7, -5, 100}, 10), 1280, 720);  // below the minimum
    // An amount of 10 under the minimum of 20 counts as 0 and costs nothing, so the total is the
    // fixed cost alone, even a negative one.
    EXPECT_EQ(l.texts.at(0x4DADF755), "\xC2\xA7" "0");
    EXPECT_EQ(l.texts.at(0x4CB613F8), "\xC2\xA7-5");
    EXPECT_EQ(l.texts.at(0x0CB613B4), "0");

    l = rig->layout(fillOf({0, 7, 5, 100}, 50), 1280, 720);
    const UiElement* gauge = findWindow(l.root, 0xCCB5FD79, 0, 0);
    ASSERT_EQ(gauge->children.size(), 4u);
    // Half of the range fills half of the 80: the bar's top is at 120 - 40 = 80. At the sides it
    // stays 3 inside the area, from 33 to 67.
    EXPECT_EQ(gauge->children.back().attributeOr("area", ""), "(33,80,67,120)");
    EXPECT_EQ(gauge->children.back().attributeOr("fillcolor", ""), "(5,6,113)");
    // With minimum and maximum both 0 there is no range to fill and no bar is added. The layout is
    // a temporary that lives to the end of this statement, so the found window must not be kept.
    EXPECT_EQ(findWindow(rig->layout(fillOf({0, 7, 5, 0}, 50), 1280, 720).root, 0xCCB5FD79, 0, 0)->children.size(), 3u);

    vm::Dialog other = fillOf({0, 7, 5, 100}, 10);
    other.type = 27;
    // The type alone changes the picture; the parameters are those of the first case.
    EXPECT_EQ(rig->layout(other, 1280, 720).root.children.at(0).attributeOr("image", ""), uiImageRef(0xA9500615));
}

TEST(FillDialog, StepsAndTheSliderStayWithinTheFunds) {
    test::DialogRig rig({fillScript()}, {.fonts = false});
    vm::Dialog d = fillOf({0, 50, 5, 100}, 95);
    const DialogWindow::Layout l = rig->layout(d, 1280, 720);
    const auto [ux, uy] = test::centreOf(l, Hit::Next);
    rig->handleClick(d, ux, uy, 1280, 720);
    // A step is 10, as the way down shows, so 95 would become 105 and is held at 100.
    EXPECT_EQ(d.fillValue, 100);  // up to the maximum
    const auto [dx, dy] = test::centreOf(l, Hit::Previous);
    rig->handleClick(d, dx, dy, 1280, 720);
    EXPECT_EQ(d.fillValue, 90);

    // The bar: its bottom edge the minimum, its top the maximum lowered to what 28 pays.
    const DialogWindow::HitArea bar = *std::find_if(l.hits.begin(), l.hits.end(), [](const auto& h) { return h.hit == Hit::Slider; });
    d.funds = 28;
    // A quarter of a pixel above the bottom edge, so that the click is inside the hit area and
    // still rounds to the minimum.
    rig->handleClick(d, bar.x0 + 5, bar.y1 - 0.25f, 1280, 720);
    EXPECT_EQ(d.fillValue, 0);
    rig->handleClick(d, bar.x0 + 5, bar.y0, 1280, 720);
    // 28 less the fixed cost of 5 leaves 23 for the amount.
    EXPECT_EQ(d.fillValue, 23);
    d.funds = 4;  // not even the fixed cost: down to the minimum
    rig->handleClick(d, bar.x0 + 5, bar.y0, 1280, 720);
    EXPECT_EQ(d.fillValue, 0);
    rig->handleKey(d, kDialogKeyReturn, "");
    // Return leaves the dialog unanswered while the value is at its minimum.
    EXPECT_EQ(d.result, -1);  // nothing above the minimum
    d.funds = INT32_MAX;
    rig->handleClick(d, bar.x0 + 5, bar.y0 + 40, 1280, 720);
    // With the funds lifted the full range is back, and 40 of the bar's 80 is the middle.
    EXPECT_EQ(d.fillValue, 50);
    rig->handleKey(d, kDialogKeyReturn, "");
    // The same key now answers with the first button.
    EXPECT_EQ(d.result, 0);
}

}  // namespace
}  // namespace qvt
