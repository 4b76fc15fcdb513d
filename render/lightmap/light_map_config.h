// LightMapConfig: the tuning of the light-map bake, read from the lighting script's values
// (lower-cased keys) and the graphics option of sun shading.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scene/vector_types.h"

namespace qvt {

struct LightMapConfig {
    simd_float3 outsideFloorAmbient{0.25f, 0.25f, 0.25f};
    simd_float3 outsideWallAmbient{0.25f, 0.25f, 0.25f};
    float terrainStrength = 1.0f;
    float directLightScale = 0.5f;
    float unlitWallScale = 0.5f;
    bool sunShadows = true;
    float hmSunLightTransitionZone = 1.0f;
    float roomSaturation = 0.5f;
    float roomCeilingStrength = 1.0f;
    float roomPortalStrength = 0.75f;
    float brightWallFloorContribution = 1.0f;
    float darkWallFloorContribution = 0.5f;
    int32_t wallPropagationSteps = 50;
    float spillPlaneOffset = 0.1f;
    float doorOrArchDirectMultiplier = 0;
    float portalSuppressionRadius = 1.0f;
    float portalSuppressionAmount = 0;
    float portalCornerSuppressionAmount = 0;
    bool portalSuppressionAffectsRoomLighting = true;
};

// The numbers of the key's value, read as strtof reads them where one starts, a character
// skipped where none does; numbers that are not finite are left out. Empty without the
// key (looked up lower-cased).
std::vector<float> readConfigFloats(const std::map<std::string, std::string>& values, const std::string& key);

// The tuning from the values; sunShadows is the graphics option ("Shadows" 2 or more).
LightMapConfig readLightingConfig(const std::map<std::string, std::string>& values, bool sunShadows = true);

}  // namespace qvt
