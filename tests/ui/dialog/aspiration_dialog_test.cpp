/*
 * Drives a dialog of type 24 through a DialogWindow rig filled with resources built in memory, and
 * checks its layout and its answers. aspirationResources supplies the scripts, strings and images,
 * and aspiration makes a dialog with a given choice. The first test reads texts and areas, the
 * second clicks until the dialog accepts a choice, and the third adds hooks for the portrait and
 * the rewards. A Layout is a snapshot, so after changing the dialog the tests lay it out again;
 * the choice and the result live in the dialog itself.
 */
#include <gtest/gtest.h>

#include "tests/ui/dialog/dialog_rig.h"
#include "ui/dialog/dialog_elements.h"

namespace qvt {
namespace {

using Hit = DialogWindow::Hit;
using test::dialogOf;
using test::dialogWindow;
using test::PackageResource;

constexpr uint32_t kPortraitMask = 0x0A5B0001, kRewardMask = 0x0A5B0002, kRewardIcon = 0x0A5B0003;

// The areas expected below rest on these numbers: a box 180 wide in a panel 280 wide, a title
// ending at 30, and a rewards panel 80 high that starts at 70. Changing one of them changes the
// expected areas too.
std::vector<PackageResource> aspirationResources() {
    UiScriptElement description = dialogWindow("VXWinText", 0xCDA394CA, 0, 40, 180, 60);
    description.setAttribute("font", "GenDialogBody");
    UiScriptElement box = dialogWindow(
        "VXWinGen", 0x0DA39A45, 20, 0, 200, 250,
        {dialogWindow("VXWinText", 0x4D9B8E8F, 0, 0, 180, 30), description,
         dialogWindow("VXWinGen", 0xCDA395BB, 0, 70, 180, 150, {dialogWindow("VXWinGen", 0x1006, 0, 10, 180, 80)}),
         dialogWindow("VXWinGen", 0x300A, 0, 0, 5, 5), dialogWindow("VXWinBMP", 1, 0, 0, 180, 250)});
    UiScriptElement locked = dialogWindow("VXWinText", 0x2D9B8E78, 10, 360, 300, 380);
    // The escapes are the UTF-8 bytes of the accented letters. The %s takes the dialog's
    // enteredText, here "Ana".
    locked.setAttribute("caption", "A aspira\xC3\xA7\xC3\xA3o de %s");
    UiScriptElement open = dialogWindow("VXWinText", 0x2D9B8E7E, 10, 360, 300, 380);
    open.setAttribute("caption", "Escolha");
    UiScriptElement portrait = dialogWindow("VXWinBMP", 1, 0, 0, 20, 20);
    portrait.setAttribute("image", uiImageRef(kPortraitMask));
    UiScriptElement icon = dialogWindow("VXWinBMP", 4, 2, 2, 26, 26);
    icon.setAttribute("image", uiImageRef(kRewardMask));
    std::vector<std::string> texts(42);
    // Each string names its own index, so a lookup of the wrong entry shows up in the failed
    // comparison.
    for (size_t i = 0; i < texts.size(); ++i) texts[i] = "text " + std::to_string(i);
    // Three words of 20 letters wrap to one word a line in the 180 wide description, which gives
    // the three lines the areas count on.
    texts[1] = std::string(20, 'a') + " " + std::string(20, 'b') + " " + std::string(20, 'c');
    // Black at alpha 128: in a masked image, any colour must come from the picture and the 128
    // from the mask.
    RgbaImage mask = test::solidImage(4, 4, {0, 0, 0, 128});
    return {test::dialogScriptResource(
                0xCC16A49E,
                dialogWindow("VXWinGen", 1, 0, 0, 600, 400,
                             {dialogWindow("VXWinGen", 0x2000, 300, 50, 580, 350, {box}),
                              dialogWindow("VXWinBtn", 0x0CDC0001, 10, 10, 40, 40),
                              dialogWindow("VXWinBtn", 0x0CDC0005, 50, 10, 80, 40),
                              dialogWindow("VXWinBtn", 0x0CDC0007, 90, 10, 120, 40), locked, open,
                              dialogWindow("VXWinGen", 0x2D9C8C9E, 10, 100, 30, 120, {portrait}),
                              dialogWindow("VXWinBtn", 0xA000, 500, 360, 580, 390)})),
            test::dialogScriptResource(0x49065095,
                                       dialogWindow("VXWinGen", 0, 0, 0, 30, 30,
                                                    {dialogWindow("VXWinBMP", 1, 0, 0, 30, 30), dialogWindow("VXWinBMP", 2, 0, 0, 30, 30),
                                                     dialogWindow("VXWinBMP", 3, 0, 0, 5, 5), icon,
                                                     dialogWindow("VXWinBMP", 5, 20, 20, 30, 30),
                                                     dialogWindow("VXWinBMP", 6, 0, 0, 5, 5)})),
            test::uiStringsResource(0x7F96C284, 145, texts),
            test::uiImageResource(kUiImageGroup, kPortraitMask, mask),
            test::uiImageResource(kUiImageGroup, kRewardMask, mask),
            test::uiImageResource(kUiImageGroup, kRewardIcon, test::solidImage(8, 8, {200, 10, 10, 255}))};
}

// A choice of 0 stands for nothing chosen yet. Person 5 is the one the portrait hook answers for.
vm::Dialog aspiration(int16_t chosen) {
    vm::Dialog d = dialogOf(12);
    d.type = 24;
    d.chosenAspiration = chosen;
    d.enteredText = "Ana";
    d.aspirationPersonId = 5;
    return d;
}

TEST(AspirationDialog, TheChosenAspirationsTexts) {
    test::DialogRig rig(aspirationResources(), {.fonts = false});
    DialogWindow::Layout l = rig->layout(aspiration(16), 1280, 720);
    EXPECT_EQ(l.texts.at(0x4D9B8E8F), "text 9");
    // The lookup takes a signed id, so an id with the top bit set needs the cast; 0x4D9B8E8F fits
    // as it is.
    EXPECT_EQ(l.texts.at(static_cast<int32_t>(0xCDA394CA)), std::string(20, 'a') + " " + std::string(20, 'b') + " " + std::string(20, 'c'));
    const UiElement* panel = findWindow(l.root, 0x2000, 0, 0);
    EXPECT_EQ(panel->attributeOr("winflag_visible", ""), "yes");
    const UiElement* box = findWindow(l.root, 0x0DA39A45, 0, 0);
    EXPECT_EQ(box->attributeOr("area", ""), "(100,0,280,250)");  // moved to the panel's right edge
    // Three lines of 16 below the title's bottom, and 4 more.
    EXPECT_EQ(box->childById(0xCDA394CA)->attributeOr("area", ""), "(0,30,180,82)");
    EXPECT_EQ(box->childById(0x300A)->attributeOr("winflag_visible", ""), "no");
    EXPECT_EQ(box->childById(0xCDA395BB)->attributeOr("winflag_visible", ""), "no");  // no rewards without a provider

    // With 8 the whole panel is hidden and its title gets no text, unlike with 16.
    l = rig->layout(aspiration(8), 1280, 720);
    EXPECT_EQ(findWindow(l.root, 0x2000, 0, 0)->attributeOr("winflag_visible", ""), "no");
    EXPECT_FALSE(l.texts.contains(0x4D9B8E8F));
}

TEST(AspirationDialog, ChoicesCaptionsAndAccepting) {
    test::DialogRig rig(aspirationResources(), {.fonts = false});
    vm::Dialog d = aspiration(0);
    DialogWindow::Layout l = rig->layout(d, 1280, 720);
    const auto [x, y] = test::centreOf(l, Hit::Bits, 64);
    // The button spans 50 to 80 in the script, so its centre lies 65 from the window's left edge.
    EXPECT_EQ(test::centreOf(l, Hit::Bits, 16).first, l.x0 + 65);  // 0x0CDC0005
    rig->handleKey(d, kDialogKeyReturn, "");
    EXPECT_EQ(d.result, -1);  // nothing chosen yet
    rig->handleClick(d, x, y, 1280, 720);
    EXPECT_EQ(d.chosenAspiration, 64);
    // This still reads the layout made before the click; the caption follows aspirationFlag, which
    // is false so far.
    EXPECT_EQ(l.texts.at(0x2D9B8E7E), "Escolha");
    EXPECT_EQ(findWindow(l.root, 0x2D9B8E78, 0, 0)->attributeOr("winflag_visible", ""), "no");
    d.aspirationFlag = true;
    l = rig->layout(d, 1280, 720);
    EXPECT_EQ(l.texts.at(0x2D9B8E78), "A aspira\xC3\xA7\xC3\xA3o de Ana");
    EXPECT_FALSE(l.texts.contains(0x2D9B8E7E));
    const auto [ax, ay] = test::centreOf(l, Hit::Button, 0);
    rig->handleClick(d, ax, ay, 1280, 720);
    EXPECT_EQ(d.result, -1);  // 64 goes with 256, not alone
    const auto [sx, sy] = test::centreOf(l, Hit::Bits, 16);
    // Once 16 has been clicked, the same accept button that just refused gives the result 0.
    rig->handleClick(d, sx, sy, 1280, 720);
    rig->handleClick(d, ax, ay, 1280, 720);
    EXPECT_EQ(d.result, 0);
}

TEST(AspirationDialog, PortraitsAndRewards) {
    test::DialogRig rig(aspirationResources(), {.fonts = false});
    RgbaImage first = test::solidImage(8, 8, {10, 200, 10, 255}), second = test::solidImage(8, 8, {10, 10, 200, 255});
    const RgbaImage* picture = &first;
    // The hook captures the pointer by reference, so assigning picture later changes what it
    // returns.
    rig->portraitHook = [&](uint16_t object, uint16_t person) { return object == 0 && person == 5 ? picture : nullptr; };
    int16_t asked = 0;
    rig->rewardsHook = [&](int16_t chosen) {
        asked = chosen;
        // One reward more than the strip shows, to check that the list is cut at ten.
        return std::vector<AspirationReward>(11, AspirationReward{kRewardIcon, 0, true, false});
    };
    DialogWindow::Layout l = rig->layout(aspiration(16), 1280, 720);
    EXPECT_EQ(asked, 16);
    const RgbaImage* masked = l.images.at(0x2D9C8C01);
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->width, 4);  // the mask's size
    EXPECT_EQ(masked->pixels[1], 200);
    EXPECT_EQ(masked->pixels[3], 128);
    picture = &second;
    // The hook would now return the blue picture, yet the same image comes back, so the masked
    // portrait is kept between layouts.
    EXPECT_EQ(rig->layout(aspiration(16), 1280, 720).images.at(0x2D9C8C01), masked);  // made once

