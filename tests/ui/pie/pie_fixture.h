// A lot with a person (the active Tavi) and an object whose interactions are named as the
// test asks, for the pie menu's tests.
#pragma once

#include <string>
#include <vector>

#include "tests/vm/interaction_fixture.h"
#include "ui/pie/pie_menu.h"

namespace qvt::test {

struct PieLot {
    static constexpr uint16_t kPerson = 0x90;
    static constexpr uint16_t kThing = 0xA0;
    static constexpr uint16_t kAction = 0x1100;
    static constexpr uint16_t kNever = 0x1101;

    vm::testing::LotVm l;
    vm::Object* person = nullptr;
    vm::Object* thing = nullptr;
    vm::Object* other = nullptr;

    // Each name one TTA numbered from 1; a name starting "!" has a check tree that fails.
    explicit PieLot(const std::vector<std::string>& names, const std::vector<std::string>& otherNames = {}) {
        using namespace vm::testing;
        TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        lot.objectType(kLotGroup, kPerson, 0x5001, kMainTree, 0, 2);
        lot.tree(kLotGroup, kAction, BhavAssembler("Act").expression(Operand::global(21), op::Add,
                                                                     Operand::literal(1), Target::returnTrue(),
                                                                     Target::returnTrue()));
        lot.tree(kLotGroup, kNever, BhavAssembler("Never").instruction(2, {}, Target::returnFalse(), Target::returnFalse()));
        const auto entries = [](const std::vector<std::string>& list) {
            std::vector<Tta> out;
            for (size_t i = 0; i < list.size(); ++i) {
                const bool refused = !list[i].empty() && list[i][0] == '!';
                out.push_back({static_cast<uint16_t>(i + 1), refused ? list[i].substr(1) : list[i], kAction,
                               refused ? kNever : uint16_t{0}});
            }
            return out;
        };
        interactionType(lot, kThing, 0x5002, entries(names));
        interactionType(lot, kThing + 1, 0x5003, entries(otherNames.empty() ? std::vector<std::string>{"Poke"} : otherNames));
        l = lot.open();
        person = &l.vm->createObject(kLotGroup, kPerson);
        thing = &l.vm->createObject(kLotGroup, kThing);
        other = &l.vm->createObject(kLotGroup, kThing + 1);
        l.vm->globals[vm::global::ActiveTavi] = person->id;
    }
    vm::VM& vm() { return *l.vm; }
};

}  // namespace qvt::test
