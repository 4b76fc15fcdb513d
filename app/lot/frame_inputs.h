// What the frame step hands the renderer and the sound system for a Tavi and the camera:
// a Tavi's shadow entry and the listener.
#pragma once

#include "media/audio/sound_system.h"
#include "render/lot_scene_models.h"
#include "render/shadow_table.h"

namespace qvt {

// The lot level (lowest to highest) whose floor lies closest to the height of `position`, the
// first of equals winning.
int shadowLevel(const LotSceneModels& scene, int lowestLevel, int highestLevel, const simd_float3& position);

// The shadow of a body at `position`, on its shadowLevel: outdoors it falls along the sun,
// indoors straight down.
ShadowDraw taviShadow(const LotSceneModels& scene, int lowestLevel, int highestLevel, int instance,
                      const simd_float3& position, float heading, const simd_float3& sunDirection,
                      const simd_float3& shadowColour);

// The listener at the camera's target (at least at ground height), its side axis at right
// angles to the view and its distance factor from the zoom.
SoundListener lotSoundListener(const simd_float4& target, const simd_float4& eye, float zoomValue);

}  // namespace qvt
