// Check trees: runOneTickTree runs a behaviour tree to its end inside the current
// instruction, for message handlers, the interaction and autonomy checks, animation
// events and the lot's init steps; and the small view primitives Refresh, Test Tavi
// Interacting With and Debug.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "vm/context.h"

namespace qvt::vm {

class VM;

inline constexpr int kOneTickNestingLimit = 8;

// The tree's result (0 or 1). The caller's temps are copied in and back out (also when
// the tree fails); at most eight runs nest, program-wide. VMError names the tree and the
// code owner when the tree fails or does not finish in one run.
uint8_t runOneTickTree(VM& vm, std::array<int16_t, 8>& temps, int16_t threadObject, int16_t codeOwner,
                       int16_t stackObject, uint16_t tree, std::span<const int16_t> arguments, uint64_t inherited);
// The program-wide nesting depth of one-tick runs.
int oneTickNesting();

Exit refresh(Context& context);                  // opcode 7
Exit testTaviInteractingWith(Context& context);  // opcode 37
Exit debug(Context& context);                    // opcode 115

// Test-only: a depth left over by a test that threw past its runs.
void resetOneTickNestingForTesting();

}  // namespace qvt::vm
