// Dialogs drawn: the generic dialog's background, texts, buttons and caret over a screen,
// compared with their expected pictures.
#include <gtest/gtest.h>

#include "media/ui_screen.h"
#include "tests/support/image_compare.h"
#include "tests/ui/dialog/dialog_rig.h"

namespace qvt {
namespace {

using Hit = DialogWindow::Hit;

std::array<uint8_t, 4> pixelAt(const RgbaImage& image, float x, float y) {
    const auto px = static_cast<size_t>(x), py = static_cast<size_t>(y);
    const uint8_t* p = &image.pixels[(py * static_cast<size_t>(image.width) + px) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Dark pixels (text in the dialog blue) inside the rectangle.
size_t darkPixels(const RgbaImage& image, float x0, float y0, float x1, float y1) {
    size_t n = 0;
    for (auto y = static_cast<int32_t>(y0); y < static_cast<int32_t>(y1); ++y)
        for (auto x = static_cast<int32_t>(x0); x < static_cast<int32_t>(x1); ++x)
            if (pixelAt(image, static_cast<float>(x), static_cast<float>(y))[0] < 100) ++n;
    return n;
}

TEST(DialogDrawing, AQuestionWithItsButtonsAndAField) {
    test::DialogRig rig;
    rig->clock = [] { return 0.25; };  // the caret shows
    vm::Dialog d = test::dialogOf(0, {"Sim", "N\xC3\xA3o"});
    d.title = "Pergunta";
    d.message = "Voc\xC3\xAA quer mesmo sair do lote agora? O jogo n\xC3\xA3o foi salvo desde a \xC3\xBAltima hora.";
    d.type = 3;
    d.enteredText = "Casa";
    const DialogWindow::Layout l = rig->layout(d, 1280, 720);
    const auto [hx, hy] = test::centreOf(l, Hit::Button, 1);
    rig->hover(d, hx, hy, 1280, 720);
    UiScreen screen;
    rig->draw(screen, d, 1280, 720);
    const RgbaImage image = renderUiScreen(screen, {40, 40, 40, 255});
    for (const std::string& fault :
         test::compareWithExpected(image, test::sourceFolder("tests/ui/dialog/expected"), "question.png", "qvt-dialog-drawing")) {
        ADD_FAILURE() << fault;
    }
    // The background inside its edge, beside the title; the frames of the two buttons.
    EXPECT_EQ(pixelAt(image, l.x1 - 6, l.y0 + 6), test::kDialogBackgroundColour);
    EXPECT_EQ(pixelAt(image, l.x0 + 1, l.y0 + 1)[2], 113);
    const DialogWindow::HitArea& yes = l.hits[0];
    EXPECT_EQ(pixelAt(image, yes.x0 + 2, yes.y0 + 2), test::kDialogButtonColours[1]);
    EXPECT_EQ(pixelAt(image, hx, l.hits[1].y0 + 2), test::kDialogButtonColours[3]);  // under the pointer
    EXPECT_GT(darkPixels(image, yes.x0, yes.y0, yes.x1, yes.y1), 10u);                // its label
    EXPECT_GT(darkPixels(image, l.x0 + 16, l.y0 + 8, l.x1, l.y0 + 30), 30u);            // the title
    EXPECT_GE(l.bodyLines.size(), 2u);
    // The field and its caret after the text.
    EXPECT_EQ(pixelAt(image, l.caret[2] - 3, l.caret[1] + 3), (std::array<uint8_t, 4>{204, 214, 255, 255}));
    const UiDrawItem& caret = screen.items.back();
    EXPECT_EQ(pixelAt(image, caret.x0, (caret.y0 + caret.y1) / 2), (std::array<uint8_t, 4>{5, 6, 113, 255}));
    // Outside the dialog the screen is untouched.
    EXPECT_EQ(pixelAt(image, l.x0 - 2, l.y0 - 2), (std::array<uint8_t, 4>{40, 40, 40, 255}));
}

}  // namespace
}  // namespace qvt
