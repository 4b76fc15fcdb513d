/*
 * Turns the operands and temps of the three starting primitives into playback state on an object.
 * Animate Object and Animate Overlay append a slot to the target's list and return at once,
 * leaving the slot to the playback. Animate Tavi instead fills the single main animation of the
 * thread's own object and yields, so the same instruction is entered again until the animation has
 * run to its return point. Frame depth, tree and node tell such a re-entry from a new start. Code
 * that goes on after sending events compares the token first, because main may hold another
 * animation by then.
 */
#include "vm/animation/animation_primitives.h"

#include <cmath>
#include <cstdlib>
#include <tuple>

#include "vm/animation/animation.h"
#include "vm/animation/animation_list.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

// Operand 2 of the three starting primitives.
constexpr uint8_t kMirrorBit = 0x01;
// Two of these bits send the reader to the thread's temps: the speed then comes from temp 2
// instead of operand 3, the loop count from temp 1 instead of being 1.
constexpr uint8_t kSpeedFromTemp = 0x02;
constexpr uint8_t kIndexFromParam = 0x04;
constexpr uint8_t kLoopsFromTemp = 0x20;
constexpr uint8_t kNoBlendOut = 0x40;
constexpr uint8_t kNoBlendIn = 0x80;

// Radians, and negative: a temp 4 of 2 gives -1.5708, a quarter turn.
constexpr float kEighthTurn = -0.7853982f;

// |value| / 32; VMError for 0.
float speedOperand(Context& context) {
    // Operand 3 is a signed byte and the sign is dropped below, so 0xE0 (-32) and 0x20 (32) both
    // give speed 1.0, and 48 gives 1.5.
    const int value = (context.operandByte(2) & kSpeedFromTemp) ? context.thread.temps[2]
                                                                  : static_cast<int8_t>(context.operandByte(3));
    if (value == 0) throw VMError("Animation speed cannot be zero");
    return static_cast<float>(std::abs(value)) / 32.0f;
}

// Accepts -1 (endless) and 1 upwards; 0 or -2 throws. Temp 1 is checked only when the operand bit
// makes it the loop count. Callers run this first, so a bad count throws before any slot changes.
void checkLoopCount(Context& context) {
    if (!(context.operandByte(2) & kLoopsFromTemp)) return;
    const int16_t loops = context.thread.temps[1];
    if (loops != -1 && loops < 1) throw VMError(112, std::to_string(loops));
}

// Milliseconds of animation time that pass in one tick: at 30 ticks per second, speed 1.5 gives
// 50.
float msPerTick(const VM& vm, float speed) { return static_cast<float>(speed * 1000.0 / vm.clock.tickRate); }

// Derived from the tick count, so sync instants follow simulated time rather than the real clock.
double simulatedMs(const VM& vm) { return static_cast<double>(vm.clock.tickCount) * 1000.0 / vm.clock.tickRate; }

// Operand 2 bit 0, or temp 3 when the given bit of the given operand is set.
uint8_t flagOperand(Context& context, size_t operand, uint8_t bit) {
    // Both branches yield exactly 0 or 1, whatever non-zero value temp 3 holds. Animate Tavi
    // relies on this when it puts the flag into the lowest bit of its token.
    if (context.operandByte(operand) & bit) return context.thread.temps[3] != 0 ? 1 : 0;
    return context.operandByte(2) & kMirrorBit;
}

