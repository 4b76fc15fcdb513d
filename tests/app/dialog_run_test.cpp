// End to end: scripted runs of the demo's lot in which the player asks the chair's "Sentar"
// and the Tavi is asked whether to sit. The points clicked come from the scene's own camera
// (its projection to the screen, placed as the run places it), the pie menu's layout and
// the dialog's layout over the demo's UI package and fonts; frame.png shows the dialog
// where its layout put it, and a click on its second button (or "--key escape") answers
// it, the answer's line printed and its branch's animation played.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>

#include "app/lot/lot_run.h"
#include "app/lot/lot_ui.h"
#include "lot/house/read_lot.h"
#include "lot/view/lot_camera.h"
#include "media/font.h"
#include "media/image.h"
#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "platform/process.h"
#include "res/dbpf_package.h"
#include "res/resource_index.h"
#include "tests/app/app_runs.h"
#include "tests/support/dialog_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/points.h"
#include "ui/dialog/dialog_window.h"
#include "ui/pie/pie_menu.h"
#include "vm/code_library.h"
#include "vm/records/dialog_state.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

const std::string kChairPivot = "4.5,3.5,0.45";  // the camera aims at the chair
constexpr simd_float3 kChair{4.5f, 3.5f, 0.45f};  // the chair's middle

using demo::pointText;
using test::readText;

struct DialogRun {
    test::TempDir dir{"qvt-dialog-run"};
    fs::path root = fs::canonical(dir.path());
    fs::path data = root / "build/demo/DVData/Res";

    demo::ScreenPoints points{test::writeDemo(root), kChairPivot};

    simd_float2 chairPoint() const {
        const std::optional<simd_float2> point = points.world(kChair);
        EXPECT_TRUE(point);
        return point.value_or(simd_float2{});
    }

    // The chair's one item, where the pie menu lays it out around the click.
    simd_float2 askItem() const {
        const PieLayout menu = points.pieMenu({demo::kAskInteraction}, chairPoint());
        EXPECT_EQ(menu.items.size(), 1u);
        const PieItem& item = menu.items.at(0);
        return {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    }

    // The question as the dialog window lays it out over the demo's UI.
    DialogWindow::Layout question() const {
        const ResourceIndex index(data, "English");
        const UiResources resources(index, data, "");
        const FontLibrary fonts(data / "UI" / "Fonts");
        vm::CodeLibrary library;
        const vm::VM vm(library);
        DialogWindow window(vm, &resources, &fonts);
        vm::Dialog d;
        d.type = 1;
        d.title = demo::kAskTitleText;
        d.message = demo::kAskText;
        d.buttons = {demo::kAskYesLabel, demo::kAskNoLabel};
        return window.layout(d, 1280, 720);
    }

    platform::ProcessResult run(const std::vector<std::string>& steps) const {
        std::vector<std::string> more = {"--pivot", kChairPivot};
        more.insert(more.end(), steps.begin(), steps.end());
        platform::ProcessResult result = test::runProgram(root, test::scriptedDemoRun(more));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result;
    }

    RgbaImage frame() const {
        const std::string png = readText(root / "build/demo-out/frame.png");
        std::optional<RgbaImage> image = decodeImage(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
        EXPECT_TRUE(image);
        return image.value_or(RgbaImage{});
    }

    std::string taviLine() const {
        const std::string report = readText(root / "build/demo-out/frame_vm.txt");
        const size_t at = report.find("\ntavi ");
        return at == std::string::npos ? report : report.substr(at + 1, report.find('\n', at + 1) - at - 1);
    }
};

std::array<uint8_t, 4> pixelAt(const RgbaImage& image, float x, float y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], 255};
}

// The chair asked, then a wait of 60 ticks: the question is in the frame, its background
// in its rectangle and its second button in the strip's normal frame.
TEST(DialogRun, TheQuestionShowsInTheFrame) {
    const DialogRun run;
    const platform::ProcessResult result =
        run.run({"--click", pointText(run.chairPoint()), "--click", pointText(run.askItem()), "--wait", "60"});
    EXPECT_NE(result.out.find("quolvet: pie [0] Sentar\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("quolvet: queued \"Sentar\" (Cadeira, TTA 0) for Ana\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("quolvet: dialog \""), std::string::npos) << result.out;  // not answered
    const DialogWindow::Layout question = run.question();
    const RgbaImage frame = run.frame();
    ASSERT_EQ(frame.width, 1280);
    EXPECT_EQ(pixelAt(frame, question.x1 - 6, question.y0 + 6), test::kDialogBackgroundColour);
    EXPECT_EQ(pixelAt(frame, question.x0 + 6, question.y1 - 6), test::kDialogBackgroundColour);
    const DialogWindow::HitArea& no = question.hits.at(1);
    EXPECT_EQ(pixelAt(frame, no.x0 + 2, no.y0 + 2), test::kDialogButtonColours[1]);
    EXPECT_EQ(pixelAt(frame, no.x1 - 3, no.y1 - 3), test::kDialogButtonColours[1]);
}

// A click on "Não": its line, the frame without the dialog, the refusal played.
TEST(DialogRun, TheSecondButtonAnswersAndPlaysItsBranch) {
    const DialogRun run;
    const DialogWindow::Layout question = run.question();
    const DialogWindow::HitArea& no = question.hits.at(1);
    const platform::ProcessResult result =
        run.run({"--click", pointText(run.chairPoint()), "--click", pointText(run.askItem()), "--wait", "60", "--click",
                 pointText({(no.x0 + no.x1) / 2, (no.y0 + no.y1) / 2}), "--wait", "60"});
    EXPECT_NE(result.out.find(std::string("quolvet: dialog \"Cadeira\": ") + demo::kAskNoLabel + "\n"), std::string::npos)
        << result.out;
    const RgbaImage frame = run.frame();
    EXPECT_NE(pixelAt(frame, question.x1 - 6, question.y0 + 6), test::kDialogBackgroundColour);
    EXPECT_NE(pixelAt(frame, no.x0 + 2, no.y0 + 2), test::kDialogButtonColours[1]);
    EXPECT_NE(run.taviLine().find(std::string("anim '") + demo::kChairNoAnimation + "'"), std::string::npos)
        << run.taviLine();
}

// "--key escape" takes the last button as well.
TEST(DialogRun, EscapeTakesTheLastButton) {
    const DialogRun run;
    const platform::ProcessResult result = run.run({"--click", pointText(run.chairPoint()), "--click",
                                                    pointText(run.askItem()), "--wait", "60", "--key", "escape",
                                                    "--wait", "60"});
    EXPECT_NE(result.out.find(std::string("quolvet: dialog \"Cadeira\": ") + demo::kAskNoLabel + "\n"), std::string::npos)
        << result.out;
    EXPECT_NE(run.taviLine().find(std::string("anim '") + demo::kChairNoAnimation + "'"), std::string::npos)
        << run.taviLine();
}

}  // namespace
}  // namespace qvt
