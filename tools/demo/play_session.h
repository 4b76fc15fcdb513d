// The demo's lot 1 of N001 ready to be played in this process: the demo game written under
// a root, SDL's offscreen video (no audio device), a 1280 by 720 window and the App and
// scene the program would make of "quolvet <data> --hood N001 --hood-lot 1 --no-audio".
// For the tests and benchmarks that run the lot scene's frame loop through its hooks.
#pragma once

#include <filesystem>

#include "app/app.h"
#include "app/scene.h"

namespace qvt::demo {

struct PlaySession {
    std::filesystem::path root;
    std::filesystem::path data;  // root/build/demo/DVData/Res
    App app;
    Scene scene;
    std::filesystem::path lotPath;

    // Throws std::runtime_error when video or the window cannot start.
    explicit PlaySession(const std::filesystem::path& root);
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;
};

}  // namespace qvt::demo