// The end of Animate Tavi: what remains of the animation is sent now or handed over.
void finishMainAnimation(Context& context, Object& me) {
    VM& vm = context.vm;
    const int16_t id = me.id;
    MainAnimation& main = me.animation.main;
    const int32_t token = main.token;
    // The rest of the animation is divided by the speed to get clock time: with duration 2000,
    // time 1500 and speed 2, the end lies 250 ms ahead. The second instant is earlier by the
    // blend-out. The next Animate Tavi on this object can align its start to either.
    const double end = simulatedMs(vm) + (main.duration - main.time) / main.speed;
    main.syncFirst = end;
    main.syncSecond = main.blendOut > 0 ? end - main.blendOut : end;
    main.weight = 0.5f;
    // With a blend-out the primitive returns before the last tick, so ticks may still be left
    // here; the events are then sent as Early instead of End.
    const bool ended = main.ticksLeft <= 0;
    sendMainAnimationEvents(vm, context.thread, context.frame, ended ? MainEventMode::End : MainEventMode::Early);
    // The object is looked up again by id and its token compared, so the code below does not touch
    // an object that went away, or clear a main animation that was replaced, while the events were
    // sent.
    Object* object = vm.objectById(id);
    if (!object || object->animation.main.token != token) return;
    MainAnimation& rest = object->animation.main;
    // Hands the unplayed tail to the finishing list, with the current tick as its starting point,
    // so its remaining events can still reach the event tree. Without an event tree there is
    // nothing to hand over.
    if (!ended && rest.eventTree != 0) {
        object->animation.finishing.push_back({{rest.name, id, context.frame.codeOwner, rest.stackObject, rest.eventTree,
                                                std::move(rest.events), rest.time, rest.msPerTick, rest.duration,
                                                rest.speedFactor},
                                               rest.speed,
                                               rest.ticksLeft,
                                               static_cast<int64_t>(vm.clock.tickCount)});
    }
    // Ends the main animation, so the resume test in animateTavi no longer matches. The sync
    // instants are left in place, because the next animation reads them.
    rest.events.clear();
    rest.name.clear();
    rest.tree = nullptr;
    rest.token = 0;
}

}  // namespace

// A direct index is unsigned (0 to 65535), while one read from a param is signed and may be
// negative.
int animationIndexOperand(Context& context) {
    const uint16_t value = context.operandU16(0);
    if (context.operandByte(2) & kIndexFromParam) return static_cast<int16_t>(context.evaluate(9, value));
    return value;
}

Object& animationTarget(Context& context, uint8_t scope, uint16_t index) {
    Object* target = context.vm.objectById(static_cast<int16_t>(context.evaluate(scope, index)));
    if (!target) throw VMError("Invalid object id.");
    return *target;
}

AnimSlot* startAnimationSlot(Context& context, Object& target, std::string_view entry, uint8_t flag, bool taviToTavi) {
    VM& vm = context.vm;
    const AnimationSpec spec = parseAnimationSpec(firstAnimationItem(entry));
    std::string name;
    // Objects use the name in the entry as it stands; names for persons are resolved against the
    // target. A blank entry takes the ordinary person path even when it comes from the
    // Tavi-to-Tavi list.
    if (!target.isPerson()) {
        name = spec.name;
    } else if (taviToTavi && !spec.blank) {
        name = taviToTaviAnimationName(context, target, entry);
    } else {
        name = personAnimationName(vm, target, entry);
    }
    // An empty name is an error, but an unknown one is merely noted and still gets its slot. The
    // name "." is exempt from the note.
    if (name.empty()) throw VMError("Animation name is empty string.");
    if (name != "." && !vm.animations.knows(name)) vm.animations.noteMissingStart(name);
    return addAnimationSlot(target, std::move(name), animationKind(spec.argument), flag);
}

AnimSlot* addAnimationSlot(Object& target, std::string name, uint8_t kind, uint8_t flag) {
    ObjectAnimation& state = target.animation;
    // Counted before anything is added, so a refused start leaves the slots, the serial counter
    // and the start count unchanged.
    size_t sameName = 0;
    for (const AnimSlot& slot : state.slots) sameName += slot.name == name;
    if (sameName >= kSlotsPerName) return nullptr;
    AnimSlot& slot = state.slots.emplace_back();
    slot.name = std::move(name);
    slot.serial = ++state.slotCounter;
    slot.kind = kind;
    slot.flag = flag;
    slot.objectId = target.id;
    ++state.startCount;
    // New slots go to the end, so the first is the oldest. Erasing shifts the rest and invalidates
    // the reference held above, hence the fresh back(). For the same reason the returned pointer
    // holds only until the slot list changes again.
    if (state.slots.size() > kSlotLimit) state.slots.erase(state.slots.begin());
    return &state.slots.back();
}

