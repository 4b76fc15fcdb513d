// In this process: the neighborhood scene played by pushed events: F3 opens the
// decorations, Ctrl+Z and Ctrl+Y undo and redo a placed decoration, comma and period turn
// a lot being placed, and with the lot-name field open the keys and text go to it.
#include <gtest/gtest.h>

#include "app/hood_scene.h"
#include "app/scenes.h"
#include "modes/hood/hood_mode.h"
#include "platform/window.h"
#include "tests/app/pushed_play.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/hood_world.h"
#include "tools/demo/play_session.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

using test::queueEvent;

// Queues a full press, down then up, with the same modifiers on both, so no key stays held into a
// later frame.
void key(int scancode, uint32_t modifiers = 0) {
    platform::InputEvent event;
    event.kind = platform::InputEvent::Kind::keyDown;
    event.scancode = scancode;
    event.modifiers = modifiers;
    queueEvent(event);
    event.kind = platform::InputEvent::Kind::keyUp;
    queueEvent(event);
}

// The temporary folder comes before the session built in it and so outlives it. The constructor
// gives the app the arguments a command line would, from which the test reads its scene.
struct HoodSession {
    test::TempDir dir{"qvt-hood-play"};
    demo::PlaySession session{fs::canonical(dir.path())};

    HoodSession() { session.app.args = {"quolvet", session.data.string(), "--hood", "N001", "--no-audio"}; }
    // The hooks outlive the test, while the function put there refers to its local variables, so
    // it must be removed.
    ~HoodSession() { hoodLoopHooks() = {}; }
};

TEST(HoodPlay, KeysUndoDecorationsTurnALotAndGoToTheLotNameField) {
    HoodSession s;
    App& app = s.session.app;
    const Scene scene = sceneFromArguments(app.args);
    int frame = 0;
    size_t props = 0;
    constexpr int kF3 = 60, kZ = 29, kY = 28, kComma = 54, kPeriod = 55, kA = 4, kReturn = 40;
    // Called on each turn of the loop before the events are polled: what one case queues is
    // handled after it returns, so its effect is checked in the next case.
    hoodLoopHooks().beforePoll = [&](HoodMode& mode, bool& running) {
        HoodBins& bins = *mode.ui->bins;
        switch (frame++) {
            case 0:
                key(kF3);
                break;
            case 1: {
                EXPECT_EQ(bins.openPanel(), HoodBins::decorations);
                // Counted before the rock is placed: the undo must come back to this number and
                // the redo to one more.
                props = mode.view->occupants.props.size();
                const hood::DecorProduct rock = *mode.decorationById(demo::kRockGuid);
                EXPECT_TRUE(mode.placeDecoration(rock, 55, 125, 0, true, std::nullopt));
                key(kZ, platform::kModCtrl);
                break;
            }
            case 2:
                EXPECT_EQ(mode.view->occupants.props.size(), props);
                EXPECT_EQ(mode.redo.size(), 1u);
                key(kY, platform::kModCtrl);
                break;
            case 3:
                EXPECT_EQ(mode.view->occupants.props.size(), props + 1);
                // With a lot size selected there is a lot being placed, which comma and period
                // then turn.
                bins.selectLotSize(1);
                key(kComma);
                break;
            case 4:
                EXPECT_EQ(mode.facing, 3);
                key(kPeriod);
                break;
            case 5:
                // The facing wraps round: comma brought it to 3, and period takes it from 3 to 0,
                // not to 4.
                EXPECT_EQ(mode.facing, 0);
                bins.openLotNameDialog();
                key(kA);  // no editing code: neither the field nor the camera takes it
                {
                    platform::InputEvent text;
                    text.kind = platform::InputEvent::Kind::text;
                    text.text = "Nova";
                    queueEvent(text);
                }
                break;
            case 6:
                // The text is exactly what the text event carried, so the A key queued before it
                // added no letter.
                EXPECT_EQ(bins.lotName(), "Nova");
                key(kReturn);
                break;
            case 7:
                // An empty optional means that the field is closed; the name it held is kept apart
                // as the accepted one.
                EXPECT_FALSE(bins.lotName());
                EXPECT_EQ(bins.acceptedLotName(), "Nova");
                running = false;
                break;
            // Ends the loop if it turns once more after the last case, so that a failure cannot
            // hang the test.
            default:
                running = false;
                break;
        }
    };
    testing::internal::CaptureStdout();
    const SceneExit exit = runHood(app, scene);
    const std::string out = testing::internal::GetCapturedStdout();
    // Cases 0 to 7 make eight calls; a ninth would mean that the loop went on after being stopped.
    EXPECT_EQ(frame, 8) << out;
    const size_t undone = out.find("quolvet: decoration undo done\n");
    EXPECT_NE(undone, std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: decoration redo done\n", undone), std::string::npos) << out;
    EXPECT_NE(out.find("quolvet: lot turned to 3\nquolvet: lot turned to 0\n"), std::string::npos) << out;
    EXPECT_FALSE(exit.next);
}

}  // namespace
}  // namespace qvt
