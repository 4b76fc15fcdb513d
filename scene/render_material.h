// RenderMaterial: what the renderer reads of a material definition, with the defaults a
// part without a definition value keeps.
#pragma once

#include <string>

#include "res/material_definition.h"
#include "scene/vector_types.h"

namespace qvt {

struct RenderMaterial {
    // 1 Tavi materials, 2 cel-shaded, 3 vertex alpha, 4 animated water, 5 terrain water,
    // 6 pool water surface, 0 any other.
    int kind = 0;
    std::string baseTexture = {};  // the texture resource's name, ending "_txtr"
    simd_float3 diffuse{1, 1, 1};
    simd_float3 specular{0, 0, 0};
    float specularPower = 0;
    simd_float3 emissive{0, 0, 0};
    float alphaMultiplier = 1;
    float untexturedAlpha = 1;
    // 1 "blend", 2 "additive", 3 "addNoSrcAlphaScale", 4 "premultiplied", 5 "multiply".
    int blendMode = 0;
    bool alphaTest = false;
    float alphaRef = 127.0f / 255.0f;
    bool depthWrite = true;  // whether a blended material writes depth
    int cullMode = 0;        // 2 "none", 1 "cullCounterClockwise", 0 any other
    bool lighting = true;
    bool lotSurface = false;  // lit through the second texture coordinates (the light map)
    int drawOrder = 0;        // layer × 8 + 0 opaque, 1 alpha-tested, 2 blended
    int alphaOrder = 0;       // the number after "_alpha" in the material's name
    bool hairPart = false;
    bool drawn = true;
    bool mirror = false;
    float textureScale = 1;  // of the base texture's coordinates
    bool clampU = false;     // the base texture's addressing
    bool clampV = false;
    bool maskAlphaOnly = false;  // the mask's alpha weighs the fragment instead of cutting it
};

// The keys "stdMat..." and the program's own "qv..." of the definition; a value that does
// not parse keeps its default. Never throws.
RenderMaterial renderMaterialFrom(const MaterialDefinition& definition);

}  // namespace qvt
