// Animation playback: the speed adjustment before the threads run, the per-tick update of
// slots, watchers and finishing animations after them, and the sending of their events.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/environment.h"
#include "vm/animation/animation.h"
#include "vm/primitives/check_trees.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// Object data 85: the object's animation speed adjustment in percent.
constexpr int kSpeedAdjust = 85;
// A slot ends at most this many cycles in one tick; a shorter animation skips the rest.
constexpr int64_t kCyclesPerTick = 256;

float clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// The event takes the ids and the tree from the slot, because the slot may already be erased when
// dispatchCollected runs it. Without an event tree nothing is queued.
void collect(std::vector<AnimEvent>& out, const AnimSlot& slot, int32_t code, float progress) {
    if (slot.eventTree == 0) return;
    out.push_back({slot.objectId, slot.codeOwner, slot.stackObject, static_cast<int16_t>(slot.eventTree), code,
                   progress, slot.repeat});
}

// The animation's events, by name only when the cache changed since the slot last asked.
const std::vector<AnimEventKey>& eventsOf(VM& vm, AnimSlot& slot) {
    const uint64_t generation = vm.animations.generation() + 1;  // 0: never resolved
    // The pointer leads into the cache, so it is reused only while the generation it was taken in
    // still holds.
    if (!slot.eventSource || slot.eventSourceGeneration != generation) {
        slot.eventSource = &vm.animations.events(slot.name);
        slot.eventSourceGeneration = generation;
    }
    return *slot.eventSource;
}

// `cycles` cycle ends (at most kCyclesPerTick of them) each send what was pending and 9998,
// and take the animation's events again.
void endCycles(VM& vm, AnimSlot& slot, double cycles, float progress, std::vector<AnimEvent>& out) {
    // The limit is applied before the cast, so a very large count cannot overflow the integer. 400
    // ended cycles send 256 cycle ends.
    const auto count = static_cast<int64_t>(std::min(cycles, double{kCyclesPerTick}));
    const std::vector<AnimEventKey>& events = eventsOf(vm, slot);
    if (slot.eventTree == 0) {
        // Nobody hears them: only the pending events at the end matter.
        if (count > 0) slot.events.assign(events.begin(), events.end());
        return;
    }
    // Each round closes one cycle: first what was still pending, then the cycle end, then a fresh
    // list for the next cycle. The list left after the last round is for the caller, which sends
    // the part already due at the new position.
    for (int64_t n = 0; n < count; ++n) {
        for (const AnimEventKey& event : slot.events) collect(out, slot, event.code, progress);
        collect(out, slot, kCycleEndEvent, progress);
        slot.events.assign(events.begin(), events.end());
    }
}

// Advances the slot's time and its cycle; the cycles that ended, and the position in the
// cycle it is in now.
struct CycleStep {
    int64_t before = 0;  // the cycle it was in
    double ended = 0;
    double position = 0;
};
// Needs d above 0, which both callers test first. With d 100, cycle 0 and time 90, a step of 240
// gives time 330, so the cycle is 3, three cycles ended and the position is 30.
inline CycleStep advanceCycle(AnimSlot& slot, double d) {
    double start = static_cast<double>(slot.cycle) * d;
    // The stored cycle spares a division on most steps. It is worked out anew when the time no
    // longer lies in it, so a changed time or duration is not counted as ended cycles.
    if (!(slot.time >= start && slot.time < start + d)) {
        slot.cycle = static_cast<int64_t>(std::floor(slot.time / d));
        start = static_cast<double>(slot.cycle) * d;
    }
    const int64_t before = slot.cycle;
    slot.time += slot.msPerTick;
    double position = slot.time - start;
    if (position >= d) {
        slot.cycle = static_cast<int64_t>(std::floor(slot.time / d));
        // Dividing and multiplying back can round to just outside the cycle, so the position is
        // held between 0 and d.
        position = std::clamp(slot.time - static_cast<double>(slot.cycle) * d, 0.0, d);
    }
    return {before, static_cast<double>(slot.cycle - before), position};
}

