// The sloped roofs of a lot (roof types 1 to 6): each a half-tile grid of step counts over
// its wall rectangle and overhang, from which every roof height follows. Roof code never
// throws: a missing surface is a sentinel.
//
// Types: 1 shed gable, 2 shed hip, 3 short gable, 4 long gable, 5 hip, 6 mansard. Grid
// sample (column c, row r) lies at (minX + c/2, minY + r/2). Direction bits of ridges and
// hip lines: 1 towards +x, 2 towards -x, 4 towards +y, 8 towards -y.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "lot/house/lot.h"

namespace qvt {

struct RoofRect {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

struct Roof {
    int32_t id = 0;
    int32_t level = 0;
    uint32_t type = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the block's corners, unsorted
    uint8_t hasOverhang = 0;
    uint8_t alongY = 0;  // the slope runs along y (see makeRoof)
    uint8_t x1Up = 0;    // x1 >= x0
    uint8_t y1Up = 0;    // y1 >= y0
    float slope = 0;     // rise per half-tile step
    float base = 0;      // floor height under the roof
    float minX = 0, minY = 0, maxX = 0, maxY = 0;  // with the overhang
    int32_t columns = 0, rows = 0;
    std::vector<float> steps;  // rows × columns, row-major

    // The height of a sample; 0 off the grid.
    float sampleHeight(int64_t c, int64_t r) const;
    // The surface over a point, split into the grid's triangles; -FLT_MAX within margin
    // of the bounds' edge or beyond.
    float heightAt(float x, float y, float margin) const;
    bool contains(float x, float y) const;
    // Within the bounds but outside the wall rectangle.
    bool onOverhang(float x, float y) const;
    RoofRect wallRect() const;
    // The mansard's step cap: 1 to 7.
    int32_t mansardCap() const;
    float topHeight() const;
    // The direction bits of the ridge at the nearest sample (16 added for a mansard's top),
    // 0 off the ridge.
    int32_t ridgeAt(float x, float y) const;
    // The code of the hip line at the nearest sample: 10, 6, 9 or 5 for the diagonal from
    // the grid corner (0, 0), (0, rows - 1), (columns - 1, 0) or the far one; 0 elsewhere.
    int32_t hipLineAt(float x, float y) const;
};

// The lot's sloped roofs in block order, referred to by index.
struct RoofSet {
    std::vector<Roof> roofs;

    // A roof of the level (never below ground) over the point.
    bool covers(float x, float y, int32_t level) const;
    bool coversAtOrBelow(float x, float y, int32_t level) const;
    // The highest roof surface of the roofs near the level, at least 0.
    float heightAt(float x, float y, int32_t level) const;
    // The highest surface of the roofs that hold the point, whatever their level; 0 under
    // none (roof_highest.cpp).
    float highestAt(float x, float y) const;
    // The roofs on levels max(level - 1, 0) to level + 2, ascending.
    std::vector<uint64_t> nearLevel(int32_t level) const;
    // Roof i's surface as seen from the level: half a tile in from its edges when the roof
    // stands above it.
    float roofHeight(size_t i, float x, float y, int32_t level) const;
    // Whether roof i's surface at the point lies under another roof; when it does not, its
    // height goes to outHeight. level INT_MIN: the roof's own.
    bool isHidden(size_t i, float x, float y, bool strict, float* outHeight = nullptr, int32_t level = INT_MIN) const;
};

Roof makeRoof(const LotRoof& block, float base);

// lroundf(2v): the half-tile steps of a length.
int32_t halfStep(float v);
// What a shallow roof is raised by: 0.5 - slope below 0.499.
float slopeLift(float slope);
// Within 32 units in the last place (31 one way, 32 the other).
bool nearlyEqual(float a, float b);
// The hip line code of sample (i, j) of a W × H grid whose lines end at step k; capped
// (a mansard) drops the far diagonal beyond step 7.
int32_t hipLineCode(int64_t i, int64_t j, int64_t w, int64_t h, int64_t k, bool capped);
// min(c, r, H - 1 - r, W - 1 - c) for every sample, row-major.
std::vector<float> hipSteps(int32_t w, int32_t h);

}  // namespace qvt
