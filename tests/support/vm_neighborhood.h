// A small neighborhood in memory, as the VM's tables take it: three families, three lots,
// three Tavis with relationships and family ties, the NGBH's words and token lists, and a
// character file. Ids and values are chosen so that each table's fields differ.
#pragma once

#include <cstdint>

#include "files/neighborhood.h"

namespace qvt::test {

// Families: 1 "Lima" on lot 12 (members 2 and 3, flag byte 0x09, word 5 0x1234, funds
// 123456), 4 "Souza" on lot 5 (member 4, funds 5000), 6 "Nobody" on no lot.
// Lots: 5 (kind 0), 12 (kind 1, "Casa Doze"), 20 (kind 2).
// Tavis: 2 Ana, 3 Bruno (person data 60 = 1) and 4 Caio, GUIDs kNeighborGuid + id.
// Relationships: 2 -> 3 with 40 values, 2 -> 4 {10, 0x10}, 3 -> 2 of format 3, 4 -> 2 {-5, 0}.
// Ties: 2 and 3 spouses, 4 a parent of 2 (and 2 a child of 4), one of an unknown kind.
inline constexpr uint32_t kNeighborGuid = 0x0FD10000;
hood::Neighborhood smallNeighborhood();

}  // namespace qvt::test
