/*
 * Places objects at once, either in a container's slot or at a point in the world. snap first
 * works out a place from the slot scope, then tests it, and changes the mover's position only when
 * the tests have passed and the call is not test-only. Failed tests go through one helper that
 * stores a result number and returns False, while bad operands throw. Objects other than persons
 * take the rest of their multi-tile group along, which needs the position and facing from before
 * the move.
 */
#include "vm/primitives/snap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

#include "platform/environment.h"
#include "res/slot_table.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {

const SlotTable* objectSlots(VM& vm, const Object& object) {
    if (!object.definition) return nullptr;
    return vm.library.slot(object.group, object.definitionWord(18));
}

void placeInContainer(VM& vm, Object& object, const Object& container, int slot) {
    object.data[data::Container] = container.id;
    object.data[data::ContainerSlot] = static_cast<int16_t>(slot);
    // Container id 0 stands for no container, which is also what snap writes when it puts an
    // object into the world, so only a nonzero id is entered in the set.
    if (container.id != 0) vm.containedObjects.insert(object.id);
    object.x = container.x;
    object.y = container.y;
    object.level = container.level;
    object.altitude = container.altitude;
    object.position5 = container.position5;
    object.data[data::RoomNumber] = container.data[data::RoomNumber];
    object.data[data::Facing] = container.data[data::Facing];
}

// The result tells whether there was a route to drop; putIntoContainer picks its return value by
// it.
bool VM::dropCurrentRoute(Object& object) {
    if (!object.route) return false;
    object.route.reset();
    object.routeActive = false;
    return true;
}

int putIntoContainer(VM& vm, Object& object, const Object& container, int slot) {
    placeInContainer(vm, object, container, slot);
    return vm.dropCurrentRoute(object) ? 0 : object.data[data::Facing];
}

void collectSnapBlockers(VM& vm, float x, float y, int level, const Object& mover, std::vector<int16_t>& ignored) {
    const int tx = tileCoordinate(x);
    const int ty = tileCoordinate(y);
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int16_t id : vm.objectsOnTile({tx + dx, ty + dy, level})) {
                const Object* object = vm.objectById(id);
                // Repeats are not filtered out: when scan mode calls this for goals close
                // together, their nine-tile squares overlap and an id can be added more than once.
                if (object && object->plannerBlocking() && vm.mayIntersect(mover, *object)) ignored.push_back(id);
            }
        }
    }
}

bool nearWall(const WalkMap& map, float x, float y, int level, float margin) {
    const TilePos tile = tileAt(x, y, level);
    // A point off the map counts as near no wall; callers test for the map themselves.
    if (!map.contains(tile)) return false;
    const float fx = x - static_cast<float>(tile.x);
    const float fy = y - static_cast<float>(tile.y);
    // Each edge pairs the step to the neighbouring tile with the point's distance from that edge.
    // At (5.2, 7.5) with margin 0.3 only the edge towards x - 1, 0.2 away, is close enough for its
    // wall to be looked up.
    const struct {
        int dx, dy;
        float distance;
    } edges[] = {{0, -1, fy}, {-1, 0, fx}, {0, 1, 1 - fy}, {1, 0, 1 - fx}};
    for (const auto& edge : edges) {
        if (edge.distance < margin && map.wallBetween(tile, edge.dx, edge.dy)) return true;
    }
    const int diagonal = map.diagonalWallFlags(tile);
    // The diagonals are the lines fx + fy = 1 and fx = fy, and dividing by root 2 turns the
    // difference into a perpendicular distance. For fx 0.2 and fy 0.5 both are 0.3 / 1.414, about
    // 0.21.
    const float root2 = std::numbers::sqrt2_v<float>;
    if ((diagonal & 0x10) && std::abs(fy - (1 - fx)) / root2 < margin) return true;
    if ((diagonal & 0x20) && std::abs(fy - fx) / root2 < margin) return true;
    return false;
}

