// A lot of routing tests: a Tavi, a chair, a door, stair pieces and passages whose portal
// slots pair up, over a walk map the test gives.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "res/object_definition.h"
#include "res/slot_table.h"
#include "vm/routing.h"
#include "vm_fixture.h"

namespace qvt::vm::testing {

inline constexpr uint16_t kTaviType = 0x90;
inline constexpr uint16_t kChairType = 0x91;
inline constexpr uint16_t kDoorType = 0x92;
inline constexpr uint16_t kStairType = 0x93;     // type 12, a flight's first piece
inline constexpr uint16_t kStairEndType = 0x94;  // type 11, its last piece
inline constexpr uint16_t kPassageType = 0x95;   // a portal object with slots "hall_n" and "hall_s"
inline constexpr uint16_t kLockedType = 0x96;    // the same, whose check tree refuses
inline constexpr uint16_t kPlainSlotType = 0x97;  // portal slots whose names have no partner

inline constexpr uint16_t kPortalAction = 0x1010;
inline constexpr uint16_t kPortalOpen = 0x1011;
inline constexpr uint16_t kPortalShut = 0x1012;

// A routing slot offset from its object, marked as a portal slot named by entry `name` of
// the object's STR# 144.
inline SlotEntry portalSlot(float x, float y, int32_t name) {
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

inline TestLot routingLot() {
    TestLot lot;
    auto type = [&](uint16_t instance, uint16_t word, uint16_t check, std::vector<SlotEntry> slots) {
        lot.objd(kLotGroup, instance,
                 test::ObjdBuilder()
                     .name("type " + std::to_string(instance))
                     .wordCount(80)
                     .word(objd_word::Type, word)
                     .word(objd_word::SlotTable, instance));
        Objf objf;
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
    // The portal slot names of every type: STR# 144 of the group.
    lot.strings(kLotGroup, 144,
                test::StringTableBuilder().add("flight_bottom").add("flight_top").add("hall_n").add("hall_s").add(
                    "hall_up,hall_down"));
    lot.tree(kLotGroup, kPortalAction, BhavAssembler("portal").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.tree(kLotGroup, kPortalOpen, BhavAssembler("open").instruction(2, {}, Target::returnTrue(), Target::returnTrue()));
    lot.tree(kLotGroup, kPortalShut, BhavAssembler("shut").instruction(2, {}, Target::returnFalse(), Target::returnFalse()));
    return lot;
}

class RoutingWorld : public ::testing::Test {
protected:
    void SetUp() override {
        resetFootprintCachesForTesting();
        routing_internal::resetRoutingSwitchesForTesting();
        l = routingLot().open();
    }
    VM& vm() { return *l.vm; }
    WalkMap& map() { return *vm().walkMap; }
    Object& place(uint16_t type, float x, float y, int level = 1, int facing = 2) {
        Object& object = vm().createObject(kLotGroup, type);
        object.data[data::Facing] = int16_t(facing);
        vm().placeObjectAt(object, x, y, level);
        return object;
    }

    LotVm l;
};

}  // namespace qvt::vm::testing
