/*
 * Reads heights, floor patterns and water levels out of the lot's flat grids, and tests whether a
 * lot's size is within the program's limits. The level queries subtract firstLevel to get a layer
 * and then index by x before y, so y runs fastest; the water grid alone runs x fastest.
 * Out-of-range input gets a fallback value, not an error, except in tileIndex, which checks
 * nothing. heightAt reads its corners directly where it can and otherwise goes through elevation,
 * which clamps them.
 */
#include "lot/house/lot.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <limits>

namespace qvt {
namespace {

float defaultElevation(int32_t level) { return static_cast<float>(level) * 3.0f; }

// Clamps to [0, bound]; NaN goes to 0.
float clampToGrid(float v, uint32_t bound) {
    // Negated so that NaN, for which every comparison is false, is caught here as well; v <= 0
    // would let it through to the integer conversion in heightAt.
    if (!(v > 0.0f)) return 0.0f;
    return std::min(v, static_cast<float>(bound));
}

}  // namespace

bool lotSizeFits(uint64_t width, uint64_t height, uint64_t levelCount) {
    if (levelCount == 0) return width <= kMaxLotAtlasTiles;
    const uint64_t longer = std::max(width, height);
    // Also keeps the arithmetic below in range: the rounded side is at most 2^18, so its square is
    // at most 2^36.
    if (longer > kMaxLotTiles) return false;
    const uint64_t square = std::bit_ceil(longer);
    // A lot of 100 by 60 with 5 levels rounds to 128: 16384 is within 262144 / 5 = 52428, and 60 ×
    // 5 = 300 rows fit the atlas.
    return square * square <= kMaxLotTiles / levelCount && width <= kMaxLotAtlasTiles &&
           height * levelCount <= kMaxLotAtlasTiles;
}

int64_t Lot::tileEntry(int32_t level, int64_t x, int64_t y) const {
    const int64_t l = static_cast<int64_t>(level) - firstLevel;
    if (l < 0 || l >= levelCount || x < 0 || x >= width || y < 0 || y >= height) return -1;
    return (l * width + x) * height + y;
}

bool Lot::holdsEveryCorner() const {
    const uint64_t corners = (uint64_t{width} + 1) * (uint64_t{height} + 1);
    // Dividing avoids a product of corners and levels that could overflow. The sign is tested
    // first, as a negative count would turn into a huge unsigned one.
    return levelCount >= 0 && elevations.size() / corners >= static_cast<uint64_t>(levelCount);
}

float Lot::elevation(int32_t level, int32_t x, int32_t y) const {
    const int64_t l = static_cast<int64_t>(level) - firstLevel;
    if (l < 0 || l >= levelCount || elevations.empty()) return defaultElevation(level);
    const int64_t cx = std::clamp<int64_t>(x, 0, width);
    const int64_t cy = std::clamp<int64_t>(y, 0, height);
    const uint64_t index = static_cast<uint64_t>((l * (width + 1) + cx) * (height + 1) + cy);
    return index < elevations.size() ? elevations[index] : defaultElevation(level);
}

float Lot::heightAt(int32_t level, float x, float y) const {
    // Off the grid the clamped corners are equal on both sides, so clamping the point first
    // gives the same heights without converting far-off coordinates to integers.
    x = clampToGrid(x, width);
    y = clampToGrid(y, height);
    // A lot wider than int's corners (only a damaged one) is read at its last corner in range.
    constexpr double kLastCorner = INT32_MAX - 1;
    // Not negative once clamped: the conversion is the floor.
    const auto x0 = static_cast<int32_t>(std::min<double>(x, kLastCorner));
    const auto y0 = static_cast<int32_t>(std::min<double>(y, kLastCorner));
    const float tx = std::min(x - static_cast<float>(x0), 1.0f);
    const float ty = std::min(y - static_cast<float>(y0), 1.0f);
    // Inside the grid the four corners are read in place; elsewhere elevation clamps them.
    float e00, e10, e01, e11;
    const int64_t l = int64_t{level} - firstLevel;
    const uint64_t side = uint64_t{width} + 1, depth = uint64_t{height} + 1;
    // x0 and y0 must be below the last corner because the corners one step on are read too; a
    // point on the far edge takes the other branch.
    if (l >= 0 && l < levelCount && x0 >= 0 && y0 >= 0 && x0 < int64_t{width} && y0 < int64_t{height} &&
        (static_cast<uint64_t>(l) + 1) * side * depth <= elevations.size()) {
        const float* g = elevations.data() + (static_cast<uint64_t>(l) * side + static_cast<uint64_t>(x0)) * depth +
                         static_cast<uint64_t>(y0);
        e00 = g[0], e01 = g[1], e10 = g[depth], e11 = g[depth + 1];
    } else {
        e00 = elevation(level, x0, y0), e10 = elevation(level, x0 + 1, y0);
        e01 = elevation(level, x0, y0 + 1), e11 = elevation(level, x0 + 1, y0 + 1);
    }
    // Blends along x on both y sides, then along y: corners e00 0, e10 3, e01 3, e11 6 with tx 0.5
    // and ty 0.25 give 1.5 and 4.5, then 2.25.
    const float low = e00 * (1 - tx) + e10 * tx;
    const float high = e01 * (1 - tx) + e11 * tx;
    return low * (1 - ty) + high * ty;
}

const uint16_t* Lot::tileQuarters(int32_t level, uint32_t x, uint32_t y) const {
    // Static, so the pointer returned for a missing tile stays valid after the call.
    static constexpr std::array<uint16_t, 4> kNone{};
    const int64_t entry = tileEntry(level, x, y);
    if (entry < 0 || static_cast<uint64_t>(entry) * 4 + 4 > floorQuarters.size()) return kNone.data();
    return floorQuarters.data() + entry * 4;
}

float Lot::waterLevel(int32_t x, int32_t y) const {
    const uint64_t columns = uint64_t{width} + 1;
    if (waterLevels.size() != columns * (uint64_t{height} + 1) || x < 0 || y < 0 ||
        static_cast<uint32_t>(x) > width || static_cast<uint32_t>(y) > height) {
        return -std::numeric_limits<float>::infinity();
    }
    return waterLevels[static_cast<uint64_t>(y) * columns + static_cast<uint64_t>(x)];
}

// Takes a layer index, not an absolute level, so the caller subtracts the base that its grid
// counts from.
int64_t Lot::tileIndex(int64_t levelIndex, int64_t x, int64_t y) const {
    return (levelIndex * width + x) * height + y;
}

}  // namespace qvt
