// Expression: the arithmetic, assignment, comparison and flag primitive.
#include <cstdlib>
#include <string>

#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

Exit test(bool value) { return value ? Exit::True : Exit::False; }

// Flag numbers 1 to 16 name bits 0 to 15; 0 gives no bit.
int flagMask(int16_t r) {
    const auto number = static_cast<uint16_t>(r);
    if (number > 16) throw VMError("Expression: flag " + std::to_string(r) + " out of range");
    return number == 0 ? 0 : 1 << (number - 1);
}

}  // namespace

Exit expression(Context& context) {
    const auto& op = context.instruction.operand;
    const uint16_t leftData = loadU16(op.data());
    const uint16_t rightData = loadU16(op.data() + 2);
    const uint8_t operation = op[5];
    const uint8_t leftOwner = op[6];
    const uint8_t rightOwner = op[7];

    const auto r = static_cast<int16_t>(context.evaluate(rightOwner, rightData));
    auto left = [&] { return static_cast<int16_t>(context.evaluate(leftOwner, leftData)); };
    auto assign = [&](int32_t value) {
        context.writeOperand(leftOwner, leftData, value);
        return Exit::True;
    };

    switch (operation) {
        case 0: return test(left() > r);
        case 1: return test(left() < r);
        case 2: return test(left() == r);
        case 3: return assign(left() + r);
        case 4: return assign(left() - r);
        case 5: return assign(r);
        case 6: return assign(left() * r);
        case 7: {
            const int32_t l = left();
            if (r == 0) throw VMError("Expression: division by zero");
            return assign(l / r);
        }
        case 8: {
            if (r == 0) return test(left() < 0);
            const int32_t l = left();
            return test((l & flagMask(r)) != 0);
        }
        case 9: {
            const int32_t l = left();
            return assign(l | flagMask(r));
        }
        case 10: {
            const int32_t l = left();
            return assign(l & ~flagMask(r));
        }
        case 11: {
            const auto updated = static_cast<int16_t>(left() + 1);
            context.writeOperand(leftOwner, leftData, updated);
            return test(updated < r);
        }
        case 12: {
            const int32_t l = left();
            if (r == 0) throw VMError("Expression: modulo by zero");
            return assign(l % r);
        }
        case 13: return assign(left() & r);
        case 14: return test(left() >= r);
        case 15: return test(left() <= r);
        case 16: return test(left() != r);
        case 17: {
            const auto updated = static_cast<int16_t>(left() - 1);
            context.writeOperand(leftOwner, leftData, updated);
            return test(updated > r);
        }
        case 18: return assign(left() | r);
        case 19: return assign(left() ^ r);
        case 20: return assign(std::abs(static_cast<int32_t>(r)));
        case 21: {
            context.writeOperand(leftOwner, leftData, r);
            const auto next = static_cast<int16_t>(
                context.evaluate(rightOwner, static_cast<uint16_t>(rightData + 1)));
            context.writeOperand(leftOwner, static_cast<uint16_t>(leftData + 1), next);
            return Exit::True;
        }
        default: throw VMError(1, "Expression: operator " + std::to_string(operation));
    }
}

}  // namespace qvt::vm
