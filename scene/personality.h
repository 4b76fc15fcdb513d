// Personality: five trait values sharing a budget of 25 points, and the twelve zodiac
// signs, each a fixed personality; the sign nearest a personality.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace qvt {

struct Personality {
    std::array<int32_t, 5> traits = {0, 0, 0, 0, 0};

    // The trait clamped to 0..10 and cut so the five never pass 25 (never below 0); index
    // 0 to 3, any other the last trait.
    int32_t& setTrait(int index, int32_t value);
    friend bool operator==(const Personality&, const Personality&) = default;
};

// Trait 0, 1, 2 or 3, else trait 4.
int32_t& personalityTrait(Personality& personality, int index);
int32_t personalityTrait(const Personality& personality, int index);

// Signs 1 to 12; a number outside reads the nearest end.
Personality zodiacPersonality(int sign);
// The sign of the smallest float distance, the lower on ties.
int zodiacSignOf(const Personality& personality);
std::string_view zodiacSignName(int sign);
std::pair<int, int> zodiacFirstPair(int sign);
std::pair<int, int> zodiacSecondPair(int sign);
uint32_t zodiacBit(int sign);

}  // namespace qvt