Exit animateObject(Context& context) {
    VM& vm = context.vm;
    checkLoopCount(context);
    Object& target = animationTarget(context, context.operandByte(6), context.operandU16(7));
    const std::string entry = animationFromList(context, target, kObjectAnimationList, animationIndexOperand(context));
    // A blank entry succeeds before the speed is read, so a zero speed is no error in that case.
    if (isBlankAnimationEntry(entry)) return Exit::True;
    const float speed = speedOperand(context);
    const uint8_t op2 = context.operandByte(2);
    // On an object that is not a person, starting a name that already plays replaces the old slot
    // instead of adding a second. The name is derived exactly as in startAnimationSlot, so the two
    // match, and the limit per name cannot refuse this start.
    if (!target.isPerson()) {
        vm.updateObjectBones(target);
        const std::string name = parseAnimationSpec(firstAnimationItem(entry)).name;
        std::erase_if(target.animation.slots, [&](const AnimSlot& slot) { return slot.name == name; });
    }
    AnimSlot* slot = startAnimationSlot(context, target, entry, flagOperand(context, 10, 0x01), false);
    if (!slot) return Exit::True;
    slot->track = 2;
    // Only -1 sets this; a finite count from temp 1 goes to the watcher's repeat below.
    slot->loopForever = (op2 & kLoopsFromTemp) && context.thread.temps[1] == -1;
    slot->duration = vm.animations.durationMs(slot->name);
    slot->msPerTick = msPerTick(vm, speed);
    slot->blendIn = (op2 & kNoBlendIn) ? 0.0f : kDefaultBlendMs;
    slot->blendOut = 0;
    slot->speedFactor = (context.operandByte(10) & 0x80) ? 0.0f : 1.0f;

    // The target keeps one watcher per code owner: a new start by the same owner drops its earlier
    // watcher, whatever animation that one followed. With event tree 0 the watchers stay
    // untouched. The slot pointer remains valid, since only the watcher list changes here.
    if (const auto tree = static_cast<int16_t>(context.operandU16(4)); tree != 0) {
        std::vector<AnimEventWatcher>& watchers = target.animation.watchers;
        const int16_t owner = context.frame.codeOwner;
        std::erase_if(watchers, [&](const AnimEventWatcher& w) { return w.codeOwner == owner; });
        AnimEventWatcher& w = watchers.emplace_back();
        w.name = slot->name;
        w.objectId = target.id;
        w.codeOwner = owner;
        w.stackObject = context.frame.stackObject;
        w.eventTree = tree;
        w.events = vm.animations.events(slot->name);
        w.msPerTick = slot->msPerTick;
        w.duration = slot->duration;
        w.repeat = (op2 & kLoopsFromTemp) ? context.thread.temps[1] : int16_t{1};
        w.speedFactor = slot->speedFactor;
    }
    return Exit::True;
}

