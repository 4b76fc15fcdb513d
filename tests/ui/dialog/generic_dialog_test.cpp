#include <gtest/gtest.h>

#include "res/warn_once.h"
#include "tests/ui/dialog/dialog_rig.h"
#include "ui/dialog/dialog_elements.h"

namespace qvt {
namespace {

using Hit = DialogWindow::Hit;
using test::dialogOf;
using test::dialogWindow;

float widthOf(const DialogWindow::HitArea& h) { return h.x1 - h.x0; }

TEST(GenericDialog, AnEmptyDialogIs128By132AndCentred) {
    test::DialogRig rig({}, {.fonts = false});
    const DialogWindow::Layout l = rig->layout(dialogOf(0, {}), 1280, 720);
    EXPECT_EQ(l.x1 - l.x0, 128);
    EXPECT_EQ(l.y1 - l.y0, 132);
    // Centring gives (1280 - 128) / 2 = 576 across and (720 - 132) / 2 = 294 down.
    EXPECT_EQ(l.x0, 576);
    EXPECT_EQ(l.y0, 294);
    EXPECT_TRUE(l.hits.empty());
    const DialogWindow::Layout odd = rig->layout(dialogOf(0, {}), 1281, 721);
    // The odd screen would give 576.5 and 294.5. Rounding down keeps the dialog on whole pixels.
    EXPECT_EQ(odd.x0, 576);  // floor
    EXPECT_EQ(odd.y0, 294);
    // Areas in the tree count from the dialog's own corner, whereas x0 and y0 of the layout are
    // screen positions.
    EXPECT_EQ(l.root.attributeOr("area", ""), "(0,0,128,132)");
    EXPECT_EQ(l.root.children.at(0).attributeOr("image", ""), uiImageRef(0xA9500615));
}

TEST(GenericDialog, ButtonWidthsAreEqualisedAndCentred) {
    test::DialogRig rig({}, {.fonts = false});
    // Labels of 10, 9 and 6 characters measure 86, 79 and 58 with their margins.
    const DialogWindow::Layout l = rig->layout(dialogOf(0, {"0123456789", "012345678", "012345"}), 1280, 720);
    ASSERT_EQ(l.hits.size(), 3u);
    // Ten characters are 70 pixels and the margins add 16, which makes 86. The second button grows
    // from 79 to that width, but the third goes from 58 to 82 only, so a much shorter label does
    // not reach the widest.
    EXPECT_EQ(widthOf(l.hits[0]), 86);
    EXPECT_EQ(widthOf(l.hits[1]), 86);
    EXPECT_EQ(widthOf(l.hits[2]), 82);
    // The 24 is two gaps of 12 between the buttons and the 52 is two side margins of 26, for a
    // total of 330.
    EXPECT_EQ(l.x1 - l.x0, 86 + 86 + 82 + 24 + 52);
    EXPECT_EQ(l.hits[0].x0 - l.x0, 26);
    EXPECT_EQ(l.hits[1].x0, l.hits[0].x1 + 12);
    // A button's window id is 16 plus its index, which is also the key of its label in texts.
    EXPECT_EQ(l.buttonIds, (std::vector<int32_t>{16, 17, 18}));
    EXPECT_EQ(l.texts.at(17), "012345678");
    EXPECT_EQ(l.hits[1].y1 - l.hits[1].y0, 34);
}

TEST(GenericDialog, TheBodyWidensForLongMessages) {
    test::DialogRig rig({}, {.fonts = false});
    // Two words of 210 pixels: the body is one word and 8 wide, a word a line.
    vm::Dialog twoWords = dialogOf(0);
    twoWords.message = std::string(30, 'w') + " " + std::string(30, 'w');
    DialogWindow::Layout l = rig->layout(twoWords, 1280, 720);
    // 30 characters of 7 pixels are 210, and 8 more make 218. Both words with their space would
    // need 427, so they wrap onto two lines.
    EXPECT_EQ(l.x1 - l.x0, 218 + 52);
    EXPECT_EQ(l.bodyLines.size(), 2u);

    // 200 words of 28 pixels widen by 32 until 19 lines of 16 fit a budget of 320.
    vm::Dialog longer = dialogOf(0);
    for (int i = 0; i < 200; ++i) longer.message += i ? " abcd" : "abcd";
    l = rig->layout(longer, 1280, 720);
    // At 384 a line takes eleven words, 11 * 28 + 10 * 7 = 378, so 200 words need 19 lines or 304
    // pixels. One step narrower, at 352, ten words a line make 20 lines and exactly 320 pixels,
    // which is not yet accepted.
    EXPECT_EQ(l.x1 - l.x0, 384 + 52);
    EXPECT_EQ(l.bodyLines.size(), 19u);

    // Far longer: up to just above 700.
    for (int i = 0; i < 1800; ++i) longer.message += " abcd";
    l = rig->layout(longer, 1280, 720);
    // 704 is the first multiple of 32 past 700. Widening ends there even though 2000 words are
    // still far taller than the budget.
    EXPECT_EQ(l.x1 - l.x0, 704 + 52);
}

TEST(GenericDialog, AHiddenFirstButtonIsNeitherDrawnNorClicked) {
    test::DialogRig rig({}, {.fonts = false});
    vm::Dialog d = dialogOf(0, {"Sim", "N\xC3\xA3o", "Cancelar"});
    d.hideFirstButton = true;
    const DialogWindow::Layout l = rig->layout(d, 1280, 720);
    ASSERT_EQ(l.hits.size(), 2u);
    // The remaining buttons keep their own indices and ids. Renumbering them from 0 would make a
    // click on the second button answer for the hidden one.
    EXPECT_EQ(l.hits[0].value, 1);
    EXPECT_EQ(l.hits[1].value, 2);
    EXPECT_EQ(l.buttonIds, (std::vector<int32_t>{17, 18}));
    EXPECT_FALSE(l.texts.contains(16));
}

TEST(GenericDialog, ATextDialogHasAFieldAndACaret) {
    test::DialogRig rig({}, {.fonts = false});
    vm::Dialog d = dialogOf(0);
    d.type = 3;
    d.enteredText = "Rex";
    const DialogWindow::Layout l = rig->layout(d, 1280, 720);
    // No title, no message: the field at 118 - 34, the buttons 16 + 20 below it.
    EXPECT_EQ(l.y1 - l.y0, 84 + 36 + 34 + 14);
    // The caret rectangle is the box of the whole field in screen pixels, 28 high and 26 in from
    // either side. The bar itself is placed inside it when drawing.
    EXPECT_EQ(l.caret, (std::array<float, 4>{l.x0 + 26, l.y0 + 84, l.x1 - 26, l.y0 + 84 + 28}));
    EXPECT_EQ(l.caretText, "Rex");
    EXPECT_EQ(l.caretFont, "GenDialogBody");
    EXPECT_EQ(l.texts.at(4), "Rex");
    EXPECT_EQ(l.hits.at(0).y0 - l.y0, 84 + 36);
}

TEST(GenericDialog, TheTitleAndMessage) {
    test::DialogRig rig;
    vm::Dialog d = dialogOf(0);
    d.title = "Pergunta";
    d.message = "Ol\xC3\xA1";
    const DialogWindow::Layout l = rig->layout(d, 1280, 720);
    EXPECT_EQ(l.texts.at(1), "Pergunta");
    EXPECT_EQ(l.texts.at(2), "Ol\xC3\xA1");
    EXPECT_EQ(l.bodyLines, (std::vector<std::string>{"Ol\xC3\xA1"}));
    // Real fonts are loaded here, so the expected position is worked out from the measured title
    // height and not written as a number.
    const float th = rig->lineHeight("GenHeader");
    const UiElement* message = findWindow(l.root, 2, 0, 0);
    ASSERT_NE(message, nullptr);
    // The message starts 21 pixels below the title's line height, and the cast drops any fraction:
    // a height of 18.5 would give 39.
    EXPECT_EQ(message->area().y0, static_cast<int32_t>(th + 26 - 5));
    EXPECT_EQ(message->attributeOr("font", ""), "GenDialogBody");
}

TEST(GenericDialog, OtherKindsAreObjectDialogs) {
    test::DialogRig rig({}, {.fonts = false});
    for (int kind : {5, 13, 99, -1}) {
        vm::Dialog d = dialogOf(kind, {"OK", "Cancelar"});
        // className is filled in for all four kinds, so "Jewelry" for kind 5 shows that typeName
        // comes first, and the other three show className standing in when it is empty.
        d.className = "cDVWinProcJewelryPurchaseDialog";
        d.typeName = kind == 5 ? "Jewelry" : "";
        const DialogWindow::Layout l = rig->layout(d, 1280, 720);
        EXPECT_EQ(l.texts.at(2), kind == 5 ? "Jewelry" : "cDVWinProcJewelryPurchaseDialog") << kind;
        EXPECT_EQ(l.hits.size(), 2u);
    }
}

TEST(GenericDialog, TheIconIsThePortraitInItsFrame) {
    // The three images have distinct colours, and the mask an alpha of 200, so that a pixel of the
    // result tells which image it came from.
    RgbaImage frame = test::solidImage(48, 48, {0, 0, 255, 255});
    RgbaImage mask = test::solidImage(48, 48, {0, 0, 0, 200});
    test::DialogRig rig({test::uiImageResource(kUiImageGroup, 0xE9000005, frame),
                         test::uiImageResource(kUiImageGroup, 0xE9000007, mask),
                         test::uiImageResource(kUiImageGroup, 0x1234, test::solidImage(10, 10, {255, 0, 0, 255}))},
                        {.fonts = false});
    vm::Dialog d = dialogOf(0);
    d.iconImageId = 0x1234;
    const RgbaImage* icon = rig->dialogIcon(d);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->width, 48);
    const auto at = [&](int x, int y) {
        const uint8_t* p = &icon->pixels[(static_cast<size_t>(y) * 48 + static_cast<size_t>(x)) * 4];
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    // Colour comes from the frame or the portrait, and alpha from the mask. The 10 by 10 portrait
    // is stretched to 40 by 40 and covers pixels 4 to 43, which leaves a border of 4 to the frame.
    EXPECT_EQ(at(3, 3), (std::array<uint8_t, 4>{0, 0, 255, 200}));
    EXPECT_EQ(at(4, 4), (std::array<uint8_t, 4>{255, 0, 0, 200}));
    EXPECT_EQ(at(43, 43), (std::array<uint8_t, 4>{255, 0, 0, 200}));
    EXPECT_EQ(at(44, 44), (std::array<uint8_t, 4>{0, 0, 255, 200}));

    // The portrait sits beside the message; the hook's picture stands in without an image.
    const DialogWindow::Layout l = rig->layout(d, 1280, 720);
    // The same pointer is expected, not just an equal picture, so the composed icon is kept and
    // handed out again by layout.
    EXPECT_EQ(l.images.at(3), icon);
    vm::Dialog other = dialogOf(0, {"OK"}, 2);
    other.iconPersonId = 9;
    const RgbaImage face = test::solidImage(8, 8, {0, 255, 0, 255});
    uint16_t asked = 0;
    // The hook records the person it was asked for and returns a pointer to a picture the test
    // owns.
    rig->portraitHook = [&](uint16_t, uint16_t person) {
        asked = person;
        return &face;
    };
    ASSERT_NE(rig->dialogIcon(other), nullptr);
    EXPECT_EQ(asked, 9);
}

TEST(GenericDialog, ButtonStripsAndScripts) {
    test::DialogRig rig({test::uiImageResource(kUiImageGroup, 0x10, test::solidImage(10, 3, {1, 2, 3, 255})),
                         test::uiImageResource(kUiImageGroup, 0x11, test::solidImage(3, 3, {1, 2, 3, 255})),
                         {{type::UI, kUiScriptGroup, 0x2D91050A, 0}, std::vector<uint8_t>{'<', 'x'}}},
                        {.fonts = false});
    const RgbaImage* frame = rig->buttonImage(0x10, 2);
    ASSERT_NE(frame, nullptr);
    // A strip is cut into four frames, and 10 / 4 rounds down to 2 pixels each.
    EXPECT_EQ(frame->width, 2);
    EXPECT_EQ(frame->height, 3);
    // Three pixels cannot give four frames a pixel each, so there is no frame, just as for the id
    // 0x99 that the package does not hold.
    EXPECT_EQ(rig->buttonImage(0x11, 0), nullptr);
    EXPECT_EQ(rig->buttonImage(0x99, 0), nullptr);

    // A broken naming script is said once and drawn as an object dialog.
    resetReportOnceForTesting();
    vm::Dialog d = dialogOf(11, {"OK", "Cancelar"});
    d.message = "Nome";
    testing::internal::CaptureStderr();
    const DialogWindow::Layout l = rig->layout(d, 1280, 720);
    rig->layout(d, 1280, 720);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("quolvet: dialog script (0x2D91050A): UI script"), 0u) << said;
    // The first "dialog script" starts at position 9, right after "quolvet: ". Searching from 10
    // therefore finds only a second report, which the repeated layout must not make.
    EXPECT_EQ(said.find("dialog script", 10), std::string::npos);
    EXPECT_EQ(l.texts.at(2), "Nome");
}

TEST(GenericDialog, TheNamingDialogShowsItsFields) {
    std::vector<UiScriptElement> parts;
    for (uint32_t id = 1; id <= 4; ++id) {
        // Field 1 covers y 40 to 65 and field 2 y 70 to 95, each one 30 below the last.
        UiScriptElement edit = dialogWindow("VXWinTextEdit", id, 10, 10 + 30 * static_cast<int32_t>(id), 200, 35 + 30 * static_cast<int32_t>(id));
        edit.setAttribute("font", "GenDialogBody");
        parts.push_back(std::move(edit));
    }
    for (uint32_t id : {26u, 27u, 28u, 29u, 42u, 43u, 44u, 45u}) parts.push_back(dialogWindow("VXWinBMP", id, 0, 0, 5, 5));
    // Four fields come first, then 26, 27 and 28, so index 6 is window 28.
    parts[4 + 2].setAttribute("winflag_visible", "no");  // 28 stays as the script has it
    parts.push_back(dialogWindow("VXWinBtn", 0xA000, 10, 200, 90, 230));
    parts.push_back(dialogWindow("VXWinBtn", 0xA001, 100, 200, 180, 230));
    const UiScriptElement names = dialogWindow("VXWinGen", 0xCDC2CAA4, 50, 50, 350, 290, std::move(parts));
    test::DialogRig rig({test::dialogScriptResource(0x2D91050A, dialogWindow("VXWinGen", 1, 0, 0, 800, 600, {names}))},
                        {.fonts = false});
    vm::Dialog d = dialogOf(11, {"OK", "Cancelar"});
    d.names = {{5, "Ana", true}, {6, "Bia", false}};
    d.focusedField = 1;
    const DialogWindow::Layout l = rig->layout(d, 1280, 720);
    // The inner window of 300 by 240 becomes the dialog's root, and it is centred by that size
    // instead of the 800 by 600 around it.
    EXPECT_EQ(l.x0, 490);
    EXPECT_EQ(l.y0, 240);
    EXPECT_EQ(l.root.attributeOr("area", ""), "(0,0,300,240)");
    const auto visible = [&](uint32_t id) { return l.root.childById(id)->attributeOr("winflag_visible", ""); };
    // Each name shows one of two pictures, 26 plus its index when the flag is true and 42 plus its
    // index when it is false. The third pair has no name and is left alone, so 28 and 44 keep the
    // script's settings.
    EXPECT_EQ(visible(26), "yes");
    EXPECT_EQ(visible(27), "no");
    EXPECT_EQ(visible(42), "no");
    EXPECT_EQ(visible(43), "yes");
    EXPECT_EQ(visible(28), "no");
    EXPECT_EQ(visible(44), "yes");
    EXPECT_EQ(l.texts.at(1), "Ana");
    EXPECT_EQ(l.texts.at(2), "Bia");
    EXPECT_FALSE(l.texts.contains(3));
    // Only the two fields that have names can be clicked, followed by the two buttons, whose
    // values start again from 0.
    ASSERT_EQ(l.hits.size(), 4u);
    EXPECT_EQ(l.hits[0].hit, Hit::Field);
    EXPECT_EQ(l.hits[1].value, 1);
    EXPECT_EQ(l.hits[2].hit, Hit::Button);
    EXPECT_EQ(l.hits[3].value, 1);
    EXPECT_EQ(l.buttonIds, (std::vector<int32_t>{0xA000, 0xA001}));
    // Field 2 at (10, 70) to (200, 95) is moved by the dialog's corner at (490, 240).
    EXPECT_EQ(l.caret, (std::array<float, 4>{500, 310, 690, 335}));
    EXPECT_EQ(l.caretText, "Bia");
    EXPECT_EQ(l.caretFont, "GenDialogBody");
}

}  // namespace
}  // namespace qvt
