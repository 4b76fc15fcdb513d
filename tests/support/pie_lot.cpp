/*
 * Builds a lot whose object types carry interaction tables made from lists of names, then opens it
 * and creates one person and two objects. The trees and types must be in the TestLot before it is
 * opened, and the objects exist only after that. An action that runs leaves its mark in global 21.
 */
#include "tests/support/pie_lot.h"

#include "res/interaction_table.h"
#include "res/object_definition.h"
#include "tests/support/bhav_assembler.h"
#include "tests/support/interaction_table_builder.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/string_table_builder.h"

namespace qvt::test {
namespace {

constexpr uint16_t kMain = 0x1000;
constexpr uint16_t kAction = 0x1100;
constexpr uint16_t kNever = 0x1101;

void interactionType(TestLot& lot, uint16_t instance, uint32_t guid, const std::vector<std::string>& names) {
    // The table's id comes from the type's, so the two types don't share one: 0xA0 gives 0x1A0 and
    // 0xA1 gives 0x1A1.
    const auto table = static_cast<uint16_t>(0x100 + instance);
    lot.objd(kLotGroup, instance,
             ObjdBuilder().name("type " + std::to_string(instance)).wordCount(64).word(objd_word::Type, 4)
                 .word(objd_word::InteractionTable, table).guid(guid));
    lot.functions(kLotGroup, instance, {0, kMain});
    Ttab ttab;
    ttab.version = 70;
    StringTableBuilder texts;
    for (size_t i = 0; i < names.size(); ++i) {
        // The emptiness test must come first, as an empty name has no first character to look at.
        const bool refused = !names[i].empty() && names[i][0] == '!';
        TtabEntry entry;
        entry.actionTree = kAction;
        entry.checkTree = refused ? kNever : 0;
        entry.a = static_cast<uint16_t>(i + 1);
        entry.b = static_cast<uint16_t>(i);
        ttab.entries.push_back(entry);
        texts.add(refused ? names[i].substr(1) : names[i], 35);
    }
    // The names go in a second time under code 1, in the same order and with the "!" stripped
    // again, so position i means the same entry under both codes.
    for (const std::string& name : names) texts.add(!name.empty() && name[0] == '!' ? name.substr(1) : name, 1);
    lot.resource({type::TTAB, kLotGroup, table, 0}, buildTtab(ttab));
    lot.resource({type::TTAs, kLotGroup, table, 0}, texts.build());
}

}  // namespace

PieLot::PieLot(const std::vector<std::string>& names, const std::vector<std::string>& otherNames) {
    TestLot lot;
    lot.tree(kLotGroup, kMain, BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.objectType(kLotGroup, kPerson, 0x5001, kMain, 0, 2);
    // Adds 1 to global 21 on each run, so a caller can count the actions performed.
    lot.tree(kLotGroup, kAction,
             BhavAssembler("Act").expression(Operand::global(21), op::Add, Operand::literal(1), Target::returnTrue(),
                                             Target::returnTrue()));
    lot.tree(kLotGroup, kNever, BhavAssembler("Never").instruction(2, {}, Target::returnFalse(), Target::returnFalse()));
    interactionType(lot, kThing, 0x5002, names);
    interactionType(lot, kThing + 1, 0x5003, otherNames.empty() ? std::vector<std::string>{"Poke"} : otherNames);
    l = lot.open();
    person = &l.vm->createObject(kLotGroup, kPerson);
    thing = &l.vm->createObject(kLotGroup, kThing);
    other = &l.vm->createObject(kLotGroup, kThing + 1);
    // Set last because the id exists only once the person has been created.
    l.vm->globals[vm::global::ActiveTavi] = person->id;
}

}  // namespace qvt::test
