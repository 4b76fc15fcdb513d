// Seeds of the BHAV parser: trees of every record size made by the assembler.
#include "tests/support/bhav_assembler.h"
#include "tools/seeds/seeds.h"

using qvt::test::BhavAssembler;
using qvt::test::Operand;
using qvt::test::Target;

QVT_FUZZ_SEEDS(bhav) {
    qvt::seeds::Seeds seeds;
    for (uint16_t format : {0x8000, 0x8003, 0x8005, 0x8007, 0x8009}) {
        BhavAssembler a("seed", format);
        a.arguments(2).locals(1);
        a.label("top").expression(Operand::temp(0), qvt::test::op::Add, Operand::literal(1));
        a.call(0x1001, {1, 2}, Target::label("top"), Target::error());
        a.instruction(0, {}, Target::returnTrue(), Target::returnFalse());
        seeds.push_back(a.build());
    }
    seeds.push_back(BhavAssembler("empty").build());
    return seeds;
}
