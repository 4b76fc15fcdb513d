/*
 * Drives a dialog window with keys, clicks, pointer moves and a settable clock, and checks the
 * answer left in the dialog's result, where -1 means that nothing has been answered. The dialog
 * carries the typed text, the focused field and the result from one call to the next, so the steps
 * inside a test build on each other and their order matters. The window itself keeps hoverIndex,
 * which hover sets and a later draw reads. Printed answers and notices are checked by capturing
 * stdout and stderr around the call that writes them.
 */
#include <gtest/gtest.h>

#include "media/ui_screen.h"
#include "tests/ui/dialog/dialog_rig.h"
#include "ui/dialog/dialog_elements.h"

namespace qvt {
namespace {

using Hit = DialogWindow::Hit;
using test::dialogOf;

// The result is the index of the last button, so three buttons give 2. With no buttons, or with
// the single OK of kind 4, there is nothing to cancel with and the result stays -1, yet the key
// still counts as handled.
TEST(DialogWindow, EscapeTakesTheLastButton) {
    test::DialogRig rig({}, {.fonts = false});
    const struct {
        int kind;
        std::vector<std::string> buttons;
        int result;
    } cases[] = {
        {0, {"OK"}, 0},
        {0, {"Sim", "N\xC3\xA3o", "Cancelar"}, 2},
        {0, {}, -1},
        {4, {"OK"}, -1},
        {4, {"OK", "Cancelar"}, 1},
    };
    for (const auto& c : cases) {
        vm::Dialog d = dialogOf(c.kind, c.buttons);
        EXPECT_TRUE(rig->handleKey(d, kDialogKeyEscape, ""));
        EXPECT_EQ(d.result, c.result) << c.kind << " " << c.buttons.size();
    }
}

TEST(DialogWindow, ReturnSpaceAndTheAcceptCondition) {
    test::DialogRig rig({}, {.fonts = false});
    // The rig turns answer logging off, so a test that checks the printed line has to turn it on
    // first.
    rig->logAnswers = true;
    vm::Dialog naming = dialogOf(11, {"OK", "Cancelar"});
    // Two blanks count as an empty name, so Return leaves the dialog open and no answer is
    // printed.
    naming.names = {{5, "  ", false}};
    testing::internal::CaptureStdout();
    rig->handleKey(naming, kDialogKeyReturn, "");
    EXPECT_EQ(naming.result, -1);  // an empty name may not be accepted
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    vm::Dialog question = dialogOf(0, {"Sim", "N\xC3\xA3o"});
    question.title = "Pergunta";
    question.type = 1;
    rig->handleKey(question, kDialogKeySpace, "");
    EXPECT_EQ(question.result, -1);  // a question is not answered by Space
    testing::internal::CaptureStdout();
    rig->handleKey(question, kDialogKeyEnter, "");
    EXPECT_EQ(question.result, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "quolvet: dialog \"Pergunta\": Sim\n");

    vm::Dialog notice = dialogOf(0);
    rig->handleKey(notice, kDialogKeySpace, "");
    EXPECT_EQ(notice.result, 0);
}

// Each name's flag marks it as a default that the first typed text replaces: "Ana" becomes "J",
// and the next text is appended to that.
TEST(DialogWindow, TypingANameReplacesTheDefaultAndKeepsToWholeCharacters) {
    test::DialogRig rig({}, {.fonts = false});
    vm::Dialog d = dialogOf(11, {"OK", "Cancelar"});
    d.names = {{5, "Ana", true}, {6, "Bia", true}, {7, "Caio", true}};
    rig->handleKey(d, kDialogKeyText, "J");
    EXPECT_EQ(d.names[0].name, "J");
    rig->handleKey(d, kDialogKeyText, "o\xC3\xA3");
    EXPECT_EQ(d.names[0].name, "Jo\xC3\xA3");
    rig->handleKey(d, kDialogKeyBackspace, "");
    EXPECT_EQ(d.names[0].name, "Jo");  // both bytes of the letter
    // Control characters, DEL and bytes of no character are dropped.
    rig->handleKey(d, kDialogKeyText, "\x01\x7F\xC3" "a\x80" "b");
    // The lead byte C3 is followed by "a" instead of a continuation byte, so it alone is dropped
    // and "a" stays. The lone 80 goes too, leaving "ab" to append to "Jo".
    EXPECT_EQ(d.names[0].name, "Joab");
    // Up to 18 bytes, and never half a character.
    rig->handleKey(d, kDialogKeyText, "cdefghijklmn");
    // "Joab" and twelve more letters make 16 bytes, two short of the limit.
    EXPECT_EQ(d.names[0].name.size(), 16u);
    rig->handleKey(d, kDialogKeyText, "\xE2\x82\xAC");
    // The three bytes of this character would make 19, so it is refused whole instead of being cut
    // at 18.
    EXPECT_EQ(d.names[0].name.size(), 16u);
    rig->handleKey(d, kDialogKeyText, "\xC3\xA9xyz");
    // The two-byte letter fills the name to exactly 18 bytes, and "xyz" finds no room.
    EXPECT_EQ(d.names[0].name, "Joabcdefghijklmn\xC3\xA9");

    // Tab moves through the fields; a new field starts over too.
    rig->handleKey(d, kDialogKeyTab, "");
    EXPECT_EQ(d.focusedField, 1);
    rig->handleKey(d, kDialogKeyText, "Z");
    EXPECT_EQ(d.names[1].name, "Z");
    EXPECT_EQ(d.names[0].name, "Joabcdefghijklmn\xC3\xA9");
    // From field 1 the first Tab goes to field 2 and the second wraps round to field 0.
    rig->handleKey(d, kDialogKeyTab, "");
    rig->handleKey(d, kDialogKeyTab, "");
    EXPECT_EQ(d.focusedField, 0);
    d.focusedField = 7;  // clamped to the last field
    rig->handleKey(d, kDialogKeyText, "!");
    EXPECT_EQ(d.names[2].name, "!");

    // Other dialogs keep what is there and take 64 bytes.
    vm::Dialog text = dialogOf(0, {"OK"}, 2);
    text.type = 3;
    text.enteredText = "Rex";
    rig->handleKey(text, kDialogKeyText, std::string(70, 'a'));
    // "Rex" is three bytes, so 61 of the 70 letters fit under the limit of 64.
    EXPECT_EQ(text.enteredText, "Rex" + std::string(61, 'a'));
    rig->handleKey(text, kDialogKeySpace, " ");
    EXPECT_EQ(text.result, -1);  // Space types in a text dialog
}

// The buttons share the strip from x 60 to 110, and the point at (80, 30) lies in it. Hover picks
// index 1, the later area, while the click answers 0, the earlier one.
TEST(DialogWindow, ClicksTakeTheFirstAreaAndHoverTheLast) {
    // Two overlapping buttons of a select-items script.
    std::vector<UiScriptElement> buttons = {test::dialogWindow("VXWinBtn", 0xA000, 10, 10, 110, 50),
                                            test::dialogWindow("VXWinBtn", 0xA001, 60, 10, 160, 50)};
    for (UiScriptElement& b : buttons) b.setAttribute("image", uiImageRef(test::kDialogButtonStrip));
    test::DialogRig rig({test::dialogScriptResource(0x2CB242F6, test::dialogWindow("VXWinGen", 1, 0, 0, 200, 100, buttons))});
    vm::Dialog d = dialogOf(4, {"OK", "Cancelar"});
    const DialogWindow::Layout l = rig->layout(d, 1280, 720);
    const float x = l.x0 + 80, y = l.y0 + 30;
    rig->hover(d, x, y, 1280, 720);
    EXPECT_EQ(rig->hoverIndex, 1);
    UiScreen screen;
    // The screen size differs from the one given to hover, but the highlight depends on the stored
    // hoverIndex and the checks read only image coordinates, so the position does not matter.
    rig->draw(screen, d, 0, 0);
    ASSERT_EQ(screen.items.size(), 2u);
    // The strip holds four frames side by side, each a quarter of its width: 0.25 starts frame 1
    // and 0.75 starts frame 3.
    EXPECT_EQ(screen.items[0].u0, 0.25f);  // normal
    EXPECT_EQ(screen.items[1].u0, 0.75f);  // under the pointer
    rig->handleClick(d, x, y, 1280, 720);
    EXPECT_EQ(d.result, 0);
    rig->hover(d, 0, 0, 1280, 720);
    EXPECT_EQ(rig->hoverIndex, -1);
}

TEST(DialogWindow, TheCaretBlinksOnTheClock) {
    test::DialogRig rig;
    vm::Dialog d = dialogOf(0);
    d.type = 3;
    d.enteredText = "Rex";
    const DialogWindow::Layout l = rig->layout(d, 1280, 720);
    double now = 10.25;
    // The clock captures now by reference, so assigning to now moves the time between the two
    // draws. The caret shows at a fraction of 0.25 and is gone at 0.75.
    rig->clock = [&] { return now; };
    UiScreen on, off;
    rig->draw(on, d, 1280, 720);
    now = 10.75;
    rig->draw(off, d, 1280, 720);
    // The caret is one extra item at the end of the list. This has to hold before back() can be
    // taken as the caret.
    ASSERT_EQ(on.items.size(), off.items.size() + 1);
    const UiDrawItem& caret = on.items.back();
    EXPECT_EQ(caret.image, nullptr);
    EXPECT_EQ(caret.x1 - caret.x0, 1);
    // The caret stands 5 pixels inside the field, then the width of the text, then 1 more, rounded
    // to a whole pixel so that the one-pixel bar stays sharp.
    EXPECT_EQ(caret.x0, std::round(l.caret[0] + 5 + rig->textWidth("GenDialogBody", "Rex") + 1));
    EXPECT_EQ(caret.y0, l.caret[1] + 4);
    EXPECT_EQ(caret.y1, l.caret[3] - 4);
    EXPECT_FLOAT_EQ(caret.b, 113 / 255.0f);
}

TEST(DialogWindow, NothingIsDrawnWithoutFontsOrResourcesButClicksStillAnswer) {
    for (const test::DialogOptionsOf options : {test::DialogOptionsOf{.fonts = false}, test::DialogOptionsOf{.resources = false}}) {
        test::DialogRig rig({}, options);
        vm::Dialog d = dialogOf(0, {"Sim", "N\xC3\xA3o"});
        UiScreen screen;
        rig->draw(screen, d, 1280, 720);
        EXPECT_TRUE(screen.items.empty());
        // Layout needs neither fonts nor resources, so the button has an area to click although
        // nothing was drawn.
        const auto [x, y] = test::centreOf(rig->layout(d, 1280, 720), Hit::Button, 1);
        EXPECT_TRUE(rig->handleClick(d, x, y, 1280, 720));
        EXPECT_EQ(d.result, 1);
    }
}

TEST(DialogWindow, ADialogNobodyCanReadTakesItsAutomaticAnswer) {
    test::DialogRig rig({}, {.fonts = false});
    rig->logAnswers = true;
    vm::Dialog d = dialogOf(0, {"Sim", "N\xC3\xA3o", "Cancelar"});
    d.title = "Aviso";
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // With -1 no particular answer is asked for and the last button is taken, here "Cancelar" with
    // index 2.
    EXPECT_TRUE(rig->closeIfUnshown(d, -1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "quolvet: dialog \"Aviso\": Cancelar\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quolvet: dialog \"Aviso\" not shown: no font\n");
    EXPECT_EQ(d.result, 2);
    vm::Dialog automatic = dialogOf(11, {"OK", "Cancelar"}, 2);
    automatic.names = {{5, "", false}};  // not acceptable, and answered 0 all the same
    rig->logAnswers = false;
    testing::internal::CaptureStderr();
    // Here the caller gives 0, which is taken as it is and skips the accept condition that Return
    // has to meet.
    EXPECT_TRUE(rig->closeIfUnshown(automatic, 0));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(automatic.result, 0);

    // With fonts it is shown; without resources the owner shows it.
    test::DialogRig shown;
    vm::Dialog readable = dialogOf(0);
    EXPECT_FALSE(shown->closeIfUnshown(readable, -1));
    test::DialogRig bare({}, {.fonts = false, .resources = false});
    EXPECT_FALSE(bare->closeIfUnshown(readable, -1));
    // Both calls returned false, so neither may have left an answer in the dialog.
    EXPECT_EQ(readable.result, -1);
}

}  // namespace
}  // namespace qvt
