/*
 * Computes the terrain's light map on the CPU and builds two helper shapes: the shadow rectangle
 * of a lot and an arch-shaped tube. For the map, the shadow blobs first raise a copy of the
 * heights, a sweep along the sun's direction turns that into a shadow ceiling, and each texel then
 * compares the ceiling with the real ground. Land takes its colour from the direction image by its
 * normal, bent where it lies in shade, and ground under water takes it from the gradient by depth.
 * Grid points are 10 world units apart throughout.
 */
#include "modes/hood_world/light_map.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numbers>

#include "modes/hood_world/scene_math.h"
#include "modes/hood_world/terrain_light.h"

namespace qvt::hood {
namespace {

// Saturated in 64 bits first and then narrowed, since converting an out-of-range double straight
// to int32_t is undefined.
int32_t truncated(double v) {
    return static_cast<int32_t>(std::clamp<int64_t>(saturatingTrunc(v), INT32_MIN, INT32_MAX));
}

int64_t clampedIndex(double v, int64_t limit) { return std::clamp<int64_t>(saturatingTrunc(v), 0, limit); }

// lround(value × 256) held to 0..255, NaN 0; the rounding by hand, half away from zero,
// as the texels of a map are many.
uint8_t texelByte(float value) {
    const float v = value * 256.0f;
    // Written as a negated comparison so that NaN ends here too. A value of 1 becomes 256 and is
    // held to 255 by the next line; 0.5 gives 128.
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    const int whole = static_cast<int>(v);
    return static_cast<uint8_t>(v - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole);
}

// The image's column for a coordinate from 0 to 1: wrapped on a power-of-two size, else
// held to the image; NaN is 0.
int64_t directionIndex(float unit, int32_t size) {
    float at = std::floor(unit * static_cast<float>(size));
    // Held to a range that converts to an integer without overflow; NaN passes both comparisons
    // and is dealt with below.
    at = at > 1e9f ? 1e9f : at < -1e9f ? -1e9f : at;
    const int64_t index = std::isnan(at) ? 0 : static_cast<int64_t>(at);
    // A coordinate of exactly 1 shows the difference: on a side of 256 it wraps to column 0, on a
    // side of 100 it is held to 99.
    if ((size & (size - 1)) == 0) return index & (size - 1);
    return std::clamp<int64_t>(index, 0, size - 1);
}

// directionIndex of one image side, quick for the coordinates a unit normal gives (0 to
// 1, where the floor is the truncation).
struct DirectionAxis {
    int32_t size = 1;
    bool wraps = true;
    explicit DirectionAxis(int32_t side) : size(side), wraps((side & (side - 1)) == 0) {}
    int64_t index(float unit) const {
        const float at = unit * static_cast<float>(size);
        // Negative, huge and NaN products fail this test and take the slow path, so both paths
        // give the same index.
        if (!(at >= 0 && at < 1e9f)) return directionIndex(unit, size);
        const auto whole = static_cast<int64_t>(at);
        return wraps ? whole & (size - 1) : std::min<int64_t>(whole, size - 1);
    }
};

// texelByte of a direction image's byte over 255, for each byte.
const std::array<uint8_t, 256>& directionTexelBytes() {
    // Not the identity, because bytes are divided by 255 but scaled by 256: 127 stays 127 while
    // 128 becomes 129.
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> bytes{};
        for (int b = 0; b < 256; ++b) bytes[static_cast<size_t>(b)] = texelByte(static_cast<float>(b) / 255.0f);
        return bytes;
    }();
    return table;
}

const std::vector<simd_float3>& cachedNormals(const Terrain& terrain, LightMapCache& cache) {
    // The whole height list is the key, so an edit to a single point remakes the normals. The
    // returned reference is into the cache and holds until the cache is next refilled or
    // destroyed.
    if (cache.cellsX != terrain.cellsX || cache.cellsY != terrain.cellsY || cache.heights != terrain.heights) {
        cache.normals = terrainNormals(terrain);
        cache.heights = terrain.heights;
        cache.cellsX = terrain.cellsX;
        cache.cellsY = terrain.cellsY;
    }
    return cache.normals;
}

}  // namespace

