/*
 * Gets a person who blocks a walker's way to move, by queueing an interaction on the blocker. A
 * request first passes a chain of tests that change nothing; then a helper object is made at the
 * blocker's place, given a routing slot of its own and used as the target of the interaction. The
 * walker's route remembers the blocker and the request's id, which stops it from asking the same
 * blocker twice. When the blocker's active interaction is that request, the memory can be wiped
 * again, so both sides must store and compare the id in the same form.
 */
#include "vm/routing/step_aside.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vm/interaction/interaction_table.h"
#include "vm/vm.h"

namespace qvt::vm::routing_internal {

std::optional<SlotEntry> stepAsideSlot(const Object& blocker, const Object& asker, int mode, int& direction) {
    SlotEntry slot;
    slot.type = 3;
    slot.word4 = 1;
    slot.word19 = -1;
    if (mode == 0) {
        if (std::hypot(blocker.x - asker.x, blocker.y - asker.y) > 4.0f) return std::nullopt;
        const int d = asker.data[data::Facing] & 7;
        auto distanceTowards = [&](int dir) {
            const auto [dx, dy] = dirOffset(dir);
            const float length = std::hypot(float(dx), float(dy));
            const float px = asker.x + 0.1f * float(dx) / length, py = asker.y + 0.1f * float(dy) / length;
            return std::hypot(blocker.x - px, blocker.y - py);
        };
        // Probes a point 0.1 to either side of the asker to see which side the blocker is nearer
        // to, then picks the diagonal ahead on that side. An asker facing 0 with the blocker
        // towards 2 gets direction 1; a blocker exactly in line gets 7.
        const int chosen = distanceTowards(d + 2) < distanceTowards(d + 6) ? (d + 1) & 7 : (d + 7) & 7;
        direction = 0;
        slot.flags = 0x48200u | (1u << chosen);
        slot.float14 = 100.0f;
        // The blocker is to end up facing the asker; when no direction comes out of the two
        // positions, -3 is used instead.
        const int towards = dirOfVector(asker.x - blocker.x, asker.y - blocker.y);
        slot.facing = towards >= 0 ? towards : -3;
        slot.minProximity = 0.0625f;
        slot.maxProximity = 0.3f;
        slot.optimalProximity = 0.3f;
        slot.proximityStep = 0.025f;
        return slot;
    }
    direction = -1;
    slot.flags = mode == 2 ? 0x11CA8C6u : 0x14A0C6u;
    slot.float14 = 0.625f;
    slot.facing = -3;
    slot.minProximity = 1.0f;
    slot.maxProximity = 3.0f;
    slot.optimalProximity = mode == 2 ? 6.0f : 1.0f;
    slot.proximityStep = 0.25f;
    return slot;
}

}  // namespace qvt::vm::routing_internal

