// The program run as the end-to-end tests run it: in a folder of its own with an
// environment of its own (the demo's switches, no display, no audio device, no user folder
// but the one given), and the scripted runs of the demo's neighborhood lot.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "tools/demo/demo.h"

namespace qvt::test {

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each line found in the output after the one before it.
inline void expectInOrder(const std::string& out, const std::vector<std::string>& lines) {
    size_t from = 0;
    for (const std::string& line : lines) {
        const size_t found = out.find(line, from);
        ASSERT_NE(found, std::string::npos) << "after " << from << ": " << line << "\n" << out;
        from = found + line.size();
    }
}

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The program (the arguments without its own path) in `folder`, with `extra` set last.
inline platform::ProcessResult runProgram(const std::filesystem::path& folder, std::vector<std::string> args,
                                          const Environment& extra = {}) {
    args.insert(args.begin(), QVT_APP_BINARY);
    Environment environment = {{"QVT_VM_ONLY", std::nullopt},
                               {"QVT_AUTONOMY_LOG", std::nullopt},
                               {"QVT_LOG_ANIMS", std::nullopt},
                               {"SDL_VIDEODRIVER", "offscreen"},
                               {"SDL_AUDIODRIVER", "dummy"},
                               {"HOME", folder.string() + "/home"},
                               {"XDG_DATA_HOME", std::nullopt},
                               {"XDG_STATE_HOME", std::nullopt},
                               {"QVT_DATA", std::nullopt},
                               {"QVT_USER_DIR", std::nullopt},
                               {"QVT_LOCALE", std::nullopt},
                               {"DISPLAY", std::nullopt},
                               {"WAYLAND_DISPLAY", std::nullopt}};
    environment.insert(environment.end(), extra.begin(), extra.end());
    return platform::runProcess(args, environment, folder);
}

// Writes the demo game at root/build/demo; that folder.
inline std::filesystem::path writeDemo(const std::filesystem::path& root) {
    demo::writeDemoGame(root / "build/demo");
    return root / "build/demo";
}

// A scripted run of lot 1 of the neighborhood in the demo written at build/demo: its
// screenshot build/demo-out/frame.png, its user folder build/demo-user, no audio, then
// `more` (the steps and switches).
inline std::vector<std::string> scriptedDemoRun(const std::vector<std::string>& more, const std::string& hood = "N001") {
    std::vector<std::string> args = {"build/demo/DVData/Res", "--hood", hood, "--hood-lot", "1", "--screenshot",
                                     "build/demo-out/frame.png", "--user-dir", "build/demo-user", "--no-audio"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

}  // namespace qvt::test
