// End to end: the neighborhood's tools as the program runs them headless on the demo: the
// Family Bin's new-family button leads to character creation, whose saved family comes
// back selected; that family moves into lot 2 through the move-in question and enters it;
// and an empty lot placed from its template under a typed name is drawn after the
// reload. The game folder is left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/app_runs.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "tools/demo/hood_world.h"
#include "tools/demo/points.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

struct ToolsRun {
    test::TempDir dir{"qvt-hood-tools-run"};
    fs::path root = fs::canonical(dir.path());
    demo::ScreenPoints points{test::writeDemo(root), std::nullopt};

    platform::ProcessResult run(const std::string& shot, const std::vector<std::string>& more) const {
        std::vector<std::string> args = {"build/demo/DVData/Res", "--hood", "N001", "--screenshot", "build/demo-out/" + shot,
                                         "--user-dir", "build/demo-user", "--no-audio"};
        args.insert(args.end(), more.begin(), more.end());
        return test::runProgram(root, args);
    }
};

// Each line in order, one after the other.
using test::expectInOrder;

TEST(HoodToolsRun, ANewFamilyComesBackSelectedMovesIntoLotTwoAndEntersIt) {
    ToolsRun t;
    const test::FolderSnapshot game = test::snapshotFolder(t.root / "build/demo");
    const platform::ProcessResult made =
        t.run("made.png", {"--hood-panel", "family", "--click", demo::pointText(t.points.hoodNewFamilyButton()), "--morv-name",
                           "Rui,Lima", "--morv-aspiration", "1", "--morv-accept", "1"});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    expectInOrder(made.out, {"quolvet: create a new family in build/demo-user/Neighborhoods/N001\n",
                             "quolvet: scene morv\n", "quolvet: morv: family 3 saved\n", "quolvet: scene neighborhood\n",
                             "quolvet: wrote build/demo-out/made.png\n"});
    EXPECT_TRUE(fs::exists(t.root / "build/demo-out/made.png"));

    // The question says where its Accept lies; the points agree.
    const std::string lot2 = demo::pointText(t.points.hoodLot(demo::kEmptyLotId));
    const platform::ProcessResult asked = t.run("asked.png", {"--hood-family", "3", "--click", lot2});
    ASSERT_EQ(asked.exitCode, 0) << asked.out << asked.err;
    const std::string accept = demo::pointText(t.points.hoodMoveInAccept("Lima", demo::kEmptyLotId));
    const std::string comma = accept.substr(0, accept.find(',')) + ", " + accept.substr(accept.find(',') + 1);
    expectInOrder(asked.out, {"quolvet: lot 2 \"Lote Vazio\" (no family)\n", "quolvet: dialog Accept at (" + comma + ")\n",
                              "quolvet: wrote build/demo-out/asked.png\n"});

    const platform::ProcessResult moved = t.run("lot.png", {"--hood-family", "3", "--click", lot2, "--click", accept});
    ASSERT_EQ(moved.exitCode, 0) << moved.out << moved.err;
    expectInOrder(moved.out + moved.err,
                  {"quolvet: family 3 \"Lima\" moved into lot 2", "quolvet: entering lot 2 (", "quolvet: scene lot\n"});
    // The family arrives: the lot charges it as it loads, and the mailbox's "reset lot"
    // tree brings Rui beside it on the first day, drawn with the lot.
    expectInOrder(moved.out + moved.err,
                  {"quolvet: family 3 moved in: charged ", "quolvet: first day: 1 \"reset lot\" trees, 1 Tavis arrived\n"});
    EXPECT_NE(moved.out.find("quolvet: Tavi N001_User00004 - Rui (N001_User00004.package) at ("), std::string::npos)
        << moved.out;
    EXPECT_NE(moved.out.find("quolvet: wrote build/demo-out/lot.png (28 ticks, 1 Tavis"), std::string::npos) << moved.out;
    EXPECT_EQ(test::snapshotFolder(t.root / "build/demo"), game);
}

TEST(HoodToolsRun, AnEmptyLotIsPlacedFromItsTemplateUnderItsNameAndDrawnAfterTheReload) {
    ToolsRun t;
    const test::FolderSnapshot game = test::snapshotFolder(t.root / "build/demo");
    const platform::ProcessResult r =
        t.run("nova.png", {"--hood-place", "empty:0", "--hood-place-click", "5,8", "--hood-lot-name", "Nova"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    expectInOrder(r.out, {"quolvet: lot placement at (5, 8): ok, rect (5, 8)-(8, 11), turn 2\n",
                          "quolvet: empty lot 3 (3x3 with the road) placed at (5, 8)",
                          "quolvet: lot 3 file N001_Lot3.package from LotTemplate30x30.package\n",
                          "quolvet: scene neighborhood\n", "quolvet: lot 3 \"Nova\" at (",
                          "quolvet: wrote build/demo-out/nova.png\n"});
    EXPECT_TRUE(fs::exists(t.root / "build/demo-user/Neighborhoods/N001/Lots/N001_Lot3.package"));
    EXPECT_EQ(test::snapshotFolder(t.root / "build/demo"), game);
}

}  // namespace
}  // namespace qvt
