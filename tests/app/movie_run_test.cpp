// End to end on the demo: "--movie" exported headless (its pictures at thirds of the time
// and the tone mixed meanwhile), the loading screens of the lot, the main menu, character
// creation and the neighborhood written by "--loading-shot", and the TV of lot 1 showing
// its channel, each compared region by region with tests/app/expected (tools/remake-images
// makes them anew; each run leaves its pictures in a temporary folder "qvt-loading-*" or
// "qvt-tv").
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "media/audio/pcm.h"
#include "media/image.h"
#include "tests/app/app_runs.h"
#include "tests/support/files.h"
#include "tests/support/image_compare.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/media.h"
#include "tools/demo/points.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

struct DemoRoot {
    test::TempDir dir{"qvt-movie-run"};
    fs::path root = fs::canonical(dir.path());
    fs::path demo = test::writeDemo(root);
};

std::vector<uint8_t> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using test::loadPng;

TEST(MovieRun, TheIntroExportsThreePicturesAndItsTone) {
    const DemoRoot demo;
    const platform::ProcessResult r =
        test::runProgram(demo.root, {"build/demo/DVData/Res", "--movie", "intro_eng_audio", "--screenshot", "out/shot.png",
                                     "--frames", "3", "--sound-wav", "out/s.wav"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("quolvet: movie intro_eng_audio: 128x96, 22 frames, 1.50 s\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("quolvet: wrote out/shot-3.png: clock 1.500 s, sound at 1.500 s (66147 frames mixed), "
                         "picture frame 21 (m, shown 1.400-1.467 s)\n"),
              std::string::npos)
        << r.out;
    for (const char* name : {"shot-1.png", "shot-2.png", "shot-3.png"}) {
        const RgbaImage shot = loadPng(demo.root / "out" / name);
        EXPECT_EQ(shot.width, 1280);
        EXPECT_EQ(shot.height, 720);
    }
    // The 4:3 picture between black bars.
    const RgbaImage first = loadPng(demo.root / "out/shot-1.png");
    EXPECT_EQ(first.pixels[0] + first.pixels[1] + first.pixels[2], 0);
    const uint8_t* middle = &first.pixels[(360 * 1280 + 640) * 4];
    EXPECT_GT(middle[0] + middle[1] + middle[2], 100);
    // The tone: 1.5 s at 44100 Hz stereo, its peak near -9 dBFS after the pan.
    const std::vector<uint8_t> wav = bytesOf(demo.root / "out/s.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ((wav.size() - 44) / 4, 66147u);
    const Pcm sound = decodeWav(wav);
    EXPECT_GT(sound.peak(), 8000);
    EXPECT_LT(sound.peak(), 13000);
    EXPECT_NE(r.out.find("quolvet: wrote out/s.wav (1.50 s, peak "), std::string::npos) << r.out;
}

struct LoadingCase {
    std::string name;
    std::vector<std::string> args;
    std::string clip;
};

TEST(MovieRun, LoadingScreensShowTheirAnimationPictureAndCaption) {
    const DemoRoot demo;
    const std::vector<LoadingCase> cases = {
        {"loading_lot",
         {"--hood", "N001", "--hood-lot", "1", "--screenshot", "out/lot.png", "--no-audio"},
         "quolvet: movie reia:8DA3ADE8 (Reia 818x600, 30 frames, 1.00 s, loading screen with an icon)\n"},
        {"loading_menu", {"--menu", "--screenshot", "out/menu.png", "--no-audio"},
         "quolvet: movie reia:8DA3ADE7 (Reia 818x600, 30 frames, 1.00 s, loading screen)\n"},
        {"loading_morv", {"--morv", "--screenshot", "out/morv.png", "--no-audio"},
         "quolvet: movie reia:8DA3ADEC (Reia 818x600, 30 frames, 1.00 s, loading screen with an icon)\n"},
        // The neighborhood by its name, "Demo", over its subtitle, with its picture.
        {"loading_hood", {"--hood", "N001", "--screenshot", "out/hood.png", "--no-audio"},
         "quolvet: movie reia:8DA3ADEB (Reia 818x600, 30 frames, 1.00 s, loading screen with an icon)\n"},
    };
    for (const LoadingCase& c : cases) {
        std::vector<std::string> args = {"build/demo/DVData/Res", "--user-dir", "build/demo-user", "--loading-shot",
                                         "out/" + c.name + ".png", "--loading-at", "0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const platform::ProcessResult r = test::runProgram(demo.root, args);
        EXPECT_NE(r.out.find(c.clip), std::string::npos) << c.name << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find("quolvet: wrote loading screen out/" + c.name + ".png ("), std::string::npos)
            << c.name << "\n" << r.out;
        const RgbaImage shot = loadPng(demo.root / "out" / (c.name + ".png"));
        for (const std::string& fault :
             test::compareWithExpected(shot, test::sourceFolder("tests/app/expected"), c.name + ".png", "qvt-loading-" + c.name))
            ADD_FAILURE() << c.name << ": " << fault;
    }
}

TEST(MovieRun, ALoadingFractionThatIsNoNumberLeavesTheScene) {
    const DemoRoot demo;
    const platform::ProcessResult r =
        test::runProgram(demo.root, {"build/demo/DVData/Res", "--user-dir", "build/demo-user", "--menu", "--screenshot",
                                     "out/menu.png", "--loading-shot", "out/l.png", "--loading-at", "half"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("invalid stof argument"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(demo.root / "out/l.png"));
}

// The w × h pixels of the image around the centre, clamped into it.
RgbaImage cutAround(const RgbaImage& image, simd_float2 centre, int w, int h) {
    const int x0 = std::clamp(static_cast<int>(centre.x) - w / 2, 0, std::max(0, image.width - w));
    const int y0 = std::clamp(static_cast<int>(centre.y) - h / 2, 0, std::max(0, image.height - h));
    RgbaImage out{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0)};
    for (int y = 0; y < h && y0 + y < image.height; ++y)
        for (int x = 0; x < w && x0 + x < image.width; ++x)
            for (int c = 0; c < 4; ++c)
                out.pixels[(static_cast<size_t>(y) * w + x) * 4 + c] =
                    image.pixels[(static_cast<size_t>(y0 + y) * image.width + x0 + x) * 4 + c];
    return out;
}

// Lot 1's TV: its tree turns the screen to the demo's channel, whose first programme the
// screen shows at the screenshot's time while the lot's sound plays the programme's track.
TEST(MovieRun, TheLotsTvShowsItsChannelAndTheLotHearsIt) {
    const DemoRoot demo;
    const platform::ProcessResult r = test::runProgram(
        demo.root, {"build/demo/DVData/Res", "--hood", "N001", "--hood-lot", "1", "--screenshot", "out/lot.png",
                    "--user-dir", "build/demo-user", "--no-audio"},
        {{"QVT_DEBUG_TV", "1"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(" 1 TV channels)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("quolvet: sound: 1 VM sounds, 0 animation sound events, 0 effect sounds, 1 TV shows heard, "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("quolvet: tv plays novela_1.movie\n"), std::string::npos) << r.err;
    // The channel needs no material of its own: nothing is missing.
    EXPECT_EQ(r.err.find("Novelas"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("movie:"), std::string::npos) << r.err;

    const RgbaImage shot = loadPng(demo.root / "out/lot.png");
    const std::optional<simd_float2> screen =
        demo::ScreenPoints(demo.demo, std::nullopt).world({demo::kTvScreenX, demo::kTvY, demo::kTvScreenZ});
    ASSERT_TRUE(screen);
    // The screen's middle shows the programme (its colours run from red to a warm orange),
    // not the black of a set that is off.
    const uint8_t* middle = &shot.pixels[(static_cast<size_t>(screen->y) * shot.width + static_cast<size_t>(screen->x)) * 4];
    EXPECT_GT(middle[0], 120) << "the TV's screen is dark at " << screen->x << "," << screen->y;
    const RgbaImage tv = cutAround(shot, *screen, 160, 120);
    for (const std::string& fault :
         test::compareWithExpected(tv, test::sourceFolder("tests/app/expected"), "lot_tv.png", "qvt-tv"))
        ADD_FAILURE() << "lot_tv: " << fault;
}

// The VM keeps no material overrides across a save: the TV's tree tunes the resumed lot's
// screen again, and its channel sounds.
TEST(MovieRun, ASavedLotsTvPlaysAgainWhenTheLotResumes) {
    const DemoRoot demo;
    const platform::ProcessResult saved = test::runProgram(
        demo.root, {"build/demo/DVData/Res", "build/demo/DVData/Res/UserData/Neighborhoods/N001/Lots/N001_Lot1.package",
                    "--screenshot", "build/demo-out/frame.png", "--user-dir", "build/demo-user"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const fs::path copy = demo.root / "build/demo-out/save-test/N001/Lots/N001_Lot1.package";
    ASSERT_TRUE(fs::exists(copy)) << saved.out;
    const platform::ProcessResult resumed = test::runProgram(
        demo.root, {"build/demo/DVData/Res", copy.string(), "--screenshot", "again/frame.png", "--user-dir", "again-user"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    const std::string report = test::readText(demo.root / "again/frame_vm.txt");
    EXPECT_NE(report.find(" resumed from their saved stacks, 0 fresh Mains"), std::string::npos) << report;
    EXPECT_NE(report.find(" 1 TV shows heard, "), std::string::npos) << report;
}

}  // namespace
}  // namespace qvt
