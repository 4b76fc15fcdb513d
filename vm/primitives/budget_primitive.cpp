// Alter Budget (opcode 25): tests or changes the funds of the lot's family.
#include <algorithm>
#include <limits>

#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr uint8_t kTestOnly = 0x1, kAdd = 0x2;

Exit alterBudget(Context& context) {
    static constexpr uint8_t kSourceScopes[] = {7, 9, 25};
    const uint8_t source = context.operandByte(0);
    // Sources 0, 1 and 2 select scopes 7, 9 and 25; any larger value takes the scope from operand
    // byte 1.
    const uint8_t scope = source < 3 ? kSourceScopes[source] : context.operandByte(1);
    const auto amount = static_cast<int16_t>(context.evaluate(scope, context.operandU16(2)));
    const uint8_t flags = context.operandByte(4);
    VM& vm = context.vm;
    const int16_t family = vm.globals[global::LotFamily];
    const int64_t funds = vm.familyFunds(family);
    const int64_t sum = flags & kAdd ? funds + amount : funds - amount;
    // Only a subtraction can be refused: funds of 100 less 150 give -50, so nothing is written. An
    // addition passes even if a negative amount takes the sum below zero.
    if (!(flags & kAdd) && sum < 0) return Exit::False;
    if (!(flags & kTestOnly)) {
        constexpr int64_t low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
        // The 64-bit sum is clamped before narrowing, so it cannot wrap.
        vm.setFamilyFunds(family, static_cast<int32_t>(std::clamp(sum, low, high)));
    }
    return Exit::True;
}

}  // namespace

void installBudgetPrimitives(VM& vm) { vm.registerPrimitive(25, alterBudget); }

}  // namespace qvt::vm