std::optional<ShadowBlob> shadowBlobForLot(const WorldRect& lot, float height) {
    const double cx = (double{lot.x0} + lot.x1) / 2, cy = (double{lot.y0} + lot.y1) / 2;
    // The blob covers 70 percent of the lot about its centre. A lot from 0 to 30 has half an
    // extent of 10.5 around 15, so the blob runs from 4.5 to 25.5, cut to 4 and 25.
    const double hx = (double{lot.x1} - lot.x0) * 0.5 * 0.7, hy = (double{lot.y1} - lot.y0) * 0.5 * 0.7;
    const ShadowBlob blob{truncated(cx - hx), truncated(cy - hy), truncated(cx + hx), truncated(cy + hy), height};
    // One side longer than 9 is enough. A lot of 10 by 10 shrinks to 1 to 8 on both sides and gets
    // no blob.
    if (int64_t{blob.x1} - blob.x0 > 9 || int64_t{blob.y1} - blob.y0 > 9) return blob;
    return std::nullopt;
}

// For each grid point, gives the height below which it lies in shadow, never less than its own
// height. The grid is swept line by line along the axis where the sun's vector is longer, carrying
// one falling shadow height per lane. When the sun is not above the horizon, stands almost
// overhead, or the sizes disagree, the heights come back unchanged, which means no shadow.
std::vector<float> shadowCeiling(const std::vector<float>& heights, uint32_t columns, uint32_t rows,
                                 const simd_float3& sun) {
    std::vector<float> result = heights;
    if (!(sun.z > 0) || (std::abs(sun.x) < 0.001f && std::abs(sun.y) < 0.001f)) return result;
    if (heights.size() != uint64_t{columns} * rows || heights.empty()) return result;
    const bool alongX = std::abs(sun.x) >= std::abs(sun.y);
    const float major = alongX ? sun.x : sun.y, minor = alongX ? sun.y : sun.x;
    // h is the change of the shadow's height per 10-unit line, m its sideways drift in lanes. For
    // a sun of (-2, 0, 1), h is -5, so a peak of 100 over ground at 80 gives ceilings of 100, 95,
    // 90, 85 and 80.
    double h = double{sun.z} * 10 / major, m = -double{minor} / major;
    const uint32_t lines = alongX ? columns : rows, lanes = alongX ? rows : columns;
    const bool down = h >= 0;
    // A positive major component sweeps from the far end instead; flipping both signs keeps the
    // shadow falling with every step.
    if (down) h = -h, m = -m;
    // Starts far below ordinary ground, so the first line of the sweep casts its own height only.
    std::vector<double> running(lanes, -1000.0);
    for (uint32_t step = 0; step < lines; ++step) {
        const uint32_t line = down ? lines - 1 - step : step;
        for (uint32_t lane = 0; lane < lanes; ++lane) {
            const uint64_t at = alongX ? uint64_t{lane} * columns + line : uint64_t{line} * columns + lane;
            const double ceiling = std::max(running[lane], double{heights[at]});
            result[at] = static_cast<float>(ceiling);
            running[lane] = ceiling + h;
        }
        if (m > 0) {
            // Shifts the shadow sideways by blending with the neighbour lane; m lies within -1 to
            // 1 because the major component is the larger. Each loop runs in the direction that
            // reads a neighbour before it is changed, and the lane at the edge keeps its value.
            for (uint32_t k = 0; k + 1 < lanes; ++k) running[k] += (running[k + 1] - running[k]) * m;
        } else {
            for (uint32_t k = lanes; k-- > 1;) running[k] -= (running[k - 1] - running[k]) * m;
        }
    }
    return result;
}

