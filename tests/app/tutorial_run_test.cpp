// End to end: the demo's tutorial lot played by the auto-player: step 1 and its Next, the
// arrow's button, step 2 and its Next, the episode's end saved and left for the main
// menu, whose episodes then read completed; and the picture at step 2 (the panel, the grey
// box over the buy button, the arrow at Next) compared region by region with
// tests/app/expected (tools/remake-images makes it anew; each run leaves its picture in a
// temporary folder "qvt-tutorial-*").
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/image.h"
#include "tests/app/app_runs.h"
#include "tests/support/image_compare.h"
#include "tests/support/temp_dir.h"
#include "ui/front/tutorial_episodes.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

struct TutorialRun {
    test::TempDir dir{"qvt-tutorial-run"};
    fs::path root = fs::canonical(dir.path());
    fs::path data = test::writeDemo(root) / "DVData" / "Res";

    platform::ProcessResult run(const std::string& autoPlay) const {
        return test::runProgram(root, test::scriptedDemoRun({"--tutorial-auto", autoPlay}, "Tutorial"));
    }
};

// The lines in this order, each after the one before.
using test::expectInOrder;

TEST(TutorialRun, TheAutoPlayerEndsTheEpisodeAtTheMainMenu) {
    TutorialRun t;
    const platform::ProcessResult r = t.run("40");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    expectInOrder(r.out, {"quolvet: scene lot\n",
                          "quolvet: tutorial: 1 controller(s) created\n",
                          "quolvet: tutorial: step 1 of 2 \"Este painel mostra",
                          "\", Next at (1204, 12)-(1268, 34)\n",
                          "quolvet: tutorial: Next pressed\n",
                          "quolvet: tutorial: arrow on 0x480E8304/0x37E01CC3\n",
                          "quolvet: tutorial: auto click 0x480E8304/0x37E01CC3\n",
                          "quolvet: tutorial: click tree of 0x480E8304/0x37E01CC3\n",
                          "quolvet: tutorial: step 2 of 2 \"",
                          "quolvet: tutorial: Next pressed\n",
                          "quolvet: tutorial: episode over (state 2), exit lot, saving\n",
                          "quolvet: saved build/demo-user/Neighborhoods/Tutorial/Lots/Tutorial_Lot1.package",
                          "quolvet: scene main menu\n",
                          "quolvet: wrote build/demo-out/frame.png\n"});
    // The lot's last picture is never taken: the menu's is.
    EXPECT_EQ(r.out.find("quolvet: wrote build/demo-out/frame.png ("), std::string::npos) << r.out;
    // The menu's tutorial list reads the saved lot: both episodes of lot 1 completed.
    const std::vector<TutorialEpisode> episodes =
        readTutorialEpisodes(t.data, t.root / "build/demo-user/Neighborhoods/Tutorial");
    ASSERT_EQ(episodes.size(), 2u);
    for (const TutorialEpisode& episode : episodes) EXPECT_EQ(episode.state, 2) << episode.episode;
}

TEST(TutorialRun, StepTwoShowsThePanelTheGreyBoxAndTheArrow) {
    TutorialRun t;
    const platform::ProcessResult r = t.run("40:2");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("quolvet: tutorial: arrow on 0x4D2B68A1/0xA9000006\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("episode over"), std::string::npos) << r.out;
    std::ifstream in(t.root / "build/demo-out/frame.png", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<RgbaImage> image = decodeImage(bytes);
    ASSERT_TRUE(image);
    for (const std::string& fault : test::compareWithExpected(*image, test::sourceFolder("tests/app/expected"),
                                                             "tutorial_step2.png", "qvt-tutorial-step2"))
        ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace qvt
