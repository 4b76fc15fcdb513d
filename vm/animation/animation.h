// The animation state of the VM: what each object plays (its main animation, layered
// slots, event watchers and finishing animations), the VM's counters, and the playback that advances them tick by tick and runs their event trees.
// The primitives that start and stop animations are in animation_primitives.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vm/records/animation_cache.h"
#include "vm/records/animation_state.h"

namespace qvt {
struct Behavior;
}

namespace qvt::vm {

class VM;
class Object;
struct Thread;
struct Frame;

// 0 for t <= 0, else the ticks that cover t milliseconds.
int32_t ticksOf(double milliseconds, double ticksPerSecond);
// Blend-in and blend-out for an animation of `total` ms: 233.33333 each when asked,
// scaled down together to fit, and 0 below 1 ms.
std::pair<float, float> blendTimes(float total, bool blendIn, bool blendOut);

// Runs the event tree once on the object (as code of the code owner) with the params
// event code, stack object, progress in percent, repeat value and extra.
void dispatchAnimEvent(VM& vm, int16_t objectId, int16_t codeOwner, int16_t stackObject, uint16_t tree,
                       std::array<int16_t, 8>& temps, int32_t code, float progress, int16_t repeat, int16_t extra);

// The main animation's due events: mode 0 while it plays, 1 when Animate Tavi returns
// before its end, 2 at its end (all that remain, then 9998 and 9999).
enum class MainEventMode { Playing = 0, Early = 1, End = 2 };
void sendMainAnimationEvents(VM& vm, Thread& thread, Frame& frame, MainEventMode mode);

// The tick's animation services (VM::applySpeedAdjust, VM::updateAnimations).
void adjustAnimationSpeeds(VM& vm);
void advanceAnimations(VM& vm);

}  // namespace qvt::vm
