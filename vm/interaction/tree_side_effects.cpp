#include "vm/interaction/tree_side_effects.h"

#include <vector>

#include "res/byte_reader.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr uint8_t kBoth = side_effect::WritesShared | side_effect::RunsIndirect;

// Expression operators that store into their left operand.
bool writesLeft(uint8_t op) { return (op >= 3 && op <= 7) || (op >= 9 && op <= 13) || (op >= 17 && op <= 21); }
// Scopes of the person's check-tree arrays and other shared data.
bool sharedScope(uint8_t scope) { return scope == 12 || scope == 28 || scope == 29; }

uint8_t ownFlags(const Behavior::Instruction& in) {
    switch (in.opcode) {
        case 2: return writesLeft(in.operand[5]) && sharedScope(in.operand[6]) ? side_effect::WritesShared : 0;
        case 20:
        case 28: return kBoth;
        case 50: return side_effect::RunsIndirect;
        case 126: return side_effect::WritesShared;
        default: return 0;
    }
}

TreeSideEffectCache& processCache() {
    static TreeSideEffectCache cache;
    return cache;
}

}  // namespace

uint8_t computeTreeSideEffects(VM& vm, const Object& object, uint16_t treeId, TreeSideEffectCache& cache) {
    // An explicit stack in place of recursion: a chain of calls is as deep as the trees
    // of the data make it.
    struct Scan {
        TreeSideEffectCache::iterator entry;
        const Behavior* tree;
        size_t next = 0;
        uint8_t flags = side_effect::Analysed;
    };
    std::vector<Scan> stack;
    // The cached flags of the tree, or -1 after starting a scan of it.
    const auto begin = [&](uint16_t id) -> int {
        const Behavior* tree = nullptr;
        try {
            tree = vm.findTree(object, id).second;
        } catch (const FormatError&) {
        }
        if (!tree) return side_effect::Analysed;
        const TreeSideEffectKey key{&vm.library, object.group, object.semiGlobalGroup, id};
        auto [it, added] = cache.try_emplace(key);
        if (!added && it->second.treeName == tree->name && it->second.instructionCount == tree->instructions.size()) {
            return it->second.flags;
        }
        it->second = {tree->name, tree->instructions.size(), side_effect::Analysed};
        stack.push_back({it, tree});
        return -1;
    };
    if (const int cached = begin(treeId); cached >= 0) return static_cast<uint8_t>(cached);
    uint8_t result = side_effect::Analysed;
    while (!stack.empty()) {
        Scan& scan = stack.back();
        if ((scan.flags & kBoth) == kBoth || scan.next == scan.tree->instructions.size()) {
            scan.entry->second.flags = scan.flags;
            result = scan.flags;
            stack.pop_back();
            if (!stack.empty()) stack.back().flags |= result & kBoth;
            continue;
        }
        const Behavior::Instruction& in = scan.tree->instructions[scan.next++];
        scan.flags |= ownFlags(in);
        if (in.opcode >= 256) {
            const int cached = begin(in.opcode);  // may grow the stack: `scan` is stale after it
            if (cached >= 0) stack[stack.size() - 1].flags |= static_cast<uint8_t>(cached) & kBoth;
        }
    }
    return result;
}

uint8_t treeSideEffects(VM& vm, const Object& object, uint16_t treeId) {
    return computeTreeSideEffects(vm, object, treeId, processCache());
}

void resetTreeSideEffectsForTesting() { processCache().clear(); }

}  // namespace qvt::vm

namespace qvt::vm {

uint8_t VM::cachedTreeTest(const Object& object, uint16_t treeId) { return treeSideEffects(*this, object, treeId); }

}  // namespace qvt::vm
