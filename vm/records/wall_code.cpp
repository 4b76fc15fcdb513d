/*
 * Packs four edge tests and the two diagonal flags of one tile into a single integer code.
 */
#include "vm/records/wall_code.h"

namespace qvt::vm {

int wallCode(const WalkMap& map, TilePos tile) {
    if (!map.contains(tile)) return 0;
    int code = 0;
    for (int i = 0; i < 4; ++i) {
        const auto [dx, dy] = dirOffset(2 * i + 6);
        if (map.wallBetween(tile, dx, dy, true)) code |= 1 << i;
    }
    return code | (map.diagonalWallFlags(tile) & 0x30);
}

}  // namespace qvt::vm
