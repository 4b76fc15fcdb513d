// End to end: leaving the demo's neighborhood lot in scripted runs. Escape asks whether to
// save first, and the game stands still while the question is open; "Yes" saves into the
// user folder and leaves for the neighborhood, a save refused (a lot of the game's own
// folder) keeps the player on the lot. The buttons clicked are where the dialog window lays
// out the scene's question over the demo's UI.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/lot/save_dialogs.h"
#include "media/font.h"
#include "media/ui_resources.h"
#include "platform/process.h"
#include "res/resource_index.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "ui/dialog/dialog_window.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

struct LeaveRun {
    test::TempDir dir{"qvt-leave-run"};
    fs::path root = fs::canonical(dir.path());

    LeaveRun() { demo::writeDemoGame(root / "build/demo"); }

    // The centre of the button of the scene's "Save?" question.
    std::string buttonPoint(int button) const {
        const fs::path data = root / "build/demo/DVData/Res";
        const ResourceIndex index(data, "English");
        const UiResources resources(index, data, "");
        const FontLibrary fonts(data / "UI" / "Fonts");
        vm::CodeLibrary library;
        vm::VM vm(library);
        SaveDialogs dialogs(vm, uiTextLookup(index, data, ""), nullptr);
        ::testing::internal::CaptureStdout();
        dialogs.saveGameDialogs(LeaveKind::neighborhood);
        ::testing::internal::GetCapturedStdout();
        DialogWindow window(vm, &resources, &fonts);
        const DialogWindow::Layout layout = window.layout(vm.dialogs.open.at(kSceneDialogKey), 1280, 720);
        const DialogWindow::HitArea& hit = layout.hits.at(static_cast<size_t>(button));
        char text[64];
        std::snprintf(text, sizeof text, "%g,%g", (hit.x0 + hit.x1) / 2, (hit.y0 + hit.y1) / 2);
        return text;
    }

    platform::ProcessResult run(const std::vector<std::string>& steps, const std::string& hood = "N001") const {
        std::vector<std::string> args = {QVT_APP_BINARY, "build/demo/DVData/Res", "--hood", hood, "--hood-lot", "1",
                                         "--screenshot", "build/demo-out/frame.png", "--user-dir", "build/demo-user",
                                         "--no-audio"};
        args.insert(args.end(), steps.begin(), steps.end());
        return platform::runProcess(args,
                                    {{"QVT_VM_ONLY", std::nullopt},
                                     {"QVT_AUTONOMY_LOG", std::nullopt},
                                     {"SDL_VIDEODRIVER", "offscreen"},
                                     {"SDL_AUDIODRIVER", "dummy"},
                                     {"HOME", root.string() + "/home"},
                                     {"QVT_DATA", std::nullopt},
                                     {"QVT_USER_DIR", std::nullopt},
                                     {"QVT_LOCALE", std::nullopt},
                                     {"DISPLAY", std::nullopt}},
                                    root);
    }
};

std::vector<std::string> waitedTicks(const std::string& out) {
    std::vector<std::string> ticks;
    const std::regex line("quolvet: waited to VM tick ([0-9]+)\n");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        ticks.push_back((*it)[1]);
    return ticks;
}

TEST(LeaveLotRun, EscapeAsksWhetherToSaveAndTheGameWaits) {
    const LeaveRun leave;
    const platform::ProcessResult result =
        leave.run({"--wait", "5", "--key", "escape", "--wait", "30", "--key", "escape", "--wait", "5"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string& out = result.out;
    const size_t asked = out.find("quolvet: dialog \"Save?\" open\n");
    ASSERT_NE(asked, std::string::npos) << out;
    // The second Escape answers it with its last button, and the lot goes on.
    EXPECT_NE(out.find("quolvet: dialog \"Save?\": Cancel\n", asked), std::string::npos) << out;
    const std::vector<std::string> ticks = waitedTicks(out);
    ASSERT_EQ(ticks.size(), 3u) << out;
    EXPECT_EQ(ticks[1], ticks[0]) << "no tick while the question is open";
    EXPECT_GT(std::stoi(ticks[2]), std::stoi(ticks[1]));
    EXPECT_NE(out.find("quolvet: wrote build/demo-out/frame.png"), std::string::npos) << out;
}

TEST(LeaveLotRun, YesSavesIntoTheUserFolderAndLeavesForTheNeighborhood) {
    const LeaveRun leave;
    const test::FolderSnapshot game = test::snapshotFolder(leave.root / "build/demo");
    const platform::ProcessResult result =
        leave.run({"--wait", "5", "--key", "escape", "--click", leave.buttonPoint(0), "--wait", "5"});
    const std::string& out = result.out;
    EXPECT_NE(out.find("quolvet: dialog \"Save?\": Yes\n"), std::string::npos) << out;
    const std::string saved = "quolvet: saved build/demo-user/Neighborhoods/N001/Lots/N001_Lot1.package (";
    const size_t at = out.find(saved);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: scene neighborhood\n", at), std::string::npos) << out;
    // The run ends there: no more waiting, no screenshot.
    EXPECT_EQ(waitedTicks(out).size(), 1u) << out;
    EXPECT_EQ(out.find("quolvet: wrote build/demo-out/frame.png"), std::string::npos) << out;
    EXPECT_EQ(test::snapshotFolder(leave.root / "build/demo"), game) << "the game's folder is never written";
    EXPECT_TRUE(fs::exists(leave.root / "build/demo-user/Neighborhoods/N001/Lots/N001_Lot1.package"));
}

TEST(LeaveLotRun, ALotOfTheGamesFolderIsNotSavedAndPlayGoesOn) {
    const LeaveRun leave;
    const test::FolderSnapshot game = test::snapshotFolder(leave.root / "build/demo");
    const platform::ProcessResult result =
        leave.run({"--key", "escape", "--click", leave.buttonPoint(0), "--wait", "5"},
                  "build/demo/DVData/Res/UserData/Neighborhoods/N001");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("quolvet: save failed: refusing to save into the game's data ("), std::string::npos)
        << result.err;
    EXPECT_EQ(result.out.find("quolvet: saved "), std::string::npos) << result.out;
    EXPECT_EQ(waitedTicks(result.out).size(), 1u) << result.out;
    EXPECT_NE(result.out.find("quolvet: wrote build/demo-out/frame.png"), std::string::npos) << result.out;
    EXPECT_EQ(test::snapshotFolder(leave.root / "build/demo"), game);
}

}  // namespace
}  // namespace qvt
