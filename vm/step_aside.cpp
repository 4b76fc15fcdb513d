/*
 * Fills one routing slot for a blocker, chosen by mode. Mode 0 works from both positions and the
 * asker's facing, and gives no slot when the two are more than 4 apart; the other modes use
 * constants and ignore both objects. The caller's direction is set to 0 in mode 0 and to -1
 * otherwise, and stays untouched when no slot is returned.
 */
#include "vm/step_aside.h"

#include <cmath>

#include "vm/object.h"
#include "vm/walk_map.h"

namespace qvt::vm::routing_internal {

std::optional<SlotEntry> stepAsideSlot(const Object& blocker, const Object& asker, int mode, int& direction) {
    SlotEntry slot;
    slot.type = 3;
    slot.word4 = 1;
    if (mode == 0) {
        if (std::hypot(blocker.x - asker.x, blocker.y - asker.y) > 4.0f) return std::nullopt;
        const int d = asker.data[data::Facing] & 7;
        auto distanceTowards = [&](int dir) {
            const auto [dx, dy] = dirOffset(dir);
            const float length = std::hypot(float(dx), float(dy));
            const float px = asker.x + 0.1f * float(dx) / length, py = asker.y + 0.1f * float(dy) / length;
            return std::hypot(blocker.x - px, blocker.y - py);
        };
        // Two probes 0.1 to either side of the asker show which side the blocker is nearer. With
        // facing 0 and the blocker nearer the direction 2 probe, chosen is 1 and the flags become
        // 0x48202; a tie takes d + 7.
        const int chosen = distanceTowards(d + 2) < distanceTowards(d + 6) ? (d + 1) & 7 : (d + 7) & 7;
        direction = 0;
        slot.flags = 0x48200u | (1u << chosen);
        slot.float14 = 100.0f;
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
