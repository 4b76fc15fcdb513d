// End to end: the program plays the demo lot as tools/run does (VM-only, the check dump) and
// as a scripted run of the neighborhood's lot (both without audio, so that no device counts
// in), and what it writes is that of the expected
// files in tests/app (demo_run.*, check_dump.*, scripted_run.txt), the test's folder
// written "<root>". .ci/compare-runs holds tools/run to the same files. After a change
// that is meant to alter them, regenerate them with
//
//     QVT_UPDATE_EXPECTED=1 build/default/tests/app/qvt_app_tests --gtest_filter='DemoRun.*'
//
// and read the difference before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "app/lot/lot_run.h"
#include "lot/house/read_lot.h"
#include "lot/view/lot_camera.h"
#include "media/image.h"
#include "platform/environment.h"
#include "res/dbpf_package.h"
#include "platform/process.h"
#include "tests/app/app_runs.h"
#include "tests/support/files.h"
#include "tests/support/image_compare.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

using test::readText;
using test::runProgram;

using test::filesUnder;

std::string withPlaceholder(std::string text, const std::string& root) {
    for (size_t at = text.find(root); at != std::string::npos; at = text.find(root, at)) {
        text.replace(at, root.size(), "<root>");
    }
    return text;
}

// The lines of a text without those that hold `part`.
std::string without(const std::string& text, const std::string& part) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line.find(part) == std::string::npos) out += line + "\n";
    }
    return out;
}

// The lines of a text that hold one of `parts`.
std::string linesWith(const std::string& text, const std::vector<std::string>& parts) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        for (const std::string& part : parts) {
            if (line.find(part) != std::string::npos) {
                out += line + "\n";
                break;
            }
        }
    }
    return out;
}

const std::vector<std::string> kLotSwitches = {"build/demo/DVData/Res",
                                               "build/demo/DVData/Res/UserData/Neighborhoods/N001/Lots/N001_Lot1.package",
                                               "--screenshot", "build/demo-out/frame.png", "--user-dir",
                                               "build/demo-user", "--no-audio"};

// A folder holding the demo game in build/demo, as tools/run has it.
struct DemoFolder {
    test::TempDir dir;
    std::string root;
    std::map<fs::path, std::string> game;

    explicit DemoFolder(std::string_view name) : dir(name), root(fs::canonical(dir.path()).string()) {
        demo::writeDemoGame(dir / "build/demo");
        game = filesUnder(dir / "build/demo");
    }
    bool gameUnchanged() const { return filesUnder(dir / "build/demo") == game; }
};

void expectText(const std::string& actual, const std::string& file) {
    const fs::path path = fs::path(QVT_SOURCE_DIR) / "tests/app" / file;
    if (env::isSet("QVT_UPDATE_EXPECTED")) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, readText(path)) << "differs from " << path;
}

TEST(DemoRun, TheDemoLotPlaysAsExpected) {
    const DemoFolder folder("qvt-demo-run");
    const std::string& root = folder.root;

    const auto run = [&] {
        return runProgram(root,
                          {"build/demo/DVData/Res", "--hood", "N001", "--hood-lot", "1", "--user-dir", "build/demo-user"},
                          {{"QVT_VM_ONLY", "1"}, {"QVT_AUTONOMY_LOG", "1"}, {"QVT_LOG_ANIMS", "1"}});
    };
    const platform::ProcessResult first = run();
    const std::string out = withPlaceholder(first.out, root);
    const std::string err = withPlaceholder(first.err, root);
    expectText(out, "demo_run.out");
    expectText(err, "demo_run.err");
    EXPECT_EQ(first.signal, 0);

    EXPECT_TRUE(folder.gameUnchanged()) << "the game folder changed";

    // The user's copy of the neighborhood is made once.
    const platform::ProcessResult second = run();
    EXPECT_EQ(second.exitCode, first.exitCode);
    EXPECT_NE(out.find("quolvet: copied neighborhood N001"), std::string::npos);
    EXPECT_EQ(withPlaceholder(second.out, root), without(out, "quolvet: copied neighborhood"));
    EXPECT_EQ(withPlaceholder(second.err, root), err);
}

