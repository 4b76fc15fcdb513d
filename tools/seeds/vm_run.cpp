// Seeds of the VM run target: assembled trees, their 76-byte header replaced by the two
// bytes (arguments, locals) that the target reads.
#include <algorithm>

#include "tests/support/bhav_assembler.h"
#include "tools/seeds/seeds.h"

using qvt::test::BhavAssembler;
using qvt::test::Operand;
using qvt::test::Target;
namespace op = qvt::test::op;

namespace {

std::vector<uint8_t> runInput(const BhavAssembler& tree, uint8_t arguments, uint8_t locals) {
    const std::vector<uint8_t> bytes = tree.build();
    std::vector<uint8_t> input(2 + bytes.size() - 76);
    input[0] = arguments;
    input[1] = locals;
    std::copy(bytes.begin() + 76, bytes.end(), input.begin() + 2);
    return input;
}

}  // namespace

QVT_FUZZ_SEEDS(vm_run) {
    qvt::seeds::Seeds seeds;
    {
        BhavAssembler a;
        a.label("top").expression(Operand::temp(0), op::IncrementLess, Operand::literal(50), Target::label("top"),
                                  Target::next());
        a.expression(Operand::local(0), op::Assign, Operand::temp(0));
        a.expression(Operand::objectData(20), op::Add, Operand::local(0));
        a.expression(Operand::global(30), op::Divide, Operand::temp(1), Target::returnTrue(), Target::returnFalse());
        seeds.push_back(runInput(a, 0, 1));
    }
    {
        BhavAssembler a;
        a.call(0x1000, {1, 2, 3, 4}, Target::returnTrue(), Target::returnFalse());
        seeds.push_back(runInput(a, 4, 0));
    }
    {
        BhavAssembler a;
        qvt::test::OperandBytes sleep{};
        a.expression(Operand::param(0), op::Assign, Operand::literal(2));
        a.instruction(0, sleep, Target::next(), Target::error());
        qvt::test::OperandBytes random{};
        random[2] = 8;
        random[4] = 10;
        random[6] = 7;
        a.instruction(8, random, Target::node(0), Target::error());
        seeds.push_back(runInput(a, 1, 0));
    }
    {
        BhavAssembler a;
        a.callWithOperands(0x1000, {Operand::temp(0), Operand{26, 0x0101}}, Target::returnTrue(), Target::error());
        seeds.push_back(runInput(a, 2, 2));
    }
    {
        // A tree of 100 instructions, as long as the target takes: arithmetic over temps,
        // locals, object data and globals, with branches back and a call of itself.
        BhavAssembler a;
        a.label("top");
        for (int i = 0; i < 97; ++i) {
            const Operand left = i % 3 == 0 ? Operand::temp(i % 8) : i % 3 == 1 ? Operand::local(i % 4)
                                                                                 : Operand::objectData(20 + i % 10);
            const uint8_t operation = static_cast<uint8_t>(i % 2 ? op::Add : op::Assign);
            a.expression(left, operation, i % 5 ? Operand::literal(i) : Operand::temp((i + 1) % 8));
        }
        a.expression(Operand::temp(7), op::IncrementLess, Operand::literal(3), Target::label("top"), Target::next());
        a.call(0x1000, {1, 2, 3, 4}, Target::next(), Target::next());
        a.expression(Operand::global(30), op::Add, Operand::temp(0), Target::returnTrue(), Target::returnFalse());
        seeds.push_back(runInput(a, 4, 4));
    }
    {
        // The lot and neighborhood primitives: a Set to Next loop over the objects, the
        // family of the lot through Generic Tavis Call, a new object in front, a Snap onto
        // it, a reach for it and twins of neighbors 2 and 3.
        BhavAssembler a;
        a.label("objects").instruction(31, {0, 0, 0, 0, 0}, Target::label("objects"), Target::next());
        a.expression(Operand::temp(0), op::Assign, Operand::literal(12));
        a.instruction(1, {36}, Target::next(), Target::next());
        a.instruction(42, {0x34, 0x12, 0, 0, 0}, Target::next(), Target::next());
        a.instruction(46, {0, 0, 2, 0, 0, 0}, Target::next(), Target::next());
        a.instruction(116, {0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, Target::next(), Target::next());
        a.expression(Operand::stackObjectId(), op::Assign, Operand::objectData(11));
        a.expression(Operand::temp(0), op::Assign, Operand::literal(2));
        a.instruction(19, {0, 0, 0, 7, 3, 0, 7, 2, 0, 0x07}, Target::returnTrue(), Target::returnFalse());
        seeds.push_back(runInput(a, 1, 1));
    }
    return seeds;
}
