/*
 * Carries out Reach/Put over several ticks and registers the placement primitives. The first run
 * of an instruction goes through startReach, which checks the operands, works out which object
 * moves where, starts the animation and leaves a PendingReach on the person. Later runs of the
 * same instruction find that record in reachPut, count a tick, let moveAtEvent move the object
 * once when the animation's event is due, and end when its length is used up. Whether a run is a
 * later one is decided by frame depth, tree and instruction index together.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/environment.h"
#include "res/slot_table.h"
#include "vm/primitives/animation_names.h"
#include "vm/primitives/function_search.h"
#include "vm/primitives/primitives.h"
#include "vm/primitives/reach.h"
#include "vm/primitives/snap.h"
#include "vm/vm.h"

namespace qvt::vm {

int reachHeightClass(float height, float distance, bool put) {
    // The low two bits are the height level and the others are flags: a put at height 0.5 and
    // distance 1.0 gives 1 + 4 + 8 = 13, and reachPlaceWord reads 13 & 3 = 1, "tableCoffee".
    const int level = height < 0.4f ? 0 : height < 0.7f ? 1 : height < 0.9f ? 2 : 3;
    return level + (distance > 0.8f ? 4 : 0) + (put ? 8 : 0);
}

const char* reachPlaceWord(int heightClass) {
    static constexpr const char* kWords[] = {"floor", "tableCoffee", "table", "counter"};
    return kWords[heightClass & 3];
}

std::string reachAnimationName(const VM& vm, const Object& person, const std::string& place, bool get) {
    const std::string name = "2o-" + place + (get ? "-get" : "-put");
    std::string prefixed = agePrefix(person) + name;
    // The adult name is returned without being looked up; startReach throws error 113 if the cache
    // lacks that one too.
    return vm.animations.get(prefixed) ? prefixed : "a" + name;
}

namespace {

constexpr int kContainerDepth = 8;

// The reach plays as the person's main animation, for the drawing; the primitive counts
// its ticks itself, so the animation has no token, no event tree and no speed adjustment.
void startReachAnimation(VM& vm, Object& person, const Frame& frame, const PendingReach& reach) {
    ObjectAnimation& state = person.animation;
    MainAnimation main;
    main.name = reach.animation;
    main.duration = vm.animations.durationMs(reach.animation);
    main.ticksLeft = main.ticksToReturn = reach.lengthTicks;
    main.frameDepth = reach.frameCount;
    main.tree = frame.tree;
    main.node = reach.instruction;
    main.msPerTick = static_cast<float>(1000.0 / vm.clock.tickRate);
    // The two sync values are carried over from the animation being replaced; everything else
    // starts fresh.
    main.syncFirst = state.main.syncFirst;
    main.syncSecond = state.main.syncSecond;
    state.main = std::move(main);
    ++state.startCount;
    std::vector<std::string>& names = state.reachAnimationNames;
    // Each name is listed once, however often the reach is played.
    if (std::find(names.begin(), names.end(), reach.animation) == names.end()) names.push_back(reach.animation);
}

// One tick of the reach's animation; at its end the person plays nothing.
void stepReachAnimation(Object& person, const PendingReach& reach, bool ended) {
    MainAnimation& main = person.animation.main;
    // If something else has become the person's main animation since the reach started, it is left
    // alone; the reach goes on counting its own ticks regardless.
    if (main.token != 0 || main.tree != reach.tree || main.node != reach.instruction || main.frameDepth != reach.frameCount) {
        return;
    }
    main.time += main.msPerTick;
    --main.ticksLeft;
    --main.ticksToReturn;
    if (!ended) return;
    // A default MainAnimation is the idle state. As at the start, the sync values survive and
    // startCount goes up.
    MainAnimation idle;
    idle.syncFirst = main.syncFirst;
    idle.syncSecond = main.syncSecond;
    main = std::move(idle);
    ++person.animation.startCount;
}

// The slot's offset turned as the container faces.
ReachPoint slotPoint(VM& vm, const Object& container, int slot, ReachPoint at) {
    const SlotTable* table = objectSlots(vm, container);
    if (!table) return at;
    int index = 0;
    for (const SlotEntry& entry : table->entries) {
        // Only entries of type 0 are counted, since the type test short-circuits before the
        // increment. With types 0, 3, 0, slot 1 is the third entry. A slot that is not found
        // leaves the point unchanged.
        if (entry.type != 0 || index++ != slot) continue;
        // The second modulo makes a negative facing positive: -1 becomes 7.
        const int f = ((container.data[data::Facing] % 8) + 8) % 8;
        // Facing counts in steps of 45 degrees. Facing 0 turns by 90 degrees, so an offset of (1,
        // 0) becomes (0, 1); facing 2 turns by 0 and leaves it as it is. The height is not changed
        // here.
        const double a = (90.0 - 45.0 * f) * std::numbers::pi / 180.0;
        at.x += static_cast<float>(entry.x * std::cos(a) - entry.y * std::sin(a));
        at.y += static_cast<float>(entry.x * std::sin(a) + entry.y * std::cos(a));
        break;
    }
    return at;
}

ReachPoint reachPointAt(VM& vm, const Object& object, int depth) {
    const Object* container = vm.objectById(object.data[data::Container]);
    // Climbs from container to container, adding each one's turned slot offset on the way back, so
    // the height is that of the outermost object reached. The depth limit also ends the recursion
    // if containers hold each other in a circle.
    if (container && container != &object && depth < kContainerDepth) {
        return slotPoint(vm, *container, object.data[data::ContainerSlot], reachPointAt(vm, *container, depth + 1));
    }
    // An altitude of -1000 or below means none is set, which is also what a drop onto the floor
    // writes.
    const float z =
        object.altitude > -1000.0f ? object.altitude : static_cast<float>(levelDifference(object.level, 1)) * 3.0f;
    return {object.x, object.y, z};
}

}  // namespace

ReachPoint objectReachPoint(VM& vm, const Object& object) { return reachPointAt(vm, object, 0); }

namespace {

// Bits of operand byte 9: the target slot comes from temp 0 instead of operand byte 6, the hand
// comes from temp 3, and the height class comes from operand byte 15 instead of being computed.
constexpr uint8_t kSlotFromTemp = 0x1, kHandFromTemp = 0x2, kClassFromOperand = 0x8;

int16_t inHand(VM& vm, const Object& person, int hand) {
    // The hands are the person's container slots 0 and 1; an id of 0 means the hand is empty.
    return vm.objectInContainerSlot(person.id, static_cast<int16_t>(hand));
}

std::string describe(const Object* object) {
    if (!object) return "none, 00000000/00000000";
    char ids[32];
    std::snprintf(ids, sizeof ids, "%08X/%08X", object->group, object->instance);
    return object->name() + ", " + ids;
}

// The first run: the reach is worked out, its animation started, and the thread waits.
Exit startReach(Context& context, Object& person) {
    VM& vm = context.vm;
    const uint8_t mode = context.operandByte(10);
    const uint8_t flags = context.operandByte(9);
    // Mode 0 picks an object up, 1 puts the held one into a slot of another object, and 2 drops it
    // on the floor.
    if (mode > 2) throw VMError("Reach/Put: mode " + std::to_string(mode) + " not implemented");
    const int16_t hand3 = context.thread.temps[3];

    PendingReach reach;
    reach.mode = mode;
    reach.partNames = context.operandU16(11);
    ReachPoint point;
    if (mode == 0) {
        const auto id = static_cast<int16_t>(context.evaluate(context.operandByte(3), context.operandU16(4)));
        const Object* object = vm.objectById(id);
        if (!object) return Exit::False;
        // An object already held succeeds at once, without an animation or a yield. When temp 3
        // names the hand, it has to be in that very hand.
        if (object->data[data::Container] == person.id &&
            (!(flags & kHandFromTemp) || object->data[data::ContainerSlot] == hand3)) {
            return Exit::True;
        }
        int hand = -1;
        // A hand named by temp 3 has to be 0 or 1 and empty, with no fallback to the other.
        // Unnamed, hand 0 is tried before hand 1, and with none free the primitive returns False.
        if (flags & kHandFromTemp) {
            if ((hand3 == 0 || hand3 == 1) && inHand(vm, person, hand3) == 0) hand = hand3;
        } else {
            for (int h : {0, 1}) {
                if (inHand(vm, person, h) == 0) {
                    hand = h;
                    break;
                }
            }
        }
        if (hand < 0) return Exit::False;
        reach.object = id;
        reach.slot = hand;
        point = objectReachPoint(vm, *object);
    } else {
        int hand = -1;
        if (flags & kHandFromTemp) {
            // The mirror of picking up: here the hand must hold something, and what it holds is
            // the object to move.
            if ((hand3 == 0 || hand3 == 1) && inHand(vm, person, hand3) != 0) hand = hand3;
        } else {
            for (int h : {0, 1}) {
                if (inHand(vm, person, h) != 0) {
                    hand = h;
                    break;
                }
            }
        }
        if (hand < 0) return Exit::False;
        reach.object = inHand(vm, person, hand);
        if (mode == 1) {
            const auto id = static_cast<int16_t>(context.evaluate(context.operandByte(3), context.operandU16(4)));
            const Object* target = vm.objectById(id);
            // A missing target is an error here, whereas a missing object in mode 0 only returns
            // False.
            if (!target) throw VMError(106, "");
            const int slot = flags & kSlotFromTemp ? context.thread.temps[0] : context.operandByte(6);
            if (slot < 0 || slot >= target->containerSlotCount) {
                throw VMError(27, "slot " + std::to_string(slot) + " of " + std::to_string(target->containerSlotCount));
            }
            const int16_t occupant = vm.objectInContainerSlot(id, static_cast<int16_t>(slot));
            // A slot taken by another object makes the primitive return False; finding the reached
            // object itself there is no obstacle.
            if (occupant != 0 && occupant != reach.object) return Exit::False;
            reach.target = id;
            reach.slot = slot;
            point = slotPoint(vm, *target, slot, objectReachPoint(vm, *target));
        } else {
            if (person.x < 0 || person.y < 0) throw VMError("Reach/Put: dropping onto the floor while out of world");
            const TilePos own = tileAt(person.x, person.y, person.level);
            const auto [dx, dy] = dirOffset(person.data[data::Facing]);
            const TilePos front{own.x + dx, own.y + dy, own.level};
            const int16_t ignored[] = {reach.object, person.id};
            // The tile in front is used only if it can be stood on, not counting the held object
            // and the person as obstacles. Otherwise, or without a walk map, the object lands on
            // the person's own tile.
            reach.drop = vm.walkMap && vm.tileCanStand(front, ignored) ? front : own;
            const double a = (90.0 - 45.0 * (((person.data[data::Facing] % 8) + 8) % 8)) * std::numbers::pi / 180.0;
            // A point 0.7 tiles ahead at floor height: for facing 0 the angle is 90 degrees, which
            // gives x - 0.7 and the same y. It serves to choose the animation; the object itself
            // lands at reach.drop.
            point = {static_cast<float>(person.x - 0.7 * std::sin(a)), static_cast<float>(person.y + 0.7 * std::cos(a)),
                     static_cast<float>(levelDifference(person.level, 1)) * 3.0f};
        }
    }

    const ReachPoint self = objectReachPoint(vm, person);
    // Measured from the person's own reach point, so the height class is relative to where the
    // person stands, not to the ground level.
    const float height = point.z - self.z;
    const float distance = std::hypot(point.x - self.x, point.y - self.y);
    const bool fromOperand = flags & kClassFromOperand;
    const int heightClass = fromOperand ? context.operandByte(15) : reachHeightClass(height, distance, mode != 0);
    // The target's own reach animation for the class: none is defined until animations load.
    reach.animation = reachAnimationName(vm, person, reachPlaceWord(heightClass), mode == 0);

    static const bool debug = env::isSet("QVT_DEBUG_REACH");
    if (debug) {
        const Object* object = vm.objectById(reach.object);
        const Object* container = object ? vm.objectById(object->data[data::Container]) : nullptr;
        std::fprintf(stderr,
                     "reach: Tavi %d mode %d object %d (%s) in %d (%s) target %d: height %.2f distance %.2f index "
                     "%d%s: %s\n",
                     person.id, mode, reach.object, describe(object).c_str(), container ? container->id : 0,
                     describe(container).c_str(), reach.target, height, distance, heightClass,
                     fromOperand ? " (operand)" : "", reach.animation.c_str());
    }

    const std::optional<double> seconds = vm.animations.get(reach.animation);
    if (!seconds) throw VMError(113, reach.animation);
    const std::optional<double> event = vm.animations.eventTime(reach.animation, "event=0");
    if (!event) throw VMError(110, reach.animation);
    const double rate = vm.clock.tickRate;
    // The length is in seconds and rounded up to whole ticks. The small subtraction stops a
    // product a hair above a whole number from costing another tick: 30.0000001 gives 30, not 31.
    // At least one tick is kept.
    reach.lengthTicks = std::max(1, static_cast<int32_t>(std::ceil(*seconds * rate - 0.000001)));
    // The event time is in milliseconds and rounded to the nearest tick: 500 ms at 30 ticks a
    // second is tick 15.
    reach.eventTick = static_cast<int32_t>(std::lround(*event / 1000.0 * rate));
    // These three identify the instruction, and reachPut compares them to tell a later run from a
    // new reach.
    reach.frameCount = context.thread.frames.size();
    reach.tree = context.frame.tree;
    reach.instruction = context.frame.instructionIndex;

    // Must come before the next line, which moves `reach` away.
    startReachAnimation(vm, person, context.frame, reach);
    person.person->reach = std::move(reach);
    return Exit::Yield;
}

// The reach's event: the object goes into the hand, into the target's slot or onto the
// floor.
void moveAtEvent(VM& vm, Object& person, const PendingReach& reach) {
    Object* object = vm.objectById(reach.object);
    // An object that has gone since the start is not moved, but the animation still plays to its
    // end.
    if (!object) return;
    switch (reach.mode) {
        case 0:
            if (object->data[data::Container] != person.id) putIntoContainer(vm, *object, person, reach.slot);
            break;
        case 1:
            if (const Object* target = vm.objectById(reach.target)) putIntoContainer(vm, *object, *target, reach.slot);
            break;
        default:
            object->data[data::Container] = 0;
            object->data[data::ContainerSlot] = -1;
            // Tile coordinates are whole numbers, so half a tile is added to land in the middle:
            // tile 12 becomes 12.5.
            object->x = static_cast<float>(reach.drop.x) + 0.5f;
            object->y = static_cast<float>(reach.drop.y) + 0.5f;
            object->level = reach.drop.level;
            // Marks the altitude as unset, so that reachPointAt uses the floor height of the
            // level.
            object->altitude = -1000.0f;
            object->data[data::Facing] = person.data[data::Facing];
            if (vm.walkMap) object->data[data::RoomNumber] = static_cast<int16_t>(vm.walkMap->roomAt(reach.drop));
            break;
    }
    object->reachPartNames = reach.partNames;
}

Exit reachPut(Context& context) {
    Object& person = context.threadObject();
    if (!person.isPerson()) throw VMError(105, "");
    std::optional<PendingReach>& pending = person.person->reach;
    const bool same = pending && pending->frameCount == context.thread.frames.size() &&
                      pending->tree == context.frame.tree && pending->instruction == context.frame.instructionIndex;
    // A record left by a different instruction does not count as this one's; startReach runs, and
    // its new record replaces the old one if the reach starts.
    if (!same) return startReach(context, person);

    PendingReach& reach = *pending;
    // The starting run is not counted. With a length of 30 and the event at tick 15, the 15th
    // later run moves the object and the 30th returns True.
    ++reach.counter;
    // At the event, and at the latest in the run that ends: an event past the end, or at
    // 0 ms, still moves the object.
    if (!reach.done && (reach.counter >= reach.eventTick || reach.counter >= reach.lengthTicks)) {
        // Set before the move so that the remaining ticks, which also satisfy the condition, do
        // not repeat it.
        reach.done = true;
        moveAtEvent(context.vm, person, reach);
    }
    stepReachAnimation(person, reach, reach.counter >= reach.lengthTicks);
    if (reach.counter < reach.lengthTicks) return Exit::Yield;
    // Destroys what `reach` refers to, so it has to stay after the last use of it.
    pending.reset();
    return Exit::True;
}

}  // namespace

void installPlacementPrimitives(VM& vm) {
    vm.registerPrimitive(46, snap);
    vm.registerPrimitive(14, findBestObjectForFunction);
    vm.registerPrimitive(20, runFunctionalTree);
    // reachPut has internal linkage, so it has to be registered from this file.
    vm.registerPrimitive(116, reachPut);
}

}  // namespace qvt::vm
