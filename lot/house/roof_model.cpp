/*
 * Models a sloped roof as a grid of samples half a tile apart, each holding how many steps it lies
 * up the slope. makeRoof settles direction first, then extents, grid size and steps, as each needs
 * the one before. A height is the base plus slope times steps plus fixed offsets, and heightAt
 * interpolates between samples. Ridge and hip line queries work on the same grid, while RoofSet
 * compares roofs of neighbouring levels to find which one hides another.
 */
#include "lot/house/roof_model.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

namespace qvt {
namespace {

bool isPlainRoofType(uint32_t type) { return type == 1 || type == 3 || type == 4; }

// Maps float bits to integers that rise with the value, so a difference counts the floats between
// two numbers. Positive values keep their bits; -0.0 becomes 0 like +0.0, and the negative number
// nearest zero becomes -1.
int32_t orderedBits(float v) {
    const auto bits = std::bit_cast<uint32_t>(v);
    if (!(bits & 0x80000000u)) return static_cast<int32_t>(bits);
    return static_cast<int32_t>((bits ^ 0x7FFFFFFFu) + 1u);
}

}  // namespace

// Halves round away from zero: 1.25 gives 3 and -1.25 gives -3.
int32_t halfStep(float v) { return static_cast<int32_t>(std::lroundf(2 * v)); }

// Shallow roofs are raised by what their slope lacks to 0.5: 0.3 is lifted by 0.2. The limit of
// 0.499 spares slopes that miss 0.5 by rounding.
float slopeLift(float slope) { return slope >= 0.499f ? 0.0f : 0.5f - slope; }

// Subtracts unsigned so that far apart values wrap instead of overflowing. The window is lopsided:
// a may lie 32 floats below b but only 31 above.
bool nearlyEqual(float a, float b) {
    const auto d = static_cast<int32_t>(static_cast<uint32_t>(orderedBits(a)) - static_cast<uint32_t>(orderedBits(b)));
    return d >= -32 && d <= 31;
}

// Splits the grid at k into four quadrants, each with one diagonal and its own code. In a 9 by 9
// grid with k 4, sample (2,2) gives 10, (2,6) gives 6, (6,2) gives 9 and (6,6) gives 5. With
// capped, the last diagonal ends 7 steps in from the far edges, the highest value of mansardCap.
int32_t hipLineCode(int64_t i, int64_t j, int64_t w, int64_t h, int64_t k, bool capped) {
    if (i <= k) {
        if (j > k) return h - j == i + 1 ? 6 : 0;
        return i == j ? 10 : 0;
    }
    const int64_t fromFar = w - i;
    if (j <= k) return fromFar == j + 1 ? 9 : 0;
    return h - j == fromFar && !(capped && fromFar - 1 > 7) ? 5 : 0;
}

// A step is the distance to the nearest edge, so the centre of a 5 by 5 grid holds 2. Stored row
// by row.
std::vector<float> hipSteps(int32_t w, int32_t h) {
    std::vector<float> steps;
    steps.reserve(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)));
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) steps.push_back(static_cast<float>(std::min({c, r, h - 1 - r, w - 1 - c})));
    return steps;
}

