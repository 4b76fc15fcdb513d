// End to end: the demo's neighborhood as the program runs it headless: its lines and its
// screenshot, and one run that enters lot 1 from its panel, leaves it saved and comes
// back to the neighborhood, the game folder left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/app_runs.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/points.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// The demo's neighborhood run as a program in a temporary folder. The game lies in build/demo and
// the player's files go to build/demo-user beside it, which lets a test compare the whole game
// folder before and after a run. The demo is written as points is built, so it is there before the
// first run.
struct HoodRun {
    test::TempDir dir{"qvt-hood-run"};
    fs::path root = fs::canonical(dir.path());
    demo::ScreenPoints points{test::writeDemo(root), std::nullopt};

    platform::ProcessResult run(const std::vector<std::string>& more) const {
        std::vector<std::string> args = {"build/demo/DVData/Res", "--hood", "N001", "--screenshot", "build/demo-out/hood.png",
                                         "--user-dir", "build/demo-user", "--no-audio"};
        // The test's own steps go after the fixed switches, in the order given.
        args.insert(args.end(), more.begin(), more.end());
        return test::runProgram(root, args);
    }
};

size_t at(const std::string& text, const std::string& line) { return text.find(line); }

TEST(HoodRun, TheNeighborhoodPrintsItsLotsAndIsDrawn) {
    HoodRun h;
    const platform::ProcessResult r = h.run({});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const size_t scene = at(r.out, "quolvet: scene neighborhood\n");
    const size_t summary = at(r.out, "quolvet: neighborhood N001: 16x16 cells (Temperate), 20 roads");
    const size_t lot = at(r.out, "quolvet: lot 1 \"Casa Demo\" at (");
    const size_t ui = at(r.out, "quolvet: neighborhood UI ");
    const size_t wrote = at(r.out, "quolvet: wrote build/demo-out/hood.png\n");
    ASSERT_NE(scene, std::string::npos) << r.out;
    EXPECT_NE(summary, std::string::npos) << r.out;
    // A missing line gives npos, the greatest size_t, so it would pass as the later of two. Only
    // the whole chain proves the lines: the last one is checked to be there, and each one before
    // it must be smaller, so none can be npos.
    EXPECT_LT(scene, summary);
    EXPECT_LT(summary, lot) << r.out;
    EXPECT_LT(lot, ui) << r.out;
    EXPECT_LT(ui, wrote) << r.out;
    EXPECT_NE(wrote, std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(h.root / "build/demo-out/hood.png"));
}

TEST(HoodRun, OneRunEntersTheLotSavesItAndComesBack) {
    HoodRun h;
    // Taken after the demo is written and before the program runs, so a difference at the end is
    // the run's doing.
    const test::FolderSnapshot game = test::snapshotFolder(h.root / "build/demo");
    const platform::ProcessResult r =
        h.run({"--click", demo::pointText(h.points.hoodLot(demo::kLotId)), "--click",
               demo::pointText(h.points.hoodEnterButton(demo::kLotId)), "--key", "escape", "--click",
               demo::pointText(h.points.saveButton(0))});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::vector<std::string> order = {"quolvet: scene neighborhood\n",
                                            "quolvet: lot 1 \"Casa Demo\" (Lima)\n",
                                            "quolvet: entering lot 1 (",
                                            "quolvet: scene lot\n",
                                            "quolvet: saved build/demo-user/Neighborhoods/N001/Lots/N001_Lot1.package",
                                            "quolvet: scene neighborhood\n",
                                            "quolvet: wrote build/demo-out/hood.png\n"};
    size_t from = 0;
    // Each search starts behind the line found before, so the second "scene neighborhood" must be
    // a later one than the first.
    for (const std::string& line : order) {
        const size_t found = r.out.find(line, from);
        // Fatal, since adding a length to npos would wrap round to a small number and restart the
        // search near the beginning.
        ASSERT_NE(found, std::string::npos) << "after " << from << ": " << line << "\n" << r.out;
        from = found + line.size();
    }
    EXPECT_EQ(test::snapshotFolder(h.root / "build/demo"), game);
}

}  // namespace
}  // namespace qvt
