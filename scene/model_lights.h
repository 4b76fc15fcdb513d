// The lamps of a model: the point and spot lights its CRES places through cLightRefNodes,
// in model space, with the light attribute overrides of the game's light-rig scripts.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "scene/vector_types.h"

namespace qvt {

class ResourceIndex;

// Light name (lower-cased) to attribute name (lower-cased) to its numbers, as the light-rig
// scripts give them.
using LightAttributeOverrides = std::map<std::string, std::map<std::string, std::vector<float>>>;

struct ModelLight {
    std::string name;  // lower-cased
    simd_float3 position{};
    simd_float3 color{1, 1, 1};
    float intensity = 0;
    float falloff = 0;
    bool spot = false;
    float cone = 0, penumbra = 0;         // radians
    simd_float3 direction{0, 0, -1};      // the placement's turn of (0, 0, -1)
    // What the light gives the light map.
    simd_float3 diffusionColor{1, 1, 1};
    float diffusionIntensity = 0;
    float diffusionFalloff = 1;
    float floorIntensityScale = 1;
    float wallIntensityScale = 1;
    float interfloorFalloff = 0.5f;
    bool diffusionDirectional = false;
    float directionalFalloff = 0;

    friend bool operator==(const ModelLight&, const ModelLight&) = default;
};

// The lights of the model's "<name>_cres": for each cLightRefNode whose link names a light
// resource the index holds, each cPointLight and cSpotLight block of it with at least six
// values: intensity value 0, colour values 2 to 4, falloff value 5, a spot's cone and
// penumbra values 7 and 8; named as the block, or as the reference when the block has no
// name; placed by the reference, after the bone of the transform node that lists the
// reference as a child. The overrides of the light's name then set "intensity",
// "falloffrate", "color" and the diffusion values ("diffusionsourceintensity",
// "diffusionsourcecolor", "diffusionsourcefalloff", "diffusionsourcefloorintensityscale",
// "diffusionsourcewallintensityscale", "diffusionsourceinterfloorfalloff",
// "diffusionsourcedirectional", "diffusionsourcedirectionalfalloff"): a key takes its first
// number, a colour its first three, a key without enough numbers changes nothing. Unset
// diffusion intensity and colour are the light's own. Empty without the CRES. Throws the
// container's and the blocks' FormatError.
std::vector<ModelLight> readModelLights(const ResourceIndex& resources, std::string_view modelName,
                                        const LightAttributeOverrides& overrides);

}  // namespace qvt
