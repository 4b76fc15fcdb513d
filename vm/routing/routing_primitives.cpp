// The routing primitives: Find Location For puts an object down near a reference or at one
// of its routing slots, Go To Relative Position and Go To Routing Slot walk a person to a
// place around a target, Snap Into puts an object into a container slot.
#include "vm/routing/routing_primitives.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "res/slot_table.h"
#include "vm/code_library.h"
#include "vm/primitives/primitives.h"
#include "vm/routing/route_follow.h"
#include "vm/routing/routing.h"
#include "vm/primitives/snap.h"
#include "vm/vm.h"
#include "vm/vm_error.h"

namespace qvt::vm {

namespace {

constexpr uint16_t kGlobalSlotInstance = 100;
constexpr uint8_t kScopeParameter = 9;
constexpr uint8_t kScopeLocal = 25;

// A Container of 0 and a ContainerSlot of -1 mean the object is held by nothing. Both must be
// reset together when an object is set on the floor, or it would still count as lying in its old
// container.
void clearUseData(Object& object) {
    if (object.data[data::Container] != 0) object.data[data::Container] = 0;
    if (object.data[data::ContainerSlot] != -1) object.data[data::ContainerSlot] = -1;
}

int16_t leadOf(const Object& object) { return routing_internal::groupLeader(object); }

std::vector<SlotEntry> slotsOf(const SlotTable* table) { return table ? routingSlotsOf(*table) : std::vector<SlotEntry>{}; }

const SlotTable* globalSlots(VM& vm) { return vm.library.slot(kGlobalGroup, kGlobalSlotInstance); }

// A missing object counts as out of the world, so callers can test and bail out in one step. One
// negative coordinate is enough; Find Location For mode 1 writes -1 to both.
bool outOfWorld(const Object* object) { return !object || object->x < 0 || object->y < 0; }

// The bound is checked before the read, so a bad index raises error 8 for a parameter or 51 for a
// local and names the index. The value read is itself a slot index and may be negative, which the
// caller has to check.
int16_t scopedIndex(Context& c, uint8_t scope, uint16_t index, const char* label, size_t count) {
    if (index >= count) throw VMError(scope == kScopeParameter ? 8 : 51, std::string(label) + std::to_string(index));
    return int16_t(c.evaluate(scope, index));
}

}  // namespace

// Positions in this list, not in the whole table, are what scripts call a routing slot number.
// With entry types 3, 0, 3 the number 1 means the third entry.
std::vector<SlotEntry> routingSlotsOf(const SlotTable& table) {
    std::vector<SlotEntry> out;
    for (const SlotEntry& entry : table.entries) {
        if (entry.type == 3) out.push_back(entry);
    }
    return out;
}

SlotEntry routingSlotEntry(VM& vm, Object& target, bool global, int index) {
    // The override is looked at before any table, so an object that was given a slot at run time,
    // as the step-aside object is, needs no slot table of its own. Global lookups and other
    // indexes pass it by.
    if (!global && index == 0 && target.walker.slotOverride) return *target.walker.slotOverride;
    const std::vector<SlotEntry> slots = slotsOf(global ? globalSlots(vm) : objectSlots(vm, target));
    if (index < 0 || size_t(index) >= slots.size()) {
        throw VMError(std::string("Invalid routing slot specified (") + (global ? "global " : "") + "slot " +
                      std::to_string(index) + " of " + std::to_string(slots.size()) + ")");
    }
    return slots[size_t(index)];
}

int nearestAllowedDirection(uint8_t mask, int dir) {
    // Brings any integer into 0 to 7 first: -1 becomes 7 and 9 becomes 1.
    dir = ((dir % 8) + 8) % 8;
    if (mask == 255) return dir;
    // Widens the turn one eighth at a time and tries the higher direction first, so ties go that
    // way. For dir 0, mask 1 gives 1, while mask 3 shuts out 0 and 1 and gives 7. The eight
    // offsets cover the full circle.
    for (int k : {0, 1, -1, 2, -2, 3, -3, 4}) {
        const int d = (dir + k + 8) % 8;
        if (!(mask & (1u << d))) return d;
    }
    return dir;
}

// Works in two passes: the first finds and tests a tile for each member of the group, the second
// moves them. Nothing is changed until all tiles have passed, so callers can try tile after tile
// without undoing anything.
bool placeObjectOnTile(VM& vm, Object& object, TilePos tile, int facing) {
    if (!vm.walkMap) return false;
    const int16_t lead = leadOf(object);
    std::vector<Object*> group;
    for (Object* member : vm.objectTable) {
        if (member && leadOf(*member) == lead) group.push_back(member);
    }
    const TilePos own = tileAt(object.x, object.y, object.level);
    const bool ownInWorld = object.x >= 0 && object.y >= 0;
    std::vector<TilePos> tiles;
    // The group's own lead is handed over as ignored, so a group that shifts by one tile is not
    // stopped by the tiles it still occupies.
    const int16_t ignored[] = {lead};
    for (Object* member : group) {
        TilePos at = tile;
        // Members keep their tile offset from the object: with the object on (5,5), a member on
        // (6,5) and the target (10,8), the member goes to (11,8). When either has no position
        // there is no offset to keep, and the member goes to the target tile itself. Only x and y
        // are shifted, so the whole group ends on the target's level.
        if (ownInWorld && member->x >= 0 && member->y >= 0) {
            const TilePos mine = tileAt(member->x, member->y, member->level);
            at.x += mine.x - own.x;
            at.y += mine.y - own.y;
        }
        if (!vm.walkMap->isWalkable(at) || !vm.tileCanStand(at, ignored)) return false;
        tiles.push_back(at);
    }
    for (size_t i = 0; i < group.size(); ++i) {
        Object& member = *group[i];
        vm.placeObjectAt(member, float(tiles[i].x) + 0.5f, float(tiles[i].y) + 0.5f, tiles[i].level);
        clearUseData(member);
        // A negative facing leaves each member's facing as it was; otherwise all members get the
        // same one.
        if (facing >= 0) member.data[data::Facing] = int16_t(facing);
        // A route planned from the old position no longer fits once the member has moved.
        vm.dropCurrentRoute(member);
    }
    return true;
}

namespace {

// `self` is a lead's id, not the mover's own, so parts of the mover's group standing on the tile
// do not count as others.
bool otherOnTile(VM& vm, TilePos tile, int16_t self) {
    for (int16_t id : vm.objectsOnTile(tile)) {
        const Object* other = vm.objectById(id);
        if (other && leadOf(*other) != self) return true;
    }
    return false;
}

// Searches square rings around the start, nearest first, and stops at the first tile that takes
// the mover's group. The nesting sets the preference: the occupancy pass is outermost, so in mode
// 0 an empty tile in another room is taken before a shared tile in the start's room.
Exit nearReference(VM& vm, Object& mover, const Object& reference, TilePos start, uint8_t mode, uint8_t flags,
                   uint8_t mask, int16_t self) {
    // Flag 0x40 moves the centre of the search one tile ahead of the reference, along its facing.
    if (flags & 0x40) {
        const auto [dx, dy] = dirOffset(reference.data[data::Facing]);
        start.x += dx;
        start.y += dy;
    }
    // Masks 0 and 255 both express no wish, and -1 then makes the placement keep the mover's
    // facing.
    const int facing = mask != 0 && mask != 255 ? nearestAllowedDirection(mask, mover.data[data::Facing]) : -1;
    const uint16_t startRoom = vm.walkMap->roomAt(start);
    // Pass 0 takes only tiles free of other objects, pass 1 also those with others on them, if the
    // placement accepts them. Flag 2 goes straight to pass 1.
    for (int pass = (flags & 2) ? 1 : 0; pass < 2; ++pass) {
        // Round 0 stays in the start tile's room; only mode 0 has a round 1, which drops that
        // limit.
        for (int sub = 0; sub < (mode == 0 ? 2 : 1); ++sub) {
            for (int r = 0; r <= 10; ++r) {
                for (int x = start.x - r; x <= start.x + r; ++x) {
                    for (int y = start.y - r; y <= start.y + r; ++y) {
                        // Keeps only the rim of the square, since the inner tiles were tried at
                        // smaller r. Ring 0 is the start tile, ring 1 its 8 neighbours, and ring
                        // 10 ends a 21 by 21 square.
                        if (std::max(std::abs(x - start.x), std::abs(y - start.y)) != r) continue;
                        const TilePos tile{x, y, start.level};
                        if (!vm.walkMap->contains(tile)) continue;
                        if (sub == 0 && vm.walkMap->roomAt(tile) != startRoom) continue;
                        // Looks at the tile of the mover alone; the tiles of its other group
                        // members are judged only by the placement.
                        if (pass == 0 && otherOnTile(vm, tile, self)) continue;
                        if (placeObjectOnTile(vm, mover, tile, facing)) return Exit::True;
                    }
                }
            }
        }
    }
    return Exit::False;
}

Exit inLine(VM& vm, Object& mover, const Object& reference, TilePos start, uint8_t mode, uint8_t flags, uint8_t mask,
            int16_t self) {
    // Mode 3 searches along the reference's facing, mode 4 along the line a quarter turn from it,
    // which is beside it.
    const int line = (reference.data[data::Facing] + (mode == 4 ? 2 : 0)) & 7;
    const auto [dx, dy] = dirOffset(line);
    const int facing = (line + nearestAllowedDirection(mask, 0)) % 8;
    for (int pass = (flags & 2) ? 1 : 0; pass < 2; ++pass) {
        for (int k = 1; k <= 16; ++k) {
            // At each distance the tile ahead is tried before the one behind. Distances start at
            // 1, so the reference's own tile is never tried.
            for (int sign : {1, -1}) {
                const TilePos tile{start.x + sign * k * dx, start.y + sign * k * dy, reference.level};
                if (pass == 0 && otherOnTile(vm, tile, self)) continue;
                if (placeObjectOnTile(vm, mover, tile, facing)) return Exit::True;
            }
        }
    }
    return Exit::False;
}

// Turns a routing slot of the reference, or of the global table in mode 8, into goals and puts the
// mover on the best one that takes it. The slot number comes from a parameter in mode 5, a local
// in mode 6 and the operand itself in modes 7 and 8.
Exit atRoutingSlot(Context& c, Object& mover, Object& reference, uint8_t mode, uint8_t mask) {
    VM& vm = c.vm;
    const uint16_t literal = c.operandU16(10);
    int index = 0;
    if (mode == 5) {
        index = scopedIndex(c, kScopeParameter, literal, "parameter ", c.frame.params.size());
    } else if (mode == 6) {
        index = scopedIndex(c, kScopeLocal, literal, "local ", c.frame.locals.size());
    } else {
        index = literal;
    }
    const std::vector<SlotEntry> slots = slotsOf(mode == 8 ? globalSlots(vm) : objectSlots(vm, reference));
    if (index < 0 || size_t(index) >= slots.size()) {
        throw VMError(27, "routing slot " + std::to_string(index) + " of " + std::to_string(slots.size()));
    }
    const RouteGoals goals = vm.routeGoals(slots[size_t(index)], reference, true, mover.id);
    std::vector<size_t> order(goals.goals.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorts indexes, lowest score first. The stable sort keeps goals of equal score in the order
    // they were produced, so the result is repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return goals.goals[a].score < goals.goals[b].score; });
    for (size_t k : order) {
        const RouteGoal& goal = goals.goals[k];
        // A goal without a facing gets a drawn one. The draw is made for each such goal tried, so
        // failed attempts also advance the random sequence.
        const int facing = goal.facing >= 0 ? goal.facing : int(vm.random() >> 29);
        if (placeObjectOnTile(vm, mover, goal.tile, nearestAllowedDirection(mask, facing))) return Exit::True;
    }
    return Exit::False;
}

}  // namespace

Exit findLocationFor(Context& c) {
    VM& vm = c.vm;
    const uint8_t mode = c.operandByte(0), local = c.operandByte(1), flags = c.operandByte(2), mask = c.operandByte(3);
    if (mode > 8) throw VMError("Find Location For: mode " + std::to_string(mode) + " not implemented");
    Object* mover = nullptr;
    Object* reference = nullptr;
    // Flag 8 names both objects by scope and index in the operand. Without it the mover is the
    // stack object, and the reference is either the object in a local (flag 1) or the thread's own
    // object. A missing mover is an error in both forms; a missing reference is dealt with further
    // down.
    if (flags & 8) {
        const int16_t moverId = int16_t(c.evaluate(c.operandByte(4), c.operandU16(5)));
        mover = vm.objectById(moverId);
        if (!mover) throw VMError(23, "object " + std::to_string(moverId));
        reference = vm.objectById(int16_t(c.evaluate(c.operandByte(7), c.operandU16(8))));
    } else {
        mover = vm.objectById(c.frame.stackObject);
        if (!mover) throw VMError(21, "Find Location For");
        if (flags & 1) {
            if (local >= c.frame.locals.size()) throw VMError(51, "local " + std::to_string(local));
            reference = vm.objectById(c.frame.locals[local]);
        } else {
            reference = vm.objectById(c.thread.objectId);
        }
    }
    // Takes the mover out of the world instead of placing it. This comes before the reference is
    // tested, so the mode works without one. Only the mover itself is changed, not the rest of its
    // group.
    if (mode == 1) {
        mover->x = mover->y = -1;
        vm.dropCurrentRoute(*mover);
        clearUseData(*mover);
        mover->data[data::RoomNumber] = -1;
        return Exit::True;
    }
    // The line modes treat a missing reference as a script error; the other modes just exit False
    // through the next test.
    if ((mode == 3 || mode == 4) && !reference) throw VMError(61, "Find Location For");
    vm.world();
    if (outOfWorld(reference)) return Exit::False;
    const TilePos start = tileAt(reference->x, reference->y, reference->level);
    const int16_t self = leadOf(*mover);
    if (mode >= 5) return atRoutingSlot(c, *mover, *reference, mode, mask);
    if (mode == 3 || mode == 4) return inLine(vm, *mover, *reference, start, mode, flags, mask, self);
    // Modes 0 and 2 end up here, and only mode 0 may leave the start's room.
    return nearReference(vm, *mover, *reference, start, mode, flags, mask, self);
}

// Describes the wanted place as a routing slot made on the spot and hands it to the same route
// code that table slots use.
Exit goToRelativePosition(Context& c) {
    // The bytes are read as signed, so 0xFF is -1 and 0xFE is -2.
    const int8_t location = int8_t(c.operandByte(2)), direction = int8_t(c.operandByte(3));
    const uint8_t flags = c.operandByte(6);
    if (location < -2 || location > 7 || direction < -2 || direction > 7) {
        throw VMError("Go To Relative Position: location " + std::to_string(location) + "/direction " +
                      std::to_string(direction) + " not implemented");
    }
    const Object* target = c.vm.objectById(c.frame.stackObject);
    if (outOfWorld(target)) return Exit::False;
    SlotEntry entry;
    entry.type = 3;
    // One bit for each direction around the target: location 3 gives 8, and -1 sets all eight.
    // Location -2 sets none and leaves the three proximity fields below at their defaults.
    entry.flags = location == -1 ? 0xFFu : location >= 0 ? (1u << location) : 0u;
    if (location != -2) {
        entry.minProximity = 1.0f;
        entry.maxProximity = location == -1 ? 2.0f : 1.5f;
        entry.optimalProximity = 1.0f;
    }
    entry.facing = direction == -2 ? -2 : direction == -1 ? -3 : direction;
    entry.float14 = 1.0f;
    entry.proximityStep = 1.0f;
    entry.word19 = -1;
    const int16_t targetId = target->id, personId = int16_t(c.thread.objectId);
    VM& vm = c.vm;
    // The goals can be asked for again after this call has returned, so the lambda copies the
    // entry and holds ids, not pointers into the object table. A target that has since gone gives
    // no goals.
    const GoalSource goals = [&vm, entry, targetId, personId] {
        const Object* t = vm.objectById(targetId);
        return t ? vm.routeGoals(entry, *t, true, personId) : RouteGoals{};
    };
    return routePrimitive(c, targetId, goals, !(flags & 2));
}

Exit goToRoutingSlot(Context& c) {
    VM& vm = c.vm;
    const uint16_t number = c.operandU16(0), scope = c.operandU16(2);
    const uint8_t flags = c.operandByte(4);
    if (scope > 2) throw VMError("Go To Routing Slot: slot scope " + std::to_string(scope) + " not implemented");
    Object* target = vm.objectById(c.frame.stackObject);
    if (outOfWorld(target)) return Exit::False;
    // A negative routeSlot means no slot has been picked in this frame. The choice is kept, so a
    // rerun goes on to the same slot even when temp 0 or the parameter has changed meanwhile.
    if (c.frame.routeSlot < 0) {
        if (scope == 0) {
            c.frame.routeSlot = int16_t(c.evaluate(kScopeParameter, number));
        } else if (scope == 1 && (flags & 2)) {
            c.frame.routeSlot = c.thread.temps[0];
        } else {
            c.frame.routeSlot = int16_t(number);
        }
    }
    const int index = c.frame.routeSlot;
    const SlotEntry entry = routingSlotEntry(vm, *target, scope == 2, index);
    static const bool plain = env::isSet("QVT_SLOT_PLAIN");
    // Keeps global and own slot numbers apart: global slot 3 is passed on as 1003, the target's
    // slot 3 as 3. With QVT_SLOT_PLAIN set both are 3; the switch is read once per process.
    const int16_t slotNumber = int16_t(scope == 2 && !plain ? index + 1000 : index);
    const int16_t targetId = target->id, personId = int16_t(c.thread.objectId);
    const bool ignoreTarget = flags & 4;
    const GoalSource goals = [&vm, entry, targetId, personId, ignoreTarget] {
        const Object* t = vm.objectById(targetId);
        RouteGoals out = t ? vm.routeGoals(entry, *t, true, personId) : RouteGoals{};
        // Only ever switches the field on, so a value that routeGoals set itself survives when the
        // flag is absent.
        if (ignoreTarget) out.ignoreTarget = true;
        return out;
    };
    return routePrimitive(c, targetId, goals, !(flags & 1), slotNumber);
}

Exit snapInto(Context& c) {
    VM& vm = c.vm;
    const uint8_t flags = c.operandByte(9);
    if (flags > 7) throw VMError("Snap Into: flags " + hexString(flags) + " not implemented");
    Object& me = c.threadObject();
    // Cleared before anything can fail, so a script that reads it after a success does not see an
    // older failure.
    me.data[data::LastSnapFailure] = 0;
    Object* object = vm.objectById(int16_t(c.evaluate(c.operandByte(0), c.operandU16(1))));
    Object* container = vm.objectById(int16_t(c.evaluate(c.operandByte(3), c.operandU16(4))));
    if (!object || !container) throw VMError(23, "Snap Into");
    const int slot = (flags & 1) ? c.thread.temps[0] : c.operandByte(6);
    // Without a checkSlot service the move counts as allowed.
    const int code = vm.services.checkSlot ? vm.services.checkSlot(vm, *object, *container, slot) : 0;
    if (code == 0) {
        // Flag 2 asks only whether the object would fit; nothing is moved.
        if (flags & 2) return Exit::True;
        // Read before the object is moved, since placing it may change its route. A snap made as
        // part of a portal crossing keeps the route so that the walk can go on; otherwise the
        // route is dropped.
        const bool portalStep = object->route && object->route->portalActive;
        if (vm.services.putInSlot) {
            const int facing = vm.services.putInSlot(vm, *object, *container, slot);
            if (facing >= 0) object->data[data::Facing] = int16_t(facing);
        } else {
            placeInContainer(vm, *object, *container, slot);
        }
        if (!portalStep) vm.dropCurrentRoute(*object);
        return Exit::True;
    }
    // The failure goes to the thread's object, which need not be the one being snapped. Codes are
    // shifted by two: check result 1 is stored as 3.
    me.data[data::LastSnapFailure] = int16_t(code + 2);
    if (env::isSet("QVT_SNAP_FAILS")) {
        std::fprintf(stderr, "t%llu snap into of %d into %d slot %d failed: %d (od 4 %d, od 27 %d, od 28 %d)\n",
                     static_cast<unsigned long long>(vm.clock.tickCount), object->id, container->id, slot, code,
                     object->data[4], object->data[27], container->data[28]);
    }
    return Exit::False;
}

void installRoutingPrimitives(VM& vm) {
    vm.registerPrimitive(16, findLocationFor);
    vm.registerPrimitive(27, goToRelativePosition);
    vm.registerPrimitive(45, goToRoutingSlot);
    vm.registerPrimitive(113, snapInto);
}

}  // namespace qvt::vm
