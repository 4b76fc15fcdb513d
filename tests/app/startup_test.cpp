// The program itself, run as a child process with a home of its own.
#include <gtest/gtest.h>

#include <fstream>

#include "app/app.h"
#include "platform/process.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct Program {
    test::TempDir dir{"qvt-startup"};
    fs::path game = dir / "Dovemere";
    fs::path data = game / "DVData/Res";

    Program() {
        fs::create_directories(data / "UserData/Cameras");
        std::ofstream(data / "UserData/Cameras/cameras.txt") << "camera Live\n";
    }

    // With the offscreen video driver unless `video` names another (a driver that does
    // not exist shows whether the run got as far as the window).
    platform::ProcessResult run(std::vector<std::string> args, Environment extra = {},
                                std::string video = "offscreen") const {
        args.insert(args.begin(), QVT_APP_BINARY);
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
        environment.insert(environment.end(), extra.begin(), extra.end());
        return platform::runProcess(args, environment, dir.path());
    }
};

TEST(Startup, WithoutDataItPrintsTheUsageAndOpensNoWindow) {
    const Program program;
    const auto result = program.run({}, {}, "no-such-driver");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, kUsage);
    EXPECT_EQ(result.out, "");
}

TEST(Startup, QvtDataFindsTheGameWithoutArguments) {
    const Program program;
    const auto result = program.run({}, {{"QVT_DATA", program.game.string()}});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "quolvet: scene main menu\n");
    EXPECT_EQ(result.err, "quolvet: the main menu scene is not built\n");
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
    const Case cases[] = {
        // A headless movie export comes before the user folder and the window.
        {{data, "--movie", "intro", "--screenshot", "s.png", "--time", "abc"}, "no-such-driver", 1, "",
         "quolvet: invalid stod argument\n"},
        {{data, "--movie", "intro", "--screenshot", "s.png", "--frames", "x"}, "no-such-driver", 1, "",
         "quolvet: invalid stol argument\n"},
        {{data, "--movie", "intro", "--screenshot", "s.png"}, "no-such-driver", 1, "",
         "quolvet: movie intro: movies are not built\n"},
        // A movie shown in the window ends the run with 0.
        {{data, "--movie", "intro"}, "offscreen", 0, "", "quolvet: movie intro: movies are not built\n"},
        {{data, "--menu"}, "no-such-driver", 1, "", "quolvet: SDL: no-such-driver not available\n"},
        {{data, "--hood", "N001"}, "offscreen", 1, "quolvet: scene neighborhood\n",
         "quolvet: the neighborhood scene is not built\n"},
        {{data, "--morv"}, "offscreen", 1, "quolvet: scene morv\n", "quolvet: the morv scene is not built\n"},
        {{data, "--hood", "N001", "--hood-lot", "x"}, "offscreen", 1, "", "quolvet: invalid stoul argument\n"},
        {{data, "--hood", "N001", "--hood-lot", "1"}, "offscreen", 1, "quolvet: scene lot\n",
         "quolvet: no neighborhood \"N001\" in " + (program.game / "DVData/Res/UserData/Neighborhoods").string() +
             "\n"},
        {{data, "lot.package"}, "offscreen", 1, "quolvet: indexing " + data + "\n",
         "quolvet: cannot open lot.package\n"},
    };
    for (const Case& c : cases) {
        const auto result = program.run(c.args, {}, c.video);
        EXPECT_EQ(result.exitCode, c.exitCode) << testing::PrintToString(c.args);
        EXPECT_EQ(result.out, c.out) << testing::PrintToString(c.args);
        EXPECT_EQ(result.err, c.err) << testing::PrintToString(c.args);
    }
}

TEST(Startup, TheUserDirSwitchWinsOverTheVariable) {
    const Program program;
    const auto result = program.run({program.data.string(), "--user-dir", "switch"},
                                    {{"QVT_USER_DIR", (program.dir / "variable").string()}}, "no-such-driver");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(fs::is_directory(program.dir / "switch/Neighborhoods"));
    EXPECT_FALSE(fs::exists(program.dir / "variable"));
    EXPECT_FALSE(fs::exists(program.dir / "home/.local/share/quolvet"));
}

TEST(Startup, AUserFolderInsideTheGameEndsTheRun) {
    const Program program;
    const fs::path inside = program.game / "saves";
    const auto result = program.run({program.data.string() + "/", "--user-dir", inside.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quolvet: the user folder " + inside.string() + " is inside the game's data\n");
    EXPECT_FALSE(fs::exists(inside));
}

}  // namespace
}  // namespace qvt
