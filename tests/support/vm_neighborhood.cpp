/*
 * Builds one fixed neighborhood from three small helpers for families, lots and Tavis, then sets
 * by hand the fields that must differ from the helpers' pattern. The parts refer to each other by
 * id: families to lots and members, Tavis to families, relationships and ties to Tavis. A changed
 * id must therefore be changed in each of these places.
 */
#include "tests/support/vm_neighborhood.h"

#include <string>

namespace qvt::test {
namespace {

hood::Family family(uint32_t id, std::string name, uint32_t lot, int32_t funds, std::vector<int16_t> members) {
    hood::Family f;
    f.id = id;
    f.record.lotId = lot;
    f.record.familyNumber = id;
    f.record.funds = static_cast<uint32_t>(funds);
    f.name = std::move(name);
    f.memberIds = std::move(members);
    return f;
}

hood::Lot lot(uint32_t id, uint8_t kind, std::string name) {
    hood::Lot l;
    l.id = id;
    l.info.kind = kind;
    // The column follows the id, so lot 12 stands at x 52 and no two lots share a place.
    l.info.x = 40 + id;
    l.info.y = 60;
    l.info.lotId = id;
    // Differs from the display name, so a reader that takes the wrong one of the two is noticed.
    l.info.name = "info name";
    l.displayName = std::move(name);
    return l;
}

hood::TaviDescription tavi(uint16_t id, uint32_t family, std::string first, std::string last,
                           std::vector<uint32_t> relations) {
    hood::TaviDescription d;
    d.neighborId = id;
    d.person.neighborId = id;
    d.person.characterGuid = kNeighborGuid + id;
    // Lies above 16 bits (0x10002 for Tavi 2), so a cut to a short would show.
    d.person.word2 = 0x10000u + id;
    // Each value tells its Tavi and index: entry 7 of Tavi 3 is 3007. Ids must stay small, as 33
    // would give 33000, past the 32767 of an int16_t.
    for (size_t i = 0; i < d.person.personData.size(); ++i)
        d.person.personData[i] = static_cast<int16_t>(id * 1000 + i);
    // These two entries leave the pattern, so they must be set after the loop.
    d.person.personData[58] = 19;
    d.person.personData[60] = 0;
    d.person.relationIds = std::move(relations);
    d.familyId = family;
    d.firstName = std::move(first);
    d.lastName = std::move(last);
    d.genetics = {{"hairtone", "0x" + std::to_string(id)}};
    return d;
}

}  // namespace

hood::Neighborhood smallNeighborhood() {
    hood::Neighborhood hood;
    hood.name = "N001";
    hood.identity = hood::NidRecord{};
    hood.identity->number = 0x10007;
    hood.record.version = hood::kNgbhVersion;
    // Runs -30, -20, -10, 0, 10 and on, so that negative shorts are covered too.
    for (size_t i = 0; i < hood.record.shorts.size(); ++i) hood.record.shorts[i] = static_cast<int16_t>(i * 10 - 30);
    hood.record.globalTokens1 = {{0x11110001, 1, {1, 2}}};
    hood.record.globalTokens2 = {{0x11110002, 2, {}}};
    // The lot slot fills its first token list, the family slot its second and the Tavi slot both,
    // so swapped lists cannot pass unseen.
    hood.record.lotSlots = {{12, {{0x22220001, 3, {5}}}, {}}};
    hood.record.familySlots = {{1, {}, {{0x33330001, 4, {6, 7}}}}};
    hood.record.taviSlots = {{2, {{0x44440001, 5, {}}}, {{0x44440002, 6, {8}}}}};

    hood.families = {family(1, "Lima", 12, 123456, {2, 3}), family(4, "Souza", 5, 5000, {4}),
                     family(6, "Nobody", 0, 0, {})};
    hood.families[0].record.word5 = 0x1234;
    hood.families[0].record.word6 = 0x0109;
    hood.lots = {lot(5, 0, "Lot 5"), lot(12, 1, "Casa Doze"), lot(20, 2, "Lot 20")};

    hood.descriptions = {tavi(2, 1, "Ana", "Lima", {3, 4}), tavi(3, 1, "Bruno", "Lima", {2}),
                         tavi(4, 4, "Caio", "Souza", {2})};
    hood.descriptions[1].person.personData[60] = 1;
    // An index into the characters below, where Ana's file is the first and only one.
    hood.descriptions[0].characterIndex = 0;
    hood::CharacterFile ana;
    ana.guid = kNeighborGuid + 2;
    ana.firstName = "Ana";
    ana.lastName = "Lima";
    ana.outfitLists = {{0x00010000, {}}, {0x00200001, {}}};
    hood.characters = {ana};

    hood::Relationship many;
    many.from = 2;
    many.to = 3;
    // The values run from 0x10000 to 0x10027, each too large for 16 bits.
    for (int32_t i = 0; i < 40; ++i) many.values.push_back(0x10000 + i);
    hood::Relationship toCaio{2, 4, 2, {10, 0x10}, {}};
    hood::Relationship otherFormat{3, 2, 3, {1, 2}, {}};
    hood::Relationship fromCaio{4, 2, 2, {-5, 0}, {}};
    hood.relationships = {many, toCaio, otherFormat, fromCaio};
    // The last tie repeats the pair 2 and 3 with another kind, so a pair alone does not identify a
    // tie.
    hood.familyTies = {{2, 3, 2}, {3, 2, 2}, {2, 4, 0}, {4, 2, 4}, {2, 3, 9}};
    return hood;
}

}  // namespace qvt::test
