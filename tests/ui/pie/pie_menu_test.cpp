/*
 * Opens a pie menu over a small test lot and checks where its items stand, what clicks do, which
 * entries it offers and what it draws. The usual way is to build a Pie with entry names, open it
 * at a point, then read layout() or draw(), or click at places taken from that layout. The font
 * folder does not exist, so text is 7 pixels a byte wide and positions can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "res/warn_once.h"
#include "tests/ui/pie/pie_fixture.h"
#include "ui/pie/pie_menu.h"

namespace qvt {
namespace {

using test::PieLot;

// lot stands before menu because the menu is built from lot.vm(). The 0 that openAt passes means
// there is no second object to merge entries from.
struct Pie {
    PieLot lot;
    PieMenu menu;
    explicit Pie(const std::vector<std::string>& names) : lot(names), menu(lot.vm(), "/nonexistent/fonts") {}
    bool openAt(float x, float y) { return menu.openForClick(lot.thing->id, {x, y}, 0); }
};

TEST(PieLayout, OneItemSitsCentredStraightAboveTheCentre) {
    Pie pie({"Eat"});
    ASSERT_TRUE(pie.openAt(400, 300));
    const PieLayout layout = pie.menu.layout();
    ASSERT_EQ(layout.items.size(), 1u);
    const PieItem& item = layout.items[0];
    EXPECT_EQ(item.anchorX, 400);
    // 68 is the default radius of the circle. The box starts 39 above the anchor and is 24 high:
    // 300 - 68 = 232, so it spans 193 to 217, the numbers the gesture test uses.
    EXPECT_EQ(item.anchorY, 300 - 68);
    EXPECT_EQ(item.top, item.anchorY - 39);
    EXPECT_EQ(item.bottom, item.top + 24);
    EXPECT_EQ(item.right - item.left, 3 * 7 + 28);  // 7 pixels a byte without a font
    EXPECT_EQ(item.left, 376);  // round(400 - 24.5)
}

TEST(PieLayout, FourItemsSitAroundTheCircle) {
    Pie pie({"Aa", "Bb", "Cc", "Dd"});
    ASSERT_TRUE(pie.openAt(400, 300));
    // Items go clockwise from the top. Each label is 2 * 7 + 28 = 42 wide, so the top one spans
    // 379 to 421, the right one 454 to 496 and the left one 304 to 346.
    const PieLayout l = pie.menu.layout();
    ASSERT_EQ(l.items.size(), 4u);
    EXPECT_EQ((l.items[0].left + l.items[0].right) / 2, 400);  // top, centred
    EXPECT_EQ(l.items[1].anchorX, 468);
    EXPECT_EQ(l.items[1].left, 468 - 14);  // right, starting 14 left of its anchor
    EXPECT_EQ(l.items[1].top, 300 - 21 + 9);
    EXPECT_EQ((l.items[2].left + l.items[2].right) / 2, 400);  // bottom, centred
    EXPECT_EQ(l.items[2].anchorY, 368);
    EXPECT_EQ(l.items[3].right, 332 + 14);  // left, ending 14 right of its anchor
}

TEST(PieLayout, GroupsOpenSubmenusAroundTheirItem) {
    Pie pie({"Call/Friend", "Eat", "Call/Home"});
    ASSERT_TRUE(pie.openAt(400, 300));
    PieLayout top = pie.menu.layout();
    ASSERT_EQ(top.items.size(), 2u);
    EXPECT_EQ(top.items[0].label, "Call");
    // The indices point into the menu's entries. The group takes the place of its first member,
    // and Home, third in the list, joins it there.
    EXPECT_EQ(top.items[0].entries, (std::vector<size_t>{0, 2}));
    EXPECT_EQ(top.items[1].label, "Eat");
    std::vector<std::string> sounds;
    pie.menu.soundHook = [&](const std::string& s) { sounds.push_back(s); };
    const PieItem call = top.items[0];
    EXPECT_TRUE(pie.menu.click({call.left + 1, call.top + 1}, false));
    EXPECT_EQ(pie.menu.submenu(), "Call");
    const PieLayout sub = pie.menu.layout();
    // The submenu is centred on the anchor of the item that opened it, here (400, 232), and not on
    // the original click.
    EXPECT_EQ(sub.centre.x, call.anchorX);
    EXPECT_EQ(sub.centre.y, call.anchorY);
    ASSERT_EQ(sub.items.size(), 2u);
    EXPECT_EQ(sub.items[0].label, "Friend");
    EXPECT_EQ(sub.items[1].label, "Home");
    EXPECT_EQ(sounds, std::vector<std::string>{"ui_piemenu_secondary"});
    // The head area returns to the top level; there the same click closes the menu.
    EXPECT_TRUE(pie.menu.click(sub.centre, false));
    EXPECT_TRUE(pie.menu.isOpen());
    EXPECT_EQ(pie.menu.submenu(), "");
    EXPECT_TRUE(pie.menu.click(pie.menu.layout().centre, false));
    EXPECT_FALSE(pie.menu.isOpen());
    EXPECT_FALSE(pie.menu.click({0, 0}, false));  // a closed menu takes nothing
}

TEST(PieGesture, TheReleaseOfTheOpeningPressChoosesOnlyFarFromTheCentre) {
    struct Case {
        float dx, dy;
        bool overItem;
        bool open;
        int queued;
    };
    // The item straight above spans y from 193 to 217 at x 400 ± 24.
    for (const Case c : {Case{0, -20, false, true, 0}, Case{0, -32, false, false, 0}, Case{40, 0, false, false, 0}}) {
        Pie pie({"Eat"});
        ASSERT_TRUE(pie.openAt(400, 300));
        EXPECT_TRUE(pie.menu.gesture());
        // The distance from the centre decides: at 20 the menu stays open, at 32 and 40, over no
        // item, it closes without choosing. Either way the gesture ends with this release, so a
        // later click is an ordinary one.
        EXPECT_TRUE(pie.menu.menuClick({400 + c.dx, 300 + c.dy}, false));
        EXPECT_EQ(pie.menu.isOpen(), c.open) << c.dx << "," << c.dy;
        EXPECT_FALSE(pie.menu.gesture());
    }
    Pie pie({"Eat"});
    ASSERT_TRUE(pie.openAt(400, 240));  // the item's box: y 133 to 157
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(pie.menu.menuClick({400, 150}, false));  // 90 away, over the item
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(pie.menu.isOpen());
    EXPECT_NE(out.find("quolvet: queued \"Eat\" (type 160, TTA 1) for object 144"), std::string::npos) << out;
    ASSERT_EQ(pie.lot.person->person->queue.size(), 1u);
    EXPECT_EQ(pie.lot.person->person->queue[0].callerId, pie.lot.person->id);
}

TEST(PieLayout, MenusNearTheEdgeMoveOntoTheScreen) {
    Pie pie({"Aa", "Bb", "Cc", "Dd"});
    pie.menu.screenWidth = 1280;
    pie.menu.screenHeight = 720;
    ASSERT_TRUE(pie.openAt(1270, 300));
    // Unmoved, the right item would end at 1270 + 68 - 14 + 42 = 1366. The whole menu moves left
    // by the 86 it is over, centre included, so the items keep their places around it.
    PieLayout l = pie.menu.layout();
    float right = 0;
    for (const PieItem& item : l.items) right = std::max(right, item.right);
    EXPECT_EQ(right, 1280);
    EXPECT_LT(l.centre.x, 1270);
    // Wider than the screen: its left edge at 0.
    pie.menu.screenWidth = 100;
    l = pie.menu.layout();
    float left = 1e9f;
    for (const PieItem& item : l.items) left = std::min(left, item.left);
    // The left edge is the leftmost item or the head area, 36 left of the centre, whichever is
    // further out. The items span 2 * (68 - 14 + 42) = 192, so 100 cannot hold them and the left
    // side is the one kept visible.
    EXPECT_EQ(std::min(left, l.centre.x - 36), 0);
}

TEST(PieSettings, BadValuesKeepTheirDefaults) {
    resetReportOnceForTesting();
    ::testing::internal::CaptureStderr();
    // Number parsing skips the blank and stops at "px", so 12.5 gets through; "nan" parses too and
    // has to be turned down separately, while 1e60 is past a float's range. A colour needs three
    // numbers that fit an int, or all of it falls back.
    const PieMenuSettings s = PieMenu::loadSettings({{"kItemRadius", "abc"},
                                                     {"kCancelBoundary", " 12.5px"},
                                                     {"kGesturePickBoundary", "nan"},
                                                     {"kHeadAreaInflateForItemOverlap", "1e60"},
                                                     {"kPieMenuTextColorNormal", "255,0"},
                                                     {"kPieMenuTextColorHighlited", "300,0,99999999999"},
                                                     {"kPieMenuFont", ""},
                                                     {"kMainButtonSound", "click"},
                                                     {"kEnableItemAnimations", "True"}});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.itemRadius, 68);
    EXPECT_EQ(s.cancelBoundary, 12.5f);
    EXPECT_EQ(s.gesturePickBoundary, 35);  // non-finite is no number
    EXPECT_EQ(s.headAreaInflateForItemOverlap, -60);
    EXPECT_EQ(s.textColourNormal, PieMenuSettings{}.textColourNormal);
    EXPECT_EQ(s.textColourHighlighted, PieMenuSettings{}.textColourHighlighted);  // past int
    EXPECT_EQ(s.font, "0x2966548b");
    EXPECT_EQ(s.mainButtonSound, "click");
    // The flag matches "true" exactly, so "True" leaves the animations off.
    EXPECT_FALSE(s.enableItemAnimations);
    EXPECT_NE(err.find("kItemRadius"), std::string::npos);
    EXPECT_NE(err.find("invalid stof argument"), std::string::npos);
    EXPECT_NE(err.find("stof argument out of range"), std::string::npos);
    EXPECT_TRUE(PieMenu::loadSettings({{"kEnableItemAnimations", "true"}}).enableItemAnimations);
    // Colours are kept unclamped; bytes made of them are clamped.
    EXPECT_FLOAT_EQ(PieMenu::loadSettings({{"kPieMenuTextColorNormal", "510,-3,0"}}).textColourNormal[0], 2.0f);
}

TEST(PieOpening, OnlyChoosableEntriesOpenAMenu) {
    Pie pie({"*Hidden", "!Refused", "Eat"});
    ASSERT_TRUE(pie.openAt(300, 300));
    // Texts starting with * or ! are left out, and a menu with nothing left does not open, as none
    // shows below.
    ASSERT_EQ(pie.menu.entries().size(), 1u);
    EXPECT_EQ(pie.menu.entries()[0].text, "Eat");
    EXPECT_EQ(pie.menu.title(), "type 160");
    Pie none({"*Hidden", "!Refused"});
    EXPECT_FALSE(none.openAt(300, 300));
    EXPECT_FALSE(none.menu.isOpen());
    // The click hook and a missing Tavi open nothing.
    pie.menu.clickHook = [](int16_t) { return true; };
    EXPECT_FALSE(pie.openAt(300, 300));
    pie.menu.clickHook = nullptr;
    pie.lot.vm().globals[vm::global::ActiveTavi] = 0;
    pie.menu.setControlledTavi(0);
    EXPECT_FALSE(pie.openAt(300, 300));
}

TEST(PieOpening, TwoObjectsMergeTheirEntriesTheFirstFirst) {
    PieLot lot({"Eat"}, {"Poke", "Prod"});
    PieMenu menu(lot.vm(), "/nonexistent");
    std::vector<int16_t> released;
    menu.releaseHook = [&](int16_t id) { released.push_back(id); };
    // The first id leads: its two entries come before those of the last argument, and the title is
    // its own. close() releases both objects in the same order.
    ASSERT_TRUE(menu.openForClick(lot.other->id, {300, 300}, lot.thing->id));
    ASSERT_EQ(menu.entries().size(), 3u);
    EXPECT_EQ(menu.entries()[0].text, "Poke");
    EXPECT_EQ(menu.entries()[2].text, "Eat");
    EXPECT_EQ(menu.title(), "type 161");
    menu.close();
    EXPECT_EQ(released, (std::vector<int16_t>{lot.other->id, lot.thing->id}));
}

TEST(PieDrawing, TheQueuePanelShowsEachEntryInItsState) {
    Pie pie({"Eat"});
    UiScreen empty = pie.menu.draw(1280, 720);
    ASSERT_EQ(empty.items.size(), 2u);  // the title and "(vazia)"
    EXPECT_EQ(empty.items[1].y0, 40);
    EXPECT_EQ(empty.items[1].x1, 7 * 7 + 28);
    vm::PersonRecord& record = *pie.lot.person->person;
    for (int i = 0; i < 3; ++i) {
        vm::InteractionEntry entry;
        entry.targetId = static_cast<uint16_t>(pie.lot.thing->id);
        // An entry without a name shows its target's title and the TTA index instead: "type 160:
        // #7" is 12 bytes, so its box ends at 12 * 7 + 28 = 112.
        entry.name = i == 2 ? "" : "Eat";
        entry.ttaIndex = 7;
        record.queue.push_back(entry);
    }
    // activeIndex marks the running entry, so the three are waiting, running and cancelled in
    // turn, 28 pixels apart below the title.
    record.activeIndex = 1;
    record.queue[2].cancelled = 1;
    const UiScreen screen = pie.menu.draw(1280, 720);
    ASSERT_EQ(screen.items.size(), 4u);
    EXPECT_EQ(screen.items[1].y0, 40);
    EXPECT_EQ(screen.items[2].y0, 68);
    EXPECT_EQ(screen.items[3].y0, 96);
    EXPECT_FLOAT_EQ(screen.items[2].g, 0.45f);  // running: green
    EXPECT_FLOAT_EQ(screen.items[1].b, 0.3f);   // waiting: blue
    EXPECT_FLOAT_EQ(screen.items[3].r, 0.35f);  // cancelled: grey
    EXPECT_EQ(screen.items[3].x1, 7.0f * std::string("type 160: #7").size() + 28);
    // The open menu: the head square and the item's box.
    ASSERT_TRUE(pie.openAt(400, 300));
    pie.menu.showQueue = false;
    const UiScreen menu = pie.menu.draw(1280, 720);
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[0].x0, 382);
    EXPECT_EQ(menu.items[1].y0, pie.menu.layout().items[0].top);
}

TEST(PieDrawing, AnOpenDialogDimsTheScreenAndTakesTheClicks) {
    Pie pie({"Eat"});
    ASSERT_TRUE(pie.openAt(400, 300));
    pie.menu.showQueue = false;
    vm::Dialog dialog;
    dialog.title = "Hello";
    dialog.message = "A line\nand another";
    dialog.buttons = {"OK"};
    pie.lot.vm().dialogs.open[1] = dialog;
    const UiScreen screen = pie.menu.draw(1280, 720);
    ASSERT_GE(screen.items.size(), 6u);
    // Items 0 and 1 are the menu's head and its one item, so the dimming at 2 covers them and the
    // dialog's box at 3 lies on top.
    EXPECT_EQ(screen.items[2].x1, 1280);  // the dimming after the menu
    EXPECT_FLOAT_EQ(screen.items[2].a, 0.35f);
    // 40 + 36 + 16 + 24 + 16 = 132, so the box starts at (720 - 132) / 2 = 294.
    const float bh = 20 * 2 + (24 + 12) + 16 + 24 + 16;
    EXPECT_EQ(screen.items[3].y0, std::round((720 - bh) / 2));
    EXPECT_EQ(screen.items[3].x1 - screen.items[3].x0, 480);
    const PieItem item = pie.menu.layout().items[0];
    // The point lies on "Eat", but the open dialog takes the click first: nothing is queued, and
    // neither the menu nor the dialog closes.
    EXPECT_TRUE(pie.menu.click({item.left + 2, item.top + 2}, false));
    EXPECT_TRUE(pie.menu.isOpen());
    EXPECT_TRUE(pie.lot.person->person->queue.empty());
    EXPECT_TRUE(pie.menu.findOpenDialog());
    EXPECT_FALSE(pie.menu.dialogHasEntries());
    pie.lot.vm().dialogs.open[1].type = 3;
    EXPECT_TRUE(pie.menu.dialogHasEntries());
}

TEST(PiePortrait, IsCutRoundWithARingOfTheTextColour) {
    Pie pie({"Eat"});
    RgbaImage image{300, 400, std::vector<uint8_t>(300 * 400 * 4, 0)};
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 300; ++x) {
            uint8_t* p = &image.pixels[static_cast<size_t>((y * 300 + x) * 4)];
            // Red and green hold the source column and row, modulo 256, so a pixel of the result
            // tells where it was read. The cut is a square of 210 from (39, 63): 72.5 * 210 / 144
            // + 39 = 144.7 gives column 144.
            p[0] = static_cast<uint8_t>(x % 256), p[1] = static_cast<uint8_t>(y % 256), p[3] = 255;
        }
    pie.menu.roundPortrait(image);
    ASSERT_TRUE(pie.menu.portrait());
    const RgbaImage& round = *pie.menu.portrait();
    ASSERT_EQ(round.width, 144);
    const auto at = [&](int c, int r) { return &round.pixels[static_cast<size_t>((r * 144 + c) * 4)]; };
    // The centre pixel reads source (trunc(72.5 * 210 / 144 + 39), trunc(... + 63)) = (144, 168).
    EXPECT_EQ(at(72, 72)[0], 144);
    EXPECT_EQ(at(72, 72)[1], 168);
    EXPECT_EQ(at(72, 72)[3], 255);
    EXPECT_EQ(at(72, 1)[0], 178);  // the ring
    EXPECT_EQ(at(72, 1)[2], 255);
    EXPECT_EQ(at(0, 0)[3], 0);  // outside the circle
    RgbaImage nothing;
    // An empty image leaves the earlier portrait in place instead of clearing it.
    pie.menu.roundPortrait(nothing);
    EXPECT_TRUE(pie.menu.portrait());
    // A colour past a byte's range is clamped where the ring's bytes are made.
    pie.menu.settings = PieMenu::loadSettings({{"kPieMenuTextColorNormal", "510,-3,128"}});
    // New settings do not touch the portrait already made, so it is cut again. 510 loads as 510 /
    // 255 = 2.0 and comes out as 255, and -3 as 0.
    pie.menu.roundPortrait(image);
    const uint8_t* ring = &pie.menu.portrait()->pixels[static_cast<size_t>((1 * 144 + 72) * 4)];
    EXPECT_EQ(ring[0], 255);
    EXPECT_EQ(ring[1], 0);
    EXPECT_EQ(ring[2], 128);
}

TEST(PieTitles, NameObjectsAsThePlayerReadsThem) {
    EXPECT_EQ(objectTitle(nullptr), "?");
    PieLot lot({"Eat"});
    EXPECT_EQ(objectTitle(lot.thing), "type 160");
}

}  // namespace
}  // namespace qvt
