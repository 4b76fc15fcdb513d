// The pie menu's VM dialogs: drawn by the dialog window over the UI package, answered at
// once when no font can show them, and in the built-in box without UI resources, whose
// buttons take the clicks.
#include <gtest/gtest.h>

#include "res/resource_index.h"
#include "tests/support/dialog_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"
#include "tests/ui/pie/pie_fixture.h"

namespace qvt {
namespace {

vm::Dialog question() {
    vm::Dialog d;
    d.id = 7;
    d.type = 1;
    d.title = "Cadeira";
    d.message = "Sentar um pouco?";
    d.buttons = {"Sim", "N\xC3\xA3o"};
    return d;
}

TEST(PieDialog, TheBuiltInBoxsButtonsAnswer) {
    test::PieLot lot({"Eat"});
    PieMenu menu(lot.vm(), "/nonexistent/fonts");
    lot.vm().dialogs.open[1] = question();
    const PieMenu::BuiltInDialog box = menu.builtInDialog(lot.vm().dialogs.open[1], 1280, 720);
    ASSERT_EQ(box.buttons.size(), 2u);
    EXPECT_EQ(box.buttons[0].x1 - box.buttons[0].x0, 100);  // no label is wider than the least
    EXPECT_EQ(box.buttons[1].x0, box.buttons[0].x1 + 12);
    const UiScreen screen = menu.draw(1280, 720);
    EXPECT_EQ(screen.items.back().x0, box.buttons[1].x0);  // the last button drawn where it takes clicks
    EXPECT_TRUE(menu.click({box.box.x0 + 5, box.box.y0 + 5}, false));  // taken, but no button
    EXPECT_EQ(lot.vm().dialogs.open[1].result, -1);
    menu.dialogWindow().logAnswers = false;
    EXPECT_TRUE(menu.click({box.buttons[1].x0 + 3, box.buttons[1].y0 + 3}, false));
    EXPECT_EQ(lot.vm().dialogs.open[1].result, 1);
}

struct UiData {
    test::TempDir dir{"qvt-pie-dialog"};
    std::filesystem::path data = dir / "Res";
    UiData(bool fonts) {
        test::writePackage(data / "UI" / "ui.package", test::dialogImages());
        if (fonts) test::writeFontFolder(data / "UI" / "Fonts", test::dialogFontStyles());
    }
};

TEST(PieDialog, TheDialogWindowDrawsItOverTheUiPackage) {
    const UiData ui(true);
    ResourceIndex index(ui.data, "English");
    test::PieLot lot({"Eat"});
    PieMenu menu(lot.vm(), ui.data / "UI" / "Fonts");
    menu.showQueue = false;
    menu.dialogWindow().clock = [] { return 3.25; };
    menu.setDialogResources(index, ui.data);
    ASSERT_TRUE(menu.dialogWindow().clock);  // carried over to the new window
    EXPECT_EQ(menu.dialogWindow().clock(), 3.25);
    lot.vm().dialogs.open[1] = question();
    const UiScreen screen = menu.draw(1280, 720);
    ASSERT_GE(screen.items.size(), 2u);
    EXPECT_FLOAT_EQ(screen.items[0].a, 0.35f);  // the dimming
    EXPECT_NE(screen.items[1].image, nullptr);   // then the dialog's background
    EXPECT_EQ(lot.vm().dialogs.open[1].result, -1);
}

TEST(PieDialog, ADialogNoFontCanShowIsAnsweredAtOnce) {
    const UiData ui(false);
    ResourceIndex index(ui.data, "English");
    test::PieLot lot({"Eat"});
    PieMenu menu(lot.vm(), ui.data / "UI" / "Fonts");
    menu.showQueue = false;
    menu.setDialogResources(index, ui.data);
    menu.dialogWindow().logAnswers = false;
    lot.vm().dialogs.open[1] = question();
    lot.vm().dialogs.open[2] = question();
    lot.vm().dialogs.open[2].id = 8;
    testing::internal::CaptureStderr();
    const UiScreen screen = menu.draw(1280, 720);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("quolvet: dialog \"Cadeira\" not shown: no font\n"), std::string::npos) << said;
    EXPECT_TRUE(screen.items.empty());  // nothing dimmed, nothing drawn
    EXPECT_EQ(lot.vm().dialogs.open[1].result, 1);  // the last button, both of them
    EXPECT_EQ(lot.vm().dialogs.open[2].result, 1);
    lot.vm().dialogs.automaticAnswer = 0;
    lot.vm().dialogs.open[3] = question();
    lot.vm().dialogs.open[3].id = 9;
    testing::internal::CaptureStderr();
    menu.draw(1280, 720);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(lot.vm().dialogs.open[3].result, 0);
}

}  // namespace
}  // namespace qvt
