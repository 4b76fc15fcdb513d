// The floor surface of a build level and where a pointer ray meets it.
#include <algorithm>
#include <cmath>

#include "modes/build/tools/lot_builder.h"

namespace qvt {

float surfaceHeight(const Lot& lot, int32_t level, float x, float y, bool pools) {
    // A clamp lets NaN through, so NaN becomes 0 first and the tile arithmetic below gets a real
    // number.
    x = std::clamp(std::isnan(x) ? 0.0f : x, 0.0f, float(lot.width));
    y = std::clamp(std::isnan(y) ? 0.0f : y, 0.0f, float(lot.height));
    const int64_t top = int64_t{lot.firstLevel} + std::max(lot.levelCount, 1) - 1;
    // Build level L is index L - 1, held to the levels the lot has. With firstLevel -1 and three
    // levels, top is 1, so level 5 reads index 1. The 64-bit sum keeps extreme levels from
    // overflowing.
    const auto li = static_cast<int32_t>(std::clamp<int64_t>(int64_t{level} - 1, lot.firstLevel, top));
    const float h = lot.heightAt(li, x, y);
    // Pools change the answer only on the ground storey of a lot that has both a level below
    // ground and the ground itself.
    if (level != 1 || !(lot.firstLevel < 0 && int64_t{lot.firstLevel} + lot.levelCount > 0)) return h;
    const float tx = std::floor(x), ty = std::floor(y);
    for (const LotPool& pool : lot.pools) {
        if (pool.level != 0) continue;  // a pool of the ground
        if (!std::isfinite(pool.x) || !std::isfinite(pool.y)) continue;
        const float px = std::round(pool.x), py = std::round(pool.y);
        // The far edges are exclusive: a pool at 3 of size 2 holds tiles 3 and 4, not 5.
        if (tx >= px && tx < px + float(pool.sizeX) && ty >= py && ty < py + float(pool.sizeY))
            return pools ? h - pool.depth : lot.heightAt(-1, x, y);
    }
    return h;
}

std::optional<std::pair<float, float>> rayHitFloor(const Lot& lot, int32_t level, const float o[3], const float d[3],
                                                   bool pools) {
    const bool groundLevel = lot.firstLevel <= 0 && int64_t{lot.firstLevel} + lot.levelCount > 0;
    if (!groundLevel || std::fabs(d[2]) < 0.00001f) return std::nullopt;
    float minE = 0, maxE = 0;
    if (!lot.elevations.empty()) {
        const auto [lo, hi] = std::minmax_element(lot.elevations.begin(), lot.elevations.end());
        minE = *lo;
        maxE = *hi;
    }
    // u is where the ray is half a unit under the lowest corner and v where it is half a unit over
    // the highest, but not behind the origin. A downward ray from above gives 0 <= v < u.
    const float u = (minE - 0.5f - o[2]) / d[2];
    const float v = std::max(0.0f, (maxE + 0.5f - o[2]) / d[2]);
    // Upward rays, and origins already under that band, have no stretch to march. They meet a flat
    // plane at the height of the lot's middle instead, and miss when it lies behind them.
    if (u <= 0 || u <= v) {
        const int64_t top = int64_t{lot.firstLevel} + std::max(lot.levelCount, 1) - 1;
        const auto li = static_cast<int32_t>(std::clamp<int64_t>(int64_t{level} - 1, lot.firstLevel, top));
        const float plane = lot.heightAt(li, float(lot.width) / 2, float(lot.height) / 2);
        const float t = (plane - o[2]) / d[2];
        if (t > 0) return std::pair{o[0] + d[0] * t, o[1] + d[1] * t};
        return std::nullopt;
    }
    auto below = [&](float t) { return surfaceHeight(lot, level, o[0] + d[0] * t, o[1] + d[1] * t, pools) >= o[2] + d[2] * t; };
    float previous = v;
    for (int i = 1; i <= 1024; ++i) {
        const float t = v + (u - v) * float(i) / 1024.0f;
        if (below(t)) {
            // The first sample under the surface brackets the crossing with the one before it.
            // Halving 24 times narrows the bracket, and lower stays on the under side throughout.
            float upper = previous, lower = t;
            for (int k = 0; k < 24; ++k) {
                const float mid = (upper + lower) / 2;
                if (below(mid))
                    lower = mid;
                else
                    upper = mid;
            }
            return std::pair{o[0] + d[0] * lower, o[1] + d[1] * lower};
        }
        previous = t;
    }
    return std::nullopt;
}

}  // namespace qvt
