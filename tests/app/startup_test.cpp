// The program itself, run as a child process with a home of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/app.h"
#include "lot/house/read_lot.h"
#include "platform/process.h"
#include "tests/app/app_runs.h"
#include "tests/support/house_block_builder.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "vm/state/saved_state.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A bare game in a temporary folder, and the means to run the program on it. The paths are built
// from dir, so dir must stay declared first.
struct Program {
    test::TempDir dir{"qvt-startup"};
    fs::path game = dir / "Dovemere";
    fs::path data = game / "DVData/Res";

    // One camera file is all this game holds. That is enough for the folder to be accepted as game
    // data, and the later stages then stop with messages that can be foretold.
    Program() {
        fs::create_directories(data / "UserData/Cameras");
        std::ofstream(data / "UserData/Cameras/cameras.txt") << "camera Live\n";
    }

    // With the offscreen video driver unless `video` names another (a driver that does
    // not exist shows whether the run got as far as the window).
    platform::ProcessResult run(std::vector<std::string> args, Environment extra = {},
                                std::string video = "offscreen", std::optional<fs::path> folder = {}) const {
        args.insert(args.begin(), QVT_APP_BINARY);
        // HOME lies inside the temporary folder, so the default user folder becomes
        // home/.local/share/quolvet there and not in the home of whoever runs the tests. The names
        // paired with nullopt carry no value, so that the tester's own settings do not decide the
        // result.
        Environment environment = {{"HOME", (dir / "home").string()},
                                   {"XDG_DATA_HOME", std::nullopt},
                                   {"XDG_STATE_HOME", std::nullopt},
                                   {"QVT_DATA", std::nullopt},
                                   {"QVT_USER_DIR", std::nullopt},
                                   {"QVT_VM_ONLY", std::nullopt},
                                   {"DISPLAY", std::nullopt},
                                   {"WAYLAND_DISPLAY", std::nullopt},
                                   {"SDL_VIDEODRIVER", video},
                                   {"SDL_AUDIODRIVER", "dummy"}};
        // The extra pairs must come last: QVT_DATA, for one, is then in the list twice, and the
        // tests count on the later pair to hold.
        environment.insert(environment.end(), extra.begin(), extra.end());
        // The working folder is the temporary one unless another is given, so relative arguments
        // such as "switch" or "u" would be made directly under dir.
        return platform::runProcess(args, environment, folder.value_or(dir.path()));
    }
};

// The demo game in "game", played as the neighborhood's lot with the VM alone.
struct DemoProgram : Program {
    // The base class is built first, so dir is ready here. The bare game of the base still exists
    // beside this one.
    fs::path demo = dir / "game";
    fs::path user = dir / "user";

    DemoProgram() { demo::writeDemoGame(demo); }

