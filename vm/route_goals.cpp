#include "vm/route_goals.h"

#include <cmath>
#include <cstdio>

#include "platform/environment.h"
#include "res/slot_table.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// The angle of direction d: direction 2 is the model frame's own (no turn), each step a
// quarter of a right angle, as the footprints turn.
double angleOf(int direction) { return (2 - direction) * 45.0 * kDegrees; }

}  // namespace

RouteGoals VM::routeGoals(const SlotEntry& entry, const Object& target, bool check, int16_t personId) {
    static const bool debugSitGoals = env::isSet("QVT_DEBUG_SIT_GOALS");
    RouteGoals out;
    out.level = target.level;
    if (!walkMap || target.x < 0 || target.y < 0) return out;

    float cx = target.x;
    float cy = target.y;
    if (entry.flags & kSlotGroupCentre) {
        const int16_t group = target.data[data::MultiTileLead] != 0 ? target.data[data::MultiTileLead] : target.id;
        float sx = 0, sy = 0;
        int parts = 0;
        for (size_t i = 0; i < objectTable.size(); ++i) {
            const Object* part = objectTable[i];
            if (!part || part->x < 0 || part->y < 0) continue;
            const int16_t partGroup = part->data[data::MultiTileLead] != 0 ? part->data[data::MultiTileLead] : part->id;
            if (partGroup != group) continue;
            sx += part->x;
            sy += part->y;
            ++parts;
        }
        if (parts > 0) {
            cx = sx / static_cast<float>(parts);
            cy = sy / static_cast<float>(parts);
        }
    }
    const int targetFacing = ((target.data[data::Facing] % 8) + 8) % 8;
    const double turn = angleOf(targetFacing) - angleOf(2);
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    // Reduced first: the slot's word may hold any 32-bit value.
    const int facing = entry.facing >= 0 ? (entry.facing % 8 + targetFacing + 6) % 8 : -1;
    const TilePos origin{tileCoordinate(cx), tileCoordinate(cy), target.level};

    auto consider = [&](float x, float y, float cost) {
        float penalty = 0;
        const TilePos tile{tileCoordinate(x), tileCoordinate(y), target.level};
        if (check) {
            if (evaluateGoal(&target, origin, x, y, target.level, false, personId, penalty) != 7) return false;
        } else if (!walkMap->contains(tile)) {
            return false;
        }
        out.goals.push_back({tile, x, y, cost + penalty, facing});
        return true;
    };

    const bool cone = entry.facing >= 0 && entry.maxProximity > 0;
    const bool rings = entry.facing < 0 && entry.maxProximity > 0 && (entry.flags & 0xFF) != 0;
    // The slot's own point, turned with the target; a slot whose distances keep its goals
    // away from the target (a step aside) must not offer the point it is meant to leave.
    if (!((cone || rings) && entry.minProximity > 0)) {
        consider(static_cast<float>(cx + entry.x * c - entry.y * s), static_cast<float>(cy + entry.x * s + entry.y * c), 0);
    }

    // Sit goals: a cone of 22.5 degrees on each side of the slot's facing, from the least to
    // the greatest proximity, costing their distance from the best one.
    if (cone) {
        const float far = std::min(entry.maxProximity, 32.0f);
        const float step = std::max(entry.proximityStep, 0.0625f);
        // The person stands where it faces the slot's direction toward the target: on the
        // far side of that direction's vector (dirOffset's angle is 180 - 45 d degrees).
        const double base = (180.0 - 45.0 * facing + 180.0) * kDegrees;
        for (float r = std::max(entry.minProximity, 0.0f); r <= far + 1e-4f; r += step) {
            for (const double spread : {0.0, -22.5, 22.5}) {
                const double a = base + spread * kDegrees;
                const float x = static_cast<float>(cx + r * std::cos(a));
                const float y = static_cast<float>(cy + r * std::sin(a));
                const bool kept = consider(x, y, std::abs(r - entry.optimalProximity));
                if (debugSitGoals) {
                    std::fprintf(stderr, "t%llu sit goal of %d for %d: (%.3f, %.3f) r %.3f spread %.1f %s\n",
                                 static_cast<unsigned long long>(clock.tickCount), target.id, personId,
                                 static_cast<double>(x), static_cast<double>(y), static_cast<double>(r), spread,
                                 kept ? "kept" : "refused");
                }
            }
        }
    }
    // A slot without a facing of its own (a relative position, a step aside): rings around
    // the target in the directions its low flag byte allows, turned with the target.
    if (rings) {
        const float far = std::min(entry.maxProximity, 32.0f);
        const float step = std::max(entry.proximityStep, 0.0625f);
        for (float r = std::max(entry.minProximity, 0.0f); r <= far + 1e-4f; r += step) {
            for (int d = 0; d < 8; ++d) {
                if (!(entry.flags & (1u << d))) continue;
                const auto [dx, dy] = dirOffset(d + targetFacing - 2 + 8);
                const float length = std::hypot(float(dx), float(dy));
                consider(cx + r * float(dx) / length, cy + r * float(dy) / length, std::abs(r - entry.optimalProximity));
            }
        }
    }
    out.firstOnTargetTile = !out.goals.empty() && out.goals.front().tile == origin;
    return out;
}

}  // namespace qvt::vm
