// An object's wall adjacency: object data 5, the walls beside its tile turned to its facing,
// which its OBJf function 6 hears of when it changes (a wall-hung object's look follows it).
#pragma once

#include <cstdint>

namespace qvt::vm {
class VM;
class Object;
}  // namespace qvt::vm

namespace qvt::placement {

// The wall code (vm::wallCode) turned by `quarters` quarter turns: edge bits 0..3 move one
// place each turn, the diagonal bits 0x10 and 0x20 swap.
int rotateWallBits(int code, int quarters);
// Object data 5 as the walls around the object's tile make it: its high byte kept, then the
// walls beside it (0x1, 0x4, 0x2, 0x8 by side, 0x40 and 0x80 diagonals), and in a basement
// the walls of the tile above (0x10, 0x20). Without a walk map, or off the lot, only the
// high byte.
int16_t wallAdjacency(const vm::VM& vm, const vm::Object& object);
// Sets object data 5 to wallAdjacency and runs OBJf function 6 (four zero arguments) when it
// changed; an object without that function is left alone unless forced.
void updateWallAdjacency(vm::VM& vm, int16_t id, bool force);

}  // namespace qvt::placement