    platform::ProcessResult vmOnly(std::vector<std::string> args, const fs::path& folder) const {
        // Starts from an empty user folder, so nothing saved by one run can change the output of
        // the next; the comparison of path forms relies on this.
        fs::remove_all(user);
        args.insert(args.end(), {"--hood", "N001", "--hood-lot", "1", "--user-dir", user.string()});
        // The folder becomes the child's working folder, against which a relative data path in the
        // arguments is resolved.
        return run(args, {{"QVT_VM_ONLY", "1"}}, "offscreen", folder);
    }
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The test for no lines comes first because front() and back() on an empty vector are undefined;
// empty output gives "". A newline at the end of the text adds no empty line, so lastLine returns
// the last line written.
std::string firstLine(const std::string& text) { return linesOf(text).empty() ? "" : linesOf(text).front(); }
std::string lastLine(const std::string& text) { return linesOf(text).empty() ? "" : linesOf(text).back(); }

TEST(Startup, WithoutDataItPrintsTheUsageAndOpensNoWindow) {
    const Program program;
    // With this driver, a run that reached the window would end with 1 and an SDL message. The 2
    // and the usage text therefore show that it stopped earlier.
    const auto result = program.run({}, {}, "no-such-driver");
    EXPECT_EQ(result.exitCode, 2);
    // The box has no display to show on: its text is on standard error too.
    EXPECT_EQ(result.err, std::string(kUsage) +
                              "Dovemere game data was not found.\n\n"
                              "Put the quolvet folder inside your Dovemere folder (the one that contains DVData), or "
                              "start it with the data's path:\nquolvet \"/home/you/Games/Dovemere/DVData/Res\"\n");
    EXPECT_EQ(result.out, "");
}

TEST(Startup, QvtDataFindsTheGameWithoutArguments) {
    const Program program;
    // The variable names the game's top folder, not DVData/Res; the indexing line checked below
    // shows that the program finds the data folder beneath it.
    const auto result = program.run({}, {{"QVT_DATA", program.game.string()}});
    // The game has no UI: the menu, played in the window, has nothing to show.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(firstLine(result.out), "quolvet: scene main menu");
    EXPECT_NE(result.out.find("quolvet: indexing " + (program.game / "DVData/Res").string() + "\n"), std::string::npos)
        << result.out;
    // The intro is asked for first, once.
    EXPECT_EQ(firstLine(result.err), "quolvet: movie vantrellogo_audio: not found");
    EXPECT_NE(result.err.find("quolvet: main menu: scripts missing\n"), std::string::npos) << result.err;
    // The user folder is made although the menu then fails.
    EXPECT_TRUE(fs::is_directory(program.dir / "home/.local/share/quolvet/Neighborhoods"));
}

TEST(Startup, SwitchesChooseTheRoad) {
    const Program program;
    const std::string data = program.data.string();
    struct Case {
        std::vector<std::string> args;
        std::string video;
        int exitCode;
        std::string out, err;
    };
    // The rows pin down the order of the stages by what has been printed when the run stops. An
    // unreadable --time or --frames is reported before the movie is looked for. An unreadable
    // --hood-lot stops the run before the scene is named, while a missing neighborhood stops it
    // after that line.
    const Case cases[] = {
        // A headless movie export comes before the user folder and the window.
        {{data, "--movie", "intro", "--screenshot", "s.png", "--time", "abc"}, "no-such-driver", 1, "",
         "quolvet: invalid stod argument\n"},
        {{data, "--movie", "intro", "--screenshot", "s.png", "--frames", "x"}, "no-such-driver", 1, "",
         "quolvet: invalid stol argument\n"},
        {{data, "--movie", "intro", "--screenshot", "s.png"}, "no-such-driver", 1, "",
         "quolvet: movie \"intro\": not found\n"},
        // A movie shown in the window ends the run with 0.
        {{data, "--movie", "intro"}, "offscreen", 0, "", "quolvet: movie intro: not found\n"},
        {{data, "--menu"}, "no-such-driver", 1, "", "quolvet: SDL: no-such-driver not available\n"},
        {{data, "--hood", "N001"}, "offscreen", 1,
         "quolvet: scene neighborhood\nquolvet: 0 of 33 cursors\nquolvet: GPU opengl\nquolvet: indexing " + data + "\n",
         // The loading screen is up before the neighborhood is looked for.
         "quolvet: loading screen text (132:16): cannot open " + data + "/Text/Neighborhood.package: No such file or directory\n"
         "quolvet: loading screen reia:8DA3ADEB: not in ui.package\n"
         "quolvet: no neighborhood \"N001\" in " + (program.game / "DVData/Res/UserData/Neighborhoods").string() + "\n"},
        // Character creation resolves its neighborhood first.
        {{data, "--morv", "--morv-hood", "N009"}, "offscreen", 1, "quolvet: scene morv\nquolvet: 0 of 33 cursors\n",
         "quolvet: no neighborhood \"N009\" in " + (program.game / "DVData/Res/UserData/Neighborhoods").string() +
             "\n"},
        {{data, "--hood", "N001", "--hood-lot", "x"}, "offscreen", 1, "", "quolvet: invalid stoul argument\n"},
        {{data, "--hood", "N001", "--hood-lot", "1"}, "offscreen", 1, "quolvet: scene lot\nquolvet: 0 of 33 cursors\n",
         "quolvet: no neighborhood \"N001\" in " + (program.game / "DVData/Res/UserData/Neighborhoods").string() +
             "\n"},
        {{data, "lot.package"}, "offscreen", 1, "quolvet: 0 of 33 cursors\nquolvet: indexing " + data + "\n",
         "quolvet: cannot open lot.package: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const auto result = program.run(c.args, {}, c.video);
        EXPECT_EQ(result.exitCode, c.exitCode) << testing::PrintToString(c.args);
        // Both streams are compared whole, so one added or reordered line fails the row.
        EXPECT_EQ(result.out, c.out) << testing::PrintToString(c.args);
        EXPECT_EQ(result.err, c.err) << testing::PrintToString(c.args);
    }
}

TEST(Startup, TheUserDirSwitchWinsOverTheVariable) {
    const Program program;
    // The missing driver ends the run at the window, after the user folder has been made, so the
    // folders can be checked without playing a scene.
    const auto result = program.run({program.data.string(), "--user-dir", "switch"},
                                    {{"QVT_USER_DIR", (program.dir / "variable").string()}}, "no-such-driver");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(fs::is_directory(program.dir / "switch/Neighborhoods"));
    EXPECT_FALSE(fs::exists(program.dir / "variable"));
    EXPECT_FALSE(fs::exists(program.dir / "home/.local/share/quolvet"));
}

TEST(Startup, AUserFolderInsideTheGameEndsTheRun) {
    const Program program;
    // Beside DVData, not within it: the whole game folder is off limits, not just the data path
    // that was passed.
    const fs::path inside = program.game / "saves";
    // The slash added to the data path checks that the comparison of folders does not depend on
    // how the path is spelled.
    const auto result = program.run({program.data.string() + "/", "--user-dir", inside.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quolvet: the user folder " + inside.string() + " is inside the game's data\n");
    // The refusal must come before the folder is made, or the run would have written into the
    // game.
    EXPECT_FALSE(fs::exists(inside));
}

TEST(Startup, EveryFormOfTheDataFolderGivesTheSameRun) {
    const DemoProgram program;
    const auto absolute = program.vmOnly({(program.demo / "DVData/Res").string()}, program.dir.path());
    ASSERT_EQ(absolute.exitCode, 0) << absolute.err;
    // Makes sure the reference run really played. Without this, two runs that both did nothing
    // would compare as equal.
    ASSERT_NE(absolute.out.find("quolvet: ticks 30\n"), std::string::npos) << absolute.out;
    const std::pair<const char*, fs::path> forms[] = {
        {"DVData/Res", program.demo},       {"./DVData/Res", program.demo}, {"DVData/Res/", program.demo},
        {"Res", program.demo / "DVData"},   {"../DVData/Res", program.demo / "DVData"},
    };
    // Each form is run from the folder it is relative to: "Res" from DVData, "DVData/Res" from the
    // folder above. The output must match to the letter, so nothing printed may depend on the form
    // used.
    for (const auto& [form, folder] : forms) {
        const auto result = program.vmOnly({form}, folder);
        EXPECT_EQ(result.exitCode, 0) << form;
        EXPECT_EQ(result.out, absolute.out) << form;
        EXPECT_EQ(result.err, absolute.err) << form;
    }
}

TEST(Startup, ArgumentsThatAreRefusedOrReported) {
    const DemoProgram program;
    const std::string data = (program.demo / "DVData/Res").string();
    std::ofstream(program.dir / "file.txt") << "not a folder";
    const std::string usage = kUsage;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out, err;
        // True when the default user folder must not exist after the run; false means that it
        // must.
        bool refused;          // before the user folder is made
        bool prefix = false;   // out and err only begin so
    };
    // Help wins over the other switches and ends with 0. An unknown switch in first place, such as
    // --version, is taken for the data folder and ends with 2, whereas after a valid data folder
    // it is named and ignored.
    const Case cases[] = {
        {{"--help"}, 0, usage, "", true},
        {{"-h", "--user-dir", "u"}, 0, usage, "", true},
        {{"--version"}, 2, "", "quolvet: --version: not a data folder\n" + usage, true},
        {{"missing/DVData/Res", "--user-dir", "u"}, 2, "", "quolvet: missing/DVData/Res: not a data folder\n" + usage,
         true},
        {{"file.txt", "lot.package"}, 2, "", "quolvet: file.txt: not a data folder\n" + usage, true},
        // Character creation runs on: the unknown switches named first.
        {{data, "--morv", "--user-dri", "x", "--bogus", "--bogus", "--screenshot", "--not-a-value"}, 0,
         "quolvet: scene morv\nquolvet: 0 of 33 cursors\n",
         "quolvet: unknown switch --user-dri (ignored)\nquolvet: unknown switch --bogus (ignored)\n", false, true},
    };
    for (const Case& c : cases) {
        const auto result = program.run(c.args);
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << what;
        // For a prefix row the output is cut to the expected length first; substr accepts a length
        // beyond the end, so output that is too short simply fails the comparison.
        EXPECT_EQ(c.prefix ? result.out.substr(0, c.out.size()) : result.out, c.out) << what;
        EXPECT_EQ(c.prefix ? result.err.substr(0, c.err.size()) : result.err, c.err) << what;
        EXPECT_EQ(fs::exists(program.dir / "home/.local/share/quolvet"), !c.refused) << what;
        EXPECT_FALSE(fs::exists(program.dir / "u")) << what;
        // Clears the default user folder, since one left by an earlier row would make the check of
        // a refused row fail.
        fs::remove_all(program.dir / "home/.local/share");
    }

    // A typo'd "--user-dir" is named and the run goes on with the default user folder.
    const auto typo = program.vmOnly({data, "--user-dri", "x"}, program.dir.path());
    EXPECT_EQ(typo.exitCode, 0);
    EXPECT_EQ(firstLine(typo.err), "quolvet: unknown switch --user-dri (ignored)");
    // The value after the unknown switch must not be used as a folder either.
    EXPECT_FALSE(fs::exists(program.dir / "x"));

    // A neighborhood is one folder name or the path of its folder: ".." is no neighborhood,
    // not the folder above.
    const fs::path n001 = program.demo / "DVData/Res/UserData/Neighborhoods/N001";
    // The shared end of the messages, starting with the quote that closes the neighborhood's name.
    const std::string missing = "\" in " + n001.parent_path().string() + "\n";
    // An empty message marks a form that must play. "N001/.." is refused as text, while "../N001/"
    // is accepted because the run starts inside N001 and the path leads back to that folder.
    const std::pair<std::string, std::string> hoods[] = {
        {"..", "quolvet: no neighborhood \".." + missing},
        {".", "quolvet: no neighborhood \"." + missing},
        {"N001/..", "quolvet: no neighborhood \"N001/.." + missing},
        {"a/b", "quolvet: no neighborhood \"a/b" + missing},
        {"../N001/", ""},
        {n001.string(), ""},
    };
    for (const auto& [hood, err] : hoods) {
        // Calls run directly, since vmOnly would add a --hood of its own.
        const auto result = program.run({data, "--hood", hood, "--hood-lot", "1", "--user-dir", program.user.string()},
                                        {{"QVT_VM_ONLY", "1"}}, "offscreen", n001);
        EXPECT_EQ(result.exitCode, err.empty() ? 0 : 1) << hood;
        if (!err.empty()) {
            EXPECT_EQ(result.err, err) << hood;
        }
    }
}

// A lot package whose data is bad ends the run with a line that names the package.
TEST(Startup, AReadErrorThatReachesTheTopNamesItsFile) {
    const DemoProgram program;
    const fs::path lotPath = demo::lotPackage(program.demo);
    std::vector<test::PackageResource> original;
    {
        // The block closes the package before the loop below writes to the same path. The DIR
        // entry, which describes other resources and is not part of the lot's own data, is not
        // copied.
        DbpfPackage package(lotPath);
        for (const DbpfEntry& entry : package.entries())
            if (entry.key().type != type::DIR) original.push_back({entry.key(), package.read(entry)});
    }
    // Returns a reference into the given list, so that a row changes the bytes in place; without
    // the spelled-out return type the lambda would return a copy and the damage would be lost. A
    // missing resource throws, so a row cannot go on with an undamaged lot.
    const auto bytesOf = [](std::vector<test::PackageResource>& resources, uint32_t type,
                            uint32_t instance) -> std::vector<uint8_t>& {
        for (test::PackageResource& r : resources)
            if (r.key.type == type && r.key.instance == instance) return r.bytes;
        throw std::invalid_argument("the demo lot has no such resource");
    };
    struct Case {
        std::function<void(std::vector<test::PackageResource>&)> mutate;
        std::string message;
        // When true, the line about building the house must be absent from the output; when false,
        // nothing is checked about it.
        bool beforeTheHouse = false;  // refused before the house is built
    };
    const Case cases[] = {
        {[&](auto& r) {
             std::vector<uint8_t>& floor = bytesOf(r, house::kArray3Type, house::kFloorArray);
             // The fault raises the block's id by one, as the two ids in the message show.
             floor = test::withFault(floor, test::BlockFault::WrongId);
         },
         "block id 0x2A51171C, expected 0x2A51171B", true},
        {[&](auto& r) { test::storeU32(bytesOf(r, saved::kSaveTypeTableType, 0x80), 64, 0); },
         "save type table without its \"objt\" tag"},
        {[&](auto& r) {
             // The dimensions of a lot of 1024 by 1024 tiles before the demo's own heights.
             std::vector<uint8_t>& elevations = bytesOf(r, house::kArray3Type, house::kElevationArray);
             // Heights belong to the corners of tiles, one more than the tiles along each side, so
             // 1025 here is reported as 1024 tiles.
             test::storeU32(elevations, 81, 1025);
             test::storeU32(elevations, 85, 1025);
         },
         "lot of 1024 by 1024 tiles on 3 levels is too large", true},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, so that faults do not add up; writing it replaces the package
        // damaged by the row before.
        std::vector<test::PackageResource> resources = original;
        c.mutate(resources);
        test::writePackage(lotPath, resources);
        const auto result = program.run({demo::dataFolder(program.demo).string(), lotPath.string(), "--screenshot",
                                         (program.dir / "frame.png").string(), "--user-dir", program.user.string()});
        EXPECT_EQ(result.exitCode, 1) << c.message;
        // Just the last line is compared, because the run may have reported other things before it
        // stopped.
        EXPECT_EQ(lastLine(result.err), "quolvet: " + lotPath.string() + ": " + c.message);
        if (c.beforeTheHouse) {
            EXPECT_EQ(result.out.find("building the house"), std::string::npos) << result.out;
        }
    }
}

// A damaged camera file ends the run with the file, the line and the reason.
TEST(Startup, ADamagedCameraFileEndsTheRunNamingIt) {
    const DemoProgram program;
    const fs::path cameras = demo::dataFolder(program.demo) / "UserData/Cameras/cameras.txt";
    const std::string good = test::readText(cameras);
    struct Case {
        std::string replace, with, reason;
    };
    // Each replacement ends with the word it replaces, so the bad line is put in front of the good
    // one and the rest of the file stays valid. 1e309 is beyond the range of a float, and the
    // second line ends before its bracket is closed.
    const Case cases[] = {
        {"smoothing", "smoothing 4 1e309\nsmoothing", "stof argument out of range"},
        {"orientation", "orientation 0 (4\norientation", "config: unterminated '('"},
    };
    for (const Case& c : cases) {
        const size_t at = good.find(c.replace);
        // Stops here if the demo's file lacks the word, since replace would throw for a position
        // past the end.
        ASSERT_NE(at, std::string::npos) << c.replace;
        std::string text = good;
        text.replace(at, c.replace.size(), c.with);
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the program starts.
        std::ofstream(cameras, std::ios::binary | std::ios::trunc) << text;
        const size_t line = static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(at), '\n')) + 1;
        const auto result = program.run({demo::dataFolder(program.demo).string(), demo::lotPackage(program.demo).string(),
                                         "--screenshot", (program.dir / "frame.png").string(), "--user-dir",
                                         program.user.string(), "--no-audio"});
        EXPECT_EQ(result.exitCode, 1) << c.reason;
        EXPECT_EQ(lastLine(result.err),
                  "quolvet: " + cameras.string() + ": line " + std::to_string(line) + ": " + c.reason);
    }
}

}  // namespace
}  // namespace qvt
