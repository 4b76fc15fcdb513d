// The tutorial on a lot of the tutorial neighborhood: the guide's stepper (its update and
// the end of an episode, which leaves the lot for the main menu, saved when the tree
// asks), the auto-player of "--tutorial-auto", and where the guide finds and clicks the
// elements of the live UI and the modes. The records lend the scene's locals.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "app/lot/frame_clock.h"
#include "media/ui_screen.h"
#include "scene/vector_types.h"
#include "ui/tutorial/tutorial_guide.h"

namespace qvt {

class LiveUi;
struct LotPicker;
struct LotTickWaiter;
struct LotUiComposer;
namespace vm {
class VM;
}

struct LotTutorialStepper {
    TutorialGuide* guide = nullptr;  // null: no tutorial runs
    vm::VM* vm = nullptr;
    LiveUi* liveUi = nullptr;  // composed again when the guide's overlay changed
    // The episode ends read so far, by the VM's count.
    size_t readPosition = 0;
    // Whether the scene already chose its next one; makes the main menu the next; saves.
    std::function<bool()> sceneChosen = nullptr;
    std::function<void()> toMainMenu = nullptr;
    std::function<bool()> saveGame = nullptr;
    bool* running = nullptr;

    // The guide updated at the clock time, then each new episode end: logged, saved when
    // it asks, and the lot left for the main menu.
    void step(double clockSeconds);
};

// "--tutorial-auto count:limit": up to `count` passes of the auto-player, each one
// composing the UI and stepping the tutorial; a click is followed by 40 ticks, a pass
// with nothing to click by 60 (its state logged every tenth such pass) and 50 of those in
// a row end it; with a limit above 0 it ends as soon as the panel shows that step. The
// VM's dialogs take their first button meanwhile.
void autoPlayTutorial(LotTutorialStepper& stepper, LotUiComposer& composer, LotTickWaiter& waiter, int count,
                      int limit, const LotClock& clock, const bool& running);

// Where a target is drawn (the panel's own buttons are the guide's) and a click at its
// centre, through the picker's chains of the live UI and the modes.
std::optional<UiRect> tutorialTargetRect(const TutorialGuide& guide, const LotPicker& picker, const TutorialTarget& target);
void clickTutorialTarget(TutorialGuide& guide, LotPicker& picker, const TutorialTarget& target);

}  // namespace qvt
