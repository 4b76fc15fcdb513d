/*
 * Runs a behaviour tree on a temporary thread inside the caller's current instruction and turns an
 * error or an unfinished run into a VMError. The temps go into that thread before the run and come
 * back after it, while one depth counter for the program stops runs that nest too deeply. The
 * small view primitives only check their request or answer a question about the thread's object.
 */
#include "vm/primitives/check_trees.h"

#include <algorithm>

#include "vm/vm.h"

namespace qvt::vm {
namespace {

// One plain counter for every VM of the program: the VM runs on one thread.
int nesting = 0;

std::string describe(uint16_t tree, int16_t codeOwner) {
    return "one-tick tree " + hexString(tree) + " of object " + std::to_string(codeOwner) + ")";
}

}  // namespace

int oneTickNesting() { return nesting; }
void resetOneTickNestingForTesting() { nesting = 0; }

uint8_t runOneTickTree(VM& vm, std::array<int16_t, 8>& temps, int16_t threadObject, int16_t codeOwner,
                       int16_t stackObject, uint16_t tree, std::span<const int16_t> arguments, uint64_t inherited) {
    // Checked before the thread is made, so a refused run has no uses to release.
    if (nesting >= kOneTickNestingLimit) throw VMError(1106, "one-tick trees");
    Thread thread = vm.makeThread(threadObject, tree, arguments.first(std::min<size_t>(arguments.size(), 4)),
                                  stackObject, codeOwner != 0 ? codeOwner : threadObject);
    thread.temps = temps;
    thread.inheritedValue = inherited;
    if (thread.state == ThreadState::Running) {
        std::vector<int16_t>& params = thread.frames.front().params;
        // makeThread gets at most four arguments; the rest go straight into the first frame as far
        // as its params reach. With six arguments and five params, only the fifth is written here.
        for (size_t i = 4; i < arguments.size() && i < params.size(); ++i) params[i] = arguments[i];
        ++nesting;
        try {
            vm.runThread(thread, vm.instructionBudget);
        } catch (...) {
            // The depth must drop on this path too, or later runs would meet the limit too early.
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
            // Only the first line of the error text is kept; describe closes the parenthesis
            // opened here.
            throw VMError(thread.errorText.substr(0, thread.errorText.find('\n')) + " (in " + describe(tree, codeOwner));
        case ThreadState::Running:
            throw VMError("Check tree primitive blocked completion. (" + describe(tree, codeOwner));
        default: return thread.finalResult;
    }
}

Exit refresh(Context& context) {
    const uint16_t target = context.operandU16(0);
    const uint16_t kind = context.operandU16(2);
    if (target == 1 && !context.vm.objectById(context.frame.stackObject)) throw VMError(21, "Refresh");
    // The view redraws by itself; nothing to do but check the request.
    if (target <= 1 && kind < 3) return Exit::True;
    throw VMError(3, "Refresh");
}

Exit testTaviInteractingWith(Context& context) {
    const Object& person = context.threadObject();
    if (!person.person) throw VMError(5, "Test Tavi Interacting With");
    return isUsingObject(person, context.frame.stackObject) ? Exit::True : Exit::False;
}

Exit debug(Context& /*context*/) { return Exit::True; }

}  // namespace qvt::vm
