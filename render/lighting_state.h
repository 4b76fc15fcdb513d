// LightingState: one lighting state of the game's lighting script (a lot by day, by night,
// the studio...) as the renderer's light sets and the light map take it. The script's
// reader (render/lightmap/lighting_states.h, which defines the two operations) fills it.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "res/text_config.h"
#include "scene/vector_types.h"

namespace qvt {

struct LightingState {
    struct Light {
        std::string name = {};
        simd_float3 direction{0, 0, 1};  // towards the light
        simd_float3 color{1, 1, 1};
        float intensity = 0;
    };
    struct UnlitRoomColor {
        simd_float3 color{};
        float threshold = 0;
    };

    std::string name = {};
    std::string baseName = {};
    simd_float3 skyColor{};
    float skyIntensity = 0;
    std::vector<Light> lights = {};
    simd_float3 environmentColor{1, 1, 1};
    std::map<std::string, std::array<float, 4>> modifiers = {};
    std::vector<UnlitRoomColor> unlitRoomColors = {};
    std::map<std::string, std::vector<float>> diffParams = {};
    std::array<float, 2> transitionTimes = {0, 0};
    float projectiveShadowStrength = -1;  // negative: none given

    // One property line of a block: the keyword lower-cased, the tokens with the keyword
    // first. Short lines and unknown keywords change nothing; std::invalid_argument
    // "expected (x, y, z)" and the number conversion's errors pass.
    void applyLine(const std::string& keyword, const std::vector<ConfigToken>& tokens);
    // The lights but the "tavifill" ones, which light only Tavis.
    std::vector<Light> lightsWithoutTaviFill() const;
};

}  // namespace qvt