    const UiElement* strip = findWindow(l.root, 0x1006, 0, 0);
    ASSERT_EQ(strip->children.size(), 10u);
    // Five cells make a row: the sixth starts the second one, and the tenth lies four steps of 31
    // further right, 1 + 4 * 31 = 125.
    EXPECT_EQ(strip->children[5].attributeOr("area", ""), "(1,36,31,66)");
    EXPECT_EQ(strip->children[9].attributeOr("area", ""), "(125,36,155,66)");
    // The tenth cell: its index 9 sits above the low byte, which holds the id from the child
    // script.
    const uint32_t base = 0xD00900;
    EXPECT_EQ(l.images.at(static_cast<int32_t>(base + 4))->pixels[3], 128);  // the icon under the child's mask
    EXPECT_FALSE(l.images.contains(static_cast<int32_t>(base + 5)));          // no badge
    EXPECT_EQ(findWindow(*strip, base | 1, 0, 0)->attributeOr("winflag_visible", ""), "no");
    EXPECT_EQ(findWindow(*strip, base | 2, 0, 0)->attributeOr("winflag_visible", ""), "yes");
    // The rewards panel starts under the description and the box grows with it.
    const UiElement* box = findWindow(l.root, 0x0DA39A45, 0, 0);
    const UiElement* rewards = box->childById(0xCDA395BB);
    EXPECT_EQ(rewards->attributeOr("area", ""), "(0,82,180,162)");
    // The rewards moved from 70 to 82, so the box and its background picture both grow by the same
    // 12, from 250 to 262.
    EXPECT_EQ(box->attributeOr("area", ""), "(100,0,280,262)");
    EXPECT_EQ(box->childById(1)->attributeOr("area", ""), "(0,0,180,262)");
}

}  // namespace
}  // namespace qvt
