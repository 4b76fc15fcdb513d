#include "app/lot/frame_inputs.h"

#include <algorithm>
#include <cmath>

namespace qvt {

ShadowEntry taviShadow(const LotSceneModels& scene, int lowestLevel, int highestLevel, int instance,
                       const simd_float3& position, float heading, const simd_float4& sunDirection,
                       const simd_float4& shadowColour) {
    int best = lowestLevel;
    float bestDistance = INFINITY;
    for (int level = lowestLevel; level <= highestLevel; ++level) {
        const float distance = std::fabs(scene.floorHeight(level, position.x, position.y) - position.z);
        if (distance < bestDistance) {
            best = level;
            bestDistance = distance;
        }
    }
    ShadowEntry entry;
    entry.instance = instance;
    entry.position = position;
    entry.heading = heading;
    entry.level = best;
    entry.outdoors = scene.isOutdoorRoom(scene.roomAt(best, position.x, position.y));
    entry.direction = entry.outdoors ? sunDirection : simd_float4{0, 0, -1, 0};
    entry.colour = shadowColour;
    return entry;
}

SoundListener lotSoundListener(const simd_float4& target, const simd_float4& eye, float zoomValue) {
    SoundListener listener;
    listener.x = target.x;
    listener.y = target.y;
    listener.z = std::max(target.z - 1, 0.0f);
    listener.dx = target.y - eye.y;
    listener.dy = eye.x - target.x;
    listener.zoom = std::clamp(zoomValue / 5, 0.0f, 1.0f);
    return listener;
}

}  // namespace qvt
