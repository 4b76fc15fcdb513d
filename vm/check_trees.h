// Check trees: runOneTickTree runs a behaviour tree to its end inside the current
// instruction.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qvt::vm {

class VM;

inline constexpr int kOneTickNestingLimit = 8;

// The tree's result (0 or 1). The caller's temps are copied in and back out (also when
// the tree fails); at most eight runs nest. VMError names the tree and the code owner when
// the tree fails or does not finish in one run.
uint8_t runOneTickTree(VM& vm, std::array<int16_t, 8>& temps, int16_t threadObject, int16_t codeOwner,
                       int16_t stackObject, uint16_t tree, std::span<const int16_t> arguments, uint64_t inherited);

}  // namespace qvt::vm
