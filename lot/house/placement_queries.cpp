/*
 * Answers two questions about a single tile, its deck marker and how many of its corners lie under
 * water, with -1 or 0 for tiles off the lot.
 */
#include "lot/house/lot.h"

namespace qvt {

int32_t Lot::deckMarker(int32_t level, int32_t x, int32_t y, int quarter) const {
    const uint64_t tiles = uint64_t{width} * height;
    if (deckMarkers.empty() || tiles == 0 || quarter < 0 || quarter > 3) return -1;
    if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= width || static_cast<uint32_t>(y) >= height) return -1;
    const int64_t layer = int64_t{level} - deckMarkerFirstLevel;
    // The layer count follows from the array's size: 800 words on a 10 by 10 lot make 2 layers.
    if (layer < 0 || static_cast<uint64_t>(layer) >= deckMarkers.size() / (tiles * 4)) return -1;
    const uint64_t entry = static_cast<uint64_t>(tileIndex(layer, x, y));
    // The none word (0xFFFFFFFF) reads as -1 too.
    return static_cast<int32_t>(deckMarkers[entry * 4 + static_cast<uint64_t>(quarter)]);
}

int Lot::waterCornerCount(int32_t level, int32_t x, int32_t y) const {
    if (level != 0 || x < 0 || y < 0 || static_cast<uint32_t>(x) >= width || static_cast<uint32_t>(y) >= height) return 0;
    int count = 0;
    for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 of corner steps along x and bit 1 along y.
        const int32_t cx = x + (corner & 1), cy = y + (corner >> 1);
        if (waterLevel(cx, cy) > elevation(0, cx, cy) + 0.0001f) ++count;
    }
    return count;
}

}  // namespace qvt
