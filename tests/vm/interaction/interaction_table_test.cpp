/*
 * Exercises the VM's lookup of an object's interaction table, its description of a single table
 * entry, and its matching of a multi-tile part to the part with the negated number. A test adds
 * definitions and tables to a lot, opens it, and creates objects from those definitions, so
 * whatever a query should find must be in place before the final open. Queries that go by id must
 * also cope with an id that belongs to no object.
 */
#include "tests/vm/interaction_fixture.h"

namespace qvt::vm::testing {
namespace {

TEST(InteractionTable, FoundThroughTheDefinitionItsMasterOrTheSemiGlobalGroup) {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    interactionType(lot, 0x90, 0x9001, {{3, "Sit", 0x1100, 0x1101, 0x4000}, {7, "", 0x1102}});
    // A multi-tile part (word 5 = 0xFFFF) takes its master's table; the master's table lies
    // in the semi-global group.
    lot.glob(kLotGroup, 1, "Semi");
    // 0x91 and 0x92 share master id 0x33, and sub-index 0xFFFF marks 0x91 as the master. A query
    // on 0x92 therefore goes through 0x91 to table 0x250.
    lot.objd(kLotGroup, 0x91, test::ObjdBuilder().wordCount(64).word(objd_word::MasterId, 0x33).word(objd_word::SubIndex, 0xFFFF)
                                  .word(objd_word::InteractionTable, 0x250));
    lot.objd(kLotGroup, 0x92, test::ObjdBuilder().wordCount(64).word(objd_word::MasterId, 0x33).word(objd_word::SubIndex, 1)
                                  .word(objd_word::InteractionTable, 0xFFFF));
    // Three definitions that lead to no table: 0x93 holds words 0 to 4 and ends just before word
    // 5, 0x94 names table 0x444, which is not added, and 0x95 defers to a master without naming
    // one.
    lot.objd(kLotGroup, 0x93, test::ObjdBuilder().wordCount(5));
    lot.objd(kLotGroup, 0x94, test::ObjdBuilder().wordCount(64).word(objd_word::InteractionTable, 0x444));
    lot.objd(kLotGroup, 0x95, test::ObjdBuilder().wordCount(8).word(objd_word::InteractionTable, 0xFFFF));
    // The semi-global group's id comes from its library's name.
    const uint32_t semi = lot.open().library->semiGlobalGroup(kLotGroup);
    interactionTable(lot, semi, 0x250, {{1, "Open"}});
    // The first open served to learn the semi-global group's id. This second one comes after table
    // 0x250 was added under that id.
    LotVm l = lot.open();
    VM& v = *l.vm;
    Object& chair = v.createObject(kLotGroup, 0x90);
    const auto own = v.interactionTable(chair);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->group, kLotGroup);
    EXPECT_EQ(own->tableId, 0x190);
    ASSERT_NE(own->strings, nullptr);
    Object& part = v.createObject(kLotGroup, 0x92);
    const auto master = v.interactionTable(part);
    ASSERT_TRUE(master);
    EXPECT_EQ(master->group, semi);
    EXPECT_EQ(master->tableId, 0x250);
    for (const uint16_t none : {0x93, 0x94, 0x95}) EXPECT_FALSE(v.interactionTable(v.createObject(kLotGroup, none))) << none;

    const std::optional<InteractionEntry> sit = v.describeInteraction(chair.id, 3, 35);
    ASSERT_TRUE(sit);
    EXPECT_EQ(sit->targetId, chair.id);
    EXPECT_EQ(sit->ttaIndex, 3);
    // The entry was added without a priority, so 50 is a default.
    EXPECT_EQ(sit->priority, 50);
    EXPECT_EQ(sit->actionTree, 0x1100);
    EXPECT_EQ(sit->checkTree, 0x1101);
    EXPECT_EQ(sit->flags, 0x4000u);
    EXPECT_EQ(sit->name, "Sit");
    // An entry with an empty name still counts as found, whereas index 4 and object 99 do not
    // exist and give no entry.
    EXPECT_EQ(v.describeInteraction(chair.id, 7, 35)->name, "");
    EXPECT_FALSE(v.describeInteraction(chair.id, 4, 35));
    EXPECT_FALSE(v.describeInteraction(99, 3, 35));
    EXPECT_EQ(v.describeInteraction(part.id, 1, 1)->name, "Open");
}

TEST(InteractionTable, MultiTilePartsResolveToTheNegatedPart) {
    TestLot lot = lotWithMain(BhavAssembler("Main").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    const auto part = [&](uint16_t instance, int16_t number) {
        // A negative part number goes in as its 16-bit pattern, so -2 is stored as 0xFFFE and must
        // be read back as signed.
        lot.objd(kLotGroup, instance, test::ObjdBuilder().wordCount(64).word(objd_word::MultiTilePart, static_cast<uint16_t>(number)));
    };
    part(0xA0, 2);
    part(0xA1, -2);
    part(0xA2, 0);
    part(0xA3, 5);
    lot.objd(kLotGroup, 0xA4, test::ObjdBuilder().wordCount(6));
    LotVm l = lot.open();
    VM& vm = *l.vm;
    Object& front = vm.createObject(kLotGroup, 0xA0);   // 1
    Object& stray = vm.createObject(kLotGroup, 0xA1);   // 2: another group, far away
    Object& back = vm.createObject(kLotGroup, 0xA1);    // 3: front's group
    stray.x = 30;
    back.data[data::MultiTileLead] = front.id;
    front.data[data::MultiTileLead] = front.id;
    // Two objects carry part -2. Sharing a lead with front decides for back.
    EXPECT_EQ(vm.multiTilePart(front.id), back.id);
    // Without a part of its own group: the nearest on its level within a squared 4.01.
    back.data[data::MultiTileLead] = back.id;
    Object& near = vm.createObject(kLotGroup, 0xA1);    // 4
    Object& nearer = vm.createObject(kLotGroup, 0xA1);  // 5
    Object& above = vm.createObject(kLotGroup, 0xA1);   // 6
    back.x = 5;
    near.x = 1.9f;
    nearer.x = 1.5f;
    above.x = 0.1f;
    above.level = 1;
    // Squared distances from front are 25 for back, 3.61 for near and 2.25 for nearer. The closest
    // of all, above, is on another level and does not count.
    EXPECT_EQ(vm.multiTilePart(front.id), nearer.id);
    nearer.x = 2.1f;  // 4.41: too far
    near.x = 2.0f;    // 4.0
    EXPECT_EQ(vm.multiTilePart(front.id), near.id);
    // 2.01 squared is 4.0401, just over the limit, so no candidate is left and front's own id
    // comes back.
    near.x = 2.01f;
    EXPECT_EQ(vm.multiTilePart(front.id), front.id);
    // Part 0, part 5 without a -5 in the lot, and a short definition with no part number all
    // resolve to themselves.
    for (const uint16_t type : {0xA2, 0xA3, 0xA4}) {
        const int16_t id = vm.createObject(kLotGroup, type).id;
        EXPECT_EQ(vm.multiTilePart(id), id) << type;
    }
    EXPECT_EQ(vm.multiTilePart(99), 99);
}

}  // namespace
}  // namespace qvt::vm::testing