// Sends and drops the pending events at or before `position` (all of them when `all`).
template <typename Record, typename Send>
void sendDue(Record& record, double position, bool all, Send&& send) {
    // The scan stops at the first event that is not due, so the list must be in order of time. The
    // sent events are erased in one go afterwards, so send must not touch this list; the callers'
    // send functions only append to the collected events.
    size_t n = 0;
    while (n < record.events.size() && (all || record.events[n].time <= position)) send(record.events[n++].code);
    record.events.erase(record.events.begin(), record.events.begin() + static_cast<std::ptrdiff_t>(n));
}

bool inWorld(const Object& object) {
    return object.x >= 0 && object.y >= 0 && object.data[data::Container] == 0;
}

// Moves the object and the other parts of its group `rise` along its facing.
void applyRootRise(VM& vm, const Object& object, float rise) {
    const auto [dx, dy] = dirOffset(object.data[data::Facing]);
    // An object without a lead counts as its own lead, so a single object forms a group of one and
    // the same comparison serves both cases.
    const int16_t lead = object.data[data::MultiTileLead] != 0 ? object.data[data::MultiTileLead] : object.id;
    for (auto& [id, part] : vm.objects) {
        const int16_t partLead = part->data[data::MultiTileLead] != 0 ? part->data[data::MultiTileLead] : id;
        if (partLead != lead) continue;
        part->x += static_cast<float>(dx) * rise;
        part->y += static_cast<float>(dy) * rise;
        // The room follows from the tile the part now stands on, so it is looked up again after
        // the move. Without a walk map the old room number stays.
        if (vm.walkMap) {
            part->data[data::RoomNumber] = static_cast<int16_t>(vm.walkMap->roomAt(
                {static_cast<int32_t>(std::floor(part->x)), static_cast<int32_t>(std::floor(part->y)), part->level}));
        }
    }
}

// The step of a slot of finite loops in a tick that ends no cycle, finishes nothing and
// sends nothing, as most ticks of most slots are: the time added, and true. False, with
// nothing changed, for any other step. The same comparisons as the full step below.
inline bool quietStep(AnimSlot& slot, double d, double speedPerMsPerTick) {
    // Pending events always take the full step, even when none is due yet, since sendDue decides
    // that there.
    if (slot.loops < 1 || !(d > 0) || !slot.events.empty()) return false;
    const double start = static_cast<double>(slot.cycle) * d;
    if (!(slot.time >= start && slot.time < start + d)) return false;
    // The sum is rounded to float before it is compared, as the full step does when it stores the
    // time. Comparing an unrounded sum could make the two steps disagree right at a cycle's end.
    const float time = slot.time + slot.msPerTick;
    const double t = time;
    const double end = slot.loops * d;
    if (!(t - start < d) || t >= end) return false;
    if (!slot.blendOutNoticeSent && slot.blendOut > 0 &&
        t >= end - slot.blendOut * (slot.msPerTick * speedPerMsPerTick)) {
        return false;
    }
    slot.time = time;
    return true;
}

