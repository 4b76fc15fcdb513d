/*
 * Sets up a playable lot in this process: it writes the demo game, prepares the environment, fills
 * the App and the Scene from an argument list and then opens the window. The destructor takes down
 * the frame loop's hooks, the window and video, in that order.
 */
#include "tools/demo/play_session.h"

#include <cstdlib>
#include <stdexcept>

#include "app/lot/frame_loop.h"
#include "modes/hood/hood_lot_resolution.h"
#include "platform/window.h"
#include "tests/support/offscreen_renderer.h"
#include "tools/demo/demo.h"

namespace qvt::demo {

PlaySession::PlaySession(const std::filesystem::path& where) : root(where), data(root / "build/demo/DVData/Res") {
    writeDemoGame(root / "build/demo");
    // The drivers must be named before initVideo, as SDL reads them when it starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const char* name : {"QVT_VM_ONLY", "QVT_DATA", "QVT_USER_DIR", "QVT_LOCALE", "QVT_AUTONOMY_LOG"})
        unsetenv(name);
    app.dataFolder = data;
    app.gameRoot = root / "build/demo";
    app.executableFolder = test::shaderFolder().parent_path();
    app.args = {"quolvet", data.string(), "--hood", "N001", "--hood-lot", "1", "--no-audio"};
    app.userFolder = std::make_unique<UserFolder>(app.gameRoot, root / "user");
    scene = sceneFromArguments(app.args);
    lotPath = resolveHoodLot(app.dataFolder, app.neighborhoodFolder(scene.neighborhood).string(), scene.lotId);
    if (!platform::initVideo()) throw std::runtime_error("video: " + platform::lastError());
    app.window = platform::Window::create("quolvet", 1280, 720);
    if (!app.window) {
        // When a constructor throws, its destructor does not run, so video is shut down here.
        platform::quitVideo();
        throw std::runtime_error("window: " + platform::lastError());
    }
}

PlaySession::~PlaySession() {
    // The hooks outlive the session object, so they are emptied to keep a later run from calling
    // into it.
    lotFrameLoopHooks() = {};
    app.window.reset();
    platform::quitVideo();
}

}  // namespace qvt::demo
