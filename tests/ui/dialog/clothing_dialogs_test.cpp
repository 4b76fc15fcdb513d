// The clothing purchase, try-on, clothing and vanity dialogs.
#include <gtest/gtest.h>

#include "tests/ui/dialog/dialog_rig.h"
#include "ui/dialog/dialog_elements.h"

namespace qvt {
namespace {

using Hit = DialogWindow::Hit;
using test::dialogOf;
using test::dialogWindow;
using test::PackageResource;

UiScriptElement captioned(uint32_t id, const char* caption) {
    UiScriptElement e = dialogWindow("VXWinText", id, 0, 0, 100, 20);
    e.setAttribute("caption", caption);
    return e;
}

// The purchase window (or the try-on one) with both panels, and the cell template of
// category 0.
std::vector<PackageResource> purchaseScripts(uint32_t instance) {
    // The grid is 320 by 240 and the cell template 100 by 110, so a page holds 3 by 2 cells. The
    // paging test counts on these 6.
    std::vector<UiScriptElement> catalogue = {
        dialogWindow("VXWinGen", 0x1006, 10, 50, 330, 290), dialogWindow("VXWinBtn", 0x1004, 0, 300, 30, 330),
        dialogWindow("VXWinBtn", 0x1005, 40, 300, 70, 330)};
    for (uint32_t t = 0; t < 3; ++t) catalogue.push_back(dialogWindow("VXWinBtn", 0xECC70000 + t, 60 * static_cast<int32_t>(t), 0, 50 + 60 * static_cast<int32_t>(t), 30));
    for (uint32_t k = 0; k < 5; ++k) catalogue.push_back(dialogWindow("VXWinBtn", 0x200 + k, 200 + 20 * static_cast<int32_t>(k), 0, 215 + 20 * static_cast<int32_t>(k), 15));
    catalogue.push_back(dialogWindow("VXWinBtn", 0xECCDF663, 100, 300, 150, 330));
    // Both panels have a grid with the id 0x1006, so that id names one grid only when it is looked
    // up within its panel.
    return {test::dialogScriptResource(
                instance,
                dialogWindow("VXWinGen", 1, 0, 0, 600, 500,
                             {dialogWindow("VXWinGen", 0xECCDF759, 10, 10, 400, 400, catalogue),
                              dialogWindow("VXWinGen", 0x2CCDF792, 10, 10, 400, 400,
                                           {dialogWindow("VXWinGen", 0x1006, 0, 0, 303, 220),
                                            dialogWindow("VXWinBtn", 0x6CCDF7D7, 100, 300, 150, 330)}),
                              dialogWindow("VXWinBtn", 0x8CCD0000, 420, 300, 470, 320),
                              dialogWindow("VXWinBtn", 0x8CCD0001, 480, 300, 530, 320), captioned(0xCCCDF42D, "%s roupas"),
                              captioned(0xACCDF819, "Total: %s"), dialogWindow("VXWinGen", 0x2CC7315A, 420, 10, 590, 200),
                              dialogWindow("VXWinBtn", 0x6CC7318B, 420, 450, 500, 480),
                              dialogWindow("VXWinBtn", 0x6CC73195, 510, 450, 590, 480)})),
            test::dialogScriptResource(0x8C159252, dialogWindow("VXWinGen", 0, 0, 0, 100, 110,
                                                                {dialogWindow("VXWinBMP", 3, 0, 0, 10, 10),
                                                                 dialogWindow("VXWinBtn", 5, 0, 0, 100, 110),
                                                                 dialogWindow("VXWinBMP", 6, 10, 10, 90, 100),
                                                                 dialogWindow("VXWinBMP", 7, 0, 0, 10, 10),
                                                                 dialogWindow("VXWinBMP", 8, 0, 0, 10, 10)}))};
}

// The last number of the key is the item's index, which lets a test tell from a key alone which
// item was taken. The flag on item 1 marks the default that the try-on dialog starts with; a list
// of fewer than two items has none.
std::vector<ClothingItem> outfits(size_t n) {
    std::vector<ClothingItem> items;
    for (size_t i = 0; i < n; ++i) items.push_back({"outfit " + std::to_string(i), {1, 2, 3, static_cast<int32_t>(i)}, nullptr, false, i == 1});
    return items;
}

// With halves set the dialog opens on category 0 and offers all tabs; without it only category 2,
// the whole outfit, can be used. The price of 25 makes the total easy to check: one item gives 25.
vm::Dialog purchase(bool halves) {
    vm::Dialog d = dialogOf(7, {"OK", "Cancelar"});
    d.title = "Roupas";
    d.personId = 3;
    d.outfitCategory = 1;
    d.categoryFlag = halves;
    d.itemPrice = 25;
    d.funds = 1000;
    return d;
}

size_t count(const DialogWindow::Layout& l, Hit hit) {
    return static_cast<size_t>(std::count_if(l.hits.begin(), l.hits.end(), [&](const auto& h) { return h.hit == hit; }));
}

// Lays the window out afresh for each click, so the target is found where the current page, tab or
// panel puts it. That layout also creates the dialog's state, so a test may click without laying
// out first.
void clickOn(DialogWindow& window, vm::Dialog& d, Hit hit, int32_t value) {
    const auto [x, y] = test::centreOf(window.layout(d, 1280, 720), hit, value);
    window.handleClick(d, x, y, 1280, 720);
}

TEST(ClothingPurchase, AnEmptyCatalogue) {
    test::DialogRig rig(purchaseScripts(0x8C159251), {.fonts = false});
    vm::Dialog d = purchase(false);
    const DialogWindow::Layout l = rig->layout(d, 1280, 720);
    // The first layout creates this entry, filed under the dialog's serial; reading it before any
    // layout would throw.
    const ClothingPurchaseState& s = rig->purchaseStates.at(static_cast<int32_t>(d.serial()));
    EXPECT_EQ(s.category, 2);  // a whole outfit without the halves
    EXPECT_EQ(s.filterA, 8);
    EXPECT_EQ(s.filterB, 1);
    EXPECT_EQ(count(l, Hit::Select), 0u);
    EXPECT_EQ(count(l, Hit::Previous), 1u);
    EXPECT_EQ(count(l, Hit::Next), 1u);
    EXPECT_EQ(count(l, Hit::Add), 0u);
    // In these tests state 0 is a disabled button, 1 an enabled one and 2 the chosen one. Nothing
    // is selected here, so nothing can be added.
    EXPECT_EQ(l.states.at(static_cast<int32_t>(0xECCDF663)), 0);
    // Without the halves tabs 0 and 1 are disabled and take no click.
    EXPECT_EQ(l.states.at(static_cast<int32_t>(0xECC70000)), 0);
    EXPECT_EQ(l.states.at(static_cast<int32_t>(0xECC70001)), 0);
    EXPECT_EQ(l.states.at(static_cast<int32_t>(0xECC70002)), 2);
    EXPECT_EQ(count(l, Hit::Tab), 1u);
    EXPECT_EQ(l.texts.at(static_cast<int32_t>(0xCCCDF42D)), "0 roupas");
    // The literal is split because a hex escape swallows every hex digit after it: written in one
    // piece, the 0 would become part of the escape.
    EXPECT_EQ(l.texts.at(static_cast<int32_t>(0xACCDF819)), "Total: \xC2\xA7" "0");
    EXPECT_FALSE(l.images.contains(0x2CC7315B));  // no preview
    EXPECT_EQ(l.buttonIds, (std::vector<int32_t>{0x6CC7318B, 0x6CC73195}));
    EXPECT_EQ(findWindow(l.root, 0x2CCDF792, 0, 0)->attributeOr("winflag_visible", ""), "no");
}

TEST(ClothingPurchase, PagesBasketAndPreview) {
    test::DialogRig rig(purchaseScripts(0x8C159251), {.fonts = false});
    const RgbaImage picture = test::solidImage(40, 20, {9, 9, 9, 255});
    int32_t askedCode = 0;
    // Both person and category come from the dialog, while code depends on the open tab: 4 for tab
    // 0, 16 for tab 1 and 8 for tab 2.
    rig->catalogueHook = [&](int16_t person, int32_t category, int32_t code, int32_t a, int32_t b) {
        EXPECT_EQ(person, 3);
        EXPECT_EQ(category, 1);
        EXPECT_EQ(a, 2);
        EXPECT_EQ(b, 1);
        askedCode = code;
        std::vector<ClothingItem> items = outfits(7);
        // The item holds only a pointer, so the picture must outlive every layout that uses it.
        // Being the seventh item, it stands alone on the second page.
        items[6].image = &picture;
        return items;
    };
    // The first value reaches the catalogue hook unchanged as a, but the 0 arrives there as b = 1.
    rig->filtersHook = [](int16_t) { return std::pair(2, 0); };
    vm::Dialog d = purchase(true);
    DialogWindow::Layout l = rig->layout(d, 1280, 720);
    EXPECT_EQ(askedCode, 4);  // category 0, the halves
    EXPECT_EQ(count(l, Hit::Select), 6u);
    clickOn(*rig, d, Hit::Next, 0);
    l = rig->layout(d, 1280, 720);
    // The reference is used across many later clicks and layouts, so the window has to keep the
    // entry in place for as long as the dialog runs.
    ClothingPurchaseState& s = rig->purchaseStates.at(static_cast<int32_t>(d.serial()));
    EXPECT_EQ(s.first[0], 6);
    EXPECT_EQ(count(l, Hit::Select), 1u);
    clickOn(*rig, d, Hit::Next, 0);
    rig->layout(d, 1280, 720);
    // Another step would start at 12, past the 7 items, so the page stays at 6.
    EXPECT_EQ(s.first[0], 6);

    // Item 6 selected: its picture fitted into the preview, then into the basket.
    clickOn(*rig, d, Hit::Select, 6);
    EXPECT_EQ(s.selected, 6);
    l = rig->layout(d, 1280, 720);
    EXPECT_EQ(l.images.at(0x2CC7315B), &picture);
    // The 40 by 20 picture is scaled by 170 / 40 = 4.25 to fill the preview's width, which makes
    // it 85 high. In a height of 190 that leaves 52.5 above it, rounded to 53, and 53 + 85 = 138.
    EXPECT_EQ(findWindow(l.root, 0x2CC7315B, 0, 0)->attributeOr("area", ""), "(0,53,170,138)");
    EXPECT_EQ(l.states.at(static_cast<int32_t>(0xECCDF663)), 1);
    clickOn(*rig, d, Hit::Add, 0);
    // Adding writes to the dialog at once, not only when the purchase is accepted.
    ASSERT_EQ(d.purchases.size(), 1u);
    EXPECT_EQ(d.purchases[0], (ResourceKey{1, 2, 3, 6}));
    l = rig->layout(d, 1280, 720);
    EXPECT_EQ(l.states.at(static_cast<int32_t>(0xECCDF663)), 0);  // already in the basket
    EXPECT_EQ(count(l, Hit::Add), 0u);
    // Cell ids count from the start of the page, so item 6, the first on page two, has the ids of
    // cell 0. Child 7 is the mark of an item in the basket.
    const uint32_t cell = 0xE00000;  // the first cell's id
    EXPECT_EQ(findWindow(l.root, cell | 7, 0, 0)->attributeOr("winflag_visible", ""), "yes");
    EXPECT_EQ(l.texts.at(static_cast<int32_t>(0xACCDF819)), "Total: \xC2\xA7" "25");

    // The basket: its row selected and removed.
    clickOn(*rig, d, Hit::Bits, 0x401);
    l = rig->layout(d, 1280, 720);
    EXPECT_EQ(findWindow(l.root, 0x2CCDF792, 0, 0)->attributeOr("winflag_visible", ""), "yes");
    EXPECT_EQ(findWindow(l.root, 0xECCDF759, 0, 0)->attributeOr("winflag_visible", ""), "no");
    // Remove is offered only once a basket row is selected.
    EXPECT_EQ(count(l, Hit::Remove), 0u);
    // Rows of the basket carry 0x10000 on top of their index, which keeps them apart from the
    // catalogue's items: 0x10000 is basket row 0.
    clickOn(*rig, d, Hit::Select, 0x10000);
    clickOn(*rig, d, Hit::Remove, 0);
    EXPECT_TRUE(d.purchases.empty());
    // The basket in the window's state and the purchases in the dialog must stay in step, so
    // removing an item empties both.
    EXPECT_TRUE(s.basket.empty());
    EXPECT_EQ(s.basketSelected, -1);
}

TEST(ClothingPurchase, ADeclinedPurchaseBuysNothing) {
    test::DialogRig rig(purchaseScripts(0x8C159251), {.fonts = false});
    rig->catalogueHook = [](int16_t, int32_t, int32_t, int32_t, int32_t) { return outfits(3); };
    int asked = 0;
    // Returning false makes the window ask for confirmation instead of answering the dialog. The
    // counter shows how often the hook is consulted.
    rig->purchaseHook = [&](int16_t, int32_t, const std::vector<std::array<int32_t, 4>>& keys) {
        ++asked;
        EXPECT_EQ(keys.size(), 1u);
        return false;  // no whole outfit
    };
    rig->logAnswers = true;
    vm::Dialog d = purchase(false);
    clickOn(*rig, d, Hit::Select, 0);
    clickOn(*rig, d, Hit::Add, 0);
    // Capturing starts before the button is clicked, so the single line expected below also proves
    // that opening the question logs nothing.
    testing::internal::CaptureStdout();
    clickOn(*rig, d, Hit::Button, 0);
    EXPECT_EQ(d.result, -1);
    EXPECT_TRUE(rig->purchaseStates.at(static_cast<int32_t>(d.serial())).confirming);

    // The question is drawn over the purchase, and takes the keys.
    const vm::Dialog question = rig->purchaseConfirmation(d);
    EXPECT_EQ(question.message, "Estas roupas n\xC3\xA3o completam nenhum conjunto. Comprar assim mesmo?");
    EXPECT_EQ(question.buttons, (std::vector<std::string>{"Sim", "N\xC3\xA3o"}));
    // Flipping one bit gives the question a serial different from the purchase's, so the two are
    // not taken for the same dialog.
    EXPECT_EQ(question.serial(), d.serial() ^ 0x40000000u);
    // The key is handed over with the purchase, not the question; while confirming is set the
    // window passes it on to the question. Escape answers no: the purchase ends with result 0, but
    // its list is emptied.
    rig->handleKey(d, kDialogKeyEscape, "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "quolvet: dialog \"Roupas\": nothing bought\n");
    EXPECT_EQ(d.result, 0);
    EXPECT_TRUE(d.purchases.empty());
    EXPECT_EQ(asked, 1);

    // Accepting answers the purchase once, without asking the hook again.
    vm::Dialog again = purchase(false);
    // A new id sets this dialog apart from the first one, whose state has already been through a
    // confirmation.
    again.id = 2;
    clickOn(*rig, again, Hit::Select, 0);
    clickOn(*rig, again, Hit::Add, 0);
    clickOn(*rig, again, Hit::Button, 0);
    const DialogWindow::Layout over = rig->layout(rig->purchaseConfirmation(again), 1280, 720);
    const auto [x, y] = test::centreOf(over, Hit::Button, 0);
    testing::internal::CaptureStdout();
    // The position comes from the question's layout, but the click is again sent with the
    // purchase.
    rig->handleClick(again, x, y, 1280, 720);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "quolvet: dialog \"Roupas\": OK\n");
    EXPECT_EQ(again.result, 0);
    EXPECT_EQ(again.purchases.size(), 1u);
    // One call for each of the two dialogs; accepting the question added none.
    EXPECT_EQ(asked, 2);
}

TEST(ClothingPurchase, TryingOn) {
    test::DialogRig rig(purchaseScripts(0x8C159255), {.fonts = false});
    rig->catalogueHook = [](int16_t, int32_t, int32_t code, int32_t, int32_t) {
        std::vector<ClothingItem> items = outfits(3);
        // The code is added to the name, so a slot shows both the item and the list it came from:
        // "outfit 1/16" is item 1 of the list for code 16.
        for (ClothingItem& item : items) item.name += "/" + std::to_string(code);
        return items;
    };
    std::vector<std::string> chosen;
    rig->outfitChosenHook = [&](int16_t, int32_t code, const std::string& a, const std::string& b, const std::string& c) {
        EXPECT_EQ(code, 1024);
        chosen = {a, b, c};
    };
    vm::Dialog d = dialogOf(9, {"OK", "Cancelar"});
    d.categoryFlag = true;
    const DialogWindow::Layout l = rig->layout(d, 1280, 720);
    ClothingPurchaseState& s = rig->purchaseStates.at(static_cast<int32_t>(d.serial()));
    EXPECT_EQ(s.slots, (std::array<std::string, 3>{"outfit 1/4", "outfit 1/16", "outfit 1/8"}));  // the defaults
    // Never the basket, the filters, the count, the total or the preview.
    EXPECT_EQ(count(l, Hit::Bits), 0u);
    EXPECT_FALSE(l.texts.contains(static_cast<int32_t>(0xCCCDF42D)));
    EXPECT_FALSE(l.states.contains(static_cast<int32_t>(0xECCDF663)));
    EXPECT_EQ(findWindow(l.root, 0x2CCDF792, 0, 0)->attributeOr("winflag_visible", ""), "yes");  // as the script has it
    // Cell 1 and child 5, the cell's button: the item in the slot is drawn as chosen without any
    // click.
    EXPECT_EQ(l.states.at(static_cast<int32_t>(0xE00105)), 2);  // the slot's item in category 0

    // A whole outfit clears the halves; a half brings the other half's default back.
    clickOn(*rig, d, Hit::Tab, 2);
    clickOn(*rig, d, Hit::Select, 2);
    EXPECT_EQ(s.slots, (std::array<std::string, 3>{"", "", "outfit 2/8"}));
    clickOn(*rig, d, Hit::Tab, 0);
    // Slot 0 takes the clicked item, slot 1 gets its default again because the whole outfit had
    // cleared it, and slot 2 is emptied. Whole outfit and halves thus never stay chosen together.
    clickOn(*rig, d, Hit::Select, 0);
    EXPECT_EQ(s.slots, (std::array<std::string, 3>{"outfit 0/4", "outfit 1/16", ""}));
    rig->handleKey(d, kDialogKeyReturn, "");
    EXPECT_EQ(chosen, (std::vector<std::string>{"outfit 0/4", "outfit 1/16", ""}));
}

// The script has one answer button for the two in the dialog, which is how the tests see that a
// button without a window is left out of buttonIds.
PackageResource clothingScript() {
    std::vector<UiScriptElement> children;
    for (uint32_t t = 0; t < 3; ++t) children.push_back(dialogWindow("VXWinBtn", 0xECC70000 + t, 60 * static_cast<int32_t>(t), 0, 50 + 60 * static_cast<int32_t>(t), 30));
    children.push_back(dialogWindow("VXWinBtn", 0x8CC731A0, 0, 300, 30, 330));
    children.push_back(dialogWindow("VXWinBtn", 0x8CC731A1, 40, 300, 70, 330));
    children.push_back(dialogWindow("VXWinGen", 0x2CC7315A, 100, 50, 300, 250));
    children.push_back(dialogWindow("VXWinBtn", 0x6CC7318B, 300, 350, 350, 380));
    return test::dialogScriptResource(0x8C159250, dialogWindow("VXWinGen", 1, 0, 0, 400, 400, children));
}

TEST(ClothingDialog, StepsThroughTheOutfits) {
    test::DialogRig rig({clothingScript()}, {.fonts = false});
    vm::Dialog d = dialogOf(8, {"OK", "Cancelar"});
    // Without hook 1 there is no record: no preview, steps do nothing, OK answers.
    DialogWindow::Layout l = rig->layout(d, 1280, 720);
    EXPECT_EQ(l.buttonIds, (std::vector<int32_t>{0x6CC7318B}));  // Cancel has no window
    clickOn(*rig, d, Hit::Next, 0);
    // A null here means that no record was made, so callers have to check before they read the
    // choices.
    EXPECT_EQ(rig->clothingChoices(d), nullptr);
    rig->handleKey(d, kDialogKeyReturn, "");
    EXPECT_EQ(d.result, 0);

    const RgbaImage a = test::solidImage(10, 20, {1, 1, 1, 255}), b = test::solidImage(10, 10, {2, 2, 2, 255});
    rig->clothingChoicesHook = [&](int16_t, int32_t) {
        ClothingChoices c;
        // Only category 2 has entries. The empty lists 0 and 1 let the test step where there is
        // nothing to step through.
        c.lists[2] = {{"vestido", &a}, {"terno", &b}};
        c.category = 2;
        return std::optional(c);
    };
    std::string whole;
    rig->outfitChosenHook = [&](int16_t, int32_t, const std::string&, const std::string&, const std::string& c) { whole = c; };
    vm::Dialog e = dialogOf(8, {"OK", "Cancelar"}, 2);
    l = rig->layout(e, 1280, 720);
    EXPECT_EQ(l.images.at(0x2CC7315B), &a);
    // The 10 by 20 picture fits the 200 by 200 preview at 100 by 200. Centred, it starts at 100 +
    // 50 = 150, and it keeps the preview's top at 50.
    EXPECT_EQ(l.root.children.at(2).attributeOr("area", ""), "(150,50,250,250)");  // third, in the dialog's coordinates
    clickOn(*rig, e, Hit::Previous, 0);  // wraps round
    EXPECT_EQ(rig->clothingChoices(e)->current[2], 1);
    clickOn(*rig, e, Hit::Tab, 0);  // an empty category: no preview, steps stay
    EXPECT_FALSE(rig->layout(e, 1280, 720).images.contains(0x2CC7315B));
    clickOn(*rig, e, Hit::Next, 0);
    // With no entries there is nothing to wrap round to, so the index has to stay 0.
    EXPECT_EQ(rig->clothingChoices(e)->current[0], 0);
    clickOn(*rig, e, Hit::Tab, 2);
    rig->handleKey(e, kDialogKeyReturn, "");
    // The place in category 2 outlasts the visit to another tab: index 1, reached by wrapping
    // round, is what gets reported.
    EXPECT_EQ(whole, "terno");
}

// The vanity's window: the tabs of pages 0 to 3, page 0's panel with its section and
// presets, and the panel that pages 2 and 3 share.
PackageResource vanityScript() {
    // The ids of the last two tabs are not in numeric order, so a page's number cannot be worked
    // out from its id; the position in this array gives it.
    const uint32_t tabs[] = {0x4CEDF125, 0x4CEDF126, 0x4CEDF128, 0x4CEDF127};
    std::vector<UiScriptElement> children;
    for (int32_t i = 0; i < 4; ++i) children.push_back(dialogWindow("VXWinBtn", tabs[i], 30 * i, 0, 30 * i + 25, 20));
    std::vector<UiScriptElement> section = {dialogWindow("VXWinGen", 0x8CB8C2B9, 0, 0, 150, 200),
                                            dialogWindow("VXWinBtn", 0x8CB8C2C3, 0, 210, 20, 230),
                                            dialogWindow("VXWinBtn", 0xACB8C2CF, 30, 210, 50, 230)};
    for (uint32_t i = 0; i < 5; ++i) section.push_back(dialogWindow("VXWinBtn", 0x8800 + i, 60 + 20 * static_cast<int32_t>(i), 210, 75 + 20 * static_cast<int32_t>(i), 230));
    children.push_back(dialogWindow("VXWinGen", 0x2CEDF326, 10, 30, 300, 300, {dialogWindow("VXWinGen", 0x2CED6A8D, 0, 0, 290, 260, section)}));
    // This grid has another id than page 0's, and one section serves both pages. Only the list
    // behind it changes with the tab.
    children.push_back(dialogWindow("VXWinGen", 0x2CEDF328, 10, 30, 300, 300,
                                    {dialogWindow("VXWinGen", 0x6CA52066, 0, 0, 290, 260, {dialogWindow("VXWinGen", 0x4011, 0, 0, 150, 250)})}));
    children.push_back(dialogWindow("VXWinBtn", 0xA000, 300, 350, 350, 380));
    return test::dialogScriptResource(0x8C159280, dialogWindow("VXWinGen", 1, 0, 0, 400, 400, children));
}

TEST(VanityDialog, PagesListsAndTheCustomMode) {
    test::DialogRig rig({vanityScript()}, {.fonts = false});
    vm::Dialog d = dialogOf(10, {"OK", "Cancelar"});
    // Without hook 6 the grids are empty.
    DialogWindow::Layout l = rig->layout(d, 1280, 720);
    VanityState& v = rig->vanityStates.at(static_cast<int32_t>(d.serial()));
    EXPECT_EQ(count(l, Hit::Select), 0u);
    EXPECT_EQ(v.first.at(0), 0);

    std::vector<int32_t> asked;
    rig->vanityListHook = [&](int16_t, int32_t key) {
        asked.push_back(key);
        // List 10 holds the presets and gets 4 entries. The others get 30, enough for more than
        // two pages of 12.
        std::vector<VanityEntry> list(key == 10 ? 4 : 30);
        list[0].selected = true;
        return list;
    };
    std::vector<std::pair<int32_t, int32_t>> picked;
    rig->vanityPickHook = [&](int16_t, int32_t a, int32_t b) { picked.emplace_back(a, b); };
    vm::Dialog e = dialogOf(10, {"OK", "Cancelar"}, 2);
    l = rig->layout(e, 1280, 720);
    VanityState& w = rig->vanityStates.at(static_cast<int32_t>(e.serial()));
    EXPECT_EQ(count(l, Hit::Select), 12u);  // 3 by 4 of list 0
    EXPECT_EQ(l.states.at(0xF00000), 2);    // preset 0 of list 10 is chosen
    EXPECT_EQ(l.states.at(0xF00010), 1);
    clickOn(*rig, e, Hit::Next, 0);
    EXPECT_EQ(w.first.at(0), 12);
    // A hit's value is the list number shifted left by 16 plus the entry's index. For list 0 that
    // is just the index, 13, on the page that starts at 12.
    clickOn(*rig, e, Hit::Select, 13);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], std::pair(13, 0));
    // Picking drops the lists because the selected marks come from the hook; kept lists would go
    // on showing the old choice.
    EXPECT_TRUE(w.lists.empty());  // fetched again

    // The custom button: page 0 shows list 11, from its own first row; list 0 keeps its place.
    w.first[11] = 24;
    clickOn(*rig, e, Hit::Bits, 0x310);
    EXPECT_EQ(w.customMode, 1);
    EXPECT_FALSE(w.first.contains(11));
    l = rig->layout(e, 1280, 720);
    EXPECT_EQ(test::centreOf(l, Hit::Select, 11 << 16).first > 0, true);
    // The hook still reports preset 0 as selected, but in custom mode the custom button alone is
    // drawn as chosen.
    EXPECT_EQ(l.states.at(0xF00000), 1);
    EXPECT_EQ(l.states.at(0xF00010), 2);
    EXPECT_EQ(w.first.at(0), 12);
    // Preset hits are 0x300 plus the index, so this is entry 2 of list 10, reported as the pair 2
    // and 10.
    clickOn(*rig, e, Hit::Bits, 0x302);  // a preset ends the custom mode and is picked
    EXPECT_EQ(w.customMode, 0);
    EXPECT_EQ(picked.back(), std::pair(2, 10));

    // Pages 2 and 3 share the panel and its section, each with its own list.
    clickOn(*rig, e, Hit::Tab, 2);
    l = rig->layout(e, 1280, 720);
    EXPECT_EQ(findWindow(l.root, 0x2CEDF328, 0, 0)->attributeOr("winflag_visible", ""), "yes");
    EXPECT_EQ(findWindow(l.root, 0x2CEDF326, 0, 0)->attributeOr("winflag_visible", ""), "no");
    // Page 2 shows list 5 and page 3 list 6; finding entry 0 of each proves that the shared grid
    // was filled from the right one.
    EXPECT_GT(test::centreOf(l, Hit::Select, 5 << 16).first, 0);
    clickOn(*rig, e, Hit::Tab, 3);
    EXPECT_GT(test::centreOf(rig->layout(e, 1280, 720), Hit::Select, 6 << 16).first, 0);
    bool closed = false;
    // closed turns true only if the hook runs and is told that the dialog was accepted, so one
    // check covers both.
    rig->vanityClosedHook = [&](int16_t, bool accepted) { closed = accepted; };
    rig->handleKey(e, kDialogKeyReturn, "");
    EXPECT_TRUE(closed);
    EXPECT_EQ(e.result, 0);
}

}  // namespace
}  // namespace qvt
