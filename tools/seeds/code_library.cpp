// Seeds of the code-library target: test lots written as packages, each with what the
// target walks: object types with Init and Main trees, a multi-tile master and its parts,
// a person, a semi-global group with its attribute labels, constants, a slot table and an
// interaction table with its strings.
#include "res/interaction_table.h"
#include "res/object_definition.h"
#include "res/slot_table.h"
#include "tests/support/interaction_table_builder.h"
#include "tests/support/test_lot.h"
#include "tools/seeds/seeds.h"

using qvt::test::BhavAssembler;
using qvt::test::ObjdBuilder;
using qvt::test::Operand;
using qvt::test::StringTableBuilder;
using qvt::test::Target;
using qvt::test::TestLot;
namespace op = qvt::test::op;
namespace objd_word = qvt::objd_word;

namespace {

constexpr uint32_t kGroup = qvt::test::kLotGroup;
constexpr uint16_t kMain = 0x1000;
constexpr uint16_t kInit = 0x1001;

BhavAssembler mainTree() {
    BhavAssembler a("Main");
    a.label("top").expression(Operand::temp(0), op::IncrementLess, Operand::literal(20), Target::label("top"),
                              Target::next());
    a.expression(Operand::objectData(20), op::Add, Operand::temp(0));
    a.instruction(0, {}, Target::returnTrue(), Target::error());  // Sleep on param 0
    return a;
}

BhavAssembler initTree() {
    BhavAssembler a("Init");
    a.expression(Operand::global(20), op::Add, Operand::literal(1));
    a.expression(Operand::attribute(1), op::Assign, Operand{26, 0x0001 | (1 << 7)}, Target::returnTrue(),
                 Target::returnFalse());
    return a;
}

TestLot simpleLot() {
    TestLot lot;
    lot.tree(kGroup, kMain, mainTree()).tree(kGroup, kInit, initTree());
    lot.objectType(kGroup, 0x80, 0x11223344, kMain, kInit);
    lot.constants(kGroup, 4096 + 1, {10, 11, 12});
    return lot;
}

TestLot richLot() {
    TestLot lot = simpleLot();
    // A semi-global group with attribute labels and a tree of its own.
    lot.glob(kGroup, 1, "SeedGlobals");
    const uint32_t semiGlobal = 0x7F000000u | (qvt::nameInstanceId("SeedGlobals") & 0xFFFFFF);
    lot.strings(semiGlobal, 256, StringTableBuilder().add("first").add("second"));
    lot.tree(semiGlobal, 0x2000, BhavAssembler("Semi").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));

    // A person.
    lot.objectType(kGroup, 0x82, 0x55667788, kMain, kInit, 2);

    // A shelf with two container slots and an interaction table.
    qvt::SlotTable slots;
    slots.name = "slots";
    slots.version = 10;
    slots.entries.resize(2);
    lot.slots(kGroup, 0x200, slots);
    qvt::Ttab table;
    table.name = "interactions";
    table.version = 78;
    qvt::TtabEntry entry;
    entry.actionTree = kMain;
    entry.motives.assign(7, {});
    table.entries.push_back(entry);
    lot.resource({qvt::type::TTAB, kGroup, 0x300, 0}, qvt::test::buildTtab(table));
    lot.resource({qvt::type::TTAs, kGroup, 0x300, 0}, StringTableBuilder().add("Use").build());
    lot.objd(kGroup, 0x84, ObjdBuilder().name("Shelf").wordCount(64).guid(0x5).word(objd_word::SlotTable, 0x200)
                               .word(objd_word::InteractionTable, 0x300));
    lot.functions(kGroup, 0x84, {kInit, kMain});

    // A multi-tile master with three parts, the second marked as the lead.
    lot.objd(kGroup, 0x90, ObjdBuilder().name("Table").wordCount(64).word(8, 7).word(9, 0xFFFF).guid(0x7AB1E000));
    for (uint16_t i = 0; i < 3; ++i) {
        ObjdBuilder part;
        part.name("Table part").wordCount(64).word(8, 7).word(9, static_cast<uint16_t>(i + 1)).guid(0x7AB1E001 + i);
        if (i == 1) part.word(objd_word::LeadPart, 1);
        lot.objd(kGroup, static_cast<uint16_t>(0x91 + i), part);
        lot.functions(kGroup, static_cast<uint16_t>(0x91 + i), {kInit, kMain});
    }
    return lot;
}

}  // namespace

QVT_FUZZ_SEEDS(code_library) {
    qvt::seeds::Seeds seeds;
    seeds.push_back(simpleLot().package());
    seeds.push_back(richLot().package());
    return seeds;
}