RgbaImage computeLightMap(const Terrain& terrain, const LightingState& lightingState, const RgbaImage& directionImage,
                          const RgbaImage& gradientImage, const LightMapShadows& shadows, LightMapCache* cache) {
    const uint32_t columns = terrain.columns, rows = terrain.rows;
    const int64_t width = nextPowerOfTwo(static_cast<uint64_t>(std::max<int64_t>(int64_t{columns} - 2, 1)));
    const int64_t height = nextPowerOfTwo(static_cast<uint64_t>(std::max<int64_t>(int64_t{rows} - 2, 1)));
    // Everything below indexes the heights by columns and rows, so a grid whose list does not
    // match gets only a zeroed image.
    const bool fits = columns > 1 && rows > 1 && terrain.heights.size() == uint64_t{columns} * rows;
    // A grid that claims more than its heights must not size the image by its claim.
    if (width * height > kMaxImagePixels && (!fits || width > INT32_MAX || height > INT32_MAX)) return {};
    RgbaImage image;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4, 0);
    if (!fits) return image;

    // Used when no light is named "sun"; otherwise the first light of that name counts.
    simd_float3 sun{1.75f, -2.0f, 1.5f};
    for (const LightingState::Light& light : lightingState.lights)
        if (light.name == "sun") {
            sun = light.direction;
            break;
        }
    sun = normalizeNormal(sun);

    const std::vector<float>& heights = terrain.heights;
    std::vector<float> raised = heights;
    for (const ShadowBlob& blob : shadows.blobs) {
        const double m = shadows.blobMargin;
        // World units become grid indices, rounded outward. With no margin, a blob from 4 to 25
        // gives 0 and 3, and as the loops stop before the upper index, columns 0 to 2 are raised.
        const int64_t c0 = clampedIndex(std::floor((blob.x0 - m) * 0.1), columns - 1);
        const int64_t c1 = clampedIndex(std::ceil((blob.x1 + m) * 0.1), columns - 1);
        const int64_t r0 = clampedIndex(std::floor((blob.y0 - m) * 0.1), rows - 1);
        const int64_t r1 = clampedIndex(std::ceil((blob.y1 + m) * 0.1), rows - 1);
        for (int64_t r = r0; r < r1; ++r)
            for (int64_t c = c0; c < c1; ++c) {
                const uint64_t at = static_cast<uint64_t>(r) * columns + static_cast<uint64_t>(c);
                // Built on the original height and combined by maximum, so overlapping blobs do
                // not add up.
                raised[at] = std::max(raised[at], heights[at] + shadows.blobHeight * blob.height);
            }
    }
    const std::vector<float> ceiling =
        shadows.strength > 0 ? shadowCeiling(raised, columns, rows, sun) : raised;
    std::vector<simd_float3> madeNormals;
    // Without a cache the normals live in a local declared outside the choice, so the reference
    // below stays valid to the end.
    if (!cache) madeNormals = terrainNormals(terrain);
    const std::vector<simd_float3>& normals = cache ? cachedNormals(terrain, *cache) : madeNormals;
    const float water = terrain.waterHeight();

    // Bounded by both grid and image. With 200 columns the image is 256 wide but only 199 texels a
    // row are filled; the others keep their zeros, alpha included.
    const int64_t lastColumn = std::min<int64_t>(int64_t{columns} - 1, image.width);
    const int64_t lastRow = std::min<int64_t>(int64_t{rows} - 1, image.height);
    const DirectionAxis across(directionImage.width), down(directionImage.height);
    const std::array<uint8_t, 256>& bytes = directionTexelBytes();
    const simd_float3 towardsSun{-sun.x, -sun.y, sun.z};
    const uint8_t white = texelByte(1);
    for (int64_t i = 0; i < lastRow; ++i) {
        uint8_t* out = &image.pixels[static_cast<size_t>(i) * static_cast<size_t>(image.width) * 4];
        for (int64_t j = 0; j < lastColumn; ++j, out += 4) {
            const uint64_t at = static_cast<uint64_t>(i) * columns + static_cast<uint64_t>(j);
            const float z = heights[at];
            out[3] = 255;
            // Ground less than half a unit under the water is still coloured as land. Below that,
            // the gradient is read by depth over 40, so a depth of 20 samples its middle.
            if (z < water - 0.5f) {
                const simd_float3 colour = gradientImage.empty() ? simd_float3{0.2f, 0.3f, 0.4f}
                                                                 : sampleImageBilinear(gradientImage, 0.5f, (water - z) / 40);
                out[0] = texelByte(colour.x);
                out[1] = texelByte(colour.y);
                out[2] = texelByte(colour.z);
            } else if (!directionImage.empty()) {
                simd_float3 n = at < normals.size() ? normals[at] : simd_float3{0, 0, 1};
                // The raised ceiling is compared with the real ground, so points under a blob are
                // shaded as well. The deeper a point lies in shadow, the further its normal is
                // bent before the lookup, which picks another texel of the direction image.
                const float d = ceiling[at] - z;
                if (d > 0) n = normalizeNormal(add(n, scale(towardsSun, d * shadows.strength)));
                const int64_t x = across.index(n.x * 0.5f + 0.5f);
                const int64_t y = down.index(n.y * 0.5f + 0.5f);
                const uint8_t* p = &directionImage.pixels[(static_cast<size_t>(y) * static_cast<size_t>(directionImage.width) +
                                                           static_cast<size_t>(x)) * 4];
                out[0] = bytes[p[0]];
                out[1] = bytes[p[1]];
                out[2] = bytes[p[2]];
            } else {
                out[0] = out[1] = out[2] = white;
            }
        }
    }
    return image;
}

