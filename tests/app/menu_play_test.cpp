// In this process: the main menu's interactive loop on the demo, driven by pushed events. A
// menu standing still draws nothing and sleeps on the window's events; a click, or the
// window asking, draws one frame.
#include <gtest/gtest.h>

#include "app/menu_scene.h"
#include "app/scenes.h"
#include "platform/window.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/play_session.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

void push(platform::InputEvent::Kind kind, float x = 0, float y = 0) {
    platform::InputEvent event;
    event.kind = kind;
    event.x = x;
    event.y = y;
    event.button = platform::kButtonLeft;
    ASSERT_TRUE(platform::pushEvent(event)) << platform::lastError();
}

TEST(MenuPlay, AMenuStandingStillDrawsOnlyWhenAClickOrTheWindowAsks) {
    test::TempDir dir{"qvt-menu-play"};
    demo::PlaySession session{fs::canonical(dir.path())};
    App& app = session.app;
    app.args = {"quolvet", session.data.string(), "--menu", "--no-audio"};
    app.introPlayed = true;
    const Scene scene = sceneFromArguments(app.args);

    // Frames 0 to 2 settle; 3 to 12 stand still; then a click on the first neighborhood
    // opens its details, and the window asks to be drawn again.
    int frame = 0, stillFrames = 0, stillPresents = 0, clickPresents = 0, exposePresents = 0;
    menuLoopHooks().beforePoll = [&](MenuContext& context) {
        if (frame == 13) {
            const std::array<float, 4>& entry = context.menu->entryRects().at(0);
            push(platform::InputEvent::Kind::mouseButtonDown, (entry[0] + entry[2]) / 2, (entry[1] + entry[3]) / 2);
        }
        if (frame == 16) push(platform::InputEvent::Kind::windowExposed);
        if (frame == 19) *context.running = false;
    };
    menuLoopHooks().afterFrame = [&](bool presented) {
        if (frame >= 3 && frame < 13) {
            ++stillFrames;
            stillPresents += presented;
        }
        if (frame >= 13 && frame < 16) clickPresents += presented;
        if (frame >= 16) exposePresents += presented;
        ++frame;
    };
    testing::internal::CaptureStdout();
    const SceneExit exit = runMenu(app, scene);
    const std::string out = testing::internal::GetCapturedStdout();
    menuLoopHooks() = {};
    EXPECT_EQ(stillFrames, 10) << out;
    EXPECT_EQ(stillPresents, 0);
    EXPECT_EQ(clickPresents, 1);
    EXPECT_EQ(exposePresents, 1);
    EXPECT_FALSE(exit.next);
    EXPECT_EQ(exit.exitCode, 0);
}

}  // namespace
}  // namespace qvt
