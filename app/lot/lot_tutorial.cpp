/*
 * Runs the tutorial guide on a lot and leaves the lot when the VM reports that an episode is over.
 * LotTutorialStepper::step updates the guide and then reads the VM's new episode events;
 * autoPlayTutorial repeats that step, with the UI composed before it and VM ticks waited for after
 * it. The two target functions send the panel's own buttons to the guide and all other elements to
 * the picker.
 */
#include "app/lot/lot_tutorial.h"

#include <cstdio>
#include <string>

#include "app/lot/frame_step.h"
#include "app/lot/lot_ui.h"
#include "ui/live/live_ui.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr int kTicksAfterAClick = 40;
constexpr int kTicksWhileIdle = 60;
constexpr int kIdlePassesLimit = 50;
constexpr int kIdleLogEvery = 10;

// The centre goes into x0 and y0 and the other two stay 0: {10, 20, 30, 60} becomes {20, 40, 0,
// 0}. Callers read only the first pair.
UiRect centreOf(const UiRect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, 0, 0}; }

}  // namespace

void LotTutorialStepper::step(double clockSeconds) {
    if (!guide) return;
    guide->update(clockSeconds);
    if (guide->takeRedraw() && liveUi) liveUi->requestRebuild();
    const vm::TutorialState& state = vm->tutorial;
    // A count below the position means that the VM's events have begun anew; without the reset the
    // new ones would be skipped.
    if (state.episodeCount < readPosition) readPosition = 0;
    while (readPosition < state.episodeCount) {
        // The position moves on before the tests, so a skipped event is not read again.
        // sceneChosen is asked anew for each event, since an earlier one in this loop may have
        // chosen the next scene.
        const vm::EpisodeEvent* event = state.episode(readPosition++);
        if (!event || !event->over || (sceneChosen && sceneChosen())) continue;
        std::printf("quolvet: tutorial: episode over (state %d), exit lot%s\n", vm->globals[vm::global::TutorialProgress],
                    event->save ? ", saving" : "");
        std::fflush(stdout);
        if (event->save && saveGame) saveGame();
        if (toMainMenu) toMainMenu();
        if (running) *running = false;
    }
}

void autoPlayTutorial(LotTutorialStepper& stepper, LotUiComposer& composer, LotTickWaiter& waiter, int count,
                      int limit, const LotClock& clock, const bool& running) {
    if (!stepper.guide) return;
    TutorialGuide& guide = *stepper.guide;
    vm::VM& vm = *stepper.vm;
    // The trees' own dialogs take their first button, or the player would have to answer.
    const int answer = vm.dialogs.automaticAnswer;
    // An answer of 0 or more that is already set stays in force; the old value is put back after
    // the loop, which all the exits from the loop reach.
    if (answer < 0) vm.dialogs.automaticAnswer = 0;
    int idle = 0;
    // `running` is a reference, so a stop made while the UI is composed or the guide stepped is
    // seen within the same pass.
    for (int pass = 0; pass < count && running && idle < kIdlePassesLimit; ++pass) {
        if (limit > 0 && guide.isActive() && vm.tutorial.stepNumber >= limit) break;
        composer.composeLotUi();
        stepper.step(lotClockSeconds(clock));
        if (!running) break;
        if (guide.autoStep()) {
            waiter.waitForVmTick(kTicksAfterAClick);
            idle = 0;
            continue;
        }
        // In a full row of 50 idle passes this logs at 0, 10, 20, 30 and 40.
        if (idle % kIdleLogEvery == 0)
            if (const std::string state = guide.stateText(); !state.empty())
                std::printf("quolvet: tutorial: %s\n", state.c_str());
        waiter.waitForVmTick(kTicksWhileIdle);
        ++idle;
    }
    vm.dialogs.automaticAnswer = answer;
}

std::optional<UiRect> tutorialTargetRect(const TutorialGuide& guide, const LotPicker& picker, const TutorialTarget& target) {
    if (target.screenId == kTutorialPanelScreen) {
        const UiRect& button = target.elementId == kTutorialNextButton   ? guide.nextRect()
                               : target.elementId == kTutorialBackButton ? guide.backRect()
                                                                          : UiRect{};
        // An unknown element has the default rectangle, which has no width, and so gives no
        // target, like a button without an area.
        if (button.x0 < button.x1) return button;
        return std::nullopt;
    }
    return picker.elementBounds(target.screenId, target.elementId);
}

void clickTutorialTarget(TutorialGuide& guide, LotPicker& picker, const TutorialTarget& target) {
    if (target.screenId == kTutorialPanelScreen) {
        if (const std::optional<UiRect> button = tutorialTargetRect(guide, picker, target)) {
            const UiRect at = centreOf(*button);
            guide.handleClick(at.x0, at.y0);
        }
        return;
    }
    picker.clickElement(target.screenId, target.elementId);
}

}  // namespace qvt
