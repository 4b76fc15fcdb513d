// The neighborhood's light map, one texel a terrain vertex: the ground's light by the
// direction it faces, darkened under the sun's shadows of the lots' blobs and tinted by
// depth under the water; and the tube of a relationship arch from one lot to another.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "media/image.h"
#include "modes/hood_world/terrain.h"
#include "render/lighting_state.h"
#include "scene/mesh_data.h"
#include "scene/vector_types.h"

namespace qvt::hood {

// A lot's soft shadow: a box of world units and the height it is cast from.
struct ShadowBlob {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float height = 0;
    friend bool operator==(const ShadowBlob&, const ShadowBlob&) = default;
};

struct LightMapShadows {
    float strength = 0.47f;  // 0 when the "Shadows" option is 1 or less
    float blobHeight = 0.09f;
    float blobMargin = 0.05f;
    std::vector<ShadowBlob> blobs;
};

// A world rectangle, x0 <= x1 and y0 <= y1.
struct WorldRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The blob of a lot of that rectangle and imposter height: the middle 70% of it, none when
// that is no more than 9 units across both ways.
std::optional<ShadowBlob> shadowBlobForLot(const WorldRect& lot, float height);

// What computeLightMap keeps between the calls of one view: the terrain's normals with the
// heights they were made from, so that a light map of an unchanged ground (a lot placed,
// moved or bulldozed, a new sun) does not make them again.
struct LightMapCache {
    uint32_t cellsX = 0, cellsY = 0;
    std::vector<float> heights;
    std::vector<simd_float3> normals;
};

// The light map of the terrain's height grid: width and height the powers of two not below
// columns - 2 and rows - 2, texel (j, i) from vertex (j, i), the last column and row and
// what lies beyond the grid transparent black. The sun is the state's light "sun", else
// (1.75, -2, 1.5). Either image may be empty. With a cache the normals are made only when
// the heights changed since its last call.
RgbaImage computeLightMap(const Terrain& terrain, const LightingState& lightingState, const RgbaImage& directionImage,
                          const RgbaImage& gradientImage, const LightMapShadows& shadows, LightMapCache* cache = nullptr);

// Per vertex the highest of its own height and the sun's shadow lines from the vertices
// towards the sun, each falling by the sun's rise a cell; the heights unchanged for a sun
// straight overhead or below the horizon.
std::vector<float> shadowCeiling(const std::vector<float>& heights, uint32_t columns, uint32_t rows,
                                 const simd_float3& sun);

// The arch: a tube of `rings` rings of `sides` vertices (the first and last of a ring at one
// place) along the Bezier curve from `from` to `to`, rising at angleDegrees.
MeshData makeArchMesh(const simd_float3& from, const simd_float3& to, float radius, float angleDegrees, int rings,
                      int sides);

}  // namespace qvt::hood