// Events are only collected here and no event tree runs, so the slots can be walked by index. The
// index moves on only when a slot stays; after an erase the next slot has taken its place.
void advanceSlots(VM& vm, Object& object, std::vector<AnimEvent>& out) {
    ObjectAnimation& state = object.animation;
    const bool person = object.isPerson();
    // A slot's speed is its milliseconds per tick over those of normal speed.
    const double speedPerMsPerTick = vm.clock.tickRate / 1000.0;
    for (size_t i = 0; i < state.slots.size();) {
        AnimSlot& slot = state.slots[i];
        const double d = slot.duration;
        if (quietStep(slot, d, speedPerMsPerTick)) {
            ++i;
            continue;
        }
        // These slots have no last cycle to reach, so none of them is removed here. NaN as a
        // duration also lands here, because the test is written as a negation.
        if (slot.loops < 1 || !(d > 0)) {
            if (!person) {
                slot.time += slot.msPerTick;
                // With a duration of 500, a time of 490 and a step of 33, a looping slot goes to
                // 23 and any other stops at 500. These slots send no events. The duration is
                // tested because fmod by 0 gives NaN.
                slot.time = slot.loopForever ? (d > 0 ? static_cast<float>(std::fmod(slot.time, d)) : 0.0f)
                                             : std::min(slot.time, slot.duration);
            } else if (slot.loopForever && slot.eventTree != 0) {
                if (d > 0) {
                    const CycleStep step = advanceCycle(slot, d);
                    const auto progress = static_cast<float>(step.position / d);
                    if (step.ended > 0) endCycles(vm, slot, step.ended, progress, out);
                    sendDue(slot, step.position, false, [&](int32_t code) { collect(out, slot, code, progress); });
                    // An endless slot's time would keep growing, and a float loses fine steps as
                    // it grows. After 1000 cycles it is brought back to the position within the
                    // cycle, and the cycle count restarts with it.
                    if (slot.time > 1000.0 * d) {
                        slot.time = static_cast<float>(step.position);
                        slot.cycle = 0;
                    }
                } else {
                    slot.time = 0;
                }
            }
            ++i;
            continue;
        }

        const CycleStep step = advanceCycle(slot, d);
        const double end = slot.loops * d;
        const bool finished = slot.time >= end;
        const double position = finished ? d : step.position;
        // Only the event trees hear the progress.
        const float progress = slot.eventTree != 0 ? static_cast<float>(position / d) : 0.0f;
        // The end of the last cycle is the slot's own end.
        if (step.ended > 0) {
            // The final cycle is left out because its end is sent below with the animation's end.
            // With 3 loops of 100, a jump from 90 to 330 ends min(3, 2) - 0 = 2 cycles here and
            // the third below, so three cycle ends are sent in all.
            const double ends = std::min(static_cast<double>(slot.cycle), slot.loops - 1.0) - static_cast<double>(step.before);
            if (ends > 0) endCycles(vm, slot, ends, progress, out);
        }
        if (!slot.events.empty()) {
            // In the finishing tick everything still pending goes out whatever its time, since the
            // slot is erased before another tick could send it.
            sendDue(slot, position, finished, [&](int32_t code) { collect(out, slot, code, progress); });
        }
        // The blend-out is in real milliseconds and the slot's time in animation milliseconds, so
        // the speed converts it. At 20 ticks a second, 100 ms per tick is speed 2, and a blend-out
        // of 200 begins 400 before the end. The flag keeps the notice to one per slot, and it
        // still goes out if the slot finishes in the same tick.
        if (!slot.blendOutNoticeSent && slot.blendOut > 0 &&
            slot.time >= end - slot.blendOut * (slot.msPerTick * speedPerMsPerTick)) {
            slot.blendOutNoticeSent = 1;
            collect(out, slot, kBlendOutEvent, progress);
        }
        if (!finished) {
            ++i;
            continue;
        }
        collect(out, slot, kCycleEndEvent, 1.0f);
        collect(out, slot, kAnimationEndEvent, 1.0f);
        // The bones are updated while the slot is still in the list and its time is held at the
        // end, so this must come before the erase.
        if (!person) {
            slot.time = std::min(slot.time, slot.duration);
            vm.updateObjectBones(object);
        }
        state.slots.erase(state.slots.begin() + static_cast<std::ptrdiff_t>(i));
        ++state.startCount;
    }
}

