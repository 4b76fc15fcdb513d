/*
 * Turns a lot's outdoor water levels and its pools into meshes, and the depth of the outdoor water
 * over a paint grid into three byte masks. Both mesh entry points run through buildWater, where a
 * null or non-null shading pointer decides between plain vertices and ones with light map texels
 * and a depth alpha. Depth reaches a vertex colour by way of waterDepthAt, alphaAtDepth and
 * colourAtDepth. The masks leave the alpha curve aside and sample an interpolated level with
 * waterLevelAt. Terrain water and masks both need exactly one stored level per tile corner; pools
 * do not depend on those levels.
 */
#include "lot/meshes/water_meshes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lot/house/lot.h"
#include "lot/house/wall_geometry.h"
#include "lot/meshes/lot_mesh_map.h"
#include "render/lightmap/light_map_layout.h"

namespace qvt {
namespace {

using house_geometry::saturatingRound;

// Drop between a pool's stacked layers: layers 0 to 3 lie 0, 0.75, 1.5 and 2.25 below the surface.
constexpr float kLayerStep = 0.75f;
constexpr int kBeachReach = 16;  // grid cells searched for water at most

uint8_t byteOf(double v) {
    // The negated test also sends NaN to 0, which the cast below could not convert with a defined
    // result.
    if (!(v > 0)) return 0;
    // Capping before the half is added keeps the sum at 255.5 or less, so it still truncates to
    // 255; 127.5 becomes 128.
    return static_cast<uint8_t>(std::min(v, 255.0) + 0.5);
}

bool hasFloor(const Lot& lot, int64_t level, int64_t x, int64_t y) {
    // Levels outside the lot count as having no floor. The sum is made in 64 bits so it cannot
    // overflow, and the narrowing cast of the level below relies on this test. x and y are not
    // tested here; PoolArea::tile does that before it calls.
    if (level < lot.firstLevel || level >= int64_t{lot.firstLevel} + lot.levelCount) return false;
    const uint16_t* q = lot.tileQuarters(static_cast<int32_t>(level), static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    return q[0] != 0 || q[1] != 0 || q[2] != 0 || q[3] != 0;
}

// A pool's tiles: inside the lot and its rectangle, a floor below and none on its level.
struct PoolArea {
    const Lot& lot;
    const LotPool& pool;
    // The pool's corner in whole tiles, held in 64 bits so that adding the stored size to a
    // saturated position does not overflow.
    int64_t x0, y0;

    bool tile(int64_t i, int64_t l) const {
        // This must come before hasFloor, which casts the indices to unsigned: a negative one
        // would turn into a huge tile number.
        if (i < 0 || l < 0 || i >= int64_t{lot.width} || l >= int64_t{lot.height}) return false;
        if (i < x0 || l < y0 || i >= x0 + pool.sizeX || l >= y0 + pool.sizeY) return false;
        return hasFloor(lot, int64_t{pool.level} - 1, i, l) && !hasFloor(lot, pool.level, i, l);
    }
    // Every tile whose closed square holds the point (half units) is the pool's.
    bool inside(int64_t px, int64_t py) const {
        // An even coordinate lies on a border and touches two tiles, an odd one lies inside a
        // single tile: 4 gives tiles 1 to 2, 5 gives tile 2 alone. At 0 the range starts at tile
        // -1, so a point on the lot's edge is never inside.
        const auto first = [](int64_t p) { return p % 2 == 0 ? p / 2 - 1 : (p - 1) / 2; };
        for (int64_t a = first(px); a <= px / 2; ++a)
            for (int64_t b = first(py); b <= py / 2; ++b)
                if (!tile(a, b)) return false;
        return true;
    }
};

// The water's alpha byte by the curve, white below it.
int32_t colourAtDepth(const WaterRenderParameters& parameters, float depth) {
    const float alpha = std::min(std::max(alphaAtDepth(parameters, depth), 0.0f), 255.0f);
    // NaN passes through the min and max above, so it is caught here and becomes 0 before the
    // cast.
    const auto byte = static_cast<uint32_t>(std::isfinite(alpha) ? std::trunc(alpha + 0.5f) : 0.0f);
    // Alpha goes in the top byte over white: 128 gives 0x80FFFFFF.
    return static_cast<int32_t>(byte << 24 | 0x00FFFFFFu);
}

// Given to the builders for the surfaces as the lot shader draws them.
struct SurfaceShading {
    const WaterRenderParameters& parameters;
    const LotLightMapLayout& layout;
};

// Adds nine vertices and eight triangles per tile and layer. Neighbouring tiles do not share
// vertices, so a tile needs no knowledge of what was added before it apart from the index offset.
void addPool(const Lot& lot, const LotPool& pool, LotMeshMap& meshes, const SurfaceShading* shading) {
    const PoolArea area{lot, pool, saturatingRound(pool.x), saturatingRound(pool.y)};
    // Only the tiles of the lot are visited, however large the stored rectangle.
    const int64_t iBegin = std::max<int64_t>(area.x0, 0), iEnd = std::min<int64_t>(area.x0 + pool.sizeX, lot.width);
    const int64_t lBegin = std::max<int64_t>(area.y0, 0), lEnd = std::min<int64_t>(area.y0 + pool.sizeY, lot.height);
    for (int64_t i = iBegin; i < iEnd; ++i) {
        for (int64_t l = lBegin; l < lEnd; ++l) {
            if (!area.tile(i, l)) continue;
            for (int layer = 0; layer < 4; ++layer) {
                // The lookup creates the mesh, and it is reached only for a tile of the pool, so a
                // pool without tiles leaves no empty mesh behind. All pools of the lot append to
                // the same four meshes.
                MeshData& mesh = meshes[layer == 0 ? std::string(kPoolWaterMesh) : kPoolLayerMesh + std::to_string(layer)];
                // Earlier tiles and pools already have vertices in this mesh, so the triangle
                // indices must start from here.
                const auto first = static_cast<uint32_t>(mesh.positions.size());
                for (int k = 0; k < 3; ++k) {
                    for (int m = 0; m < 3; ++m) {
                        const float x = static_cast<float>(i) + 0.5f * static_cast<float>(k);
                        const float y = static_cast<float>(l) + 0.5f * static_cast<float>(m);
                        const float z = lot.heightAt(pool.level, x, y) - pool.depth - kLayerStep * static_cast<float>(layer);
                        simd_float2 uv{x, y};
                        // Deeper layers use the coordinates as a rim marker instead of a position:
                        // 0.5 where all touching tiles belong to the pool, 0 on its outline. In a
                        // pool of one tile only the centre point gets 0.5.
                        if (layer > 0) uv = area.inside(2 * i + k, 2 * l + m) ? simd_float2{0.5f, 0.5f} : simd_float2{};
                        if (layer > 0 || !shading) {
                            mesh.addVertex({x, y, z}, {0, 0, 1}, uv.x, uv.y);
                            continue;
                        }
                        // Lit as its own level's floor would be; as clear as the water
                        // over the pool's floor is deep.
                        mesh.uvs2.resize(mesh.positions.size());
                        // Vertices added earlier without a second coordinate or a colour are
                        // padded first, with -1 as opaque white. Padding after the vertex was
                        // added would put the colour pushed below one place too far.
                        mesh.ints.resize(mesh.positions.size(), -1);
                        mesh.addLitVertex({x, y, z}, {0, 0, 1}, uv.x, uv.y, shading->layout.texel(pool.level, x, y));
                        mesh.ints.push_back(colourAtDepth(shading->parameters, z - lot.heightAt(pool.level - 1, x, y)));
                    }
                }
                // Matches the order of the loops above, k outside and m inside: g(1, 2) is first +
                // 5.
                const auto g = [&](uint32_t k, uint32_t m) { return first + k * 3 + m; };
                for (uint32_t k = 0; k < 2; ++k) {
                    // Both halves of the tile are split along the same diagonal direction, and the
                    // corners run counter-clockwise seen from above, in keeping with the upward
                    // normal.
                    mesh.addTriangle(g(k, 0), g(k + 1, 0), g(k + 1, 1));
                    mesh.addTriangle(g(k, 0), g(k + 1, 1), g(k, 1));
                    mesh.addTriangle(g(k, 1), g(k + 1, 1), g(k + 1, 2));
                    mesh.addTriangle(g(k, 1), g(k + 1, 2), g(k, 2));
                }
            }
        }
    }
}

// The water level over a point: bilinear between finite corners, the highest of them when
// some are not; -infinity when none is.
float waterLevelAt(const Lot& lot, float x, float y) {
    const auto x0 = static_cast<int32_t>(std::floor(x)), y0 = static_cast<int32_t>(std::floor(y));
    const float tx = x - static_cast<float>(x0), ty = y - static_cast<float>(y0);
    const auto w = [&](int32_t cx, int32_t cy) {
        // Corners are clamped to the lot, so a point beyond the far edge takes the edge's level.
        // At x equal to the width, both columns are the last one.
        return lot.waterLevel(std::clamp<int32_t>(cx, 0, static_cast<int32_t>(std::min<uint32_t>(lot.width, INT32_MAX))),
                              std::clamp<int32_t>(cy, 0, static_cast<int32_t>(std::min<uint32_t>(lot.height, INT32_MAX))));
    };
    const float a = w(x0, y0), b = w(x0 + 1, y0), c = w(x0, y0 + 1), d = w(x0 + 1, y0 + 1);
    // One infinite corner would spoil the sum even at weight 0, since infinity times 0 is NaN;
    // hence the blend needs all four. With 2 on the left, 4 on the right and tx 0.25 the level is
    // 2.5.
    if (std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d))
        return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
    float highest = -std::numeric_limits<float>::infinity();
    for (const float v : {a, b, c, d})
        if (std::isfinite(v)) highest = std::max(highest, v);
    return highest;
}

}  // namespace

float waterDepthAt(const Lot& lot, int32_t x, int32_t y) {
    const float level = lot.waterLevel(x, y);
    // A NaN or infinite level also ends up as -infinity, so a later test for depth above 0 fails
    // as it does on dry land.
    if (!std::isfinite(level)) return -std::numeric_limits<float>::infinity();
    return level - lot.elevation(0, x, y);
}

float alphaAtDepth(const WaterRenderParameters& parameters, float depth) {
    const auto& curve = parameters.alphaVsDepth;
    if (curve.empty()) return 255;
    if (depth <= curve.front().first) return curve.front().second;
    // Finds the first point at or beyond the depth, so the curve must be sorted by depth. The
    // tests already passed put d0 below the depth, which leaves a positive span to divide by.
    // Between (0, 10) and (2, 50), depth 0.5 gives t 0.25 and alpha 20.
    for (size_t i = 1; i < curve.size(); ++i) {
        if (curve[i].first >= depth) {
            const auto& [d0, a0] = curve[i - 1];
            const auto& [d1, a1] = curve[i];
            const float t = d1 > d0 ? (depth - d0) / (d1 - d0) : 1.0f;
            return a0 + (a1 - a0) * t;
        }
    }
    return curve.back().second;
}

namespace {

void buildWater(const Lot& lot, const WaterRenderParameters& parameters, LotMeshMap& meshes, const SurfaceShading* shading) {
    // A level array of another size cannot be indexed by corner, so the outdoor water is skipped
    // while the pools below are still built. The product is made in 64 bits to keep width + 1 from
    // wrapping.
    if (lot.waterLevels.size() == (uint64_t{lot.width} + 1) * (uint64_t{lot.height} + 1)) {
        // Stays null until the first wet tile, so a dry lot gets no terrain water mesh. The map
        // keeps its elements in place, so the pointer remains good.
        MeshData* water = nullptr;
        for (uint32_t x = 0; x < lot.width; ++x) {
            for (uint32_t y = 0; y < lot.height; ++y) {
                const auto cx = static_cast<int32_t>(x), cy = static_cast<int32_t>(y);
                const std::array<std::array<int32_t, 2>, 4> corners{{{cx, cy}, {cx + 1, cy}, {cx + 1, cy + 1}, {cx, cy + 1}}};
                bool wet = false;
                // One corner under water is enough, so tiles crossed by the shoreline are covered
                // as a whole.
                for (const auto& [a, b] : corners) wet = wet || lot.elevation(0, a, b) < lot.waterLevel(a, b);
                if (!wet) continue;
                if (!water) water = &meshes[kTerrainWaterMesh];
                uint32_t index[4] = {};
                // Vertices are stored from corner 3 down to corner 0; index[k] maps back, so the
                // triangles below still follow the order of the corners array.
                for (int k = 3; k >= 0; --k) {
                    const auto [a, b] = corners[static_cast<size_t>(k)];
                    const auto fa = static_cast<float>(a), fb = static_cast<float>(b);
                    water->ints.resize(water->positions.size(), -1);
                    const simd_float3 point{fa, fb, lot.waterLevel(a, b)};
                    if (shading) {
                        water->uvs2.resize(water->positions.size());
                        index[k] = water->addLitVertex(point, {0, 0, 1}, fa * 0.25f, fb * 0.25f, shading->layout.texel(0, fa, fb));
                    } else {
                        index[k] = water->addVertex(point, {0, 0, 1}, fa * 0.25f, fb * 0.25f);
                    }
                    // The depth colour is written with or without shading, whereas a pool surface
                    // gets one only with it.
                    water->ints.push_back(colourAtDepth(parameters, waterDepthAt(lot, a, b)));
                }
                water->addTriangle(index[0], index[1], index[2]);
                water->addTriangle(index[0], index[2], index[3]);
            }
        }
    }
    for (const LotPool& pool : lot.pools)
        if (usablePool(pool)) addPool(lot, pool, meshes, shading);
}

}  // namespace

void Lot::buildWaterMeshes(const WaterRenderParameters& parameters, std::map<std::string, MeshData>& meshes) const {
    buildWater(*this, parameters, meshes, nullptr);
}

void buildShadedWaterMeshes(const Lot& lot, const WaterRenderParameters& parameters, const LotLightMapLayout& layout,
                            LotMeshMap& meshes) {
    const SurfaceShading shading{parameters, layout};
    buildWater(lot, parameters, meshes, &shading);
}

std::array<std::vector<uint8_t>, 3> waterDepthPaintMasks(const Lot& lot, const WaterRenderParameters& p,
                                                         uint32_t gridWidth, uint32_t gridHeight, float cellSize) {
    const size_t count = size_t{gridWidth} * gridHeight;
    std::array<std::vector<uint8_t>, 3> masks{std::vector<uint8_t>(count, 0), std::vector<uint8_t>(count, 0),
                                              std::vector<uint8_t>(count, 0)};
    // Callers still get three masks of full size, all zero, when the levels do not match the
    // corners.
    if (lot.waterLevels.size() != (uint64_t{lot.width} + 1) * (uint64_t{lot.height} + 1) || count == 0) return masks;
    // An unusable cell size becomes 0: the points then all sample the lot's first corner, and the
    // search for a shore on dry ground is switched off through cells.
    const float s = std::isfinite(cellSize) && cellSize > 0 ? cellSize : 0.0f;
    // Computed for the whole grid beforehand, because the beach search reads the depths of
    // neighbouring points.
    std::vector<float> depths(count);
    for (uint32_t row = 0; row < gridHeight; ++row)
        for (uint32_t col = 0; col < gridWidth; ++col) {
            const float x = static_cast<float>(col) * s, y = static_cast<float>(row) * s;
            depths[size_t{row} * gridWidth + col] = waterLevelAt(lot, x, y) - lot.heightAt(0, x, y);
        }
    const auto within = [](float v, float low, float high) { return v >= low && v <= high; };
    const double reach = s > 0 ? std::ceil(double{p.maxBeachWidth} / s) : 0;
    // Width 2.5 with cells of 0.5 gives a reach of 5. The cap is applied before the cast, so a
    // huge ratio still fits an int, and the window is at most 33 by 33 points.
    const int cells = reach > 0 ? static_cast<int>(std::min<double>(reach, kBeachReach)) : 0;
    // Points under water counted over every rectangle from the grid's corner, so that a
    // point with no water in reach is passed over at once.
    const size_t stride = size_t{gridWidth} + 1;
    // Entry (r, c) counts the wet points in rows before r and columns before c. The extra first
    // row and column stay 0, which spares the sums below a special case at the border.
    std::vector<uint32_t> wet(stride * (size_t{gridHeight} + 1), 0);
    for (uint32_t row = 0; row < gridHeight; ++row)
        for (uint32_t col = 0; col < gridWidth; ++col)
            wet[(row + 1) * stride + col + 1] = wet[row * stride + col + 1] + wet[(row + 1) * stride + col] -
                                                wet[row * stride + col] + (depths[size_t{row} * gridWidth + col] > 0);
    // Bounds are inclusive and get clipped to the grid; they are signed because the caller
    // subtracts its reach from a row or column near 0. The rectangle must overlap the grid, as one
    // centred on a grid point does.
    const auto wetWithin = [&](int64_t r0, int64_t c0, int64_t r1, int64_t c1) {
        r0 = std::max<int64_t>(r0, 0), c0 = std::max<int64_t>(c0, 0);
        r1 = std::min<int64_t>(r1, int64_t{gridHeight} - 1), c1 = std::min<int64_t>(c1, int64_t{gridWidth} - 1);
        const auto at = [&](int64_t r, int64_t c) { return wet[static_cast<size_t>(r) * stride + static_cast<size_t>(c)]; };
        // Takes the strips above and to the left from the large count and adds back their overlap,
        // which was taken twice. Unsigned wrapping on the way cancels out in the result.
        return at(r1 + 1, c1 + 1) - at(r0, c1 + 1) - at(r1 + 1, c0) + at(r0, c0) > 0;
    };
    for (uint32_t row = 0; row < gridHeight; ++row) {
        for (uint32_t col = 0; col < gridWidth; ++col) {
            const size_t at = size_t{row} * gridWidth + col;
            const float d = depths[at];
            // The two seabed ranges are tested independently, so a point can be set in both masks
            // if they overlap.
            if (within(d, p.shallowPaintDepthMin, p.shallowPaintDepthMax)) masks[0][at] = 255;
            if (within(d, p.deepPaintDepthMin, p.deepPaintDepthMax)) masks[1][at] = 255;
            double beach = 0;
            if (d > 0) {
                // Wet sand under the first of the water.
                const double end = -double{p.beachPaintEndDepth};
                if (end > 0 && d <= end) beach = 1 - d / end;
            } else if (d >= p.beachPaintStartDepth && cells > 0 &&
                       wetWithin(int64_t{row} - cells, int64_t{col} - cells, int64_t{row} + cells, int64_t{col} + cells)) {
                double nearest = INFINITY;
                for (int dr = -cells; dr <= cells; ++dr)
                    for (int dc = -cells; dc <= cells; ++dc) {
                        const int64_t r = int64_t{row} + dr, c = int64_t{col} + dc;
                        if (r < 0 || c < 0 || r >= gridHeight || c >= gridWidth) continue;
                        if (depths[static_cast<size_t>(r) * gridWidth + static_cast<size_t>(c)] > 0)
                            nearest = std::min(nearest, std::hypot(double(dr), double(dc)) * s);
                    }
                // The window is a square and its reach was rounded up, so its corners can lie
                // beyond the beach width. The division below is defined because cells above 0
                // implies a positive width.
                if (nearest <= p.maxBeachWidth) {
                    const double rise = double{p.beachPaintPeakDepth} - p.beachPaintStartDepth;
                    // With start -2, peak -0.5 and depth -1.25 the fade is 0.5; water at distance
                    // 1 of a width of 4 then gives 0.75 × 0.5 = 0.375, stored as 96 at intensity
                    // 1. A peak not above the start means no fading.
                    const double fade = rise > 0 ? std::clamp((double{d} - p.beachPaintStartDepth) / rise, 0.0, 1.0) : 1.0;
                    beach = (1 - nearest / p.maxBeachWidth) * fade;
                }
            }
            masks[2][at] = byteOf(255.0 * p.beachIntensityFactor * beach);
        }
    }
    return masks;
}

}  // namespace qvt
