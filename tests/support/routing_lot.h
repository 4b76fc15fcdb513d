// The object types of routing tests and benchmarks: a Tavi, a chair, a door, stair pieces
// and passages whose portal slots pair up, with their portal trees.
#pragma once

#include <cstdint>

#include "res/slot_table.h"
#include "tests/support/test_lot.h"

namespace qvt::test {

inline constexpr uint16_t kTaviType = 0x90;
inline constexpr uint16_t kChairType = 0x91;
inline constexpr uint16_t kDoorType = 0x92;
inline constexpr uint16_t kStairType = 0x93;      // type 12, a flight's first piece
inline constexpr uint16_t kStairEndType = 0x94;   // type 11, its last piece
inline constexpr uint16_t kPassageType = 0x95;    // a portal object with slots "hall_n" and "hall_s"
inline constexpr uint16_t kLockedType = 0x96;     // the same, whose check tree refuses
inline constexpr uint16_t kPlainSlotType = 0x97;  // portal slots whose names have no partner

inline constexpr uint16_t kPortalAction = 0x1010;
inline constexpr uint16_t kPortalOpen = 0x1011;
inline constexpr uint16_t kPortalShut = 0x1012;

// A routing slot offset from its object, marked as a portal slot named by entry `name` of
// the group's STR# 144.
SlotEntry portalSlot(float x, float y, int32_t name);

// The types above in kLotGroup.
TestLot routingLot();

}  // namespace qvt::test