// The check dump of the demo lot as tools/run runs it: its log and its report, the same on
// a second run; the save goes to a copy and the game stays as it was.
TEST(DemoRun, TheCheckDumpReportsAndSavesACopy) {
    const DemoFolder folder("qvt-check-dump");
    const std::string& root = folder.root;
    const test::TempDir& dir = folder.dir;
    const auto run = [&] { return runProgram(root, kLotSwitches, {{"QVT_AUTONOMY_LOG", "1"}}); };

    const platform::ProcessResult first = run();
    EXPECT_EQ(first.exitCode, 0) << first.err;
    const std::string report = readText(dir / "build/demo-out/frame_vm.txt");
    expectText(withPlaceholder(first.out, root), "check_dump.out");
    expectText(withPlaceholder(first.err, root), "check_dump.err");
    expectText(withPlaceholder(report, root), "check_dump_frame_vm.txt");
    EXPECT_NE(report.find("original untouched; hood original untouched\n"), std::string::npos) << report;
    EXPECT_TRUE(fs::is_regular_file(dir / "build/demo-out/save-test/N001/Lots/N001_Lot1.package"));
    EXPECT_TRUE(fs::is_regular_file(dir / "build/demo-out/save-test/N001/N001_Neighborhood.package"));
    // The buy check's picture: buy mode's panel over the lot, the chair it bought on its
    // tile; the build check's: build mode's panel, the room it drew.
    for (const char* picture : {"frame_buy.png", "frame_build.png"}) {
        std::ifstream in(dir / "build/demo-out" / picture, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::optional<RgbaImage> image = decodeImage(bytes);
        ASSERT_TRUE(image) << picture;
        for (const std::string& fault :
             test::compareWithExpected(*image, test::sourceFolder("tests/app/expected"), picture, "qvt-frame-check"))
            ADD_FAILURE() << fault;
    }

    const platform::ProcessResult second = run();
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(second.err, first.err);
    EXPECT_EQ(readText(dir / "build/demo-out/frame_vm.txt"), report);
    EXPECT_TRUE(folder.gameUnchanged()) << "the game folder changed";
}

// The scripted run of the neighborhood's lot: its autonomy choices, the wait, the last
// line and the sound line, the same on a second run.
TEST(DemoRun, TheScriptedRunWaitsForItsTicks) {
    const DemoFolder folder("qvt-scripted-run");
    const std::string& root = folder.root;
    const auto run = [&] {
        const platform::ProcessResult result =
            runProgram(root,
                       {"build/demo/DVData/Res", "--hood", "N001", "--hood-lot", "1", "--screenshot",
                        "build/demo-out/frame.png", "--wait", "600", "--user-dir", "build/demo-user", "--no-audio"},
                       {{"QVT_AUTONOMY_LOG", "1"}});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return linesWith(withPlaceholder(result.err, root), {"autonomy: "}) +
               linesWith(withPlaceholder(result.out, root),
                         {"waited to VM tick", "quolvet: wrote", "quolvet: sound: "});
    };
    const std::string first = run();
    expectText(first, "scripted_run.txt");
    EXPECT_EQ(run(), first);
    EXPECT_TRUE(folder.gameUnchanged()) << "the game folder changed";
}

// Play needs a window with GL: without one (the dummy driver has no GL), or without a video
// driver at all, one line says why and nothing is written.
TEST(DemoRun, PlayWithoutAWindowEndsWithOneLine) {
    const DemoFolder folder("qvt-no-window");
    const std::string& root = folder.root;
    const test::TempDir& dir = folder.dir;
    std::vector<std::string> args = kLotSwitches;
    args.erase(args.begin() + 2, args.begin() + 4);
    for (const char* driver : {"dummy", "no-such-driver"}) {
        const platform::ProcessResult result = runProgram(root, args, {{"SDL_VIDEODRIVER", driver}});
        EXPECT_EQ(result.exitCode, 1) << driver;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << driver << ": " << result.err;
        EXPECT_EQ(result.err.rfind("quolvet: ", 0), 0u) << driver << ": " << result.err;
        EXPECT_EQ(result.out, "") << driver;
    }
    EXPECT_FALSE(fs::exists(dir / "frame_vm.txt"));
    EXPECT_FALSE(fs::exists(dir / "frame.png"));
    EXPECT_FALSE(fs::exists(dir / "save-test"));
}

// Without its effects package the lot plays on without effects; with it, an effect asked
// for at a point is the scene's effect, and one the package lacks is named.
TEST(DemoRun, EffectsComeFromTheEffectsPackage) {
    const DemoFolder folder("qvt-demo-effects");
    const std::string& root = folder.root;
    const test::TempDir& dir = folder.dir;
    std::vector<std::string> asked = kLotSwitches;
    asked.insert(asked.end(), {"--effect", "nothing_such", "--effect", "fridge_demo_steam@2.5,1.5,0"});
    const platform::ProcessResult named = runProgram(root, asked);
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_NE(named.err.find("quolvet: --effect: no effect named nothing_such\n"), std::string::npos) << named.err;
    EXPECT_EQ(named.out.find("quolvet: effect "), std::string::npos) << "no probe when an effect was asked for";
    const std::string report = readText(dir / "build/demo-out/frame_vm.txt");
    EXPECT_NE(report.find(" effect fridge_demo_steam\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("\nparticles 0 "), std::string::npos) << "started cold, it has drawn by the report";

    fs::remove(dir / "build/demo/DVData/Res/Effects/effects.package");
    const platform::ProcessResult without = runProgram(root, kLotSwitches);
    EXPECT_EQ(without.exitCode, 0) << without.err;
    EXPECT_NE(without.err.find("quolvet: effects: no effects resource (Res/Effects/effects.package)\n"),
              std::string::npos)
        << without.err;
    EXPECT_NE(readText(dir / "build/demo-out/frame_vm.txt").find("\nparticles 0 effect none\n"), std::string::npos);
}

using test::loadPng;

// The scripted run's steam on the fridge: with the effects package the screenshot differs
// from one without it only within a box around the fridge's top, where the camera puts it.
TEST(DemoRun, TheFridgesSteamDrawsAboveTheFridge) {
    const auto shoot = [](bool effects) {
        const DemoFolder folder(effects ? "qvt-steam" : "qvt-no-steam");
        if (!effects) fs::remove(folder.dir / "build/demo/DVData/Res/Effects/effects.package");
        const platform::ProcessResult result =
            runProgram(folder.root,
                       {"build/demo/DVData/Res", "--hood", "N001", "--hood-lot", "1", "--screenshot",
                        "build/demo-out/frame.png", "--wait", "60", "--user-dir", "build/demo-user", "--no-audio"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return loadPng(folder.dir / "build/demo-out/frame.png");
    };
    const RgbaImage steam = shoot(true), plain = shoot(false);
    ASSERT_EQ(steam.width, plain.width);
    ASSERT_EQ(steam.height, plain.height);

    // The camera as the scene places it: on the Tavi, on the demo's lot.
    const test::TempDir game("qvt-steam-camera");
    demo::writeDemoGame(game.path());
    DbpfPackage package(demo::lotPackage(game.path()));
    const Lot lot = readLot(package);
    LotCamera camera(liveCameraPreset(demo::dataFolder(game.path())));
    camera.viewportWidth = static_cast<float>(steam.width);
    camera.viewportHeight = static_cast<float>(steam.height);
    const LotCameraFollow follow(camera, lot);
    camera.setTarget({5.5f, 5.5f, 0, 1});
    camera.jumpToGoal();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int corner = 0; corner < 8; ++corner) {
        const ScreenPoint p = camera.projectToScreen(
            {corner & 1 ? 3.5f : 1.5f, corner & 2 ? 2.5f : 0.5f, corner & 4 ? 6.0f : 1.5f});
        ASSERT_TRUE(p.visible);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    size_t inside = 0, outside = 0;
    for (int32_t y = 0; y < steam.height; ++y) {
        for (int32_t x = 0; x < steam.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(steam.width) + static_cast<size_t>(x)) * 4;
            int diff = 0;
            for (int c = 0; c < 3; ++c) diff = std::max(diff, std::abs(int{steam.pixels[i + c]} - int{plain.pixels[i + c]}));
            if (diff <= 2) continue;
            const bool in = static_cast<float>(x) >= x0 && static_cast<float>(x) <= x1 && static_cast<float>(y) >= y0 &&
                            static_cast<float>(y) <= y1;
            ++(in ? inside : outside);
        }
    }
    EXPECT_GT(inside, 100u) << "the steam, in (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";

    // The fridge's box where the camera puts it: its white enamel in the day's light, a grey
    // that only the sky tints a little.
    const auto pixel = [&](const simd_float3& at) {
        const ScreenPoint p = camera.projectToScreen(at);
        const size_t i = (static_cast<size_t>(p.y) * static_cast<size_t>(plain.width) + static_cast<size_t>(p.x)) * 4;
        return std::array<int, 3>{plain.pixels[i], plain.pixels[i + 1], plain.pixels[i + 2]};
    };
    const std::array<int, 3> fridge = pixel({2.5f, 1.5f, 0.9f});
    EXPECT_GT(std::min({fridge[0], fridge[1], fridge[2]}), 70);
    EXPECT_LT(std::max({fridge[0], fridge[1], fridge[2]}) - std::min({fridge[0], fridge[1], fridge[2]}), 30);
    EXPECT_EQ(outside, 0u) << "nothing else differs";
}

}  // namespace
}  // namespace qvt