// Plays no pose of its own here: a watcher only counts time, sends the events that fall due, and
// is removed at its end. A watcher without an event tree still runs, because its end can move the
// object.
void advanceWatchers(VM& vm, Object& object, std::vector<AnimEvent>& out) {
    ObjectAnimation& state = object.animation;
    for (size_t i = 0; i < state.watchers.size();) {
        AnimEventWatcher& w = state.watchers[i];
        auto send = [&](int32_t code, float progress) {
            if (w.eventTree != 0) out.push_back({w.objectId, w.codeOwner, w.stackObject, w.eventTree, code, progress, w.repeat});
        };
        w.time += w.msPerTick;
        const bool ended = w.time >= w.duration;
        // A duration of 0 counts as complete, which also avoids dividing by it.
        const float progress = ended || !(w.duration > 0) ? 1.0f : clamp01(w.time / w.duration);
        sendDue(w, w.time, ended, [&](int32_t code) { send(code, progress); });
        if (!w.events.empty() || !ended) {
            ++i;
            continue;
        }
        if (!object.isPerson() && inWorld(object)) {
            // The rise is applied once, at the watcher's end. Event trees run after all the
            // collecting, so the events of this tick already find the object at its new place.
            if (const float rise = vm.animations.rootRise(w.name, 0.0f); rise != 0) applyRootRise(vm, object, rise);
        }
        send(kAnimationEndEvent, 1.0f);
        state.watchers.erase(state.watchers.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void advanceFinishing(VM& vm, Object& object, std::vector<AnimEvent>& out) {
    ObjectAnimation& state = object.animation;
    const auto tick = static_cast<int64_t>(vm.clock.tickCount);
    for (size_t i = 0; i < state.finishing.size();) {
        FinishingAnimation& f = state.finishing[i];
        // An animation handed over in this very tick waits for the next one before its time moves.
        if (f.handedOverTick == tick) {
            ++i;
            continue;
        }
        auto send = [&](int32_t code, float progress) {
            if (f.eventTree != 0) out.push_back({f.objectId, f.codeOwner, f.stackObject, f.eventTree, code, progress, 1});
        };
        f.time += f.msPerTick;
        --f.ticksLeft;
        const float progress = clamp01(f.time / std::max(1.0f, f.duration));
        sendDue(f, f.time, false, [&](int32_t code) { send(code, progress); });
        // Running out of ticks is not enough. Events later than the time reached keep the entry
        // alive, and it goes on advancing until they have been sent, so the end events come last.
        if (f.ticksLeft > 0 || !f.events.empty()) {
            ++i;
            continue;
        }
        send(kCycleEndEvent, 1.0f);
        send(kAnimationEndEvent, 1.0f);
        state.finishing.erase(state.finishing.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Runs the event trees with the temps of the object's main thread, which take back what
// the trees leave in them.
void dispatchCollected(VM& vm, const std::vector<AnimEvent>& events) {
    for (const AnimEvent& event : events) {
        // An earlier tree in this batch may have removed either object, so both are looked up
        // again for each event.
        if (!vm.objectById(event.objectId) || !vm.objectById(event.codeOwner)) continue;
        Thread* thread = vm.mainThread(event.objectId);
        const uint64_t serial = thread ? thread->serial : 0;
        // The tree works on a copy, since it may end or replace the thread. Without a main thread
        // the temps start at zero and are dropped afterwards.
        std::array<int16_t, 8> temps = thread ? thread->temps : std::array<int16_t, 8>{};
        try {
            dispatchAnimEvent(vm, event.objectId, event.codeOwner, event.stackObject,
                              static_cast<uint16_t>(event.eventTree), temps, event.code, event.progress, event.repeat, 0);
        } catch (const std::exception&) {
            // A failing event tree costs only its own event.
        }
        // The serial shows whether this is still the same thread; a new thread on the same object
        // does not receive the old temps. The copy goes back even when the tree threw.
        if (Thread* same = thread ? vm.threadWithSerial(event.objectId, serial) : nullptr) same->temps = temps;
    }
}

}  // namespace

int32_t ticksOf(double milliseconds, double ticksPerSecond) {
    if (!(milliseconds > 0)) return 0;
    // Rounds up, so 40 ms at 30 ticks a second, or 1.2 ticks, takes 2. The small amount taken off
    // keeps a result like 3.0000000001 from becoming 4.
    const double ticks = std::ceil(milliseconds / 1000.0 * ticksPerSecond - 0.000001);
    return static_cast<int32_t>(std::min(ticks, double{std::numeric_limits<int32_t>::max()}));
}

std::pair<float, float> blendTimes(float total, bool blendIn, bool blendOut) {
    float in = blendIn ? kDefaultBlendMs : 0.0f;
    float out = blendOut ? kDefaultBlendMs : 0.0f;
    const float sum = in + out;
    if (total + 0.000001f < sum) {
        // For a total of 300 with both blends the sum is 466.67, so each becomes about 149.985.
        // The factor 0.9999 keeps the two together just under the total despite rounding.
        const float scale = total / sum * 0.9999f;
        in *= scale;
        out *= scale;
    }
    return {in < 1.0f ? 0.0f : in, out < 1.0f ? 0.0f : out};
}

// An exception from the tree passes through to the caller; both callers in this file catch it, so
// that the events after it still go out.
void dispatchAnimEvent(VM& vm, int16_t objectId, int16_t codeOwner, int16_t stackObject, uint16_t tree,
                       std::array<int16_t, 8>& temps, int32_t code, float progress, int16_t repeat, int16_t extra) {
    // The progress is cut to a whole percent, not rounded: 0.456 arrives as 45.
    const std::array<int16_t, 5> params = {static_cast<int16_t>(code), stackObject,
                                           static_cast<int16_t>(static_cast<int>(progress * 100.0f)), repeat, extra};
    if (env::isSet("QVT_DEBUG_ANIM_EVENTS")) {
        std::fprintf(stderr, "anim event: object %d tree 0x%04X code %d stack object %d params %d %d %d %d %d\n",
                     objectId, tree, codeOwner, stackObject, params[0], params[1], params[2], params[3], params[4]);
    }
    runOneTickTree(vm, temps, objectId, codeOwner, stackObject, tree, params, 0);
}

void sendMainAnimationEvents(VM& vm, Thread& thread, Frame& frame, MainEventMode mode) {
    const int16_t id = thread.objectId;
    Object* object = vm.objectById(id);
    if (!object) return;
    // The token tells whether the main animation is still the one these events belong to. The
    // object pointer alone cannot, since a tree may start another animation on the same object.
    const int32_t token = object->animation.main.token;
    const int16_t codeOwner = frame.codeOwner;
    // False once an event tree has removed the object or replaced its animation.
    auto send = [&](int32_t code, float progress) {
        const MainAnimation& main = object->animation.main;
        if (main.eventTree != 0) {
            try {
                dispatchAnimEvent(vm, id, codeOwner, main.stackObject, static_cast<uint16_t>(main.eventTree),
                                  thread.temps, code, progress, 1, 0);
            } catch (const std::exception&) {
            }
            // The tree may have deleted the object, so the pointer is fetched again before the
            // token is read through it.
            object = vm.objectById(id);
        }
        return object && object->animation.main.token == token;
    };
    // Each pass sends at most one event and then reads the animation afresh, because a tree may
    // have changed it.
    for (;;) {
        MainAnimation& main = object->animation.main;
        const float progress = clamp01(main.time / std::max(1.0f, main.duration));
        const bool blendOut = main.blendOut > 0;
        // The time at which the blend-out begins: a duration of 2000 with a blend-out of 200 at
        // speed 2 gives 1600.
        const double point = main.duration - main.blendOut * main.speed;
        const AnimEventKey* first = main.events.empty() ? nullptr : &main.events.front();
        const bool firstDue = first && (mode == MainEventMode::End || main.time >= first->time);
        // The notice takes its place in time among the events: one due before that point goes
        // first, any other waits behind the notice. When the animation returns early or ends, the
        // notice is sent even if its time has not come.
        if (!main.blendOutNoticeSent && blendOut && (mode != MainEventMode::Playing || main.time >= point) &&
            !(firstDue && first->time < point)) {
            main.blendOutNoticeSent = 1;
            if (!send(kBlendOutEvent, progress)) return;
            continue;
        }
        if (!firstDue) break;
        // The code is copied and the event erased before the tree runs. The erase makes the
        // pointer stale, and a tree that comes back here must not find the same event again.
        const int32_t code = first->code;
        main.events.erase(main.events.begin());
        if (!send(code, progress)) return;
    }
    if (mode == MainEventMode::End && send(kCycleEndEvent, 1.0f)) send(kAnimationEndEvent, 1.0f);
}

void adjustAnimationSpeeds(VM& vm) {
    // No tree runs here, so the object table may be walked as it stands.
    for (Object* object : vm.objectTable) {
        if (!object) continue;
        const int16_t adjust = object->data[kSpeedAdjust];
        if (adjust == 0) continue;
        const float p = static_cast<float>(adjust) / 100.0f;
        // Positive and negative adjustments mirror each other: 100 gives a factor of 2 and -100
        // gives 0.5. The factor therefore stays above 0 however low the adjustment goes.
        const float c = p > 0 ? 1.0f + p : 1.0f / (1.0f - p);
        // Returns the change from the factor already applied, or 0 when there is nothing to do.
        // From 1 to 1.5 the ratio is 1.5; on the next tick the factors match, so the adjustment
        // does not pile up. A factor of 0 or less exempts the animation.
        auto rescale = [c](float& factor) {
            if (!(factor > 0) || factor == c) return 0.0f;
            const float ratio = c / factor;
            factor = c;
            return ratio;
        };
        ObjectAnimation& state = object->animation;
        MainAnimation& main = state.main;
        if (main.playing() && main.token != 0) {
            if (const float ratio = rescale(main.speedFactor)) {
                main.speed *= ratio;
                main.msPerTick *= ratio;
                // Uses the speed just changed, so this must follow it. With 2000 left at speed 2
                // and 30 ticks a second, 1000 ms remain, or 30 ticks; a blend-out of 200 brings
                // the return forward to 24.
                const double remaining = (main.duration - main.time) / main.speed;
                main.ticksLeft = ticksOf(remaining, vm.clock.tickRate);
                main.ticksToReturn = main.blendOut > 0 ? ticksOf(remaining - main.blendOut, vm.clock.tickRate) : main.ticksLeft;
            }
        }
        for (FinishingAnimation& f : state.finishing) {
            if (const float ratio = rescale(f.speedFactor)) {
                f.speed *= ratio;
                f.msPerTick *= ratio;
                f.ticksLeft = ticksOf((f.duration - f.time) / f.speed, vm.clock.tickRate);
            }
        }
        // Slots and watchers hold no count of remaining ticks. They end by comparing time with
        // duration, so changing the step is enough.
        for (AnimSlot& slot : state.slots) {
            if (const float ratio = rescale(slot.speedFactor)) slot.msPerTick *= ratio;
        }
        for (AnimEventWatcher& w : state.watchers) {
            if (const float ratio = rescale(w.speedFactor)) w.msPerTick *= ratio;
        }
    }
}

void advanceAnimations(VM& vm) {
    // Event trees may create and remove vm.objects: walk ids, and find each object again.
    const VM::RunScope run(vm);
    // The buffers are taken out of the VM to reuse their memory from tick to tick. A nested call
    // would find empty ones there and could not disturb the lists in use.
    std::vector<int16_t> ids = std::move(vm.animationPlayback.updateIds);
    std::vector<AnimEvent> events = std::move(vm.animationPlayback.updateEvents);
    ids.clear();
    for (const Object* object : vm.objectTable) {
        if (object && object->animation.advancing()) ids.push_back(object->id);
    }
    for (const int16_t id : ids) {
        Object* object = vm.objectById(id);
        if (!object) continue;
        events.clear();
        advanceSlots(vm, *object, events);
        if (!object->animation.watchers.empty()) advanceWatchers(vm, *object, events);
        if (!object->animation.finishing.empty()) advanceFinishing(vm, *object, events);
        // Trees run only once this object's slots, watchers and finishing animations have been
        // walked, since they may change those lists. They run before the next object advances,
        // which may thus already see their effects.
        if (!events.empty()) dispatchCollected(vm, events);
    }
    vm.animationPlayback.updateIds = std::move(ids);
    vm.animationPlayback.updateEvents = std::move(events);
}

// The service is optional; without it the call does nothing.
void VM::updateObjectBones(Object& object) {
    if (services.updateObjectBones) services.updateObjectBones(*this, object);
}

}  // namespace qvt::vm
