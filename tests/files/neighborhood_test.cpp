/*
 * Fills neighborhoods by hand, without the loader, and checks defaults, lookups and display names.
 * The lookups depend on the vectors being sorted by unsigned id, so the test adds its records in
 * that order before it asks for any. They return pointers into those vectors, or null when nothing
 * matches.
 */
#include "files/neighborhood.h"

#include <gtest/gtest.h>

#include "tests/support/neighborhood_builder.h"

namespace qvt::hood {
namespace {

TEST(Neighborhood, DefaultHoldsTheNgbhDefaults) {
    const Neighborhood hood;
    EXPECT_FALSE(hood.identity);
    EXPECT_EQ(hood.record, NgbhRecord());
    EXPECT_EQ(hood.record.terrainType, "Temperate");
    EXPECT_TRUE(hood.parseCounts.empty());
}

TEST(Neighborhood, LookupsBySortedId) {
    Neighborhood hood;
    for (const uint32_t id : {1u, 2u, 5u}) hood.families.push_back({id, test::sampleFamily(id), {}, {}, {}, {}});
    // The high id has its top bit set; compared as signed it would sort before 3 and the search
    // would miss it.
    for (const uint32_t id : {3u, 0x80000000u}) hood.lots.push_back({id, test::sampleLotInfo(id), {}, {}, {}, {}});
    for (const uint16_t id : {2, 5, 0xFFFF}) {
        TaviDescription d;
        d.neighborId = id;
        d.person.characterGuid = id == 0xFFFF ? 0xAA : 0xBB;  // 2 and 5 share a GUID
        hood.descriptions.push_back(d);
    }
    for (const auto& [from, to] : {std::pair<int16_t, int16_t>{1, 2}, {1, -1}, {-1, 1}})
        hood.relationships.push_back(test::sampleRelationship(from, to));

    EXPECT_EQ(hood.family(0), nullptr);
    EXPECT_EQ(hood.family(5), &hood.families[2]);
    EXPECT_EQ(hood.family(6), nullptr);
    EXPECT_EQ(hood.lot(0x80000000u), &hood.lots[1]);
    EXPECT_EQ(hood.lot(4), nullptr);
    // Only the low 16 bits of the id count, so 0x10005 finds neighbor 5.
    EXPECT_EQ(hood.taviDescription(0x10005), &hood.descriptions[1]);
    EXPECT_EQ(hood.taviDescription(0xFFFF), &hood.descriptions[2]);
    EXPECT_EQ(hood.taviDescription(3), nullptr);
    // When several share a GUID, the first in id order is returned, here neighbor 2.
    EXPECT_EQ(hood.taviDescriptionByGuid(0xBB), &hood.descriptions[0]);
    EXPECT_EQ(hood.taviDescriptionByGuid(0xCC), nullptr);
    // 0xFFFF and -1 are the same 16-bit id, so this finds the pair added as {1, -1}.
    EXPECT_EQ(hood.relationship(1, 0xFFFF), &hood.relationships[1]);
    EXPECT_EQ(hood.relationship(-1, 1), &hood.relationships[2]);
    EXPECT_EQ(hood.relationship(2, 1), nullptr);

    const Neighborhood& view = hood;
    EXPECT_EQ(view.family(2), &hood.families[1]);
}

TEST(Neighborhood, FullName) {
    struct Case {
        const char* first;
        const char* last;
        const char* full;
    };
    // The space appears only between two non-empty names; with neither, the neighbor id stands in
    // as "#7".
    const Case cases[] = {{"Ana", "Lima", "Ana Lima"}, {"", "Lima", "Lima"}, {"Ana", "", "Ana"}, {"", "", "#7"}};
    for (const Case& c : cases) {
        TaviDescription d;
        d.neighborId = 7;
        d.firstName = c.first;
        d.lastName = c.last;
        EXPECT_EQ(d.fullName(), c.full);
    }
}

}  // namespace
}  // namespace qvt::hood
