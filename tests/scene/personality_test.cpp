/*
 * Checks a personality's five clamped traits with their shared 25-point budget, and the zodiac
 * table that turns a sign into traits and traits back into the nearest sign.
 */
#include "scene/personality.h"

#include <gtest/gtest.h>

namespace qvt {
namespace {

TEST(Personality, TraitsAreClampedAndShareTwentyFivePoints) {
    Personality p;
    EXPECT_EQ(p.setTrait(0, 15), 10);
    EXPECT_EQ(p.setTrait(0, -3), 0);
    p.traits = {0, 10, 10, 5, 0};
    EXPECT_EQ(p.setTrait(0, 7), 0);
    // The other four traits hold 23 of the 25 points, so a request for 7 is cut to the 2 left.
    p.traits = {0, 10, 10, 3, 0};
    EXPECT_EQ(p.setTrait(0, 7), 2);
    p.setTrait(9, 4);
    EXPECT_EQ(p.traits[4], 0) << "index 9 is trait 4, and the budget is spent";
    EXPECT_EQ(&personalityTrait(p, 9), &p.traits[4]);
    // Traits set past the budget some other way: the new one holds nothing, never less.
    p.traits = {0, 10, 10, 10, 0};
    EXPECT_EQ(p.setTrait(4, 3), 0);
    EXPECT_EQ(p.traits[4], 0);
}

TEST(Personality, TheNearestSignAndItsTies) {
    for (int sign = 1; sign <= 12; ++sign) EXPECT_EQ(zodiacSignOf(zodiacPersonality(sign)), sign) << sign;
    EXPECT_EQ(zodiacSignOf(Personality{}), 4) << "Cancer and Aquarius tie at 133: the lower";
    EXPECT_EQ(zodiacSignOf(Personality{{5, 5, 5, 5, 5}}), 4);
    EXPECT_EQ(zodiacSignName(4), "Cancer");
    EXPECT_EQ(zodiacPersonality(0), zodiacPersonality(1));
    // Sign numbers outside 1 to 12 still give a personality whose traits add up to 25.
    EXPECT_EQ(zodiacPersonality(-5).traits, (std::array<int32_t, 5>{8, 3, 3, 5, 6}));
    EXPECT_EQ(zodiacPersonality(13).traits, (std::array<int32_t, 5>{3, 7, 3, 5, 7}));
    EXPECT_EQ(zodiacFirstPair(9), (std::pair{12, 10}));
    EXPECT_EQ(zodiacSecondPair(9), (std::pair{7, 8}));
    EXPECT_EQ(zodiacBit(9), 32u);
}

}  // namespace
}  // namespace qvt