Roof makeRoof(const LotRoof& block, float base) {
    Roof roof;
    roof.id = static_cast<int32_t>(block.id);
    roof.level = block.level;
    roof.type = block.type;
    roof.x0 = block.x1;
    roof.y0 = block.y1;
    roof.x1 = block.x2;
    roof.y1 = block.y2;
    roof.slope = block.shapeParameter;
    roof.base = base;
    roof.hasOverhang = 1;

    const float dx = roof.x1 - roof.x0, dy = roof.y1 - roof.y0;
    const float adx = std::fabs(dx), ady = std::fabs(dy);
    const uint32_t type = roof.type;
    // With alongY the steps of types 1, 3 and 4 change with y. Types 1 and 4 thus rise across the
    // shorter side and type 3 across the longer.
    if (type == 1 || type == 4 || type == 5) roof.alongY = ady <= adx;
    else if (type == 2 || type == 3) roof.alongY = ady > adx;
    roof.x1Up = dx >= 0;
    roof.y1Up = dy >= 0;
    // Types 1 and 2 climb towards the second corner; that high end is open and gets no overhang.
    const bool x1Open = (type == 1 && !roof.alongY) || (type == 2 && roof.alongY);
    const bool y1Open = (type == 1 && roof.alongY) || (type == 2 && !roof.alongY);

    const float overhang = roof.hasOverhang ? 0.5f : 0.0f;
    roof.minX = std::min(roof.x0, roof.x1) - overhang;
    roof.maxX = std::max(roof.x0, roof.x1) + overhang;
    // A type 1 block with x from 2 to 6 and y from 0 to 8 spans x 1.5 to 6; with x given as 6 to 2
    // it spans 2 to 6.5.
    if (x1Open) {
        if (roof.x1Up) roof.maxX = std::max(roof.x0, roof.x1);
        else roof.minX = std::min(roof.x0, roof.x1);
    }
    roof.minY = std::min(roof.y0, roof.y1) - overhang;
    roof.maxY = std::max(roof.y0, roof.y1) + overhang;
    if (y1Open) {
        if (roof.y1Up) roof.maxY = std::max(roof.y0, roof.y1);
        else roof.minY = std::min(roof.y0, roof.y1);
    }
    // One more than the half tiles, as both ends hold a sample: 4.5 tiles give 10 columns.
    roof.columns = halfStep(roof.maxX - roof.minX) + 1;
    roof.rows = halfStep(roof.maxY - roof.minY) + 1;
    const int32_t w = roof.columns, h = roof.rows;
    if (type == 5) {
        roof.steps = hipSteps(w, h);
        return roof;
    }
    roof.steps.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0.0f);
    const int32_t cap = roof.mansardCap();
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            // Counted towards the second corner, whichever way round the block gives its corners.
            const int32_t alongX = roof.x1Up ? c : w - 1 - c;
            const int32_t alongYSteps = roof.y1Up ? r : h - 1 - r;
            float s = 0;
            switch (type) {
                case 1: s = static_cast<float>(roof.alongY ? alongYSteps : alongX) + 0.08f; break;
                case 2:
                    s = static_cast<float>(roof.alongY ? std::min({alongX, r, h - 1 - r})
                                                       : std::min({alongYSteps, c, w - 1 - c}));
                    break;
                case 3:
                case 4: s = static_cast<float>(roof.alongY ? std::min(r, h - 1 - r) : std::min(c, w - 1 - c)); break;
                case 6: s = static_cast<float>(std::min({c, w - 1 - c, r, h - 1 - r, cap})); break;
                default: break;
            }
            roof.steps[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)] = s;
        }
    }
    return roof;
}

// Samples off the grid give 0, which ridgeAt relies on to reject them. With an overhang, base 3,
// slope 0.5 and step 1 the height is 3 + 0.5 - 0.42 = 3.08.
float Roof::sampleHeight(int64_t c, int64_t r) const {
    if (c < 0 || r < 0 || c >= columns || r >= rows) return 0;
    const float eave = hasOverhang ? -0.42f : 0.42f;
    return (slopeLift(slope) + base) + (slope * steps[static_cast<size_t>(r * columns + c)] + eave);
}

float Roof::heightAt(float x, float y, float margin) const {
    // Written as a negated test so that NaN counts as outside. The huge negative result loses to
    // any real height in a maximum.
    if (!(x <= maxX - margin && x >= minX + margin && y <= maxY - margin && y >= minY + margin)) return -FLT_MAX;
    const float fx = (x - minX) * 2, fy = (y - minY) * 2;
    const auto cell = [](float f, int32_t count) {
        // A point on the far edge would start a cell past the grid; it is put in the last cell
        // with a fraction of 1.
        return std::max<int64_t>(std::min<int64_t>(static_cast<int64_t>(std::floor(f)), int64_t{count} - 2), 0);
    };
    const int64_t c = cell(fx, columns), r = cell(fy, rows);
    const float a = fx - static_cast<float>(c), b = fy - static_cast<float>(r);
    const float h00 = sampleHeight(c, r), h10 = sampleHeight(c + 1, r);
    const float h11 = sampleHeight(c + 1, r + 1), h01 = sampleHeight(c, r + 1);
    // Cells alternate their diagonal like a chessboard: even ones split from h00 to h11, odd ones
    // from h10 to h01. Each half is a flat triangle.
    if ((c + r) % 2 == 0) {
        if (a >= b) return h00 + (h10 - h00) * a + (h11 - h10) * b;
        return h00 + (h11 - h01) * a + (h01 - h00) * b;
    }
    if (a + b <= 1) return h00 + (h10 - h00) * a + (h01 - h00) * b;
    return h11 + (h01 - h11) * (1 - a) + (h10 - h11) * (1 - b);
}

