// End to end: scripted runs of the demo's neighborhood lot through the live UI and the pie
// menu. The points clicked come from the scene's own camera (its projection to the screen,
// the camera placed as the run places it) and the pie menu's layout; a click on the fridge
// opens its menu, whose items frame.png shows where the layout put them, and a click on an
// item queues it for the Tavi. Without the UI package or the fonts the same lines print.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <span>
#include <optional>
#include <sstream>

#include "app/lot/lot_run.h"
#include "app/lot/lot_ui.h"
#include "lot/house/read_lot.h"
#include "lot/view/lot_camera.h"
#include "media/font.h"
#include "media/image.h"
#include "media/ui_text.h"
#include "platform/process.h"
#include "res/dbpf_package.h"
#include "tests/app/app_runs.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/destination.h"
#include "tools/demo/points.h"
#include "ui/pie/pie_menu.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// The camera aims at this point in every run here: the scene's own camera, placed by the
// same switch.
const std::string kPivot = "4,1.5,0.9";

struct LiveRun {
    test::TempDir dir{"qvt-live-run"};
    fs::path root = fs::canonical(dir.path());
    fs::path data = root / "build/demo/DVData/Res";
    demo::ScreenPoints points{test::writeDemo(root), kPivot};

    simd_float2 screenPoint(simd_float3 at) const {
        const std::optional<simd_float2> point = points.world(at);
        EXPECT_TRUE(point);
        return point.value_or(simd_float2{});
    }
    simd_float2 fridgePoint() const { return screenPoint(demo::kFridgeMiddle); }
    // The fridge's menu as the pie menu lays it out around the click.
    PieLayout fridgeMenu() const { return points.pieMenu({demo::kEatInteraction, demo::kInspectInteraction}, fridgePoint()); }

    platform::ProcessResult run(const std::vector<std::string>& steps) const {
        std::vector<std::string> more = {"--pivot", kPivot};
        more.insert(more.end(), steps.begin(), steps.end());
        platform::ProcessResult result = test::runProgram(root, test::scriptedDemoRun(more));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result;
    }
};

using demo::pointText;
using test::readText;

