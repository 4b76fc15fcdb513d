/*
 * Builds one height grid from the occluders, the terrain and the shadow walls, then carries
 * heights across it line by line away from the sun, lowering them by the ray's slope at each step.
 * The walls are written after the terrain and replace what their texels held, so the order of
 * these stages matters. The sweep keeps a single row or column of running heights, and a texel's
 * result depends on its own height and the lines nearer the sun.
 */
#include "render/lightmap/sun_shadow.h"

#include <algorithm>
#include <cmath>

#include "render/lightmap/light_map_numbers.h"

namespace qvt {
namespace {

constexpr float kNoShadow = -1000;

int64_t texelOf(float v) { return lightmap_numbers::floorToInt(std::round(v * 8)); }

}  // namespace

std::vector<float> computeSunShadowHeights(const LotLightMapLayout& layout, const simd_float3& sun) {
    const int64_t w = int64_t{layout.tileWidth} * 8, h = int64_t{layout.tileHeight} * 8;
    if (w <= 0 || h <= 0 || layout.occluderHeights.size() != static_cast<uint64_t>(w * h)) return {};
    std::vector<float> grid = layout.occluderHeights;
    // Level 0 when the layout has it, otherwise its first level: levels -1 to 1 give 0, levels 1
    // to 2 give 1.
    const int32_t ground =
        layout.firstLevel < 1 && int64_t{layout.firstLevel} + layout.levelCount > 0 ? 0 : layout.firstLevel;
    for (int64_t row = 0; row < h; ++row)
        for (int64_t column = 0; column < w; ++column) {
            float& v = grid[static_cast<size_t>(row * w + column)];
            v = std::max(v, layout.elevationAt(ground, (static_cast<float>(column) + 0.5f) / 8,
                                               (static_cast<float>(row) + 0.5f) / 8));
        }

    const auto write = [&](int64_t column, int64_t row, float height) {
        if (column >= 0 && column < w && row >= 0 && row < h) grid[static_cast<size_t>(row * w + column)] = height;
    };
    for (const std::array<float, 6>& wall : layout.shadowWalls) {
        const int64_t c0 = texelOf(wall[0]), r0 = texelOf(wall[1]), c1 = texelOf(wall[2]), r1 = texelOf(wall[3]);
        const float h0 = wall[4], h1 = wall[5];
        const auto heightAt = [&](double t) {
            return h0 + (h1 - h0) * static_cast<float>(std::clamp(t, 0.0, 1.0));
        };
        // Texel c0 starts at the wall's line and c0 - 1 ends at it; the wall goes to the side away
        // from the sun, or to both when the sun's x is 0. A wall of no length also lands here, and
        // its empty range keeps the division by r1 - r0 from running.
        if (c0 == c1) {
            const int64_t from = std::max<int64_t>(std::min(r0, r1), 0), to = std::min<int64_t>(std::max(r0, r1), h);
            for (int64_t j = from; j < to; ++j) {
                // The signs cancel for a wall drawn backwards: r0 = 8, r1 = 0 and j = 7 give t =
                // 0.0625, near h0.
                const float height = heightAt((static_cast<double>(j - r0) + 0.5) / static_cast<double>(r1 - r0));
                if (sun.x <= 0) write(c0, j, height);
                if (sun.x >= 0) write(c0 - 1, j, height);
            }
        } else if (r0 == r1) {
            const int64_t from = std::max<int64_t>(std::min(c0, c1), 0), to = std::min<int64_t>(std::max(c0, c1), w);
            for (int64_t j = from; j < to; ++j) {
                const float height = heightAt((static_cast<double>(j - c0) + 0.5) / static_cast<double>(c1 - c0));
                if (sun.y <= 0) write(j, r0, height);
                if (sun.y >= 0) write(j, r0 - 1, height);
            }
        } else {
            // The row moves one texel per column, so the wall must run at 45 degrees; r1 only sets
            // the direction.
            const int64_t n = std::llabs(c1 - c0);
            const int64_t start = c0 < c1 ? c0 : c0 - 1;
            const int64_t step = c0 < c1 ? 1 : -1;
            // Only the steps whose column, or the one beside it, lies on the grid.
            const int64_t first = step > 0 ? std::max<int64_t>(0, -1 - start) : std::max<int64_t>(0, start - w);
            const int64_t last = step > 0 ? std::min<int64_t>(n - 1, w - start) : std::min<int64_t>(n - 1, start + 1);
            for (int64_t j = first; j <= last; ++j) {
                const int64_t column = start + step * j;
                const int64_t row = r0 < r1 ? r0 + j : r0 - j - 1;
                const float height = heightAt((static_cast<double>(j) + 0.5) / static_cast<double>(n));
                write(column, row, height);
                if (sun.x != 0) write(column - (sun.x > 0 ? 1 : -1), row, height);
                if (sun.y != 0) write(column, row - (sun.y > 0 ? 1 : -1), height);
            }
        }
    }

    std::vector<float> result(static_cast<size_t>(w * h), kNoShadow);
    if (!(sun.z > 0) || (std::fabs(sun.x) < 1e-4f && std::fabs(sun.y) < 1e-4f)) return result;
    const bool alongX = std::fabs(sun.x) >= std::fabs(sun.y);
    const float major = alongX ? sun.x : sun.y, minor = alongX ? sun.y : sun.x;
    // Height a ray loses over one texel, an eighth of a tile: a sun of (0.6, 0, 0.8) gives about
    // 0.167.
    const float drop = sun.z * 0.125f / std::fabs(major);
    const float shift = minor / std::fabs(major);
    const int64_t lines = alongX ? w : h, across = alongX ? h : w;
    std::vector<float> carried(static_cast<size_t>(across), kNoShadow);
    for (int64_t i = 0; i < lines; ++i) {
        const int64_t line = major > 0 ? lines - 1 - i : i;
        for (int64_t k = 0; k < across; ++k) {
            const size_t index = static_cast<size_t>(alongX ? k * w + line : line * w + k);
            float& v = carried[static_cast<size_t>(k)];
            v = std::max(v, grid[index]);
            result[index] = v;
            v -= drop;
        }
        // The ray reaching k came from k + shift on the line before. Walking k upwards reads the
        // neighbour before it is overwritten; a negative shift walks downwards for the same
        // reason.
        if (shift > 0) {
            for (int64_t k = 0; k + 1 < across; ++k) {
                float& v = carried[static_cast<size_t>(k)];
                v += (carried[static_cast<size_t>(k + 1)] - v) * shift;
            }
        } else {
            for (int64_t k = across - 1; k >= 1; --k) {
                float& v = carried[static_cast<size_t>(k)];
                v += (carried[static_cast<size_t>(k - 1)] - v) * -shift;
            }
        }
    }
    return result;
}

}  // namespace qvt
