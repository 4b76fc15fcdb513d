// What running a behaviour tree may change, found by scanning it and the trees it calls
// rather than by running it. Autonomy asks before it runs a candidate's check tree.
// The answers are kept for the whole process and checked again by tree name and
// instruction count, so a reloaded or changed tree is scanned anew.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>

namespace qvt::vm {

class CodeLibrary;
class Object;
class VM;

namespace side_effect {
inline constexpr uint8_t Analysed = 0x1;
inline constexpr uint8_t WritesShared = 0x2;   // may write shared data
inline constexpr uint8_t RunsIndirect = 0x4;   // may change the action string or run other trees
}  // namespace side_effect

struct TreeSideEffectKey {
    const CodeLibrary* library = nullptr;
    uint32_t group = 0;
    uint32_t semiGlobalGroup = 0;
    uint16_t treeId = 0;
    friend auto operator<=>(const TreeSideEffectKey&, const TreeSideEffectKey&) = default;
};

struct TreeSideEffectEntry {
    std::string treeName;
    size_t instructionCount = 0;
    uint8_t flags = side_effect::Analysed;
};

using TreeSideEffectCache = std::map<TreeSideEffectKey, TreeSideEffectEntry>;

// The flags of the tree as the object would call it; 1 for a tree that does not exist. A
// tree reached again while it is being scanned reads 1.
uint8_t computeTreeSideEffects(VM& vm, const Object& object, uint16_t treeId, TreeSideEffectCache& cache);
// computeTreeSideEffects through the process-wide cache.
uint8_t treeSideEffects(VM& vm, const Object& object, uint16_t treeId);
// Test-only: empties the process-wide cache.
void resetTreeSideEffectsForTesting();

}  // namespace qvt::vm
