#include "lot/house/roof_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>

#include "tests/support/house_edit_lot.h"

namespace qvt {
namespace {

using test::roofOver;

float ulpsAbove(float v, int32_t n) { return std::bit_cast<float>(std::bit_cast<int32_t>(v) + n); }

TEST(RoofModel, AHipRoofOverhangsEverySideByHalfATile) {
    const Roof roof = makeRoof(roofOver(1, 2, 2, 5, 4, 5), 0);
    EXPECT_EQ(roof.minX, 1.5f);
    EXPECT_EQ(roof.maxX, 5.5f);
    EXPECT_EQ(roof.minY, 1.5f);
    EXPECT_EQ(roof.maxY, 4.5f);
    EXPECT_EQ(roof.columns, 9);
    EXPECT_EQ(roof.rows, 7);
    EXPECT_EQ(*std::max_element(roof.steps.begin(), roof.steps.end()), 3.0f);
    EXPECT_EQ(roof.steps, hipSteps(9, 7));
    EXPECT_TRUE(roof.hasOverhang);
}

TEST(RoofModel, AShedRisesAcrossItsShorterSideToAnOpenHighEnd) {
    const Roof roof = makeRoof(roofOver(1, 0, 0, 4, 2, 1), 0);
    EXPECT_TRUE(roof.alongY);
    EXPECT_EQ(roof.minY, -0.5f);
    EXPECT_EQ(roof.maxY, 2.0f);
    EXPECT_EQ(roof.minX, -0.5f);
    EXPECT_EQ(roof.maxX, 4.5f);
    for (int32_t r = 0; r < roof.rows; ++r)
        for (int32_t c = 0; c < roof.columns; ++c)
            EXPECT_FLOAT_EQ(roof.steps[static_cast<size_t>(r * roof.columns + c)], static_cast<float>(r) + 0.08f);
    // With the corners the other way round it rises towards -y, open at its low-y end.
    const Roof back = makeRoof(roofOver(1, 4, 2, 0, 0, 1), 0);
    EXPECT_EQ(back.minY, 0.0f);
    EXPECT_EQ(back.maxY, 2.5f);
    EXPECT_FLOAT_EQ(back.steps.front(), static_cast<float>(back.rows - 1) + 0.08f);
}

TEST(RoofModel, OrientationAndOpenEndsByType) {
    struct Case {
        uint32_t type;
        float x1, y1;  // from (0, 0)
        bool alongY;
        RoofRect bounds;
    } cases[] = {
        {1, 2, 4, false, {-0.5f, -0.5f, 2, 4.5f}},    // rises along x to an open x1 end
        {2, 2, 4, true, {-0.5f, -0.5f, 2, 4.5f}},     // shed hip, open at its x1 end too
        {2, 4, 2, false, {-0.5f, -0.5f, 4.5f, 2}},
        {3, 4, 2, false, {-0.5f, -0.5f, 4.5f, 2.5f}},
        {4, 4, 2, true, {-0.5f, -0.5f, 4.5f, 2.5f}},
        {6, 4, 2, false, {-0.5f, -0.5f, 4.5f, 2.5f}},
    };
    for (const Case& c : cases) {
        const Roof roof = makeRoof(roofOver(1, 0, 0, c.x1, c.y1, c.type), 0);
        EXPECT_EQ(roof.alongY, c.alongY) << c.type;
        EXPECT_EQ(roof.minX, c.bounds.minX) << c.type;
        EXPECT_EQ(roof.minY, c.bounds.minY) << c.type;
        EXPECT_EQ(roof.maxX, c.bounds.maxX) << c.type;
        EXPECT_EQ(roof.maxY, c.bounds.maxY) << c.type;
    }
    // A shed hip rises from three sides to its open side.
    const Roof hip = makeRoof(roofOver(1, 0, 0, 2, 4, 2), 0);
    EXPECT_EQ(hip.steps[0], 0.0f);
    EXPECT_EQ(hip.steps[static_cast<size_t>(4 * hip.columns + hip.columns - 1)], 4.0f);
}

TEST(RoofModel, HeightsAndTheirSentinels) {
    RoofSet set;
    set.roofs.push_back(makeRoof(roofOver(1, 2, 2, 5, 4, 5, 0.5f), 3.0f));
    const Roof& roof = set.roofs[0];
    // On the samples, heightAt is the sample height: lift 0, base 3, 0.5 a step, -0.42.
    EXPECT_FLOAT_EQ(roof.heightAt(1.5f + 1.5f, 1.5f + 1.5f, 0), 3 + 0.5f * 3 - 0.42f);
    EXPECT_FLOAT_EQ(roof.heightAt(1.5f, 1.5f, 0), 3 - 0.42f);
    EXPECT_FLOAT_EQ(roof.sampleHeight(2, 1), 3 + 0.5f - 0.42f);
    EXPECT_EQ(roof.sampleHeight(9, 0), 0.0f);
    EXPECT_EQ(roof.heightAt(1.7f, 3, 0.5f), -FLT_MAX);  // inside, but within the margin
    EXPECT_EQ(roof.heightAt(1.4f, 3, 0), -FLT_MAX);
    EXPECT_EQ(roof.heightAt(std::numeric_limits<float>::quiet_NaN(), 3, 0), -FLT_MAX);
    EXPECT_EQ(set.heightAt(0, 0, 0), 0.0f);  // never below 0
    EXPECT_FLOAT_EQ(set.heightAt(3, 3, 0), 4.08f);
    // A shallow slope is lifted: 0.5 - 0.25 above the base.
    const Roof shallow = makeRoof(roofOver(1, 0, 0, 2, 2, 5, 0.25f), 0);
    EXPECT_FLOAT_EQ(shallow.sampleHeight(0, 0), 0.25f - 0.42f);
}

TEST(RoofModel, CoversAndNearLevels) {
    RoofSet set;
    for (const int32_t level : {-1, 0, 1, 2, 3, 5, 6}) set.roofs.push_back(makeRoof(roofOver(1, 0, 0, 2, 2, 5, 0.5f, level), 0));
    EXPECT_FALSE(set.covers(1, 1, -1));
    EXPECT_TRUE(set.covers(1, 1, 0));
    EXPECT_FALSE(set.covers(5, 5, 0));
    EXPECT_TRUE(set.coversAtOrBelow(1, 1, 4));  // level 3
    EXPECT_FALSE(set.coversAtOrBelow(1, 1, -1));
    EXPECT_EQ(set.nearLevel(0), (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(set.nearLevel(3), (std::vector<uint64_t>{3, 4, 5}));
    EXPECT_TRUE(set.nearLevel(-5).empty());
    // Seen from below, a roof is half a tile narrower.
    EXPECT_EQ(set.roofHeight(2, -0.2f, 1, 0), -FLT_MAX);
    EXPECT_NE(set.roofHeight(2, -0.2f, 1, 1), -FLT_MAX);
}

TEST(RoofModel, NearlyEqualWithin32Ulps) {
    struct Case {
        float a, b;
        bool equal;
    } cases[] = {
        {1.0f, ulpsAbove(1.0f, 31), true},
        {ulpsAbove(1.0f, 32), 1.0f, false},
        {1.0f, ulpsAbove(1.0f, 32), true},  // d = -32
        {1.0f, ulpsAbove(1.0f, 33), false},
        {0.0f, -0.0f, true},
        {-1.0f, ulpsAbove(-1.0f, 31), true},  // negative floats count the other way
        {ulpsAbove(-1.0f, 32), -1.0f, true},
        {-1.0f, ulpsAbove(-1.0f, 32), false},
        {std::bit_cast<float>(1), -std::bit_cast<float>(1), true},  // across zero
        {1.0f, 2.0f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(nearlyEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
}

TEST(RoofModel, RidgesAndHipLinesOfAHipRoof) {
    const Roof roof = makeRoof(roofOver(1, 2, 2, 5, 4, 5, 0.5f), 0);  // samples 9 × 7
    const auto at = [&](int c, int r) { return simd_float2{roof.minX + c / 2.0f, roof.minY + r / 2.0f}; };
    // The ridge runs along x at the top step, row 3, from column 3 to 5, falling to ±y.
    for (int c = 0; c < 9; ++c) EXPECT_EQ(roof.ridgeAt(at(c, 3).x, at(c, 3).y), c >= 3 && c <= 5 ? 12 : 0) << c;
    EXPECT_EQ(roof.ridgeAt(at(4, 2).x, at(4, 2).y), 0);
    // Hip lines leave the four corners.
    EXPECT_EQ(roof.hipLineAt(at(0, 0).x, at(0, 0).y), 10);
    EXPECT_EQ(roof.hipLineAt(at(2, 2).x, at(2, 2).y), 10);
    EXPECT_EQ(roof.hipLineAt(at(0, 6).x, at(0, 6).y), 6);
    EXPECT_EQ(roof.hipLineAt(at(8, 0).x, at(8, 0).y), 9);
    EXPECT_EQ(roof.hipLineAt(at(8, 6).x, at(8, 6).y), 5);
    EXPECT_EQ(roof.hipLineAt(at(4, 1).x, at(4, 1).y), 0);
    EXPECT_FLOAT_EQ(roof.topHeight(), 0.5f * 3 - 0.42f);
}

TEST(RoofModel, AMansardIsCappedAtSevenSteps) {
    const Roof roof = makeRoof(roofOver(1, 0, 0, 12, 10, 6), 0);  // 27 × 23 samples
    EXPECT_EQ(roof.mansardCap(), 7);
    EXPECT_EQ(*std::max_element(roof.steps.begin(), roof.steps.end()), 7.0f);
    EXPECT_FLOAT_EQ(roof.topHeight(), 0.5f * 7 - 0.42f);
    const float x = roof.minX + 7 / 2.0f, y = roof.minY + 10 / 2.0f;  // the cap's low-x line
    EXPECT_EQ(roof.ridgeAt(x, y), 2 | 16);
    EXPECT_EQ(makeRoof(roofOver(1, 0, 0, 0, 0, 6), 0).mansardCap(), 1);  // 3 × 3 samples
}

TEST(RoofModel, ARoofUnderAHigherOneIsHidden) {
    RoofSet set;
    set.roofs.push_back(makeRoof(roofOver(1, 2, 2, 4, 4, 5, 0.5f), 0));  // small and low
    set.roofs.push_back(makeRoof(roofOver(2, 0, 0, 6, 6, 5, 0.5f), 0));  // over it, higher in the middle
    float height = -1;
    EXPECT_TRUE(set.isHidden(0, 3, 3, false, &height));
    EXPECT_EQ(height, -1.0f);  // not stored when hidden
    EXPECT_FALSE(set.isHidden(1, 3, 3, false, &height));
    EXPECT_FLOAT_EQ(height, set.roofHeight(1, 3, 3, 0));
    EXPECT_FALSE(set.isHidden(0, 10, 10, false));  // off the roof
    // Of another slope, the other roof must rise one step more.
    set.roofs[1] = makeRoof(roofOver(2, 0, 0, 6, 6, 5, 0.6f), -2.0f);
    EXPECT_GT(set.roofHeight(1, 2, 2, 0), set.roofHeight(0, 2, 2, 0));  // higher by the slope only
    EXPECT_FALSE(set.isHidden(0, 2, 2, false));
    EXPECT_TRUE(set.isHidden(0, 3, 3, false));
}

}  // namespace
}  // namespace qvt
