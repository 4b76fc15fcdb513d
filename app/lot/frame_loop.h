// The lot scene's interactive frame loop: the window's events become camera moves, held
// keys, clicks and commands, then each frame acts on the answered dialog, sets the cursor,
// composes the UI and steps and draws the lot, until the scene is to end. The loop lends
// the scene's locals through pointers and owns nothing but its own input state.
#pragma once

#include <cstdint>
#include <functional>

#include "scene/vector_types.h"

namespace qvt {

class BuildMode;
class BuyMode;
class LiveUi;
class LotCamera;
class LotCameraFollow;
class LotViewState;
class PieMenu;
class SaveDialogs;
struct LotFrameStepper;
struct LotPicker;
namespace platform {
struct InputEvent;
}
namespace vm {
class VM;
}

// Mode 0 gives a, 1 a or b, 2 always, any other never.
bool combineFlags(int mode, bool a, bool b);

// The Page keys' level step (+1 or -1) of the level in view. Active buy mode steps its own
// level, and the view follows it (the view's level index is one less).
void changeViewLevel(int step, LotCameraFollow& follow, const LotViewState& viewState, BuyMode* buyMode = nullptr,
                     BuildMode* buildMode = nullptr);

// Escape: an open pie menu closes, else an open dialog takes its last button; else a
// neighborhood's lot asks whether to save before it leaves (with a live UI), and a lot of
// the command line ends.
void escapeAction(PieMenu* pieMenu, const LiveUi* liveUi, bool hasNeighborhood, SaveDialogs& dialogs, bool& running);

// Space: with at least two household Tavis on the lot, the one after the selected Tavi
// (the first after the last) becomes the selected one.
void spaceAction(LotPicker& picker);

struct LotFrameLoop {
    LotFrameStepper* stepper = nullptr;  // its clock, held keys, pointer fields and camera
    LotPicker* picker = nullptr;
    SaveDialogs* dialogs = nullptr;
    PieMenu* pieMenu = nullptr;
    LiveUi* liveUi = nullptr;   // null or not loaded: no speed, pause or quit dialog
    LotCamera* camera = nullptr;
    LotCameraFollow* follow = nullptr;
    const LotViewState* viewState = nullptr;
    vm::VM* vm = nullptr;
    bool* running = nullptr;
    bool hasNeighborhood = false;  // the scene's lot is a neighborhood's

    // The frame's steps: the UI composed, then the lot stepped and drawn (false ends the
    // scene).
    std::function<void()> composeUi;
    std::function<bool()> stepAndDraw;
    // The cursor for what lies under the point of the 1280 by 720 UI space.
    std::function<void(simd_float2)> updateCursor;
    // The key code a VM dialog's text field takes for a scancode; 0xFFFF for none.
    int (*keyCodeFor)(int scancode) = nullptr;
    // Called before each frame's poll (tests push events and step the clock here), and
    // after each frame's step (tests look at what it did, the last frame's too).
    std::function<void(LotFrameLoop&)> beforePoll;
    std::function<void(LotFrameLoop&)> afterFrame;
    // Frames are held to the display's pace; tests run unpaced.
    bool paced = true;

    // The loop's own input state.
    bool rotating = false;  // relative mouse motion turns the camera
    bool leftHeld = false;  // the left button went down and is not up yet
    float wheel = 0;        // the wheel's amount not yet turned into heading steps
    uint64_t frames = 0;

    void handleEvent(const platform::InputEvent& event);
    // One frame: every pending event, the answered dialog, the cursor, the UI, the step.
    void frame();
};

struct LotUiComposer;

// The loop over the scene's binders: the camera, pie menu, live UI and VM the picker lends,
// the composer's and the stepper's frame steps, and the hook of tests (unpaced when set).
LotFrameLoop lotFrameLoop(LotFrameStepper& stepper, LotPicker& picker, LotUiComposer& composer, SaveDialogs& dialogs,
                          LotCameraFollow& follow, const LotViewState& viewState, bool& running, bool hasNeighborhood);

// Runs frames while the running flag holds; text input is on meanwhile, SIGINT and SIGTERM
// end the scene at once, and a window close is told apart from them.
void runLotFrameLoop(LotFrameLoop& loop);

// The hooks every lot scene's loop is given; set by tests, whose loops then run unpaced.
// Empty by default.
struct LotFrameLoopHooks {
    std::function<void(LotFrameLoop&)> beforePoll;
    std::function<void(LotFrameLoop&)> afterFrame;
};
LotFrameLoopHooks& lotFrameLoopHooks();

}  // namespace qvt
