// A lot scene played in this process by events pushed into the window system's queue, one
// frame every 1/30 s of the lot clock: the events, the script of steps and its run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/app.h"
#include "app/lot/frame_clock.h"
#include "app/lot/frame_loop.h"
#include "app/lot/frame_step.h"
#include "app/lot/save_dialogs.h"
#include "app/scenes.h"
#include "lot/view/lot_camera.h"
#include "media/ui_screen.h"
#include "platform/window.h"
#include "scene/vector_types.h"
#include "ui/dialog/dialog_window.h"
#include "ui/pie/pie_menu.h"
#include "vm/vm.h"

namespace qvt::test {

inline constexpr double kPlayFrame = 1.0 / 30.0;

inline void queueEvent(const platform::InputEvent& event) {
    ASSERT_TRUE(platform::pushEvent(event)) << platform::lastError();
}

// Where the point is on the screen; it must be in view.
inline simd_float2 screenPoint(const LotCamera& camera, simd_float3 point) {
    const ScreenPoint p = camera.projectToScreen(point);
    EXPECT_TRUE(p.visible);
    return {p.x, p.y};
}

// The camera looks at the point from where it is now, settled.
inline void lookAt(LotCamera& camera, simd_float3 point) {
    camera.setTarget({point.x, point.y, 0, 1});
    camera.jumpToGoal();
}

inline simd_float2 centre(const UiRect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }

inline platform::InputEvent mouseEvent(platform::InputEvent::Kind kind, simd_float2 at,
                                       int button = platform::kButtonLeft) {
    platform::InputEvent event;
    event.kind = kind;
    event.x = at.x;
    event.y = at.y;
    event.button = button;
    return event;
}

// A click at the point, the pointer moved there first.
inline void pushClick(simd_float2 at, int button = platform::kButtonLeft) {
    using Kind = platform::InputEvent::Kind;
    queueEvent(mouseEvent(Kind::mouseMotion, at, button));
    queueEvent(mouseEvent(Kind::mouseButtonDown, at, button));
    queueEvent(mouseEvent(Kind::mouseButtonUp, at, button));
}

inline void pushKey(int scancode) {
    platform::InputEvent event;
    event.kind = platform::InputEvent::Kind::keyDown;
    event.scancode = scancode;
    queueEvent(event);
    event.kind = platform::InputEvent::Kind::keyUp;
    queueEvent(event);
}

// The frame loop played by a list of steps: each runs before one frame's poll and says
// whether it is done (false: it runs again next frame).
struct PlayScript {
    using Step = std::function<bool(LotFrameLoop&)>;
    std::deque<Step> steps;
    std::function<void(LotFrameLoop&)> atEnd;  // after the frame that ended the scene
    uint64_t frameLimit = 3000;                 // a scene still running then fails the test

    void then(Step step) { steps.push_back(std::move(step)); }
    // Waits `frames` frames.
    void wait(int frames) {
        auto left = std::make_shared<int>(frames);
        then([left](LotFrameLoop&) { return --*left <= 0; });
    }
};

// The centre of the open scene dialog's first button ("Yes"); none, a failure, without one.
inline std::optional<simd_float2> sceneDialogYes(LotFrameLoop& loop) {
    const auto found = loop.vm->dialogs.open.find(kSceneDialogKey);
    EXPECT_NE(found, loop.vm->dialogs.open.end()) << "no scene dialog open";
    if (found == loop.vm->dialogs.open.end()) return std::nullopt;
    const DialogWindow::Layout layout = loop.pieMenu->dialogWindow().layout(found->second, 1280, 720);
    EXPECT_FALSE(layout.hits.empty()) << "the scene dialog has no button";
    if (layout.hits.empty()) return std::nullopt;
    const DialogWindow::HitArea& yes = layout.hits[0];
    return simd_float2{(yes.x0 + yes.x1) / 2, (yes.y0 + yes.y1) / 2};
}

// Leaves the lot saving, as a player does: Escape, then "Yes"; the scene ends within the
// last wait (without the dialog it is stopped there).
inline void leaveSaving(PlayScript& script) {
    script.then([](LotFrameLoop&) {
        pushKey(41);  // Escape
        return true;
    });
    script.wait(2);
    script.then([](LotFrameLoop& loop) {
        if (const std::optional<simd_float2> yes = sceneDialogYes(loop)) {
            pushClick(*yes);
        } else {
            *loop.running = false;
        }
        return true;
    });
    script.wait(600);
}

// Runs the lot scene through the script; its standard output.
inline std::string playLot(PlayScript& script, App& app, const std::filesystem::path& lotPath, const Scene& scene,
                           SceneExit& exit) {
    lotFrameLoopHooks().beforePoll = [&script](LotFrameLoop& loop) {
        LotClock& clock = *loop.stepper->clock;
        clock.fixedTime = clock.fixedTime < 0 ? lotClockSeconds(clock) : clock.fixedTime + kPlayFrame;
        if (!script.steps.empty() && script.steps.front()(loop)) script.steps.pop_front();
        if (loop.frames >= script.frameLimit) {
            ADD_FAILURE() << "the script did not end the scene; steps left " << script.steps.size();
            *loop.running = false;
        }
    };
    lotFrameLoopHooks().afterFrame = [&script](LotFrameLoop& loop) {
        if (!*loop.running && script.atEnd) script.atEnd(loop);
    };
    testing::internal::CaptureStdout();
    std::string failure;
    try {
        exit = runLot(app, lotPath, scene);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    lotFrameLoopHooks() = {};
    if (!failure.empty()) ADD_FAILURE() << "runLot threw " << failure << "\n" << out;
    return out;
}

}  // namespace qvt::test
