#include "app/lot/frame_loop.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/lot/frame_step.h"
#include "app/lot/lot_levels.h"
#include "app/lot/lot_ui.h"
#include "app/lot/save_dialogs.h"
#include "lot/view/lot_camera.h"
#include "modes/build/build_mode.h"
#include "modes/buy/buy_mode.h"
#include "lot/view/lot_view_state.h"
#include "platform/frame_pacing.h"
#include "platform/quit_signals.h"
#include "platform/window.h"
#include "ui/dialog/dialog_window.h"
#include "ui/live/live_ui.h"
#include "ui/pie/pie_menu.h"

namespace qvt {
namespace {

using Kind = platform::InputEvent::Kind;

constexpr int kNoKeyCode = 0xFFFF;

// The held-key flag of a scancode, -1 for none.
int heldKeyFlag(int scancode) {
    switch (scancode) {
        case 4: case 80: return 0;   // A, Left
        case 7: case 79: return 1;   // D, Right
        case 22: case 81: return 2;  // S, Down
        case 26: case 82: return 3;  // W, Up
        case 46: return 4;           // =
        case 45: return 5;           // -
        case 20: case 54: return 6;  // Q, comma
        case 8: case 55: return 7;   // E, period
        default: return -1;
    }
}

}  // namespace

bool combineFlags(int mode, bool a, bool b) {
    switch (mode) {
        case 0: return a;
        case 1: return a || b;
        case 2: return true;
        default: return false;
    }
}

void changeViewLevel(int step, LotCameraFollow& follow, const LotViewState& viewState, BuyMode* buyMode,
                     BuildMode* buildMode) {
    if (buyMode && buyMode->active()) {
        if (buyMode->changeLevel(step)) follow.setViewLevel(buyMode->level() - 1);
        return;
    }
    // Build mode edits the level in view; the house model counts one lower.
    if (buildMode && buildMode->panelShown) {
        const int target = buildMode->level + step - 1;
        if (target < std::min(buildMode->level - 1, 0)) return;
        // A level the follow record refuses leaves the view where it was.
        const int before = follow.viewLevel();
        if (follow.setViewLevel(target)) {
            buildMode->level = follow.viewLevel() + 1;
            buildMode->setStatus("level " + std::to_string(buildMode->level));
        } else {
            follow.setViewLevel(before);
        }
        return;
    }
    const auto shown = [&](int level) { return viewState.visibleLevel(level); };
    follow.setViewLevel(steppedViewLevel(follow.viewLevel(), step, shown, follow.firstLevel(), follow.topLevel()));
}

void escapeAction(PieMenu* pieMenu, const LiveUi* liveUi, bool hasNeighborhood, SaveDialogs& dialogs, bool& running) {
    if (pieMenu && pieMenu->isOpen()) {
        pieMenu->close();
        return;
    }
    if (pieMenu && pieMenu->findOpenDialog()) {
        pieMenu->dialogKey(kDialogKeyEscape, "");
        return;
    }
    if (hasNeighborhood) {
        if (liveUi && liveUi->loaded()) dialogs.saveGameDialogs(LeaveKind::neighborhood);
        return;
    }
    running = false;
}

void spaceAction(LotPicker& picker) {
    if (!picker.liveUi) return;
    std::vector<int16_t> selectable;
    for (const int16_t id : picker.liveUi->householdTavis())
        if (picker.topPlacedObject(id).second) selectable.push_back(id);
    if (selectable.size() < 2) return;
    const int16_t current = picker.liveUi->selectedTavi();
    size_t next = 0;
    for (size_t i = 0; i < selectable.size(); ++i)
        if (selectable[i] == current) next = (i + 1) % selectable.size();
    picker.selectTaviAt(selectable[next]);
}

void LotFrameLoop::handleEvent(const platform::InputEvent& event) {
    EdgeScroll& mouse = stepper->mouseCamera;
    const simd_float2 point{event.x, event.y};
    const bool ctrl = (event.modifiers & platform::kModCtrl) != 0;
    const bool shift = (event.modifiers & platform::kModShift) != 0;
    const bool alt = (event.modifiers & platform::kModAlt) != 0;
    const bool liveLoaded = liveUi && liveUi->loaded();
    // An open dialog, the scene's own or the VM's, takes the live UI's commands from the
    // keys as it takes the clicks on their buttons.
    const bool liveCommands = liveLoaded && !(pieMenu && pieMenu->findOpenDialog());

    // An open VM dialog with a text field takes the typing.
    if ((event.kind == Kind::text || event.kind == Kind::keyDown) && pieMenu && pieMenu->findOpenDialog() &&
        pieMenu->dialogHasEntries()) {
        if (event.kind == Kind::text) {
            pieMenu->dialogKey(kNoKeyCode, event.text);
            return;
        }
        const int code = keyCodeFor ? keyCodeFor(event.scancode) : kNoKeyCode;
        if (code != kNoKeyCode) {
            pieMenu->dialogKey(static_cast<uint16_t>(code), "");
            return;
        }
    }

    switch (event.kind) {
        case Kind::quit:
            // A signal: the scene ends at once.
            dialogs->quitSignal();
            break;
        case Kind::windowClose:
            // The first close asks (with a live UI); one while the scene's question is
            // open, or once the scene is ending anyway, ends it.
            if (!*running) break;
            if (liveLoaded)
                dialogs->windowClose();
            else
                *running = false;
            break;
        case Kind::keyDown:
        case Kind::keyUp: {
            const bool down = event.kind == Kind::keyDown;
            stepper->shift = shift;
            BuyMode* buying = picker && picker->buyMode && picker->buyMode->active() ? picker->buyMode : nullptr;
            BuildMode* building =
                !buying && picker && picker->buildMode && picker->buildMode->panelShown ? picker->buildMode : nullptr;
            // While buy mode holds something, "," and "." turn it instead of the camera; so
            // in build mode with an object held or the floor tool current.
            if (down && buying && buying->heldId() != 0 && (event.scancode == 54 || event.scancode == 55)) {
                buying->rotateBy(event.scancode == 54 ? -2 : 2);
                break;
            }
            if (building && (building->heldId != 0 || building->currentTool == BuildTool::Floor) &&
                (event.scancode == 54 || event.scancode == 55)) {
                if (down) building->rotate(event.scancode == 54 ? -2 : 2);
                break;
            }
            if (const int flag = heldKeyFlag(event.scancode); flag >= 0) {
                stepper->heldKeys[static_cast<size_t>(flag)] = down;
                break;
            }
            if (!down) break;
            // Ctrl+Z undoes and Ctrl+Y (or Ctrl+Shift+Z) redoes in build mode, as players
            // expect of an editor; without Ctrl, Z stays the camera's zoom. With the button
            // held a stroke is under way, whose history entry is not made yet: the keys wait.
            if (building && ctrl && (event.scancode == 29 || event.scancode == 28)) {
                if (leftHeld || building->terrainStrokeActive) break;
                if (event.scancode == 28 || shift)
                    building->redo();
                else
                    building->undo();
                break;
            }
            switch (event.scancode) {
                case 27: case 86: camera->zoomBy(-1); break;  // X, keypad minus
                case 29: case 87: camera->zoomBy(1); break;   // Z, keypad plus
                case 19:                                      // P
                    if (liveCommands) liveUi->togglePause();
                    break;
                case 30: case 31: case 32:  // 1, 2, 3
                    if (liveCommands) liveUi->setSpeed(event.scancode - 30 + 2);
                    break;
                case 40: case 88:  // Return, keypad Enter
                    if (pieMenu && follow && vm)
                        if (const auto at = follow->subjectPosition(*vm, pieMenu->selectedTavi()))
                            camera->queueMove({at->x, at->y, at->z, 1});
                    break;
                case 41:
                    // What buy mode holds is only dropped; build mode's held object or
                    // started drag only ends its tool's action, and a tool with nothing
                    // under way is put down. Only then does Escape leave the lot.
                    if (buying && buying->heldId() != 0)
                        buying->dropHeld();
                    else if (building && (building->heldId != 0 || building->dragStarted))
                        building->endToolAction();
                    else if (building && building->currentTool != BuildTool::None)
                        building->dropTool();
                    else
                        escapeAction(pieMenu, liveUi, hasNeighborhood, *dialogs, *running);
                    break;
                case 42:  // Backspace
                case 76:  // Delete
                    if (buying) buying->sellHeld();
                    break;
                case 44:
                    if (liveCommands) spaceAction(*picker);
                    break;
                case 74:  // Home
                case 77:  // End
                    if (follow) {
                        const int level = follow->viewLevel() + (event.scancode == 74 ? 1 : -1);
                        if (level >= follow->firstLevel() && level <= follow->topLevel()) follow->setViewLevel(level);
                    }
                    break;
                case 75:  // PageUp
                case 78:  // PageDown
                    if (follow && viewState)
                        changeViewLevel(event.scancode == 75 ? 1 : -1, *follow, *viewState,
                                        picker ? picker->buyMode : nullptr, picker ? picker->buildMode : nullptr);
                    break;
                default:
                    break;
            }
            break;
        }
        case Kind::mouseWheel: {
            // Each whole notch is a heading step; a touchpad's fractions add up to one.
            wheel += event.preciseY;
            const float steps = std::trunc(wheel);
            if (steps != 0) {
                camera->snapRotation(static_cast<int>(steps));
                wheel -= steps;
            }
            break;
        }
        case Kind::mouseLeave:
            mouse.mouseX = 0;
            mouse.mouseInWindow = false;
            break;
        case Kind::mouseMotion:
            if (rotating) {
                camera->rotateInput(event.xrel, event.yrel);
            } else {
                mouse.mouseX = event.x;
                mouse.mouseY = event.y;
                mouse.mouseInWindow = true;
                picker->dragMove(point, leftHeld);
            }
            break;
        case Kind::mouseButtonDown:
            if (event.button == platform::kButtonLeft) {
                // A press: buy mode's hand may carry what it takes while the button is down.
                picker->pickAndPie(point, false, true, ctrl, shift);
                leftHeld = true;
            } else if (event.button == platform::kButtonRight) {
                picker->rightClickHandled = false;
                picker->pickAndPie(point, true, false, ctrl, shift);
                if (!picker->rightClickHandled) {
                    rotating = combineFlags(1, ctrl, alt);
                    if (!rotating) {
                        mouse.dragging = true;
                        mouse.dragOriginX = mouse.mouseX;
                        mouse.dragOriginY = mouse.mouseY;
                    }
                }
            } else if (event.button == platform::kButtonMiddle) {
                rotating = true;
            } else {
                break;
            }
            // Failing under a driver without relative motion is no error: the camera then
            // turns by the motion events' own amounts.
            if (rotating) platform::setRelativeMouseMode(true);
            break;
        case Kind::mouseButtonUp:
            if (event.button == platform::kButtonLeft) {
                picker->dragEnd(point);
                leftHeld = false;
            } else if (event.button == platform::kButtonMiddle || event.button == platform::kButtonRight) {
                mouse.dragging = false;
                if (rotating) platform::setRelativeMouseMode(false);
                rotating = false;
            }
            break;
        case Kind::text:
        case Kind::windowExposed:  // every lot frame is drawn anyway
        case Kind::other:
            break;
    }
}

void LotFrameLoop::frame() {
    if (beforePoll) beforePoll(*this);
    platform::InputEvent event;
    while (platform::pollEvent(event)) handleEvent(event);
    if (dialogs) dialogs->processPendingDialog();
    if (!rotating && !stepper->mouseCamera.dragging && updateCursor) {
        const platform::PointerPosition at = platform::pointerPosition();
        updateCursor({at.x, at.y});
    }
    if (composeUi) composeUi();
    if (stepAndDraw && !stepAndDraw()) *running = false;
    ++frames;
    if (afterFrame) afterFrame(*this);
}

LotFrameLoop lotFrameLoop(LotFrameStepper& stepper, LotPicker& picker, LotUiComposer& composer, SaveDialogs& dialogs,
                          LotCameraFollow& follow, const LotViewState& viewState, bool& running, bool hasNeighborhood) {
    LotFrameLoop loop;
    loop.stepper = &stepper;
    loop.picker = &picker;
    loop.dialogs = &dialogs;
    loop.pieMenu = picker.pieMenu;
    loop.liveUi = picker.liveUi;
    loop.camera = stepper.camera;
    loop.follow = &follow;
    loop.viewState = &viewState;
    loop.vm = picker.vm;
    loop.running = &running;
    loop.hasNeighborhood = hasNeighborhood;
    loop.composeUi = [&composer] { composer.composeLotUi(); };
    loop.stepAndDraw = [&stepper] { return stepper.stepAndDrawLot(); };
    loop.beforePoll = lotFrameLoopHooks().beforePoll;
    loop.afterFrame = lotFrameLoopHooks().afterFrame;
    loop.paced = !loop.beforePoll && !loop.afterFrame;
    return loop;
}

void runLotFrameLoop(LotFrameLoop& loop) {
    const platform::QuitSignals signals;
    platform::setQuitOnLastWindowClose(false);
    platform::startTextInput();
    if (loop.updateCursor) loop.updateCursor({-1, -1});
    platform::FramePacer pacer(loop.paced);
    while (*loop.running) {
        loop.frame();
        pacer.endFrame();
    }
    if (loop.rotating) platform::setRelativeMouseMode(false);
    platform::stopTextInput();
    platform::setQuitOnLastWindowClose(true);
}

LotFrameLoopHooks& lotFrameLoopHooks() {
    static LotFrameLoopHooks hooks;
    return hooks;
}

}  // namespace qvt