Exit animateOverlay(Context& context) {
    VM& vm = context.vm;
    checkLoopCount(context);
    Object& target = animationTarget(context, context.operandByte(6), context.operandU16(7));
    const uint16_t list = context.operandByte(9);
    const Object& me = context.threadObject();
    // The list may be read from a different object than the one animated: for the age list it is
    // the person running the thread, otherwise the target.
    const Object& reader = list == kAgeAnimationList && me.isPerson() ? me : target;
    const std::string entry = animationFromList(context, reader, list, animationIndexOperand(context));
    const float speed = speedOperand(context);
    const uint8_t op2 = context.operandByte(2);
    const uint8_t op15 = context.operandByte(15);
    AnimSlot* slot = startAnimationSlot(context, target, entry, flagOperand(context, 15, 0x01), list == kTaviToTaviList);
    if (!slot) return Exit::True;

    // Version 0 nodes keep the priority in operand 12. Later ones keep it in operand 11, and bit 0
    // of operand 12 selects the speed factor below.
    const auto priority =
        static_cast<int8_t>(context.instruction.nodeVersion == 0 ? context.operandByte(12) : context.operandByte(11));
    // Priorities 0, 1, 2 and 3 become tracks 1, 3, 5 and 7; a negative priority gives 1 and
    // anything above 3 gives 0.
    slot->track = priority < 0 ? 1 : priority <= 3 ? static_cast<uint8_t>(priority * 2 + 1) : 0;
    const int16_t repeat = (op2 & kLoopsFromTemp) ? context.thread.temps[1] : int16_t{1};
    slot->duration = vm.animations.durationMs(slot->name);
    // Stays 0 when the overlay is endless or its duration is 0, and then no end can be computed.
    slot->loops = slot->duration > 0 && repeat > 0 ? repeat : 0;
    slot->loopForever = repeat == -1;
    slot->repeat = repeat;
    slot->msPerTick = msPerTick(vm, speed);
    // Clock time of all loops together: 2 loops of 1500 ms at speed 1.5 last 2000 ms. An overlay
    // without a countable end passes a huge length instead and gets no blend-out.
    const float total = slot->loops < 1 ? 1e9f : static_cast<float>(slot->loops) * slot->duration / speed;
    const auto [in, out] = blendTimes(total, !(op2 & kNoBlendIn), !(op2 & kNoBlendOut));
    slot->blendIn = in;
    slot->blendOut = slot->loops < 1 ? 0.0f : out;
    slot->speedFactor = context.instruction.nodeVersion != 0 && (context.operandByte(12) & 1) ? 0.0f : 1.0f;
    slot->events = vm.animations.events(slot->name);
    slot->eventTree = context.operandU16(4);
    slot->codeOwner = context.frame.codeOwner;
    slot->stackObject = context.frame.stackObject;
    slot->extra = (op15 & 0x08) ? context.thread.temps[6] : int16_t{0};
    slot->facing = (op15 & 0x02) ? context.thread.temps[4] * kEighthTurn : 0.0f;
    return Exit::True;
}