namespace {

// Tested in the flag word of the operand, at bytes 4-5.
constexpr uint16_t kSoft = 0x2, kSlotFromTemp = 0x8, kTestOnly = 0x10;
// Tested in the flags of the slot entry, whereas kPlacedByBone is tested in its placement field.
constexpr uint32_t kSkipMapTests = 0x800, kFacingFromGoals = 0x1000, kSkipLineTest = 0x80000;
constexpr uint32_t kPlacedByBone = 0x20000;
// Both are lengths in tiles.
constexpr float kPersonSpacing = 0.283f, kWallMargin = 0.3f;

// A negative coordinate marks an object that has no place in the world.
bool inWorld(const Object& object) { return object.x >= 0 && object.y >= 0; }

// The slot mode 2 works with, as it reads no table. Its flags hold none of the bits tested here,
// so the mover keeps its facing.
SlotEntry frontSlot() {
    SlotEntry slot;
    slot.type = 3;
    slot.flags = 1;
    slot.minProximity = slot.maxProximity = slot.optimalProximity = 1.0f;
    slot.word18 = -2;
    slot.word19 = -1;
    return slot;
}

struct Snap {
    Context& context;
    VM& vm;
    Object& mover;
    Object& target;
    uint16_t slotBytes;
    uint16_t mode;
    uint16_t flags;

    // Stores code + 2, so 2, 8 and 12 become 4, 10 and 14. Only a 12 that the caller calls soft,
    // with kSoft set in the operand, is stored as 1 instead.
    Exit failed(int code, bool soft) {
        static const bool report = env::isSet("QVT_SNAP_FAILS");
        if (report) {
            std::fprintf(stderr, "t%llu snap of %d to %d at (%.2f, %.2f, %d) (mode %u slot %u flags %X) failed: %d\n",
                         static_cast<unsigned long long>(vm.clock.tickCount), mover.id, context.frame.stackObject,
                         double(target.x), double(target.y), int(target.level), mode, slotBytes, flags, code);
        }
        mover.data[data::LastSnapFailure] = static_cast<int16_t>(code == 12 && soft && (flags & kSoft) ? 1 : code + 2);
        return Exit::False;
    }
};

// Turns the parts of the mover's group with it about its old position.
void moveGroupWith(VM& vm, const Object& mover, float oldX, float oldY, int oldFacing) {
    // An object without a lead is its own lead, so the lead part and the others arrive at the same
    // id.
    const int16_t lead = mover.data[data::MultiTileLead] != 0 ? mover.data[data::MultiTileLead] : mover.id;
    if (lead == 0) return;
    // The remainder of a negative number is negative in C++, hence the second step: from facing 7
    // to 1 the difference is -6, which becomes a turn of 2.
    const int turn = (((mover.data[data::Facing] - oldFacing) % 8) + 8) % 8;
    const double angle = -turn * 45.0 * std::numbers::pi / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (const Object* entry : vm.objectTable) {
        if (!entry || entry == &mover || entry->isPerson() || !inWorld(*entry)) continue;
        const int16_t partLead = entry->data[data::MultiTileLead] != 0 ? entry->data[data::MultiTileLead] : entry->id;
        if (partLead != lead) continue;
        Object& part = *vm.objectById(entry->id);
        const double dx = part.x - oldX;
        const double dy = part.y - oldY;
        // Offsets are taken from the mover's old position and added to its new one, so the group
        // keeps its shape. A turn of 2 is -90 degrees and carries a part from offset (1, 0) to (0,
        // -1).
        part.x = static_cast<float>(c * dx - s * dy + mover.x);
        part.y = static_cast<float>(c * dy + s * dx + mover.y);
        part.level = mover.level;
        part.data[data::Facing] = static_cast<int16_t>((((part.data[data::Facing] + turn) % 8) + 8) % 8);
        if (vm.walkMap) {
            part.data[data::RoomNumber] = static_cast<int16_t>(vm.walkMap->roomAt(tileAt(part.x, part.y, part.level)));
        }
    }
}

}  // namespace

