// End to end: leaving the demo's neighborhood lot in scripted runs. Escape asks whether to
// save first, and the game stands still while the question is open.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

struct LeaveRun {
    test::TempDir dir{"qvt-leave-run"};
    fs::path root = fs::canonical(dir.path());

    LeaveRun() { demo::writeDemoGame(root / "build/demo"); }

    platform::ProcessResult run(const std::vector<std::string>& steps) const {
        std::vector<std::string> args = {QVT_APP_BINARY, "build/demo/DVData/Res", "--hood", "N001", "--hood-lot", "1",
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

}  // namespace
}  // namespace qvt
