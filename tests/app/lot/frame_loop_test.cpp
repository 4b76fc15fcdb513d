// The interactive frame loop with events pushed through the window system's own queue
// (SDL's offscreen driver): keys, buttons with modifiers, the wheel, closing and signals.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>

#include "app/lot/frame_loop.h"
#include "app/lot/frame_step.h"
#include "app/lot/lot_ui.h"
#include "app/lot/save_dialogs.h"
#include "lot/house/lot.h"
#include "lot/view/lot_camera.h"
#include "lot/view/lot_view_state.h"
#include "media/ui_resources.h"
#include "platform/window.h"
#include "tests/support/live_ui_package.h"
#include "tests/support/pie_lot.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_package.h"
#include "ui/live/live_ui.h"
#include "ui/pie/pie_menu.h"
#include "vm/vm.h"

namespace qvt {
namespace {

using Kind = platform::InputEvent::Kind;

constexpr int kCtrlScancode = 224;

// Three levels starting at 0, the range within which the level keys have to stay.
Lot threeLevelLot() {
    Lot lot;
    lot.width = lot.height = 10;
    lot.firstLevel = 0;
    lot.levelCount = 3;
    return lot;
}

// Joins the loop to a real camera, picker, pie menu, live UI and dialogs, and replaces only the
// stepping and drawing. Members are built in the order they are declared, and several take
// references to earlier ones. A test pushes events, calls loop.frame() to have them handled, then
// reads the state of the parts.
struct LoopLot : ::testing::Test {
    test::PieLot lot{{"Eat"}};
    test::TempDir data;
    // Writes the UI package as a side effect of initialising a flag. It has to stand before
    // resources and live, which are built from the same folder.
    bool written = !test::writePackage(data / "UI" / "ui.package", test::liveUiResources()).empty();
    UiResources resources{nullptr, data.path(), "English"};
    FontLibrary fonts{data / "Fonts"};
    LiveUi live{lot.vm(), resources, fonts, data.path()};
    PieMenu pie{lot.vm(), data / "Fonts"};
    LotCamera camera{CameraPreset{}};
    Lot house = threeLevelLot();
    LotCameraFollow follow{camera, house};
    LotViewState viewState;
    LotPicker picker{&pie, &live, &camera, &lot.vm(), nullptr};
    bool running = true;
    int saves = 0;
    // The save callback only counts its calls and reports success, so a test can tell whether
    // anything was saved.
    SaveDialogs dialogs{lot.vm(), nullptr, [this] { return ++saves, true; }};
    LotFrameStepper stepper;
    LotFrameLoop loop;
    int steps = 0;

    void SetUp() override {
        // Must come before the video starts, when SDL reads it. The last argument, 0, keeps a
        // driver that the environment already names.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_TRUE(platform::initVideo()) << platform::lastError();
        platform::InputEvent stale;
        // Events left over from starting the video, or from an earlier test, would otherwise be
        // handled by the first frame.
        while (platform::pollEvent(stale)) {
        }
        ASSERT_TRUE(live.loaded());
        camera.viewportWidth = 1280;
        camera.viewportHeight = 720;
        camera.setTarget({1, 1, 0.9f, 1});
        // Puts the camera at its goal at once. If it were still gliding there, the point computed
        // by onPerson could differ from the one the picker uses.
        camera.jumpToGoal();
        viewState.reset(house);
        dialogs.running = &running;
        lot.person->x = lot.person->y = 1;
        live.selectTavi(lot.person->id);
        pie.setControlledTavi(lot.person->id);
        // Nothing is drawn here to supply a pick box, so one is given by hand: 0.8 wide around the
        // person at (1, 1) and 1.8 high. The right click on the person depends on it.
        pie.setPickBox(lot.person->id, {0.6f, 0.6f, 0, 0}, {1.4f, 1.4f, 1.8f, 0}, nullptr);
        stepper.camera = &camera;
        loop.stepper = &stepper;
        loop.picker = &picker;
        loop.dialogs = &dialogs;
        loop.pieMenu = &pie;
        loop.liveUi = &live;
        loop.camera = &camera;
        loop.follow = &follow;
        loop.viewState = &viewState;
        loop.vm = &lot.vm();
        loop.running = &running;
        // Counts the frames that are stepped and draws nothing; true tells the loop that the step
        // succeeded.
        loop.stepAndDraw = [this] { return ++steps, true; };
        // Without pacing, the frames run back to back and the tests need not wait for real time.
        loop.paced = false;
    }
    void TearDown() override {
        // Pushed before the queue is emptied and the video shut down, because rightPress leaves
        // ctrl held.
        platform::pushEvent(key(Kind::keyUp, kCtrlScancode, 0));  // no modifier left behind
        platform::InputEvent stale;
        while (platform::pollEvent(stale)) {
        }
        platform::quitVideo();
    }

