/*
 * Checks the three phone dialogs, kinds 1 to 3: the services list, the neighbors list or grid, and
 * the party with its two lists. Small scripts built here supply the windows, layout fills them
 * with rows or cells from the dialog's entries, and clicks on the resulting areas change the
 * state. Picked entries go into the dialog's selection as ids, while the focus, view, order and
 * page stay in the window's selectedIndex and options, keyed by the dialog's serial number. Since
 * a click can change what is shown, a layout taken earlier is out of date after it and has to be
 * made again.
 */
#include <gtest/gtest.h>

#include "res/warn_once.h"
#include "tests/ui/dialog/dialog_rig.h"
#include "ui/dialog/dialog_elements.h"

namespace qvt {
namespace {

using Hit = DialogWindow::Hit;
using test::dialogOf;
using test::dialogWindow;
using test::PackageResource;

// Builds the table a script uses to override list settings: a parent captioned "Constants Table"
// with one child per entry, whose caption is the "name=value" text. It stands beside the dialog's
// window in the script, not inside it.
UiScriptElement constants(const std::vector<std::string>& entries) {
    std::vector<UiScriptElement> children;
    for (const std::string& e : entries) children.push_back(test::uiWindow("LEGACY", {{"caption", e}}));
    return test::uiWindow("LEGACY", {{"caption", "Constants Table"}}, std::move(children));
}

// Kind 1: a list box `boxHeight` high at (10, 40).
PackageResource servicesScript(int32_t boxHeight, const std::vector<std::string>& table = {}) {
    // Only the box's lower edge depends on boxHeight, so a test can choose how many rows fit
    // without moving anything else.
    return test::dialogScriptResource(
        0x8C159243,
        dialogWindow("VXWinGen", 1, 0, 0, 400, 300,
                     {dialogWindow("VXWinText", 0x1000, 10, 10, 200, 30), dialogWindow("VXWinText", 0x2000, 10, 250, 200, 270),
                      dialogWindow("VXWinGen", 0x4000, 10, 40, 210, 40 + boxHeight), dialogWindow("VXWinBtn", 0xAAAA, 300, 260, 340, 290),
                      dialogWindow("VXWinBtn", 0xBBBB, 350, 260, 390, 290)}),
        {constants(table)});
}

// Kind 2: the list panel and the grid panel with its cells, previous and next.
std::vector<PackageResource> neighborsScripts() {
    // The second script is the pattern for one grid cell, 52 by 52 pixels. The cell area of the
    // first script is 364 by 208, room for exactly 7 columns and 4 rows of them.
    return {test::dialogScriptResource(
                0x8C159244,
                dialogWindow("VXWinGen", 1, 0, 0, 500, 400,
                             {dialogWindow("VXWinBtn", 0x1000, 0, 0, 20, 20), dialogWindow("VXWinBtn", 0x2000, 20, 0, 40, 20),
                              dialogWindow("VXWinBtn", 0x3000, 40, 0, 60, 20), dialogWindow("VXWinBtn", 0x4000, 60, 0, 80, 20),
                              dialogWindow("VXWinGen", 0x8000, 10, 30, 300, 330, {dialogWindow("VXWinGen", 0x8001, 0, 0, 290, 300)}),
                              dialogWindow("VXWinGen", 0x9000, 10, 30, 400, 330,
                                           {dialogWindow("VXWinGen", 0x1006, 5, 5, 369, 213),
                                            dialogWindow("VXWinBtn", 0x1004, 0, 250, 20, 270),
                                            dialogWindow("VXWinBtn", 0x1005, 30, 250, 50, 270)})})),
            test::dialogScriptResource(0x8C159245, dialogWindow("VXWinGen", 0, 0, 0, 52, 52,
                                                                {dialogWindow("VXWinBMP", 0, 0, 0, 52, 52),
                                                                 dialogWindow("VXWinBMP", 1, 2, 2, 50, 50),
                                                                 dialogWindow("VXWinBtn", 2, 0, 0, 52, 52),
                                                                 dialogWindow("VXWinBMP", 3, 0, 0, 10, 10),
                                                                 dialogWindow("VXWinBMP", 5, 10, 0, 20, 10)}))};
}

// Kind 3: the two lists, invite and uninvite, the sort options.
PackageResource partyScript() {
    // Both lists are 200 pixels square, so either one has room for ten rows of the default height
    // of 20.
    return test::dialogScriptResource(
        0x8C159242,
        dialogWindow("VXWinGen", 1, 0, 0, 500, 400,
                     {dialogWindow("VXWinGen", 0x5000, 10, 10, 210, 210), dialogWindow("VXWinGen", 0x6000, 250, 10, 450, 210),
                      dialogWindow("VXWinBtn", 0x2000, 215, 50, 245, 80), dialogWindow("VXWinBtn", 0x1000, 215, 90, 245, 120),
                      dialogWindow("VXWinBtn", 0x3000, 10, 220, 30, 240), dialogWindow("VXWinBtn", 0x4000, 40, 220, 60, 240),
                      dialogWindow("VXWinText", 0xC000, 10, 300, 200, 320), dialogWindow("VXWinBtn", 0xAAAA, 300, 350, 340, 380)}));
}

// The family name goes into text3, which the party sorts by before the name. The other arguments
// default to a neighbor with no relationship.
vm::DialogEntry entry(uint16_t id, std::string name, int32_t score = 0, int32_t flags = 0, std::string family = "") {
    vm::DialogEntry e;
    e.id = id;
    e.name = std::move(name);
    e.relationshipScore = score;
    e.relationshipFlags = flags;
    e.text3 = std::move(family);
    return e;
}

// Lays the dialog out afresh before clicking, so the position fits the current rows, page and
// view. If there is no such area, centreOf gives (-1000, -1000) and the click falls outside the
// dialog.
void clickOn(DialogWindow& window, vm::Dialog& d, Hit hit, int32_t value) {
    const auto [x, y] = test::centreOf(window.layout(d, 1280, 720), hit, value);
    window.handleClick(d, x, y, 1280, 720);
}

std::vector<std::string> names(const std::vector<const vm::DialogEntry*>& rows) {
    std::vector<std::string> out;
    for (const vm::DialogEntry* e : rows) out.push_back(e->name);
    return out;
}

TEST(PhoneDialog, RowsFitTheListBox) {
    // Rows are 20 pixels high and only whole ones count: 100 / 20 is 5, but 99 leaves the fifth
    // row a pixel short. Seven entries are more than either box can hold.
    for (const auto& [height, rows] : {std::pair(100, 5), std::pair(99, 4)}) {
        test::DialogRig rig({servicesScript(height)}, {.fonts = false});
        vm::Dialog d = dialogOf(1, {"OK", "Cancelar"});
        for (uint16_t i = 1; i <= 7; ++i) d.entries.push_back(entry(i, "servi\xC3\xA7o " + std::to_string(i)));
        const DialogWindow::Layout l = rig->layout(d, 1280, 720);
        const auto selects = std::count_if(l.hits.begin(), l.hits.end(), [](const auto& h) { return h.hit == Hit::Select; });
        EXPECT_EQ(selects, rows) << height;
        // A row's text window has the id 0x00F00000 plus the row number, so row 1 holds the second
        // entry.
        EXPECT_EQ(l.texts.at(0x00F00001), "servi\xC3\xA7o 2");
        EXPECT_EQ(l.buttonIds, (std::vector<int32_t>{0xAAAA, 0xBBBB}));
    }
}

TEST(PhoneDialog, TheServicesCallTextAndSelection) {
    test::DialogRig rig({servicesScript(100)}, {.fonts = false});
    vm::Dialog d = dialogOf(1, {"OK", "Cancelar"});
    d.entries = {entry(4, "Pizza"), entry(9, "Policia")};
    // With nothing selected there is nobody to call, and the text is empty instead of a format
    // with a gap in it.
    EXPECT_EQ(rig->layout(d, 1280, 720).texts.at(0x2000), "");
    clickOn(*rig, d, Hit::Select, 1);
    // The click names row 1, but the selection stores that entry's id, 9.
    EXPECT_EQ(d.selection, (std::vector<int16_t>{9}));
    DialogWindow::Layout l = rig->layout(d, 1280, 720);
    // The dialog has no message yet, so the default format is used. A message with %s replaces it
    // further down.
    EXPECT_EQ(l.texts.at(0x2000), "Ligar para Policia");
    // The highlighted row: a flat rectangle and the selected colour.
    const UiElement* row = findWindow(l.root, 0x00F00001, 0, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->attributeOr("forecolor", ""), "(0,255,0)");
    EXPECT_EQ(findWindow(l.root, 0x00F00000, 0, 0)->attributeOr("forecolor", ""), "(5,5,112)");
    d.message = "x";  // a format of one character is used as it is
    EXPECT_EQ(rig->layout(d, 1280, 720).texts.at(0x2000), "x");
    d.message = "Chamar %s agora";
    EXPECT_EQ(rig->layout(d, 1280, 720).texts.at(0x2000), "Chamar Policia agora");
}

TEST(PhoneDialog, ConstantsThatAreNoNumbersKeepTheirDefaults) {
    // The checks below need both reports, and a report is made once per process, so the memory of
    // earlier ones is cleared first.
    resetReportOnceForTesting();
    test::DialogRig rig({servicesScript(100, {"kListBoxRowHeight=abc", "kListBoxFont=0x99999999999999999999",
                                              "kListBoxTextColorNormal=1,2,3", "kListBoxSelectedRowColor=1,2"})},
                        {.fonts = false});
    vm::Dialog d = dialogOf(1, {"OK", "Cancelar"});
    for (uint16_t i = 1; i <= 7; ++i) d.entries.push_back(entry(i, "s"));
    testing::internal::CaptureStderr();
    const DialogWindow::Layout l = rig->layout(d, 1280, 720);
    const std::string said = testing::internal::GetCapturedStderr();
    // A report names the script and the constant, so a bad entry can be found in the script.
    EXPECT_NE(said.find("(0x8C159243 kListBoxRowHeight): invalid stoul argument"), std::string::npos) << said;
    EXPECT_NE(said.find("(0x8C159243 kListBoxFont): stoul argument out of range"), std::string::npos) << said;
    // The unreadable height falls back to 20, which again gives five rows in a box of 100.
    EXPECT_EQ(std::count_if(l.hits.begin(), l.hits.end(), [](const auto& h) { return h.hit == Hit::Select; }), 5);
    const UiElement* row = findWindow(l.root, 0x00F00000, 0, 0);
    // A bad entry affects only itself: the valid colour is used although the height and the font
    // beside it keep their defaults.
    EXPECT_EQ(row->attributeOr("forecolor", ""), "(1,2,3)");
    EXPECT_EQ(row->attributeOr("font", ""), "0x8DE3D64F");

    // Zero is a valid number but not a usable height, since the number of rows comes from dividing
    // by it. It is treated like an unreadable value, and five rows appear.
    test::DialogRig zero({servicesScript(100, {"kListBoxRowHeight=0"})}, {.fonts = false});
    const DialogWindow::Layout z = zero->layout(d, 1280, 720);
    EXPECT_EQ(std::count_if(z.hits.begin(), z.hits.end(), [](const auto& h) { return h.hit == Hit::Select; }), 5);
}

TEST(PhoneDialog, TheNeighborsGridPagesByTwentyEight) {
    test::DialogRig rig(neighborsScripts(), {.fonts = false});
    vm::Dialog d = dialogOf(2, {"OK", "Cancelar"});
    // The names run from n101 to n129, all of the same length, so sorting by name keeps the order
    // in which they were added.
    for (uint16_t i = 1; i <= 29; ++i) d.entries.push_back(entry(i, "n" + std::to_string(100 + i)));
    DialogWindow::Layout l = rig->layout(d, 1280, 720);
    const DialogOptions& o = rig->options.at(static_cast<int32_t>(d.serial()));
    EXPECT_EQ(o.a, 5);  // the grid by name at first
    // State 2 marks the options in force. 0x1000 stands for the order by name and 0x3000 for the
    // grid, and their counterparts are 0x2000 for relationship and 0x4000 for the list.
    EXPECT_EQ(l.states.at(0x1000), 2);
    EXPECT_EQ(l.states.at(0x3000), 2);
    EXPECT_EQ(findWindow(l.root, 0x8000, 0, 0)->attributeOr("winflag_visible", ""), "no");
    const UiElement* cells = findWindow(l.root, 0x1006, 0, 0);
    ASSERT_EQ(cells->children.size(), 28u);
    // Cell 8 is in the second row and second column, 8 = 1 * 7 + 1, so its corner is at (52, 52).
    EXPECT_EQ(cells->children[8].attributeOr("area", ""), "(52,52,104,104)");
    // The id of a window inside a cell joins 0x00C00000, the cell number shifted up by 8 bits and
    // the child's id from the pattern. This keeps ids unique when the pattern is repeated 28
    // times.
    EXPECT_NE(findWindow(l.root, 0x00C00702, 0, 0), nullptr);  // cell 7's child 2
    const auto [x, y] = test::centreOf(l, Hit::Select, 8);
    // Areas nest, so the screen position is the sum of the corners of the dialog, the panel, the
    // cell area and the cell, plus 26 for half a cell.
    const float screenX = l.x0 + 10 + 5 + 52 + 26;  // panel, cells, column 1's middle
    EXPECT_EQ(x, screenX);
    EXPECT_EQ(y, l.y0 + 30 + 5 + 52 + 26);

    clickOn(*rig, d, Hit::Next, 0);
    l = rig->layout(d, 1280, 720);
    // The page is kept as the index of its first entry, here 28, and not as a page number. One of
    // the 29 entries is left for it.
    EXPECT_EQ(rig->options.at(static_cast<int32_t>(d.serial())).d, 28);
    EXPECT_EQ(findWindow(l.root, 0x1006, 0, 0)->children.size(), 1u);
    // An offset past the end, as when entries disappear while a later page is open, is pulled back
    // by layout to the start of the last page that has entries. For an empty list that is 0.
    rig->options[static_cast<int32_t>(d.serial())].d = 56;
    rig->layout(d, 1280, 720);
    EXPECT_EQ(rig->options.at(static_cast<int32_t>(d.serial())).d, 28);
    d.entries.clear();
    rig->layout(d, 1280, 720);
    EXPECT_EQ(rig->options.at(static_cast<int32_t>(d.serial())).d, 0);
}

TEST(PhoneDialog, TheNeighborsViewsAndOrders) {
    test::DialogRig rig(neighborsScripts(), {.fonts = false});
    vm::Dialog d = dialogOf(2, {"OK", "Cancelar"});
    d.entries = {entry(1, "bruno", 10), entry(2, "Ana", 50), entry(3, "\xC3\x81lvaro", 20, 1), entry(4, "alice", 90)};
    EXPECT_EQ(names(rig->phoneEntries(d, 0)), (std::vector<std::string>{"\xC3\x81lvaro", "alice", "Ana", "bruno"}));
    clickOn(*rig, d, Hit::Option, 0x4000);
    // The view and the order share one number: 1 is by relationship, 2 by name, and the grid adds
    // 3. Leaving the grid takes it from 5 to 2, and each option changes its own half only.
    EXPECT_EQ(rig->options.at(static_cast<int32_t>(d.serial())).a, 2);  // the list by name
    DialogWindow::Layout l = rig->layout(d, 1280, 720);
    EXPECT_EQ(findWindow(l.root, 0x9000, 0, 0)->attributeOr("winflag_visible", ""), "no");
    clickOn(*rig, d, Hit::Option, 0x2000);
    EXPECT_EQ(rig->options.at(static_cast<int32_t>(d.serial())).a, 1);  // the list by relationship
    // A crush first, then the higher score.
    EXPECT_EQ(names(rig->phoneEntries(d, 0)), (std::vector<std::string>{"\xC3\x81lvaro", "alice", "Ana", "bruno"}));
    d.entries[2].relationshipFlags = 0;
    // Without the flag only the scores 90, 50, 20 and 10 count, so the third entry drops from
    // first place to between Ana and bruno.
    EXPECT_EQ(names(rig->phoneEntries(d, 0)), (std::vector<std::string>{"alice", "Ana", "\xC3\x81lvaro", "bruno"}));
    clickOn(*rig, d, Hit::Option, 0x3000);
    EXPECT_EQ(rig->options.at(static_cast<int32_t>(d.serial())).a, 4);  // the grid by relationship
    // A row picked in the list selects its entry.
    clickOn(*rig, d, Hit::Option, 0x4000);
    clickOn(*rig, d, Hit::Select, 0);
    // Going back to the list keeps the order by relationship, so row 0 is alice with 90, and her
    // id is 4.
    EXPECT_EQ(d.selection, (std::vector<int16_t>{4}));
}

TEST(PhoneDialog, ThePartyInvitesAndUninvites) {
    test::DialogRig rig({partyScript()}, {.fonts = false});
    vm::Dialog d = dialogOf(3, {"OK", "Cancelar"});
    d.entries = {entry(1, "Caio", 0, 0, "Souza"), entry(2, "Bia", 0, 0, "Lima"), entry(3, "Ana", 0, 0, "Souza")};
    d.maxSelection = 2;
    DialogWindow::Layout l = rig->layout(d, 1280, 720);
    // The key of the window's per-dialog maps is the serial number, not the dialog's id.
    const int32_t key = static_cast<int32_t>(d.serial());
    EXPECT_EQ(rig->selectedIndex.at(key), 0);  // the focus starts on the first guest
    // Lima comes before Souza, and within Souza Ana comes before Caio.
    EXPECT_EQ(names(rig->phoneEntries(d, 0)), (std::vector<std::string>{"Bia", "Ana", "Caio"}));  // by family, then name
    EXPECT_EQ(findWindow(l.root, 0xC000, 0, 0)->attributeOr("winflag_visible", ""), "no");
    EXPECT_EQ(l.states.at(0x3000), 2);

    clickOn(*rig, d, Hit::Add, 0);  // Bia
    EXPECT_EQ(d.selection, (std::vector<int16_t>{2}));
    // Bia has left the source list and the rows below move up, so the unchanged focus on row 0 now
    // means Ana.
    EXPECT_EQ(rig->selectedIndex.at(key), 0);
    clickOn(*rig, d, Hit::Select, 1);  // Caio, the last row
    clickOn(*rig, d, Hit::Add, 0);
    EXPECT_EQ(d.selection, (std::vector<int16_t>{2, 1}));
    // Caio was on row 1. With him gone only row 0 is left, and the focus is brought back to it so
    // that it does not point past the end.
    EXPECT_EQ(rig->selectedIndex.at(key), 0);  // the new last row
    // Ana has the focus but two guests are already invited, so the click adds nobody.
    clickOn(*rig, d, Hit::Add, 0);  // the limit of two
    EXPECT_EQ(d.selection.size(), 2u);

    // Rows of the invited list are numbered from 0x10000, which lets one number say both the list
    // and the row. 0x10001 is the second invited guest.
    clickOn(*rig, d, Hit::Select, 0x10001);  // Caio among the invited
    clickOn(*rig, d, Hit::Remove, 0);
    EXPECT_EQ(d.selection, (std::vector<int16_t>{2}));
    // The focus stays in the invited list and moves up to Bia, now its only row. Removing her too
    // leaves no row to focus, and the entry is erased from the map.
    EXPECT_EQ(rig->selectedIndex.at(key), 0x10000);
    clickOn(*rig, d, Hit::Remove, 0);
    EXPECT_TRUE(d.selection.empty());
    EXPECT_FALSE(rig->selectedIndex.contains(key));

    // Adding the last guest of the source list takes the focus away.
    d.entries = {entry(1, "Caio")};
    // A maximum of 0 sets no limit here: the guest below is still added.
    d.maxSelection = 0;
    // The focus was erased by the last removal, so it is put back by hand to give Add a guest to
    // work on.
    rig->selectedIndex[key] = 0;
    clickOn(*rig, d, Hit::Add, 0);
    EXPECT_EQ(d.selection, (std::vector<int16_t>{1}));
    EXPECT_FALSE(rig->selectedIndex.contains(key));
    clickOn(*rig, d, Hit::Option, 0x4000);
    // The party keeps its sort order in b, whereas the neighbors use a for view and order
    // together.
    EXPECT_EQ(rig->options.at(key).b, 2);
}

TEST(PhoneDialog, RelationshipIcons) {
    RgbaImage strip = test::solidImage(40, 10, {1, 2, 3, 255});
    test::DialogRig rig({partyScript(), test::uiImageResource(kUiImageGroup, 0xA9590161, strip),
                         test::uiImageResource(kUiImageGroup, 0xA9590171, strip)},
                        {.fonts = false});
    vm::Dialog d = dialogOf(3, {"OK", "Cancelar"});
    // The two families sort as A and B, which puts Caio on row 0. His 0x12 has two bits set, 0x10
    // and 0x02, one for each of his icons.
    d.entries = {entry(1, "Caio", 0, 0x12, "A"), entry(2, "Bia", 0, 0x80, "B")};
    const DialogWindow::Layout l = rig->layout(d, 1280, 720);
    // Caio (row 0, highlighted): love and friend; Bia: an enemy, whose icon is missing.
    const UiElement* love = findWindow(l.root, 0x00E00000, 0, 0);
    const UiElement* friendship = findWindow(l.root, 0x00E00001, 0, 0);
    ASSERT_NE(love, nullptr);
    ASSERT_NE(friendship, nullptr);
    // Icons are lined up from the right: the list ends at 210, 5 pixels stay free, and the last
    // icon covers 195 to 205. Another gap of 5 puts the first at 180 to 190. The row runs from y
    // 10 to 30, so an icon 10 high is centred at 15 to 25.
    EXPECT_EQ(love->attributeOr("area", ""), "(180,15,190,25)");
    EXPECT_EQ(friendship->attributeOr("area", ""), "(195,15,205,25)");
    // The picture is one frame of the strip, a quarter of its 40 pixels.
    EXPECT_EQ(l.images.at(0x00E00000)->width, 10);
    EXPECT_EQ(findWindow(l.root, 0x00E00003, 0, 0), nullptr);
}

}  // namespace
}  // namespace qvt
