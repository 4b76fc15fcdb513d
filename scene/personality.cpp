/*
 * Keeps five trait values within a shared budget and matches them against a fixed table of twelve
 * signs. Trait access goes through slotOf and sign access by number through signOf, so an index or
 * sign out of range lands on an existing entry. Only setTrait enforces the limits; the plain
 * accessor hands out the stored value itself.
 */
#include "scene/personality.h"

#include <algorithm>
#include <numeric>

namespace qvt {
namespace {

struct Sign {
    std::string_view name;
    std::array<int32_t, 5> traits;
    std::pair<int, int> first, second;
    uint32_t bit;
};

// A row's position is its sign number less 1, and each row's traits add up to 25, the budget of
// setTrait. Several signs share a bit, so a bit does not identify a sign.
constexpr std::array<Sign, 12> kSigns = {{
    {"Aries", {8, 3, 3, 5, 6}, {3, 2}, {4, 7}, 16},
    {"Taurus", {5, 4, 8, 5, 3}, {1, 7}, {6, 4}, 1},
    {"Gemini", {7, 3, 3, 4, 8}, {12, 6}, {10, 1}, 4},
    {"Cancer", {3, 6, 4, 6, 6}, {2, 8}, {3, 1}, 2},
    {"Leo", {10, 3, 4, 4, 4}, {9, 4}, {10, 3}, 16},
    {"Virgo", {2, 5, 3, 9, 6}, {11, 9}, {5, 2}, 32},
    {"Libra", {8, 7, 6, 2, 2}, {6, 4}, {12, 8}, 1},
    {"Scorpio", {5, 3, 3, 6, 8}, {12, 5}, {7, 11}, 4},
    {"Sagittarius", {3, 4, 7, 2, 9}, {12, 10}, {7, 8}, 32},
    {"Capricorn", {4, 5, 8, 7, 1}, {11, 2}, {5, 3}, 4},
    {"Aquarius", {4, 6, 7, 4, 4}, {10, 9}, {8, 6}, 2},
    {"Pisces", {3, 7, 3, 5, 7}, {8, 3}, {5, 1}, 32},
}};

// Sign 0 reads as Aries and 13 as Pisces.
const Sign& signOf(int sign) { return kSigns[static_cast<size_t>(std::clamp(sign, 1, 12) - 1)]; }

size_t slotOf(int index) { return index >= 0 && index <= 3 ? static_cast<size_t>(index) : 4; }

}  // namespace

// Writing through this reference skips setTrait's clamp and budget.
int32_t& personalityTrait(Personality& personality, int index) { return personality.traits[slotOf(index)]; }

int32_t personalityTrait(const Personality& personality, int index) { return personality.traits[slotOf(index)]; }

// Only the trait being set gives way, never the others: with 2, 5, 5, 5, 5, setting trait 0 to 8
// makes 28, so it is cut by 3 to 5.
int32_t& Personality::setTrait(int index, int32_t value) {
    int32_t& slot = traits[slotOf(index)];
    slot = std::clamp(value, 0, 10);
    const int32_t excess = std::accumulate(traits.begin(), traits.end(), 0) - 25;
    // The other four may pass 25 on their own; the trait then holds nothing, not less.
    if (excess > 0) slot = std::max(0, slot - excess);
    return slot;
}

Personality zodiacPersonality(int sign) { return {signOf(sign).traits}; }

int zodiacSignOf(const Personality& personality) {
    int best = 1;
    float bestDistance = -1;
    for (int sign = 1; sign <= 12; ++sign) {
        float d = 0;
        for (size_t k = 0; k < 5; ++k) {
            const auto diff = static_cast<float>(personality.traits[k] - kSigns[static_cast<size_t>(sign - 1)].traits[k]);
            d = d + (diff * diff) * 0.0001f;
        }
        // The negative start marks that no sign has been measured yet; the strict comparison keeps
        // the lower sign on a tie.
        if (bestDistance < 0 || bestDistance > d) best = sign, bestDistance = d;
    }
    return best;
}

std::string_view zodiacSignName(int sign) { return signOf(sign).name; }
std::pair<int, int> zodiacFirstPair(int sign) { return signOf(sign).first; }
std::pair<int, int> zodiacSecondPair(int sign) { return signOf(sign).second; }
uint32_t zodiacBit(int sign) { return signOf(sign).bit; }

}  // namespace qvt