namespace qvt::vm::routing_internal {

namespace {

// Suspended routes count too, so a walk that was interrupted and started anew does not ask the
// same blocker again.
bool askedBefore(const Object& asker, const Route& route, int16_t blocker) {
    if (route.askedBlocker == blocker) return true;
    for (const Route& suspended : asker.walker.suspendedRoutes) {
        if (suspended.askedBlocker == blocker) return true;
    }
    return false;
}

// Run both before and after the object's init code, because that code may move the object, turn it
// or change its slot. A negative direction leaves the facing alone.
void placeStepAsideObject(VM& vm, Object& object, const Object& blocker, int direction, const SlotEntry& slot) {
    vm.placeObjectAt(object, blocker.x, blocker.y, blocker.level);
    if (direction >= 0) object.data[data::Facing] = int16_t(direction);
    object.walker.slotOverride = slot;
    vm.routing.pendingUses.insert(object.id);
}

}  // namespace

bool hasStepAsideRequest(VM& vm, const Object& person) {
    if (!person.person) return false;
    for (const InteractionEntry& entry : person.person->queue) {
        const Object* target = vm.objectById(entry.targetId);
        if (target && target->guid() == kStepAsideGuid && uint16_t(entry.actionTree) == kStepAsideTree) return true;
    }
    return false;
}

bool askToStepAside(VM& vm, Object& asker, Route& route, Object& blocker) {
    const Object* target = vm.objectById(route.target);
    // Mode 1 is for a blocker within 1.5 of the thing the asker is walking to, where a side step
    // would leave it in the way. In other cases mode 0 applies; mode 2 is never chosen here.
    const int mode = target && target->id != asker.id &&
                             std::hypot(target->x - blocker.x, target->y - blocker.y) <= 1.5f
                         ? 1
                         : 0;
    if (!asker.person || !blocker.person || hasStepAsideRequest(vm, blocker)) return false;
    if (askedBefore(asker, route, blocker.id)) return false;
    // A blocker whose own route has already asked someone is left alone, so two walkers do not
    // keep sending each other aside.
    if (blocker.routeActive && blocker.route && blocker.route->askedBlocker != 0) return false;
    // The blocker must hold a value below the asker's less one, unless bit 2 of its data 159 is
    // set. An asker at 50 has rank 49: a blocker at 48 can be asked, one at 49 cannot. The floor
    // of 1 lets an asker at 0 still ask a blocker at 0. The rank is also the request's priority.
    const int rank = std::max(asker.person->data[33] - 1, 1);
    if (!(blocker.person->data[159] & 2) && blocker.person->data[33] >= rank) return false;
    if (route.steps.size() < 2) return false;
    if (asker.x < 0 || asker.y < 0 || blocker.x < 0 || blocker.y < 0 || asker.level != blocker.level) return false;
    if (std::hypot(asker.x - blocker.x, asker.y - blocker.y) > 4.0f) return false;

    int direction = -1;
    const std::optional<SlotEntry> slot = stepAsideSlot(blocker, asker, mode, direction);
    if (!slot) return false;
    // Taken before the object is made, so the new id is not among the existing ones handed to
    // runInits.
    std::vector<int16_t> existing;
    existing.reserve(vm.objects.size());
    for (const auto& [id, object] : vm.objects) existing.push_back(id);
    Object* made = vm.instantiateByGuid(kStepAsideGuid);
    if (!made) return false;
    const int16_t id = made->id;
    placeStepAsideObject(vm, *made, blocker, direction, *slot);
    vm.runInits(id, existing);
    // Looked up anew by id, since the init code may have removed the object and left the earlier
    // pointer dangling.
    Object* helper = vm.objectById(id);
    if (!helper) return false;
    placeStepAsideObject(vm, *helper, blocker, direction, *slot);

    if (const std::optional<InteractionTableRef> table = vm.interactionTable(*helper)) {
        for (const TtabEntry& entry : table->table->entries) {
            if (entry.actionTree != kStepAsideTree) continue;
            std::optional<InteractionEntry> request = vm.describeInteraction(id, ttaNumber(entry), 35);
            if (!request) continue;
            request->priority = int16_t(rank);
            request->args[0] = asker.id;
            const uint16_t unique = vm.enqueueInteraction(blocker.id, std::move(*request), true);
            if (unique != 0) {
                route.askedBlocker = blocker.id;
                route.askedRequest = int16_t(unique);
                return true;
            }
        }
    }
    // A request that was not queued leaves no helper behind: the walker asks again on a
    // later tick, and each try would otherwise add an object to the lot.
    vm.forgetUsesOf(id);
    vm.scheduleRemoval(id);
    return false;
}

}  // namespace qvt::vm::routing_internal

namespace qvt::vm {

void VM::forgetStepAsideRequests(Object& tavi) {
    if (!tavi.person) return;
    const PersonRecord& record = *tavi.person;
    if (record.activeIndex < 0 || size_t(record.activeIndex) >= record.queue.size()) return;
    // Narrowed to 16 bits just as askToStepAside stores it, so ids above 32767 still compare
    // equal.
    const int16_t unique = int16_t(record.queue[size_t(record.activeIndex)].uniqueId);
    for (int16_t id : persons()) {
        Object* other = objectById(id);
        if (!other || other == &tavi || !other->routeActive || !other->route) continue;
        Route& route = *other->route;
        // The blocker alone is not enough: a walker whose request to the same person is a
        // different one keeps its memory.
        if (route.askedBlocker == tavi.id && route.askedRequest == unique) route.askedBlocker = route.askedRequest = 0;
    }
}

}  // namespace qvt::vm
