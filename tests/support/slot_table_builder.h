// Builder of SLOT fixtures: the exact bytes that parseSlot reads, in the entry layout of
// the table's version. Throws std::invalid_argument on input the format cannot hold.
#pragma once

#include <cstdint>
#include <vector>

#include "res/slot_table.h"

namespace qvt::test {

// Writes the members the version stores (positions in sixteenths below version 4, rounded
// to nearest); members it does not store are left out, whatever their values.
std::vector<uint8_t> buildSlot(const SlotTable& table);

}  // namespace qvt::test