bool Roof::contains(float x, float y) const {
    return minX <= x && x <= maxX && minY <= y && y <= maxY && halfStep(x - minX) < columns &&
           halfStep(y - minY) < rows;
}

bool Roof::onOverhang(float x, float y) const {
    if (!hasOverhang || !contains(x, y)) return false;
    const RoofRect wall = wallRect();
    return x < wall.minX || x > wall.maxX || y < wall.minY || y > wall.maxY;
}

RoofRect Roof::wallRect() const { return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)}; }

// The step at which a type 6 roof turns flat: an 11 by 15 grid gives min(5, 7) - 1 = 4.
int32_t Roof::mansardCap() const {
    int32_t m = std::min(columns / 2, rows / 2) - 1;
    if (m > 7) m = 7;
    if (m == 0) m = 1;
    return m;
}

float Roof::topHeight() const {
    float n = 0;
    switch (type) {
        // The slope rises from one end to the other, so the top is at the first or last sample,
        // its 0.08 included.
        case 1: n = steps.empty() ? 0 : std::max(steps.front(), steps.back()); break;
        // Limited by half the longer side and the full run of the shorter one, whose high end is
        // open: 10 by 15 samples give min(7, 9) = 7.
        case 2: n = static_cast<float>(std::min(std::max(columns / 2, rows / 2), std::min(columns, rows) - 1)); break;
        case 3: n = static_cast<float>(alongY ? rows / 2 : columns / 2); break;
        case 4:
        case 5: {
            const auto middle = static_cast<size_t>(rows) * static_cast<size_t>(columns) / 2;
            n = middle < steps.size() ? steps[middle] : 0;
            break;
        }
        case 6: {
            const int32_t b = std::min(rows / 2, columns / 2);
            n = static_cast<float>(b == 0 ? 0 : b < 8 ? b - 1 : 7);
            break;
        }
        default: break;
    }
    const float eave = hasOverhang ? -0.42f : 0.42f;
    return (slopeLift(slope) + base) + (slope * n + eave);
}

// The result is a set of bits: 1 and 2 for the x sides, 4 and 8 for the y sides, 16 for a flat
// top. A ridge sets both sides of a pair, 3 or 12; on an 11 by 15 type 6 roof, sample (4,4) gives
// 2 + 8 + 16 = 26.
int32_t Roof::ridgeAt(float x, float y) const {
    const int64_t c = halfStep(x - minX), r = halfStep(y - minY);
    const float e = sampleHeight(c, r);
    if (!(e > 0) || !nearlyEqual(topHeight(), e)) return 0;
    if (type == 1) return columns < rows ? 3 : 12;
    if (type == 6) {
        const int32_t k = mansardCap();
        return (c == k ? 2 : 0) | (c == columns - 1 - k ? 1 : 0) | (r == k ? 8 : 0) | (r == rows - 1 - k ? 4 : 0) | 16;
    }
    return alongY ? 12 : 3;
}

