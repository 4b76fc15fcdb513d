// Objects with interaction tables for the interaction, menu and autonomy tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/interaction_table_builder.h"
#include "vm/interaction/interaction_table.h"
#include "tests/vm/vm_fixture.h"

namespace qvt::vm::testing {

// One TTAB entry as the tests write it.
struct Tta {
    uint16_t number = 0;
    std::string text;
    uint16_t actionTree = 0;
    uint16_t checkTree = 0;
    uint32_t flags = 0;
    // Per age group, per motive from 0: (z, w, k).
    std::vector<std::vector<TtabMotive>> ads = {};
    uint32_t threshold = 0;
    uint32_t attenuationCode = 0;
    float attenuation = 0;
};

inline TtabEntry ttabEntry(const Tta& t, uint16_t textIndex) {
    TtabEntry e;
    e.actionTree = t.actionTree;
    e.checkTree = t.checkTree;
    e.a = t.number;
    e.b = textIndex;
    e.c = t.flags;
    e.d = t.attenuationCode;
    std::memcpy(&e.e, &t.attenuation, sizeof e.e);
    e.f = t.threshold;
    e.motives = t.ads;
    return e;
}

// The TTAB (instance `table`) and its texts (TTAs, language 35 and the English text 1)
// in `group`.
inline void interactionTable(TestLot& lot, uint32_t group, uint16_t table, const std::vector<Tta>& entries,
                             uint32_t version = 70) {
    Ttab ttab;
    ttab.version = version;
    test::StringTableBuilder texts;
    for (size_t i = 0; i < entries.size(); ++i) {
        ttab.entries.push_back(ttabEntry(entries[i], static_cast<uint16_t>(i)));
        texts.add(entries[i].text, 35);
    }
    for (const Tta& t : entries) texts.add(t.text, 1);
    lot.resource({type::TTAB, group, table, 0}, test::buildTtab(ttab));
    lot.resource({type::TTAs, group, table, 0}, texts.build());
}

// An object type whose OBJD names TTAB `table` (word 5), with the given entries, and an
// OBJf of Init 0, Main `mainTree`, then the given further function trees (2, 3, ...).
inline void interactionType(TestLot& lot, uint16_t instance, uint32_t guid, const std::vector<Tta>& entries,
                            uint16_t typeWord = 4, uint16_t mainTree = kMainTree,
                            std::vector<uint16_t> functions = {}) {
    const uint16_t table = static_cast<uint16_t>(0x100 + instance);
    lot.objd(kLotGroup, instance,
             test::ObjdBuilder().name("type " + std::to_string(instance)).wordCount(64).word(objd_word::Type, typeWord)
                 .word(objd_word::InteractionTable, table).guid(guid));
    Objf objf;
    functions.insert(functions.begin(), {0, mainTree});
    for (const uint16_t tree : functions) objf.entries.push_back({0, tree});
    lot.objf(kLotGroup, instance, objf);
    interactionTable(lot, kLotGroup, table, entries);
}

// Two persons (ids 1 and 2), a target whose interactions cover the queue's cases (3) and
// an object without interactions (4).
namespace queue_lot {

constexpr uint16_t kPersonType = 0x90;
constexpr uint16_t kTargetType = 0xA0;
constexpr uint16_t kEat = 0x1100;       // an action tree: global 21 += 1
constexpr uint16_t kNever = 0x1101;     // a check tree that answers false
constexpr uint16_t kSleepy = 0x1102;    // a check tree that sleeps for its argument's rounds
constexpr uint16_t kBroken = 0x1103;    // a check tree that fails
constexpr uint16_t kAbandon = 0x1200;   // function 4 of the target: global 20 += 1

enum QueueTta : uint16_t { Eat = 1, Refused = 2, Nest = 3, Host = 4, Now = 5, Mirror = 6, NowRefused = 7 };

struct QueueLot {
    LotVm l;
    Object* person = nullptr;
    Object* other = nullptr;
    Object* target = nullptr;
    Object* plain = nullptr;

    QueueLot() {
        TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
        lot.objectType(kLotGroup, kPersonType, 0x5001, kMainTree, 0, 2);
        lot.tree(kLotGroup, kEat, BhavAssembler("Eat").expression(Operand::global(21), op::Add, Operand::literal(1),
                                                                  Target::returnTrue(), Target::returnTrue()));
        lot.tree(kLotGroup, kNever, BhavAssembler("Never").instruction(2, {}, Target::returnFalse(), Target::returnFalse()));
        lot.tree(kLotGroup, kSleepy, BhavAssembler("Sleepy").arguments(1).instruction(0, {}, Target::returnTrue(), Target::returnTrue()));
        lot.tree(kLotGroup, kBroken, BhavAssembler("Broken").instruction(2, {}, Target::error(), Target::error()));
        lot.tree(kLotGroup, kAbandon, BhavAssembler("Abandon").expression(Operand::global(20), op::Add, Operand::literal(1),
                                                                          Target::returnTrue(), Target::returnTrue()));
        interactionType(lot, kTargetType, 0x5002,
                        {{Eat, "Eat", kEat},
                         {Refused, "Refused", kEat, kNever},
                         {Nest, "Nest", kEat, 0, tta_flag::Nested},
                         {Host, "Host", kEat, 0, tta_flag::AcceptsNested},
                         {Now, "Now", kEat, 0, tta_flag::RunAtOnce},
                         {Mirror, "Mirror", kEat, 0, tta_flag::Mirrored},
                         {NowRefused, "NowRefused", kEat, kNever, tta_flag::RunAtOnce}},
                        4, kMainTree, {0, 0, kAbandon});
        lot.strings(kLotGroup, 302, test::StringTableBuilder().add("Renamed $Me", 35));
        l = lot.open();
        person = &l.vm->createObject(kLotGroup, kPersonType);
        other = &l.vm->createObject(kLotGroup, kPersonType);
        target = &l.vm->createObject(kLotGroup, kTargetType);
        plain = &l.vm->createObject(kLotGroup, kObjectType);
    }
    VM& vm() { return *l.vm; }
    PersonRecord& queue() { return *person->person; }
    InteractionEntry entry(uint16_t tta, int16_t priority, uint8_t pushOptions = 0) {
        InteractionEntry e = *vm().describeInteraction(target->id, tta, 35);
        e.priority = priority;
        e.pushOptions = pushOptions;
        return e;
    }
    std::vector<int16_t> priorities() {
        std::vector<int16_t> out;
        for (const InteractionEntry& e : queue().queue) out.push_back(e.priority);
        return out;
    }
    int16_t word(int n) { return person->person->data[static_cast<size_t>(n)]; }
    // The person's thread, as Idle for Input runs it.
    Thread idleThread() { return vm().makeThread(person->id, kMainTree, {}, 0, 0); }
};

}  // namespace queue_lot

}  // namespace qvt::vm::testing
