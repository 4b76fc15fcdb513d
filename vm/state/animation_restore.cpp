/*
 * Turns saved animation requests back into running state on live objects. startAnimationRequest
 * makes a slot from a request's timing, and attachCarriedObject then lines a carried object's slot
 * up with its carrier's, so the slots have to exist before it runs. rebindAnimation turns the
 * request a waiting frame belongs to into a SavedMainAnimation and passes it to
 * restoreMainAnimation; on success the main animation replaces that request's slot. The request id
 * ties these together, being kept in the slot and serving as the token of the frame and the main
 * animation.
 */
#include "vm/state/animation_restore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>

#include "vm/animation/animation.h"
#include "vm/animation/animation_primitives.h"
#include "vm/saved_float.h"
#include "vm/state/animation_request.h"
#include "vm/vm.h"

namespace qvt::vm {

// The checks all come before the first write, so a false leaves the object as it was. The frame
// must already carry the saved token, which is why rebindAnimation sets it before calling.
bool restoreMainAnimation(VM& vm, Thread& thread, const SavedMainAnimation& saved) {
    constexpr uint16_t kAnimateTavi = 106;
    Object* object = vm.objectById(thread.objectId);
    if (!object || thread.frames.empty() || saved.name.empty()) return false;
    const Frame& frame = thread.frames.back();
    if (!frame.tree || frame.instructionIndex >= frame.tree->instructions.size()) return false;
    const Behavior::Instruction& in = frame.tree->instructions[frame.instructionIndex];
    AnimationCache& cache = vm.animations;
    if (in.opcode != kAnimateTavi || saved.token != frame.animationToken || !cache.knows(saved.name)) return false;

    ObjectAnimation& state = object->animation;
    MainAnimation& main = state.main;
    // The old animation is set aside so that its two sync values survive the reset to defaults.
    const MainAnimation previous = std::move(main);
    main = MainAnimation{};
    main.syncFirst = previous.syncFirst;
    main.syncSecond = previous.syncSecond;
    ++state.startCount;
    main.name = saved.name;
    main.mirror = saved.mirror;
    main.priority = static_cast<uint8_t>(std::clamp(saved.priority, 0, 8));
    // A weight outside 0 to 1, a zero or a NaN becomes full weight; the speed is treated alike,
    // which also keeps the divisions by it below valid.
    main.weight = saved.weight > 0 && saved.weight <= 1 ? saved.weight : 1.0f;
    main.speed = saved.speed > 0 ? saved.speed : 1.0f;
    // Animation time gained per tick: at 20 ticks a second and speed 1.5 it is 50 * 1.5 = 75 ms.
    main.msPerTick = static_cast<float>(1000.0 / vm.clock.tickRate * main.speed);
    main.frameDepth = thread.frames.size();
    main.tree = frame.tree;
    main.node = frame.instructionIndex;
    // Events at or before the saved time count as already sent and are left out, so they do not
    // fire twice.
    for (const AnimEventKey& event : cache.events(saved.name)) {
        if (event.time > saved.time) main.events.push_back(event);
    }
    main.eventTree = static_cast<int16_t>(in.operand[4] | in.operand[5] << 8);
    main.facing = saved.facing;
    main.extraId = saved.extraId;
    main.stackObject = frame.stackObject;
    main.duration = cache.durationMs(saved.name);
    std::tie(main.blendIn, main.blendOut) =
        blendTimes(main.duration / main.speed, !(in.operand[2] & 0x80), !(in.operand[2] & 0x40));
    // Blend times are in real time while main.time runs in animation time, hence the factor. With
    // a duration of 2000 ms, speed 2 and a blend out of 200 ms, the notice is due from 1600 ms on.
    main.blendOutNoticeSent = main.blendOut > 0 && saved.time >= main.duration - main.blendOut * main.speed;
    main.speedFactor = (in.operand[8] & 0x20) ? 0.0f : 1.0f;
    main.time = saved.time;
    main.token = saved.token;
    // Real time left: 500 of 2000 ms played at speed 2 leaves 750 ms, or 550 ms up to a blend out
    // of 200. Both tick counts are at least 1, even when the saved time lies past the end.
    const double remaining = (main.duration - main.time) / main.speed;
    main.ticksLeft = std::max(1, ticksOf(remaining, vm.clock.tickRate));
    main.ticksToReturn =
        main.blendOut > 0 ? std::max(1, ticksOf(remaining - main.blendOut, vm.clock.tickRate)) : main.ticksLeft;
    return true;
}

// A request without a name, with an unknown animation or without a slot to put it in is skipped
// silently.
void startAnimationRequest(VM& vm, Object& object, const AnimationRequest& request) {
    const AnimationCache& cache = vm.animations;
    if (request.name.empty() || !cache.knows(request.name)) return;
    AnimSlot* slot = addAnimationSlot(object, request.name, 2, 0);
    if (!slot) return;
    const ChoreoRequestRecord& saved = request.saved;
    const float savedSpeed = savedFloat(saved.speed, object.id, object.isPerson(), "animation speed");
    const float savedTime = savedFloat(saved.timeMs, object.id, object.isPerson(), "animation time");
    const float speed = savedSpeed > 0 ? savedSpeed : 1.0f;
    slot->requestId = request.id;
    slot->duration = cache.durationMs(request.name);
    slot->msPerTick = static_cast<float>(1000.0 / vm.clock.tickRate * speed);
    // A repeat count below 1 is a loop without end.
    slot->loopForever = saved.repeatCount < 1;
    slot->loops = std::max(saved.repeatCount, 0);
    slot->repeat = static_cast<int16_t>(std::clamp(saved.repeatCount, -32768, 32767));
    slot->time = savedTime > 0 ? savedTime : 0.0f;
    std::tie(slot->blendIn, slot->blendOut) = blendTimes(slot->duration / speed, saved.blendIn, saved.blendOut);
    slot->codeOwner = request.owner != 0 ? request.owner : object.id;
    slot->stackObject = request.target;
    const double d = slot->duration;
    // Splits the played time into whole passes and a place in the current one: 2500 ms of a 1000
    // ms animation is cycle 2, position 500, and only events after 500 are still queued. A
    // duration of 0 skips the division.
    slot->cycle = d > 0 ? static_cast<int64_t>(std::floor(slot->time / d)) : 0;
    const double position = d > 0 ? slot->time - static_cast<double>(slot->cycle) * d : 0.0;
    for (const AnimEventKey& event : cache.events(request.name)) {
        if (event.time > position) slot->events.push_back(event);
    }
}

void attachCarriedObject(VM& vm, Object& /*object*/, const std::string& requestName, int16_t slot, int16_t /*target*/,
                         int16_t /*owner*/, int16_t carriedObject, uint32_t /*first*/, uint32_t /*second*/) {
    // The carried object plays its animation in step with the one of that name on the
    // object that holds it, and answers to it as its stack object.
    Object* carrier = vm.objectById(slot);
    // The `slot` argument is used as the id of the object that holds the carried one.
    Object* carried = vm.objectById(carriedObject);
    if (!carrier || !carried || carrier == carried) return;
    AnimSlot* own = nullptr;
    for (AnimSlot& s : carried->animation.slots) {
        if (s.name == requestName) own = &s;
    }
    // The carried object's own slot must have been started already. If several have the name, the
    // last is used, while the carrier's first match leads.
    if (!own) return;
    own->stackObject = carrier->id;
    for (const AnimSlot& lead : carrier->animation.slots) {
        if (lead.name != requestName) continue;
        own->time = lead.time;
        own->cycle = lead.cycle;
        own->msPerTick = lead.msPerTick;
        own->events = lead.events;
        break;
    }
}

int rebindAnimation(VM& vm, Thread& thread, const AnimationRequest& request) {
    if (thread.frames.empty()) return 0;
    const ChoreoRequestRecord& saved = request.saved;
    // The request id of a main animation is the token Animate Tavi gave it: its low bit is
    // the mirror flag.
    const auto token = static_cast<int32_t>(request.id);
    SavedMainAnimation main;
    main.token = token;
    main.name = request.name;
    const Object* object = vm.objectById(thread.objectId);
    const bool person = object && object->isPerson();
    main.time = savedFloat(saved.timeMs, thread.objectId, person, "animation time");
    main.speed = savedFloat(saved.speed, thread.objectId, person, "animation speed");
    // The weight is saved as the bit pattern of a float, so its bits are reinterpreted, not
    // converted.
    main.weight = savedFloat(std::bit_cast<float>(saved.auxValue), thread.objectId, person, "animation weight");
    main.mirror = static_cast<uint8_t>(token & 1);
    // Limited while still unsigned, so a huge saved value becomes 8 and not a negative number.
    main.priority = static_cast<int32_t>(std::min<uint32_t>(saved.priority, 8));
    Frame& frame = thread.frames.back();
    const int32_t before = frame.animationToken;
    frame.animationToken = token;
    if (restoreMainAnimation(vm, thread, main)) {
        if (Object* object = vm.objectById(thread.objectId)) {
            // The slot made from this same request goes, or the animation would be held both there
            // and as the main animation.
            std::erase_if(object->animation.slots, [&](const AnimSlot& s) { return s.requestId == request.id; });
        }
        return 1;
    }
    // The frame gets its old token back, so a failed attempt leaves no trace in the thread.
    frame.animationToken = before;
    return 0;
}

void clearAnimationLists(VM& /*vm*/, Object& object) {
    object.animation.slots.clear();
    object.animation.stoppedSlots.clear();
}

}  // namespace qvt::vm