MeshData makeArchMesh(const simd_float3& from, const simd_float3& to, float radius, float angleDegrees, int rings,
                      int sides) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The inner control points lie a quarter of the way in from each end, so the higher end leaves
    // at the given angle. At 45 degrees, a length of 40 and ends at 0 and 6, top is 16: a rise of
    // 10 over 10 from the higher end, and steeper from the lower one.
    const float top = std::tan(angleDegrees * std::numbers::pi_v<float> / 180) * length * 0.25f + std::max(from.z, to.z);
    const std::array<simd_float3, 4> p{
        {from, {from.x + 0.25f * dx, from.y + 0.25f * dy, top}, {from.x + 0.75f * dx, from.y + 0.75f * dy, top}, to}};
    // At least two rings and three sides keep the divisions by rings - 1 and sides - 1 from being
    // by zero.
    rings = std::max(rings, 2);
    sides = std::max(sides, 3);
    MeshData mesh;
    mesh.name = "arch";
    const size_t vertices = static_cast<size_t>(rings) * static_cast<size_t>(sides);
    mesh.positions.reserve(vertices);
    mesh.normals.reserve(vertices);
    mesh.uvs.reserve(vertices);
    // The last side repeats the first one's direction, so the texture can run from 0 to 1 without
    // a jump: 9 sides give 8 directions 45 degrees apart and a seam.
    const float up = 2 * std::numbers::pi_v<float> / static_cast<float>(sides - 1);
    for (int r = 0; r < rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings - 1);
        const simd_float3 centre = bezierPoint(p, t);
        const simd_float3 derivative = bezierTangent(p, t);
        const simd_float3 tangent =
            std::sqrt(dot(derivative, derivative)) > 1e-6f ? normalize(derivative) : simd_float3{0, 0, 1};
        // Crossing with the vertical keeps side horizontal, so the tube does not twist along the
        // curve; for a tangent of (1, 0, 0), upward comes out as (0, 0, 1).
        const simd_float3 side = normalize(cross(tangent, {0, 0, 1}));
        const simd_float3 upward = normalize(cross(side, tangent));
        for (int k = 0; k < sides; ++k) {
            const float a = up * static_cast<float>(k);
            const simd_float3 direction = add(scale(side, std::cos(a)), scale(upward, std::sin(a)));
            mesh.positions.push_back(add(centre, scale(direction, radius)));
            mesh.normals.push_back(direction);
            mesh.uvs.push_back({t, static_cast<float>(k) / static_cast<float>(sides - 1)});
        }
    }
    const auto s = static_cast<uint32_t>(sides);
    for (uint32_t r = 0; r + 1 < static_cast<uint32_t>(rings); ++r)
        for (uint32_t k = 0; k + 1 < s; ++k) {
            const uint32_t b = s * r + k, n = s * (r + 1) + k;
            mesh.indices.insert(mesh.indices.end(), {b, n, n + 1, b, n + 1, b + 1});
        }
    return mesh;
}

}  // namespace qvt::hood
