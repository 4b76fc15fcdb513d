/*
 * Fills a TestLot from one recipe per object type: a definition, a function table and, for types
 * with portals, a slot table, all under the type's own instance number. The slots name their
 * entries in string table 144 by index, and the function tables name the portal trees by id, both
 * added after the types.
 */
#include "tests/support/routing_lot.h"

#include <string>
#include <vector>

#include "res/object_definition.h"
#include "tests/support/object_definition_builder.h"
#include "tests/support/string_table_builder.h"

namespace qvt::test {

SlotEntry portalSlot(float x, float y, int32_t name) {
    SlotEntry e;
    e.type = 3;
    e.x = x;
    e.y = y;
    e.flags = 0x20000;
    e.nameIndex = name;
    e.facing = -3;
    e.word19 = -1;
    return e;
}

TestLot routingLot() {
    TestLot lot;
    auto type = [&](uint16_t instance, uint16_t word, uint16_t check, std::vector<SlotEntry> slots) {
        lot.objd(kLotGroup, instance,
                 ObjdBuilder()
                     .name("type " + std::to_string(instance))
                     .wordCount(80)
                     .word(objd_word::Type, word)
                     .word(objd_word::SlotTable, instance));
        Objf objf;
        // Sixteen entries make index 15 exist; it pairs the check tree with the action tree. A
        // check of 0 leaves it at its default.
        objf.entries.resize(16);
        if (check != 0) objf.entries[15] = {check, kPortalAction};
        lot.objf(kLotGroup, instance, objf);
        if (!slots.empty()) {
            SlotTable table;
            table.version = 8;
            table.entries = std::move(slots);
            lot.slots(kLotGroup, instance, table);
        }
    };
    type(kTaviType, 2, 0, {});
    type(kChairType, 4, 0, {});
    type(kDoorType, 8, 0, {});
    type(kStairType, 12, kPortalOpen, {portalSlot(0, 0, 0)});
    type(kStairEndType, 11, kPortalOpen, {portalSlot(0, 0, 1)});
    type(kPassageType, 4, kPortalOpen, {portalSlot(0, -0.75f, 2), portalSlot(0, 0.75f, 3)});
    type(kLockedType, 4, kPortalShut, {portalSlot(0, -0.75f, 2), portalSlot(0, 0.75f, 3)});
    type(kPlainSlotType, 4, kPortalOpen, {portalSlot(0, 0, 4)});
    // The portal slot names of every type.
    lot.strings(kLotGroup, 144,
                StringTableBuilder().add("flight_bottom").add("flight_top").add("hall_n").add("hall_s").add(
                    "hall_up,hall_down"));
    // Both exits of the single instruction lead to the same end, so the tree's result is the one
    // asked for whatever the instruction returns.
    auto trueTree = [](const char* name, bool result) {
        const Target end = result ? Target::returnTrue() : Target::returnFalse();
        return BhavAssembler(name).instruction(2, {}, end, end);
    };
    lot.tree(kLotGroup, kPortalAction, trueTree("portal", true));
    lot.tree(kLotGroup, kPortalOpen, trueTree("open", true));
    lot.tree(kLotGroup, kPortalShut, trueTree("shut", false));
    return lot;
}

}  // namespace qvt::test
