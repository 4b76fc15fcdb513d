/*
 * Runs a tree to completion on a temporary thread, sharing the caller's temps by copying them in
 * and back out, and turns an errored or still running thread into a VMError.
 */
#include "vm/check_trees.h"

#include <algorithm>

#include "vm/vm.h"

namespace qvt::vm {
namespace {

int nesting = 0;

// The closing parenthesis matches the one that both callers open in their own message text.
std::string describe(uint16_t tree, int16_t codeOwner) {
    return "one-tick tree " + hexString(tree) + " of object " + std::to_string(codeOwner) + ")";
}

}  // namespace

uint8_t runOneTickTree(VM& vm, std::array<int16_t, 8>& temps, int16_t threadObject, int16_t codeOwner,
                       int16_t stackObject, uint16_t tree, std::span<const int16_t> arguments, uint64_t /*inherited*/) {
    if (nesting >= kOneTickNestingLimit) throw VMError(1106, "one-tick trees");
    Thread thread = vm.makeThread(threadObject, tree, arguments.first(std::min<size_t>(arguments.size(), 4)),
                                  stackObject, codeOwner != 0 ? codeOwner : threadObject);
    thread.temps = temps;
    if (thread.state == ThreadState::Running) {
        // makeThread received at most four arguments, so the rest go straight into the first
        // frame, as far as it has room. With six arguments and five params, index 4 is written and
        // index 5 is dropped.
        std::vector<int16_t>& params = thread.frames.front().params;
        for (size_t i = 4; i < arguments.size() && i < params.size(); ++i) params[i] = arguments[i];
        ++nesting;
        try {
            vm.runThread(thread, vm.instructionBudget);
        } catch (...) {
            --nesting;
            vm.releaseThreadUses(thread);
            throw;
        }
        --nesting;
    }
    vm.releaseThreadUses(thread);
    temps = thread.temps;
    switch (thread.state) {
        case ThreadState::Error:
            throw VMError(thread.errorText.substr(0, thread.errorText.find('\n')) + " (in " + describe(tree, codeOwner));
        case ThreadState::Running:
            throw VMError("Check tree primitive blocked completion. (" + describe(tree, codeOwner));
        default: return thread.finalResult;
    }
}

}  // namespace qvt::vm
