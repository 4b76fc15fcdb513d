/*
 * Decides once a frame for each registered door whether it opens, closes or stays, from the Tavis'
 * distances and their routes. The state kept per door makes each change play its animation once.
 * Placement and animation go through the two callbacks; a door without a placement is passed over
 * for that frame.
 */
#include "lot/view/lot_doors.h"

#include <cmath>
#include <cstdio>

#include "platform/environment.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr float kOpenWithin = 0.9f;
constexpr float kCloseBeyond = 1.3f;

// Some person follows a route whose next step passes through the door.
bool routedThrough(const vm::VM& vm, int16_t door) {
    for (const auto& [id, object] : vm.objects) {
        if (!object->isPerson() || !object->routeActive || !object->route || object->route->steps.empty()) continue;
        if (object->route->steps.front().portalObject == door) return true;
    }
    return false;
}

}  // namespace

void LotDoors::update(const vm::VM& vm, const std::vector<simd_float3>& taviPositions, double time) {
    const bool debug = env::isSet("QVT_DEBUG_VM");
    for (auto& [id, door] : doors_) {
        if (const vm::Object* object = vm.objectById(id)) {
            // The first frame that finds the object records its start count. The recorded value is
            // not refreshed, so once the count has moved the door is skipped for as long as the
            // two differ.
            if (!door.watching) {
                door.watchValue = object->animation.startCount;
                door.watching = true;
            }
            if (object->animation.startCount != door.watchValue) continue;
        }
        if (!placementOf) continue;
        const std::optional<Xform> at = placementOf(id);
        if (!at) continue;
        // Distances are taken from half a unit along the door's own -y: an unturned door at (5, 5,
        // 0) is measured from (5, 4.5, 0).
        const simd_float3 offset = Quat::rotate(at->rotation, {0, -0.5f, 0});
        const simd_float3 centre{at->translation.x + offset.x, at->translation.y + offset.y,
                                 at->translation.z + offset.z};
        const simd_float3 axis = Quat::rotate(at->rotation, {0, 1, 0});
        float nearest = 1e9f;
        float side = 0;
        for (const simd_float3& p : taviPositions) {
            const float dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
            const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (distance < nearest) {
                nearest = distance;
                side = axis.x * dx + axis.y * dy;
            }
        }
        const bool routing = routedThrough(vm, id);
        if (!door.open && (nearest < kOpenWithin || routing)) {
            door.open = true;
            // For that door a Tavi at y 5.2 gives side 0.7 and "CW", one at y 4 gives -0.5 and
            // "CCW".
            door.direction = side >= 0 ? "CW" : "CCW";
            if (playAnimation) playAnimation(id, "o-door-open-" + door.direction, time);
            if (debug) std::fprintf(stderr, "quolvet: door %d opens (%s)\n", id, door.direction.c_str());
        } else if (door.open && nearest > kCloseBeyond && !routing) {
            // A Tavi routing through from afar keeps it open, or it would flip every frame.
            door.open = false;
            // The closing animation bears the opposite turn: a door opened "CW" plays
            // "o-door-close-CCW".
            const std::string opposite = door.direction == "CW" ? "CCW" : "CW";
            if (playAnimation) playAnimation(id, "o-door-close-" + opposite, time);
            if (debug) std::fprintf(stderr, "quolvet: door %d closes (%s)\n", id, door.direction.c_str());
        }
    }
}

size_t LotDoors::openCount() const {
    size_t open = 0;
    for (const auto& [id, door] : doors_) open += door.open ? 1 : 0;
    return open;
}

}  // namespace qvt
