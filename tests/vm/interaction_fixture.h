// Objects with interaction tables for the interaction, menu and autonomy tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/interaction_table_builder.h"
#include "vm/interaction_table.h"
#include "vm_fixture.h"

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

}  // namespace qvt::vm::testing
