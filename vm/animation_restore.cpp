/*
 * Rebuilds an object's main animation from saved values, taking the rest from the thread's top
 * frame and the animation cache. It refuses, before changing anything, unless that frame stands on
 * the Animate Tavi instruction with the saved token and the cache knows the name.
 */
#include "vm/animation_restore.h"

#include <algorithm>
#include <tuple>

#include "vm/animation.h"
#include "vm/vm.h"

namespace qvt::vm {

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
    // Everything is reset except the two sync values, which are carried over.
    const MainAnimation previous = std::move(main);
    main = MainAnimation{};
    main.syncFirst = previous.syncFirst;
    main.syncSecond = previous.syncSecond;
    ++state.startCount;
    main.name = saved.name;
    main.mirror = saved.mirror;
    main.priority = static_cast<uint8_t>(std::clamp(saved.priority, 0, 8));
    main.weight = saved.weight > 0 && saved.weight <= 1 ? saved.weight : 1.0f;
    main.speed = saved.speed > 0 ? saved.speed : 1.0f;
    // Animation time per tick: at 30 ticks a second and speed 1.5 this is 50 ms.
    main.msPerTick = static_cast<float>(1000.0 / vm.clock.tickRate * main.speed);
    main.frameDepth = thread.frames.size();
    main.tree = frame.tree;
    main.node = frame.instructionIndex;
    // Events at or before the saved time are left out, so they do not fire a second time.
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
    // blendOut is in playing time, so speed converts it to animation time. With duration 2000,
    // blendOut 200 and speed 2, the notice counts as sent from 1600 on.
    main.blendOutNoticeSent = main.blendOut > 0 && saved.time >= main.duration - main.blendOut * main.speed;
    main.speedFactor = (in.operand[8] & 0x20) ? 0.0f : 1.0f;
    main.time = saved.time;
    main.token = saved.token;
    const double remaining = (main.duration - main.time) / main.speed;
    // At least one tick is left, even when the saved time is at or past the end.
    main.ticksLeft = std::max(1, ticksOf(remaining, vm.clock.tickRate));
    main.ticksToReturn =
        main.blendOut > 0 ? std::max(1, ticksOf(remaining - main.blendOut, vm.clock.tickRate)) : main.ticksLeft;
    return true;
}

}  // namespace qvt::vm
