// Expression: the arithmetic, assignment, comparison and flag primitive.
#include <climits>
#include <cstdlib>
#include <string>

#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

Exit test(bool value) { return value ? Exit::True : Exit::False; }

// Flag numbers 1 to 16 name bits 0 to 15; 0 gives no bit.
int flagMask(int16_t r) {
    // The cast turns a negative r into a number of 32768 or more, so the single upper bound also
    // refuses flags below 0.
    const auto number = static_cast<uint16_t>(r);
    if (number > 16) throw VMError("Expression: flag " + std::to_string(r) + " out of range");
    // Flag 1 gives 1 and flag 16 gives 32768. The mask stays an int, so flag 16 still meets bit 15
    // of a negative, sign-extended left side.
    return number == 0 ? 0 : 1 << (number - 1);
}

// Every form of the primitive, with every check.
[[gnu::noinline]] Exit anyExpression(Context& context) {
    const auto& op = context.instruction.operand;
    const uint16_t leftData = loadU16(op.data());
    const uint16_t rightData = loadU16(op.data() + 2);
    const uint8_t operation = op[5];
    const uint8_t leftOwner = op[6];
    const uint8_t rightOwner = op[7];

    // The right side is read first, whatever the operator, so its failure comes before one of the
    // left side and it keeps its old value when both sides name the same cell.
    const auto r = static_cast<int16_t>(context.evaluate(rightOwner, rightData));
    // Read on demand: operators 5, 20 and 21 only write the left side and must not fail on reading
    // it.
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
            // Truncates towards zero: -7 / 2 gives -3. The int width also holds -32768 / -1.
            return assign(l / r);
        }
        case 8: {
            // Flag 0 has no bit and asks for the sign instead: -5 gives True, 5 gives False.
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
            // Counts up and tests in one step, wrapping from 32767 to -32768. The new value is
            // stored on both exits: 3 against 5 stores 4 and gives True, then 5 and False.
            const auto updated = static_cast<int16_t>(left() + 1);
            context.writeOperand(leftOwner, leftData, updated);
            return test(updated < r);
        }
        case 12: {
            const int32_t l = left();
            if (r == 0) throw VMError("Expression: modulo by zero");
            // The remainder takes the sign of the left side: -7 % 3 gives -1.
            return assign(l % r);
        }
        case 13: return assign(left() & r);
        case 14: return test(left() >= r);
        case 15: return test(left() <= r);
        case 16: return test(left() != r);
        case 17: {
            // The downward counterpart of operator 11: it stores first, then goes on while the new
            // value is above r, and wraps from -32768 to 32767.
            const auto updated = static_cast<int16_t>(left() - 1);
            context.writeOperand(leftOwner, leftData, updated);
            return test(updated > r);
        }
        case 18: return assign(left() | r);
        case 19: return assign(left() ^ r);
        // Widened before abs, since 32768, the magnitude of -32768, does not fit 16 bits.
        case 20: return assign(std::abs(static_cast<int32_t>(r)));
        case 21: {
            // Copies two neighbouring words. The second is read only after the first is written,
            // so with overlapping ranges it can be the word just stored.
            context.writeOperand(leftOwner, leftData, r);
            const auto next = static_cast<int16_t>(
                context.evaluate(rightOwner, static_cast<uint16_t>(rightData + 1)));
            context.writeOperand(leftOwner, static_cast<uint16_t>(leftData + 1), next);
            return Exit::True;
        }
        default: throw VMError(1, "Expression: operator " + std::to_string(operation));
    }
}

// Not an operand plainValue reads.
constexpr int32_t kNotPlain = INT32_MIN;

// The cell of a temp or local in range, which the operand writes as writeOperand would;
// null for any other.
[[gnu::always_inline]] inline int16_t* plainCell(Context& context, uint8_t scope, uint16_t value) {
    if (scope == 8) return value < 8 ? &context.thread.temps[value] : nullptr;
    if (scope == 25) return value < context.frame.locals.size() ? &context.frame.locals[value] : nullptr;
    return nullptr;
}

// The value of a literal, or of a temp, param or local in range, as evaluate reads it;
// kNotPlain for any other operand.
[[gnu::always_inline]] inline int32_t plainValue(Context& context, uint8_t scope, uint16_t value) {
    // Each value returned here fits 16 bits, so none can be mistaken for kNotPlain. An index out
    // of range is left to evaluate, which decides how it fails.
    switch (scope) {
        case 7: return static_cast<int16_t>(value);
        case 8: return value < 8 ? context.thread.temps[value] : kNotPlain;
        case 9: return value < context.frame.params.size() ? context.frame.params[value] : kNotPlain;
        case 25: return value < context.frame.locals.size() ? context.frame.locals[value] : kNotPlain;
        default: return kNotPlain;
    }
}

}  // namespace

// The forms most trees run, on plain operands and without a failure, here, without a call
// (each as anyExpression does it); everything else there.
Exit expression(Context& context) {
    const auto& op = context.instruction.operand;
    const uint16_t leftData = loadU16(op.data());
    const uint16_t rightData = loadU16(op.data() + 2);
    const uint8_t operation = op[5];
    const int32_t right = plainValue(context, op[7], rightData);
    // Nothing has been written when a fallback is taken, so anyExpression can start over from the
    // operands.
    if (right == kNotPlain) return anyExpression(context);
    const auto r = static_cast<int16_t>(right);
    // Comparisons write nothing, so their left side may also be a literal or a param, which
    // plainCell would refuse.
    if (operation <= 2 || (operation >= 14 && operation <= 16)) {
        const int32_t l = plainValue(context, op[6], leftData);
        if (l == kNotPlain) return anyExpression(context);
        switch (operation) {
            case 0: return test(l > r);
            case 1: return test(l < r);
            case 2: return test(l == r);
            case 14: return test(l >= r);
            case 15: return test(l <= r);
            default: return test(l != r);
        }
    }
    int16_t* cell = plainCell(context, op[6], leftData);
    if (!cell) return anyExpression(context);
    const int32_t v = *cell;
    switch (operation) {
        // Worked out as int, then cut to 16 bits: 32767 + 1 stores -32768, and 300 * 300 = 90000
        // stores 24464.
        case 3: *cell = static_cast<int16_t>(v + r); return Exit::True;
        case 4: *cell = static_cast<int16_t>(v - r); return Exit::True;
        case 5: *cell = r; return Exit::True;
        case 6: *cell = static_cast<int16_t>(v * r); return Exit::True;
        case 13: *cell = static_cast<int16_t>(v & r); return Exit::True;
        case 18: *cell = static_cast<int16_t>(v | r); return Exit::True;
        case 19: *cell = static_cast<int16_t>(v ^ r); return Exit::True;
        // Division, modulo, flags, counting, abs and the two-word copy end up here with the cell
        // still untouched.
        default: return anyExpression(context);
    }
}

}  // namespace qvt::vm