Exit snap(Context& context) {
    // The environment switches are read once, on the first call.
    static const bool scan = env::isSet("QVT_SNAP_SCAN");
    static const bool targetFree = env::isSet("QVT_SNAP_TARGET_FREE");
    static const bool tileFootprints = env::isSet("QVT_TILE_FOOTPRINTS");
    static const bool reportFails = env::isSet("QVT_SNAP_FAILS");
    static const bool debug = env::isSet("QVT_DEBUG_SNAP");
    VM& vm = context.vm;
    Object* targetObject = vm.objectById(context.frame.stackObject);
    if (!targetObject) throw VMError(21, "Snap");
    const uint16_t mode = context.operandU16(2);
    if (mode > 4) throw VMError("Snap: slot scope " + std::to_string(mode) + " not implemented");
    Snap s{context, vm, context.threadObject(), *targetObject, context.operandU16(0), mode, context.operandU16(4)};
    Object& mover = s.mover;
    Object& target = s.target;

    if (mode == 1) {
        // The mover already being in the slot counts as free. This mode ends here, before any test
        // of the map.
        const int16_t held = vm.objectInContainerSlot(target.id, 0);
        if (held != 0 && held != mover.id) return s.failed(12, true);
        if (!(s.flags & kTestOnly)) putIntoContainer(vm, mover, target, 0);
        return Exit::True;
    }

    SlotEntry slot = frontSlot();
    if (mode != 2) {
        int number = static_cast<int16_t>(s.slotBytes);
        if (s.flags & kSlotFromTemp) {
            number = context.thread.temps[0];
        } else if (mode == 0) {
            // In mode 0 the operand's first word is data to evaluate; modes 3 and 4 take it as the
            // slot number itself. kSlotFromTemp overrides both.
            number = static_cast<int16_t>(context.evaluate(9, s.slotBytes));
        }
        const SlotTable* table = mode == 4 ? vm.library.slot(kGlobalGroup, 100) : objectSlots(vm, target);
        std::optional<SlotEntry> found;
        if (table && number >= 0) {
            int routing = 0;
            for (const SlotEntry& entry : table->entries) {
                // Only entries of type 3 are counted. With types 0, 3, 1, 3, number 1 finds the
                // last entry.
                if (entry.type == 3 && routing++ == number) {
                    found = entry;
                    break;
                }
            }
        }
        if (!found) throw VMError(27, "routing slot " + std::to_string(number));
        slot = *found;
    }
    // Comes after the slot lookup, so a bad slot number throws even when the target has no place
    // in the world.
    if (!inWorld(target)) return s.failed(12, true);

    float px = target.x;
    float py = target.y;
    int level = target.level;
    // Stays -1 unless a goal supplies a facing; the mover then keeps its own.
    int facing = -1;
    RouteGoals goals;
    if (scan || (slot.placement & kPlacedByBone) || (slot.flags & kFacingFromGoals)) {
        goals = vm.routeGoals(slot, target, false, mover.id);
    }
    if (!scan) {
        if (mode == 2) {
            const auto [dx, dy] = dirOffset(target.data[data::Facing]);
            px += static_cast<float>(dx);
            py += static_cast<float>(dy);
        } else if (slot.placement & kPlacedByBone) {
            // Without goals the place remains the target's own position.
            if (!goals.goals.empty()) {
                px = goals.goals.front().x;
                py = goals.goals.front().y;
                level = goals.level;
                facing = goals.goals.front().facing;
            }
        } else if ((slot.flags & kFacingFromGoals) && !goals.goals.empty()) {
            px = goals.goals.front().x;
            py = goals.goals.front().y;
            facing = goals.goals.front().facing;
        } else {
            // Turns the slot's offset by the target's facing: offset (1, 0) adds (0, 1) at facing
            // 0 and (1, 0) at facing 2.
            const int f = ((target.data[data::Facing] % 8) + 8) % 8;
            const double a = (90.0 - 45.0 * f) * std::numbers::pi / 180.0;
            px += static_cast<float>(slot.x * std::cos(a) - slot.y * std::sin(a));
            py += static_cast<float>(slot.x * std::sin(a) + slot.y * std::cos(a));
        }
    }

    std::vector<int16_t> ignored{mover.id};
    if (scan || targetFree) ignored.push_back(target.id);
    // Captures the list by reference, so blockers collected further down count as ignored too.
    auto freeAt = [&](float x, float y, int atLevel) {
        return tileFootprints ? vm.tileCanStand(tileAt(x, y, atLevel), ignored) : vm.canStandAt(x, y, atLevel, ignored);
    };
    const WalkMap* map = vm.walkMap ? &*vm.walkMap : nullptr;
    const bool sameLevel = inWorld(mover) && mover.level == level;

    if (scan) {
        // Blockers around all goals are gathered before any goal is tested, so each is judged
        // against the same list.
        for (const RouteGoal& goal : goals.goals) collectSnapBlockers(vm, goal.x, goal.y, goals.level, mover, ignored);
        const RouteGoal* chosen = nullptr;
        // Chooses the failure: goals that all lie off the map give code 2, otherwise it is a soft
        // 12. Without a map, goals are not tested and the lowest score wins, the earlier one on a
        // tie.
        bool someInMap = !map || goals.goals.empty();
        for (const RouteGoal& goal : goals.goals) {
            if (map && map->contains(tileAt(goal.x, goal.y, goals.level))) someInMap = true;
            if (map && !freeAt(goal.x, goal.y, goals.level)) continue;
            if (!chosen || goal.score < chosen->score) chosen = &goal;
        }
        if (!chosen) return s.failed(someInMap ? 12 : 2, someInMap);
        px = chosen->x;
        py = chosen->y;
        level = goals.level;
        facing = chosen->facing;
    } else if (map) {
        if (reportFails) {
            std::fprintf(stderr,
                         "t%llu snap of %d to %d: place (%.2f, %.2f, %d)%s, slot offset (%.2f, %.2f) flags %X/%X\n",
                         static_cast<unsigned long long>(vm.clock.tickCount), mover.id, target.id, px, py, level,
                         (slot.placement & kPlacedByBone) ? " (bone)" : "", slot.x, slot.y, slot.flags, slot.placement);
        }
        collectSnapBlockers(vm, px, py, level, mover, ignored);
        const TilePos place = tileAt(px, py, level);
        if (mover.isPerson() && !(mover.person->data[person::Flags] & 0x4) &&
            nearWall(*map, px, py, level, kWallMargin)) {
            return s.failed(8, false);
        }
        // Rooms are compared only when the mover stands in the world on the same level.
        if (mode == 2 || !(slot.flags & kSkipMapTests)) {
            if (!map->contains(place)) return s.failed(2, false);
            const TilePos own = tileAt(mover.x, mover.y, mover.level);
            if (sameLevel && map->contains(own) && map->roomAt(own) != map->roomAt(place)) return s.failed(2, false);
        }
        if ((mode == 2 || !(slot.flags & kSkipLineTest)) && sameLevel &&
            !map->clearLine(tileAt(mover.x, mover.y, mover.level), place)) {
            return s.failed(8, false);
        }
        // Still needed for slots whose flags skipped the map tests above.
        if (!map->contains(place)) return s.failed(2, false);
        if (!freeAt(px, py, level)) return s.failed(12, false);
        if (mover.isPerson()) {
            const std::vector<int16_t> persons = vm.persons();
            for (int16_t id : persons) {
                const Object* other = vm.objectById(id);
                if (!other || other == &mover || !inWorld(*other) || other->data[data::Container] != 0 ||
                    other->level != level) {
                    continue;
                }
                // Offsets of 0.2 in both directions are about 0.2828 apart, just too close. Either
                // person's 0x14 flags, or a pair that may intersect, waive the spacing.
                if (std::hypot(other->x - px, other->y - py) >= kPersonSpacing) continue;
                if ((mover.data[data::Flags] & 0x14) || (other->data[data::Flags] & 0x14)) continue;
                if (vm.mayIntersect(mover, *other)) continue;
                return s.failed(12, true);
            }
        }
    }

    // Up to here a success has changed nothing on the mover.
    if (s.flags & kTestOnly) return Exit::True;

    // Saved before the fields are overwritten, since moveGroupWith needs them.
    const bool wasInWorld = inWorld(mover);
    const float oldX = mover.x;
    const float oldY = mover.y;
    const int oldFacing = mover.data[data::Facing];
    mover.data[data::Container] = 0;
    mover.data[data::ContainerSlot] = -1;
    vm.dropCurrentRoute(mover);
    mover.x = px;
    mover.y = py;
    mover.level = level;
    mover.altitude = -1000.0f;
    mover.position5 = 0;
    // A goal's facing is used only with this slot flag; a bone slot without it moves the mover but
    // does not turn it.
    if (facing >= 0 && (slot.flags & kFacingFromGoals)) mover.data[data::Facing] = static_cast<int16_t>(facing);
    if (debug) {
        std::fprintf(stderr, "t%llu snap of %d to %d (mode %u slot %u flags %X) at (%.2f, %.2f) dir %d -> %d\n",
                     static_cast<unsigned long long>(vm.clock.tickCount), mover.id, target.id, mode, s.slotBytes,
                     s.flags, double(mover.x), double(mover.y), oldFacing, mover.data[data::Facing]);
    }
    // Must follow the new position and facing, from which the turn is computed. A mover that was
    // not in the world has no old position to measure the parts from.
    if (!mover.isPerson() && wasInWorld) moveGroupWith(vm, mover, oldX, oldY, oldFacing);
    if (map) mover.data[data::RoomNumber] = static_cast<int16_t>(map->roomAt(tileAt(mover.x, mover.y, mover.level)));
    return Exit::True;
}

}  // namespace qvt::vm