    static platform::InputEvent key(Kind kind, int scancode, uint16_t modifiers = 0) {
        platform::InputEvent event;
        event.kind = kind;
        event.scancode = scancode;
        event.modifiers = modifiers;
        return event;
    }
    static platform::InputEvent button(Kind kind, int which, simd_float2 at) {
        platform::InputEvent event;
        event.kind = kind;
        event.button = which;
        event.x = at.x;
        event.y = at.y;
        return event;
    }
    // Queues both halves of a key stroke; nothing happens until the next loop.frame(), which takes
    // every event waiting in the queue.
    void press(int scancode) {
        ASSERT_TRUE(platform::pushEvent(key(Kind::keyDown, scancode)));
        ASSERT_TRUE(platform::pushEvent(key(Kind::keyUp, scancode)));
    }
    void push(Kind kind) {
        platform::InputEvent event;
        event.kind = kind;
        ASSERT_TRUE(platform::pushEvent(event));
    }
    // The point where the person stands, mid-body.
    simd_float2 onPerson() const {
        const ScreenPoint p = camera.projectToScreen({1, 1, 0.9f});
        EXPECT_TRUE(p.visible);
        return {p.x, p.y};
    }
    // A right press, with ctrl held when asked, at a point already stored by a motion.
    void rightPress(simd_float2 at, bool ctrl) {
        if (ctrl) {
            ASSERT_TRUE(platform::pushEvent(key(Kind::keyDown, kCtrlScancode, 0x0040)));
        }
        platform::InputEvent motion;
        motion.kind = Kind::mouseMotion;
        motion.x = at.x;
        motion.y = at.y;
        ASSERT_TRUE(platform::pushEvent(motion));
        // The press follows the motion in the queue, so the pointer's stored position is already
        // at this point when the button is handled. The same frame handles the ctrl key, the
        // motion and the button. Ctrl is not released here.
        ASSERT_TRUE(platform::pushEvent(button(Kind::mouseButtonDown, platform::kButtonRight, at)));
        loop.frame();
    }
};

TEST_F(LoopLot, ARightClickTheLotTakesNeitherTurnsNorDrags) {
    // Ctrl is held because on empty ground it would start a turn. Over the person the picker takes
    // the click first, so neither a turn nor a drag may begin.
    rightPress(onPerson(), true);
    EXPECT_FALSE(loop.rotating);
    EXPECT_FALSE(stepper.mouseCamera.dragging);
    EXPECT_TRUE(picker.rightClickHandled);
}

TEST_F(LoopLot, ARightClickOnEmptyGroundPansAndWithCtrlTurns) {
    const simd_float2 ground{900, 250};  // clear of the live UI and the Tavi
    rightPress(ground, false);
    EXPECT_FALSE(loop.rotating);
    EXPECT_TRUE(stepper.mouseCamera.dragging);
    // The place of the press becomes the drag's origin, from which the pan is measured in later
    // frames.
    EXPECT_EQ(stepper.mouseCamera.dragOriginX, ground.x);
    EXPECT_EQ(stepper.mouseCamera.dragOriginY, ground.y);
    ASSERT_TRUE(platform::pushEvent(button(Kind::mouseButtonUp, platform::kButtonRight, ground)));
    loop.frame();
    EXPECT_FALSE(stepper.mouseCamera.dragging);

    rightPress(ground, true);
    EXPECT_FALSE(picker.rightClickHandled);
    EXPECT_TRUE(loop.rotating);
    EXPECT_FALSE(stepper.mouseCamera.dragging);
    // While turning, motion turns the camera instead of moving the stored pointer.
    const float heading = camera.headingGoal();
    platform::InputEvent motion;
    motion.kind = Kind::mouseMotion;
    motion.x = 300;
    motion.y = 100;
    // The turn follows the relative motion. The absolute position, 300, must not be stored: mouseX
    // stays at the 900 of the press.
    motion.xrel = 40;
    ASSERT_TRUE(platform::pushEvent(motion));
    loop.frame();
    EXPECT_NE(camera.headingGoal(), heading);
    EXPECT_EQ(stepper.mouseCamera.mouseX, ground.x);
    ASSERT_TRUE(platform::pushEvent(button(Kind::mouseButtonUp, platform::kButtonRight, ground)));
    loop.frame();
    EXPECT_FALSE(loop.rotating);
}

TEST_F(LoopLot, EscapeClosesAnOpenPieMenuAndNothingElse) {
    // With a neighborhood to return to, Escape asks before leaving. Without one it ends the scene,
    // as the next test shows.
    loop.hasNeighborhood = true;
    // Opened directly, without a click, so that Escape has a menu to close. That key stroke is
    // used up by the menu and must not raise the question as well.
    ASSERT_TRUE(pie.openForClick(lot.thing->id, {640, 360}, 0));
    press(41);
    loop.frame();
    EXPECT_FALSE(pie.isOpen());
    EXPECT_EQ(dialogs.pending(), LeaveKind::none);
    EXPECT_TRUE(running);
    // The next one asks whether to save before leaving for the neighborhood.
    press(41);
    loop.frame();
    EXPECT_EQ(dialogs.pending(), LeaveKind::neighborhood);
    EXPECT_TRUE(running);
}

TEST_F(LoopLot, EscapeOnALotOfTheCommandLineEndsTheScene) {
    press(41);
    loop.frame();
    EXPECT_FALSE(running);
    EXPECT_EQ(dialogs.pending(), LeaveKind::none);
    // Clearing the running flag does not cut the current frame short; the count would be 0 if it
    // did.
    EXPECT_EQ(steps, 1) << "the frame in which it ends is still stepped";
}

TEST_F(LoopLot, SpaceCyclesThroughTheSelectableTavisOnly) {
    press(44);
    loop.frame();
    EXPECT_EQ(live.selectedTavi(), lot.person->id) << "one selectable Tavi: nothing";

    vm::Object& second = lot.vm().createObject(test::kLotGroup, test::PieLot::kPerson);
    // The second person exists in the VM from here on, but a position of -1 keeps it out of the
    // cycle until it is moved to (3, 3) below.
    second.x = second.y = -1;  // not on the lot: not selectable
    press(44);
    loop.frame();
    EXPECT_EQ(live.selectedTavi(), lot.person->id);

    second.x = second.y = 3;
    testing::internal::CaptureStdout();
    press(44);
    loop.frame();
    EXPECT_EQ(live.selectedTavi(), second.id);
    press(44);
    loop.frame();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(live.selectedTavi(), lot.person->id) << "after the last comes the first";
    // The pie menu keeps a selection of its own, which has to change together with that of the
    // live UI.
    EXPECT_EQ(pie.selectedTavi(), lot.person->id);
}

TEST_F(LoopLot, KeysHoldFlagsZoomAndSetTheSpeed) {
    ASSERT_TRUE(platform::pushEvent(key(Kind::keyDown, 26)));  // W
    ASSERT_TRUE(platform::pushEvent(key(Kind::keyDown, 80)));  // Left
    loop.frame();
    // W and Left set separate flags, 3 and 0, which stay set from key down to key up however many
    // frames pass.
    EXPECT_TRUE(stepper.heldKeys[3]);
    EXPECT_TRUE(stepper.heldKeys[0]);
    ASSERT_TRUE(platform::pushEvent(key(Kind::keyUp, 26)));
    loop.frame();
    EXPECT_FALSE(stepper.heldKeys[3]);
    EXPECT_TRUE(stepper.heldKeys[0]);

    const float distance = camera.distanceGoal();
    press(29);  // Z: nearer
    loop.frame();
    // Equality is allowed, since a camera already at its nearest level cannot come closer.
    EXPECT_LE(camera.distanceGoal(), distance);

    testing::internal::CaptureStdout();
    press(32);  // 3
    loop.frame();
    // The stored speed is not the digit on the key: key 3 stores 4.
    EXPECT_EQ(lot.vm().globals[vm::global::GameSpeed], 4);
    press(19);  // P
    loop.frame();
    EXPECT_EQ(lot.vm().globals[vm::global::Paused], 1);
    testing::internal::GetCapturedStdout();
}

TEST_F(LoopLot, TheWheelTurnsTheHeadingByWholeNotches) {
    platform::InputEvent wheel;
    wheel.kind = Kind::mouseWheel;
    const float heading = camera.headingGoal();
    // Fractions add up across frames: 0.5 turns nothing, and the second 0.5 completes one notch, a
    // quarter turn.
    wheel.preciseY = 0.5f;
    ASSERT_TRUE(platform::pushEvent(wheel));
    loop.frame();
    EXPECT_EQ(camera.headingGoal(), heading) << "half a notch";
    ASSERT_TRUE(platform::pushEvent(wheel));
    loop.frame();
    // remainder brings the difference into the range from -pi to pi, so a heading that wrapped
    // round a full turn still compares as pi / 2.
    EXPECT_NEAR(std::remainder(camera.headingGoal() - heading, 2 * 3.14159265f), 3.14159265f / 2, 1e-4);
}

TEST_F(LoopLot, ThePageKeysStepPastLevelsShownTogether) {
    // Level 1 stands so little above level 0 that the two are shown together.
    viewState.splitAbove = {true, false, false};
    follow.setViewLevel(0);
    press(75);  // PageUp
    loop.frame();
    // From level 0 the key passes over level 1, which is already in view, and lands on 2. On the
    // way down the view stops at 1 before it reaches 0.
    EXPECT_EQ(follow.viewLevel(), 2);
    press(78);  // PageDown
    loop.frame();
    EXPECT_EQ(follow.viewLevel(), 1);
    press(78);
    loop.frame();
    EXPECT_EQ(follow.viewLevel(), 0);
    press(78);
    loop.frame();
    EXPECT_EQ(follow.viewLevel(), 0) << "never below the lowest";
    // Home and End step one level, within the lot.
    press(74);
    press(74);
    press(74);
    loop.frame();
    EXPECT_EQ(follow.viewLevel(), 2);
    press(77);
    loop.frame();
    EXPECT_EQ(follow.viewLevel(), 1);
}

TEST_F(LoopLot, ADialogsTextFieldTakesTheTyping) {
    vm::Dialog dialog;
    dialog.type = 3;
    dialog.buttons = {"OK"};
    lot.vm().dialogs.open.emplace(0, dialog);
    ASSERT_TRUE(pie.dialogHasEntries());
    loop.keyCodeFor = [](int scancode) { return scancode == 42 ? 51 : scancode == 40 ? 36 : 0xFFFF; };
    platform::InputEvent text;
    text.kind = Kind::text;
    text.text = "Ab";
    ASSERT_TRUE(platform::pushEvent(text));
    press(42);  // Backspace
    loop.frame();
    vm::Dialog& open = lot.vm().dialogs.open.at(0);
    // The text comes before the key in the queue, so "Ab" is entered first and Backspace then
    // removes the b.
    EXPECT_EQ(open.textField(), "A");
    // A key without a code still reaches the key table.
    ASSERT_TRUE(platform::pushEvent(key(Kind::keyDown, 26)));
    press(40);  // Return answers
    loop.frame();
    EXPECT_TRUE(stepper.heldKeys[3]);
    EXPECT_EQ(open.result, 0);
}

// Closing the window asks first; a second close, one while the scene's question is open,
// or a signal ends the scene at once.
TEST_F(LoopLot, TheFirstCloseAsksASecondEnds) {
    push(Kind::windowClose);
    loop.frame();
    EXPECT_TRUE(running);
    EXPECT_EQ(dialogs.pending(), LeaveKind::quit);
    // The question from the first close is still open, so this one ends the scene without an
    // answer and without saving.
    push(Kind::windowClose);
    loop.frame();
    EXPECT_FALSE(running);
    EXPECT_EQ(saves, 0);
}

TEST_F(LoopLot, WithoutALiveUiACloseEnds) {
    // With no live UI set, the first close ends the scene and no question is left pending.
    loop.liveUi = nullptr;
    push(Kind::windowClose);
    loop.frame();
    EXPECT_FALSE(running);
    EXPECT_EQ(dialogs.pending(), LeaveKind::none);
}

TEST_F(LoopLot, ASignalEndsTheSceneAtOnce) {
    // Running twice also shows that a signal is forgotten once handled: one left over from the
    // first run would end the second in its first frame, before frames reached 2.
    for (const int signal : {SIGTERM, SIGINT}) {
        running = true;
        loop.frames = 0;
        loop.beforePoll = [signal](LotFrameLoop& l) {
            if (l.frames == 2) std::raise(signal);
        };
        runLotFrameLoop(loop);
        // The signal is raised once two frames are complete; the third, in which it arrives, is
        // still finished and counted.
        EXPECT_EQ(loop.frames, 3u) << signal;
        EXPECT_EQ(dialogs.pending(), LeaveKind::none) << "nothing asked";
    }
}

// Mode 0 follows the first flag. Mode 1 is true with the second flag alone and false with neither,
// mode 2 is true even without flags, and mode 3 is false even with both.
TEST(CombineFlags, Modes) {
    EXPECT_TRUE(combineFlags(0, true, false));
    EXPECT_FALSE(combineFlags(0, false, true));
    EXPECT_TRUE(combineFlags(1, false, true));
    EXPECT_FALSE(combineFlags(1, false, false));
    EXPECT_TRUE(combineFlags(2, false, false));
    EXPECT_FALSE(combineFlags(3, true, true));
}

}  // namespace
}  // namespace qvt
