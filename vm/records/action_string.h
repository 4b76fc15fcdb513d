// What a check tree offers beside its answer while it runs for a menu or for autonomy: the
// advertisement block of the thread (one row each of base values, weights and personality
// selectors by motive) and the action strings it adds, each with the block as it stood.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qvt::vm {

struct Ads {
    std::array<int16_t, 16> base{};      // z, the check-tree array of scope 29
    std::array<int16_t, 16> weight{};    // w, scope 12
    std::array<int16_t, 16> selector{};  // k, scope 28

    bool operator==(const Ads&) const = default;
};

struct ActionString {
    std::string text;
    int16_t stackObject = 0;
    std::array<int16_t, 4> args{};  // the stack object, thread temp 0, 0, 0
    Ads ads;
};

}  // namespace qvt::vm
