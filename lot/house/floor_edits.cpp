// Floor quarters painted, turned and cut out.
#include "lot/house/lot.h"

namespace qvt {
namespace {

bool validQuarter(int quarter) { return quarter >= 0 && quarter <= 3; }

}  // namespace

// Tile and quarter are checked before anything is stored. The first paint creates a zeroed grid
// covering all levels, four quarters a tile, with a quarter's slot at entry * 4 + quarter.
bool Lot::setFloorQuarter(int32_t level, int32_t x, int32_t y, int quarter, uint16_t pattern) {
    const int64_t entry = tileEntry(level, x, y);
    if (entry < 0 || !validQuarter(quarter)) return false;
    const uint64_t quarters = uint64_t{width} * height * 4 * static_cast<uint64_t>(levelCount);
    if (floorQuarters.empty()) {
        if (!holdsEveryCorner()) return false;
        floorQuarters.assign(quarters, 0);
    }
    if (floorQuarters.size() != quarters) return false;
    const auto index = static_cast<size_t>(entry * 4 + quarter);
    floorQuarters[index] = pattern;
    // Filled with 1 because an empty grid reads as shown, so creating it must not hide any floor.
    if (quarterVisibility.empty()) quarterVisibility.assign(floorQuarters.size(), 1);
    // A quarter without floor above or below ground belongs to no room.
    if (pattern == 0 && level != 0) {
        // Room grids may be absent or of another size; only those matching the floor grid can
        // share its index.
        if (rooms.size() == quarters) rooms[index] = 0;
        for (auto& [instance, grid] : roomGrids)
            if (grid.size() == quarters) grid[index] = 0;
    }
    return true;
}

bool Lot::setFloorQuarterTurn(int32_t level, int32_t x, int32_t y, int quarter, uint16_t code) {
    const int64_t entry = tileEntry(level, x, y);
    if (entry < 0 || !validQuarter(quarter)) return false;
    if (quarterRotations.empty()) {
        // Without stored turns every quarter already reads as 1, so there is nothing to store.
        if ((code & 0xFF) == 1) return true;
        if (!holdsEveryCorner()) return false;
        // One 16-bit word holds a tile's four turns, four bits each; 0x1111 sets all of them to 1.
        quarterRotations.assign(uint64_t{width} * height * static_cast<uint64_t>(levelCount), 0x1111);
    }
    if (static_cast<uint64_t>(entry) >= quarterRotations.size()) return false;
    uint16_t& codes = quarterRotations[static_cast<size_t>(entry)];
    const int shift = 4 * quarter;
    // Replaces only this quarter's four bits: code 3 for quarter 2 shifts by 8 and turns 0x1111
    // into 0x1311.
    codes = static_cast<uint16_t>((codes & ~(0xF << shift)) | ((code & 0xF) << shift));
    return true;
}

bool Lot::setTileQuarterValue(int32_t level, int32_t x, int32_t y, int quarter, uint8_t shown) {
    const int64_t entry = tileEntry(level, x, y);
    if (entry < 0 || !validQuarter(quarter)) return false;
    if (quarterVisibility.empty()) {
        if (!holdsEveryCorner()) return false;
        quarterVisibility.assign(uint64_t{width} * height * 4 * static_cast<uint64_t>(levelCount), 1);
    }
    const auto index = static_cast<uint64_t>(entry * 4 + quarter);
    if (index >= quarterVisibility.size()) return false;
    quarterVisibility[static_cast<size_t>(index)] = shown;
    return true;
}

uint8_t Lot::floorQuarterTurn(int32_t level, int32_t x, int32_t y, int quarter) const {
    const int64_t entry = tileEntry(level, x, y);
    if (entry < 0 || !validQuarter(quarter) || static_cast<uint64_t>(entry) >= quarterRotations.size()) return 1;
    const auto code = static_cast<uint8_t>((quarterRotations[static_cast<size_t>(entry)] >> (4 * quarter)) & 0xF);
    // A stored 0 reads as 1, the same answer as for a tile without an entry.
    return code == 0 ? 1 : code;
}

bool Lot::floorQuarterShown(int32_t level, int32_t x, int32_t y, int quarter) const {
    const int64_t entry = tileEntry(level, x, y);
    if (entry < 0 || !validQuarter(quarter)) return true;
    const uint64_t index = static_cast<uint64_t>(entry) * 4 + static_cast<uint64_t>(quarter);
    // Anything beyond the stored grid, or with no grid at all, counts as shown.
    return index >= quarterVisibility.size() || quarterVisibility[index] != 0;
}

}  // namespace qvt
