/*
 * Derives a body's shadow entry and the sound listener from positions and the camera, keeping
 * nothing between calls. For a shadow, the height picks a level, and the room on that level
 * decides the light's direction.
 */
#include "app/lot/frame_inputs.h"

#include <algorithm>
#include <cmath>

namespace qvt {

int shadowLevel(const LotSceneModels& scene, int lowestLevel, int highestLevel, const simd_float3& position) {
    int best = lowestLevel;
    float bestDistance = INFINITY;
    for (int level = lowestLevel; level <= highestLevel; ++level) {
        const float distance = std::fabs(scene.elevationAt(level, position.x, position.y) - position.z);
        // An empty range, or distances that are never finite, leaves lowestLevel as the result.
        if (distance < bestDistance) {
            best = level;
            bestDistance = distance;
        }
    }
    return best;
}

ShadowDraw taviShadow(const LotSceneModels& scene, int lowestLevel, int highestLevel, int instance,
                      const simd_float3& position, float heading, const simd_float3& sunDirection,
                      const simd_float3& shadowColour) {
    const int level = shadowLevel(scene, lowestLevel, highestLevel, position);
    ShadowDraw entry;
    entry.instance = instance;
    entry.position = position;
    entry.heading = heading;
    entry.outside = scene.isOutsideRoom(level, scene.roomAt(level, position.x, position.y));
    entry.lightDirection = entry.outside ? sunDirection : simd_float3{0, 0, -1};
    entry.colour = shadowColour;
    return entry;
}

SoundListener lotSoundListener(const simd_float4& target, const simd_float4& eye, float zoomValue) {
    SoundListener listener;
    listener.x = target.x;
    listener.y = target.y;
    listener.z = std::max(target.z - 1, 0.0f);
    // The horizontal view direction turned a quarter, not normalised: eye (0, 0) and target (3, 4)
    // give (4, -3).
    listener.dx = target.y - eye.y;
    listener.dy = eye.x - target.x;
    // Zoom 2.5 gives 0.5; 5 and above give 1.
    listener.zoom = std::clamp(zoomValue / 5, 0.0f, 1.0f);
    return listener;
}

}  // namespace qvt