Exit animateTavi(Context& context) {
    VM& vm = context.vm;
    Object& me = context.threadObject();
    Frame& frame = context.frame;
    const size_t depth = context.thread.frames.size();
    MainAnimation& main = me.animation.main;
    // True when this very instruction started the animation and is being re-entered. The depth
    // keeps a nested call of the same tree, at the same node, from being taken for a re-entry.
    // Each re-entry advances the animation by one tick.
    if (main.playing() && main.frameDepth == depth && main.tree == frame.tree && main.node == frame.instructionIndex) {
        main.time += main.msPerTick;
        --main.ticksLeft;
        if (--main.ticksToReturn < 1) {
            finishMainAnimation(context, me);
            return Exit::True;
        }
        sendMainAnimationEvents(vm, context.thread, frame, MainEventMode::Playing);
        return Exit::Yield;
    }

    const uint16_t list = context.operandByte(6);
    const std::string entry = animationFromList(context, me, list, animationIndexOperand(context));
    const std::string name = list == kTaviToTaviList && !isBlankAnimationEntry(entry)
                                 ? taviToTaviAnimationName(context, me, entry)
                                 : personAnimationName(vm, me, entry);
    const float speed = speedOperand(context);
    AnimationCache& cache = vm.animations;
    const bool known = cache.knows(name);
    if (!known && name != ".") cache.noteMissingStart(name);

    const uint8_t op2 = context.operandByte(2);
    const uint8_t op8 = context.operandByte(8);
    // A failing lookup is tolerated: the id stays 0 and the animation starts anyway.
    int16_t extraId = 0;
    try {
        extraId = static_cast<int16_t>(context.evaluate(context.operandByte(9), context.operandU16(10)));
    } catch (const VMError&) {
    }
    // The old state is kept because its sync instants are needed below. A missing target, an empty
    // list or a zero speed is dealt with before this point, while the running animation is still
    // intact.
    const MainAnimation previous = std::move(main);
    main = MainAnimation{};
    ++me.animation.startCount;
    main.name = name;
    main.mirror = flagOperand(context, 8, 0x01);
    const auto priority = static_cast<int8_t>(context.operandByte(12));
    // Priorities 0 to 3 become 0, 2, 4 and 6; negative ones become 0 and larger ones 6.
    main.priority = priority < 0 ? 0 : priority < 4 ? static_cast<uint8_t>(priority * 2) : 6;
    // A signed percentage: 50 gives 0.5, while 0, a negative value or one above 100 falls back to
    // full weight.
    const float weight = static_cast<float>(static_cast<int8_t>(context.operandByte(13))) / 100.0f;
    main.weight = weight > 0 && weight <= 1 ? weight : 1.0f;
    main.frameDepth = depth;
    main.tree = frame.tree;
    main.node = frame.instructionIndex;
    main.events = cache.events(name);
    main.eventTree = static_cast<int16_t>(context.operandU16(4));
    main.stackObject = frame.stackObject;
    main.duration = cache.durationMs(name);
    main.facing = (op8 & 0x04) ? context.thread.temps[4] * kEighthTurn : 0.0f;
    main.extraId = extraId;
    main.speed = speed;
    main.msPerTick = msPerTick(vm, speed);
    std::tie(main.blendIn, main.blendOut) = blendTimes(main.duration / speed, !(op2 & kNoBlendIn), !(op2 & kNoBlendOut));
    main.speedFactor = (op8 & 0x20) ? 0.0f : 1.0f;

    // Starting where a partner's animation ends keeps the two in step.
    const double now = simulatedMs(vm);
    // A positive offset means the previous animation ends in the future, so the new one starts
    // before its own zero: 60 ms ahead at speed 2 gives time -120, which reaches 0 after exactly
    // 60 ms. Bit 0x08 overrides bit 0x02 when both apply. Gaps above 140 ms either way are
    // ignored.
    double offset = 0;
    if ((op8 & 0x02) && previous.syncFirst != kNoSyncInstant) offset = previous.syncFirst - now;
    if ((op8 & 0x08) && previous.syncSecond != kNoSyncInstant) offset = previous.syncSecond - now;
    if (std::fabs(offset) > 140.0) offset = 0;
    main.time = static_cast<float>(-offset * speed);

    ++vm.animationPlayback.counter;
    // The fixed high bit keeps the token from being 0, the value of an ended animation. The low 8
    // bits of the counter sit above bit 20 and the mirror flag in bit 0: counter 5, mirrored,
    // gives 0x40A00001. Tokens repeat after 256 starts.
    main.token = static_cast<int32_t>(0x40000000u | (vm.animationPlayback.counter & 0xFFu) << 21 | main.mirror);
    frame.animationToken = main.token;

    if (known) {
        // Clock time including the offset: duration 3000 at speed 1.5 with offset 60 gives 2060
        // ms. The return comes earlier by the blend-out, and both counts are at least 1, so the
        // instruction yields at least once.
        const double length = main.duration / speed + offset;
        main.ticksLeft = std::max(1, ticksOf(length, vm.clock.tickRate));
        main.ticksToReturn =
            main.blendOut > 0 ? std::max(1, ticksOf(length - main.blendOut, vm.clock.tickRate)) : main.ticksLeft;
        sendMainAnimationEvents(vm, context.thread, frame, MainEventMode::Playing);
        return Exit::Yield;
    }
    // An unknown animation is over at once: its events go out as End and the primitive returns
    // without yielding. The old sync instants are passed on so that a later animation can still
    // align to them.
    main.syncFirst = previous.syncFirst;
    main.syncSecond = previous.syncSecond;
    const int32_t token = main.token;
    sendMainAnimationEvents(vm, context.thread, frame, MainEventMode::End);
    if (Object* object = vm.objectById(me.id); object && object->animation.main.token == token) {
        MainAnimation& ended = object->animation.main;
        ended.name.clear();
        ended.tree = nullptr;
        ended.token = 0;
    }
    return Exit::True;
}

void installAnimationPrimitives(VM& vm) {
    vm.registerPrimitive(105, animateObject);
    vm.registerPrimitive(106, animateTavi);
    vm.registerPrimitive(107, animateOverlay);
    vm.registerPrimitive(108, animateStop);
    vm.registerPrimitive(112, effectStopStart);
    vm.registerPrimitive(114, assignLocomotionAnimations);
}

}  // namespace qvt::vm