TEST(LiveUiRun, TheFridgeOpensItsPieMenuInTheFrame) {
    const LiveRun live;
    const simd_float2 fridge = live.fridgePoint();
    const platform::ProcessResult result = live.run({"--click", pointText(fridge)});
    char picked[96];
    std::snprintf(picked, sizeof picked, "quolvet: click (%g, %g) picked object 1 (Fridge - Demo)\n", fridge.x, fridge.y);
    EXPECT_NE(result.out.find(picked), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("quolvet: pie [0] Comer\nquolvet: pie [1] Examinar\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("quolvet: live UI 93 windows, 64 drawn\n"), std::string::npos) << result.out;

    // Each item's box is the menu's dark backing over the frame, text aside.
    const std::string png = readText(live.root / "build/demo-out/frame.png");
    const std::optional<RgbaImage> frame =
        decodeImage(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
    ASSERT_TRUE(frame);
    for (const PieItem& item : live.fridgeMenu().items) {
        const auto at = [&](float x, float y) {
            const uint8_t* p = &frame->pixels[(static_cast<size_t>(y) * frame->width + static_cast<size_t>(x)) * 4];
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        // Inside, at the box's left edge (before the label); outside, just below it.
        const auto inside = at(item.left + 3, item.top + 3);
        const auto outside = at(item.left + 3, std::min(item.bottom + 3, 719.0f));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(inside[static_cast<size_t>(c)], std::round(outside[static_cast<size_t>(c)] * 0.45), 3)
                << item.label << " channel " << c;
    }
}

TEST(LiveUiRun, AChosenItemIsQueuedAndPlayed) {
    const LiveRun live;
    const PieLayout menu = live.fridgeMenu();
    ASSERT_EQ(menu.items.size(), 2u);
    const PieItem& inspect = menu.items[1];
    const simd_float2 item{(inspect.left + inspect.right) / 2, (inspect.top + inspect.bottom) / 2};
    // The household's portraits stand at the screen's right edge, 40 by 43 from y 16.
    const simd_float2 portrait{1252, 37};
    const platform::ProcessResult result = live.run({"--click", pointText(live.fridgePoint()), "--click",
                                                     pointText(item), "--click", pointText(portrait), "--wait", "60"});
    EXPECT_NE(result.out.find("quolvet: live UI: centre on Tavi 3\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("quolvet: queued \"Examinar\" (Geladeira, TTA 1) for Ana\n"), std::string::npos)
        << result.out;
    const std::string report = readText(live.root / "build/demo-out/frame_vm.txt");
    EXPECT_NE(report.find("anim 'a2o-fridge-inspect'"), std::string::npos) << report;
    EXPECT_NE(report.find("live-ui 93 windows 64 drawn\n"), std::string::npos) << report;
    EXPECT_NE(report.find("save skipped\nbuy skipped\nbuild skipped\n"), std::string::npos) << report;
}

TEST(LiveUiRun, WithoutTheUiPackageOrFontsTheMenuStillWorks) {
    const LiveRun live;
    const simd_float2 fridge = live.fridgePoint();
    fs::remove(live.data / "UI" / "ui.package");
    fs::remove_all(live.data / "UI" / "Fonts");
    // Without fonts the labels measure 7 pixels a byte.
    const PieLayout menu = PieMenu::layoutOf({{demo::kEatInteraction}, {demo::kInspectInteraction}}, "", fridge, 68,
                                             [](const std::string& l) { return 7.0f * static_cast<float>(l.size()); },
                                             1280, 720);
    const PieItem& inspect = menu.items[1];
    const platform::ProcessResult result = live.run({"--click", pointText(fridge), "--click",
                                                     pointText({(inspect.left + inspect.right) / 2,
                                                                (inspect.top + inspect.bottom) / 2})});
    EXPECT_NE(result.err.find("quolvet: live UI: no UI script 4905F85B\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("quolvet: live UI scripts missing\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("quolvet: pie menu: no settings script; defaults\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("quolvet: pie menu: no font; labels not drawn\n"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("picked object 1 (Fridge - Demo)"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("quolvet: pie [1] Examinar\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("quolvet: queued \"Examinar\" (Geladeira, TTA 1) for Ana\n"), std::string::npos)
        << result.out;
}

// A click on the floor offers "Ir até aqui" on a destination there; chosen, the Tavi walks
// onto it.
TEST(LiveUiRun, AFloorClickSendsTheTaviThere) {
    const LiveRun live;
    constexpr simd_float3 kFloor{5.5f, 2.5f, 0};
    const simd_float2 floor = live.screenPoint(kFloor);
    const PieLayout menu = live.points.pieMenu({demo::kGoHere}, floor);
    ASSERT_EQ(menu.items.size(), 1u);
    const PieItem& goHere = menu.items[0];
    const platform::ProcessResult result =
        live.run({"--click", pointText(floor), "--click",
                  pointText({(goHere.left + goHere.right) / 2, (goHere.top + goHere.bottom) / 2}), "--wait", "300"});
    EXPECT_EQ(result.out.find("picked object"), std::string::npos) << result.out;
    const size_t line = result.out.find("quolvet: go here: destination ");
    ASSERT_NE(line, std::string::npos) << result.out;
    int destination = 0, level = 0;
    float x = 0, y = 0;
    ASSERT_EQ(std::sscanf(result.out.c_str() + line, "quolvet: go here: destination %d at (%f, %f, %d)", &destination,
                          &x, &y, &level),
              4);
    EXPECT_NEAR(x, kFloor.x, 0.05f);
    EXPECT_NEAR(y, kFloor.y, 0.05f);
    EXPECT_EQ(level, 1);
    EXPECT_NE(result.out.find(std::string("quolvet: pie [0] ") + demo::kGoHere + "\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(std::string("quolvet: queued \"") + demo::kGoHere + "\" (Destino, TTA 0)"), std::string::npos) << result.out;
    // The report's Tavi stands within half a tile of the point.
    const std::string report = readText(live.root / "build/demo-out/frame_vm.txt");
    const size_t tavi = report.find("tavi 3 ");
    ASSERT_NE(tavi, std::string::npos) << report;
    float at[2] = {0, 0};
    ASSERT_EQ(std::sscanf(report.c_str() + report.find(" at ", tavi), " at %f %f", &at[0], &at[1]), 2) << report;
    EXPECT_LT(std::hypot(at[0] - x, at[1] - y), 0.5f) << report;
}

}  // namespace
}  // namespace qvt
