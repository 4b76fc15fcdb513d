// End to end: the program plays the demo lot as tools/run does, and its standard output and
// error are those of tests/app/demo_run.out and demo_run.err, the test's folder written
// "<root>". After a change that is meant to alter them, regenerate both with
//
//     QVT_UPDATE_EXPECTED=1 build/default/tests/app/qvt_app_tests --gtest_filter='DemoRun.*'
//
// and read the difference before committing it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/environment.h"
#include "platform/process.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::map<fs::path, std::string> filesUnder(const fs::path& root) {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files[entry.path().lexically_relative(root)] = readText(entry.path());
    }
    return files;
}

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

void expectText(const std::string& actual, const std::string& file) {
    const fs::path path = fs::path(QVT_SOURCE_DIR) / "tests/app" / file;
    if (env::isSet("QVT_UPDATE_EXPECTED")) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, readText(path)) << "differs from " << path;
}

TEST(DemoRun, TheDemoLotPlaysAsExpected) {
    const test::TempDir dir("qvt-demo-run");
    const std::string root = fs::canonical(dir.path()).string();
    demo::writeDemoGame(dir / "build/demo");
    const auto game = filesUnder(dir / "build/demo");

    const auto run = [&] {
        return platform::runProcess({QVT_APP_BINARY, "build/demo/DVData/Res", "--hood", "N001", "--hood-lot", "1",
                                     "--user-dir", "build/demo-user"},
                                    {{"QVT_VM_ONLY", "1"},
                                     {"QVT_AUTONOMY_LOG", "1"},
                                     {"QVT_LOG_ANIMS", "1"},
                                     {"SDL_VIDEODRIVER", "offscreen"},
                                     {"SDL_AUDIODRIVER", "dummy"},
                                     {"HOME", root + "/home"},
                                     {"XDG_DATA_HOME", std::nullopt},
                                     {"XDG_STATE_HOME", std::nullopt},
                                     {"QVT_DATA", std::nullopt},
                                     {"QVT_USER_DIR", std::nullopt},
                                     {"QVT_LOCALE", std::nullopt},
                                     {"DISPLAY", std::nullopt},
                                     {"WAYLAND_DISPLAY", std::nullopt}},
                                    dir.path());
    };
    const platform::ProcessResult first = run();
    const std::string out = withPlaceholder(first.out, root);
    const std::string err = withPlaceholder(first.err, root);
    expectText(out, "demo_run.out");
    expectText(err, "demo_run.err");
    EXPECT_EQ(first.signal, 0);

    EXPECT_EQ(filesUnder(dir / "build/demo"), game) << "the game folder changed";

    // The user's copy of the neighborhood is made once.
    const platform::ProcessResult second = run();
    EXPECT_EQ(second.exitCode, first.exitCode);
    EXPECT_NE(out.find("quolvet: copied neighborhood N001"), std::string::npos);
    EXPECT_EQ(withPlaceholder(second.out, root), without(out, "quolvet: copied neighborhood"));
    EXPECT_EQ(withPlaceholder(second.err, root), err);
}

}  // namespace
}  // namespace qvt