int32_t Roof::hipLineAt(float x, float y) const {
    const int64_t c = halfStep(x - minX), r = halfStep(y - minY);
    switch (type) {
        case 2:
            if (columns < rows) {
                // A type 2 roof is treated as half of a full hip mirrored at its open end: 10
                // columns become 19 with the middle at 9. If it climbs the other way, its samples
                // are shifted into the far half.
                const int64_t g = (2 * int64_t{columns} - 1) / 2;
                return hipLineCode(x1Up ? c : c + g, r, 2 * int64_t{columns} - 1, rows, std::min<int64_t>(rows / 2, g),
                                   false);
            } else {
                const int64_t g = (2 * int64_t{rows} - 1) / 2;
                return hipLineCode(c, y1Up ? r : r + g, columns, 2 * int64_t{rows} - 1,
                                   std::min<int64_t>(g, columns / 2), false);
            }
        case 5: return hipLineCode(c, r, columns, rows, std::min(rows / 2, columns / 2), false);
        case 6: return hipLineCode(c, r, columns, rows, mansardCap(), true);
        default: return 0;
    }
}

bool RoofSet::covers(float x, float y, int32_t level) const {
    if (level < 0) return false;
    return std::any_of(roofs.begin(), roofs.end(),
                       [&](const Roof& roof) { return roof.level == level && roof.contains(x, y); });
}

bool RoofSet::coversAtOrBelow(float x, float y, int32_t level) const {
    return covers(x, y, level) || (level > INT_MIN && covers(x, y, level - 1));
}

std::vector<uint64_t> RoofSet::nearLevel(int32_t level) const {
    // Widened to 64 bits so that extreme levels cannot overflow. Level 3 looks at roofs of levels
    // 2 to 5.
    const int64_t low = std::max<int64_t>(int64_t{level} - 1, 0), high = int64_t{level} + 2;
    std::vector<uint64_t> near;
    for (uint64_t i = 0; i < roofs.size(); ++i)
        if (roofs[i].level >= low && roofs[i].level <= high) near.push_back(i);
    return near;
}

float RoofSet::roofHeight(size_t i, float x, float y, int32_t level) const {
    const Roof& roof = roofs[i];
    // Asked from a lower level, a roof loses its outer half tile.
    return roof.heightAt(x, y, level < roof.level ? 0.5f : 0.0f);
}

float RoofSet::heightAt(float x, float y, int32_t level) const {
    float height = 0;
    for (const uint64_t i : nearLevel(level)) height = std::max(height, roofHeight(i, x, y, level));
    return height;
}

// The other roof must be more than 0.01 higher, so roofs meeting at one height do not hide each
// other. outHeight is written only when the point is on the roof and not hidden; INT_MIN stands
// for the roof's own level.
bool RoofSet::isHidden(size_t i, float x, float y, bool strict, float* outHeight, int32_t level) const {
    const Roof& own = roofs[i];
    if (!own.contains(x, y)) return false;
    if (level == INT_MIN) level = own.level;
    const float f = roofHeight(i, x, y, level);
    for (const uint64_t j : nearLevel(level)) {
        if (j == i) continue;
        const Roof& other = roofs[j];
        float h = roofHeight(j, x, y, level);
        if (!nearlyEqual(other.slope, own.slope)) {
            if (other.onOverhang(x, y)) continue;
            // A roof of another slope must clear this one by a further half-tile rise, or two when
            // strict: at slope 0.5, a lead of 0.4 hides nothing.
            h -= own.slope;
            if (strict) h -= own.slope;
        } else if (h > f + 0.01f && isPlainRoofType(other.type) && other.level == own.level &&
                   other.onOverhang(x, y)) {
            // A plain roof's overhang over another plain roof of its slope hides it only where
            // the two share the gable wall line beyond which the point lies.
            if (!isPlainRoofType(own.type) || own.alongY != other.alongY) continue;
            const RoofRect s = own.wallRect(), q = other.wallRect();
            const bool beyondShared =
                own.alongY ? (s.minX > x && nearlyEqual(s.minX, q.minX)) || (x > s.maxX && nearlyEqual(s.maxX, q.maxX))
                           : (s.minY > y && nearlyEqual(s.minY, q.minY)) || (y > s.maxY && nearlyEqual(s.maxY, q.maxY));
            if (!beyondShared) continue;
        }
        if (f + 0.01f >= h) continue;
        // When strict, a roof of another level must lead by more than one rise: with f 4 and slope
        // 0.5, it must be above 4.5.
        if (!strict || other.level == own.level || h > f + own.slope) return true;
    }
    if (outHeight) *outHeight = f;
    return false;
}

}  // namespace qvt
