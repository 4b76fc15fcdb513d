// The lot's UI composition while a VM dialog is open: the pie layer that shows the dialog
// is composed every frame, and once after it closed, with or without a live UI.
#include <gtest/gtest.h>

#include "app/lot/lot_ui.h"
#include "tests/support/pie_lot.h"
#include "ui/pie/pie_menu.h"

namespace qvt {
namespace {

TEST(LotUiComposer, WithoutALiveUiADialogIsComposedWhileOpenAndOnceAfter) {
    test::PieLot lot({"Eat"});
    PieMenu menu(lot.vm(), "/nonexistent/fonts");
    LotUiComposer composer{nullptr, &menu, nullptr, nullptr, &lot.vm()};
    EXPECT_FALSE(composer.composeLotUi());
    vm::Dialog dialog;
    dialog.buttons = {"OK"};
    lot.vm().dialogs.open[1] = dialog;
    EXPECT_TRUE(composer.composeLotUi());
    EXPECT_TRUE(composer.composeLotUi());  // every frame: a caret blinks
    lot.vm().dialogs.open[1].result = 0;
    EXPECT_TRUE(composer.composeLotUi());  // the frame without it
    EXPECT_FALSE(composer.composeLotUi());
}

}  // namespace
}  // namespace qvt
