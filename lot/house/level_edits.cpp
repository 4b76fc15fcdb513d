// Levels added above and below, and the deck and foundation markers kept in step.
#include <algorithm>

#include "lot/house/lot.h"

namespace qvt {
namespace {

// Equal to the step in defaultElevation in lot.cpp; if the two differed, an added level would not
// line up with the height elevation gives for a level the lot lacks.
constexpr float kStorey = 3.0f;
// Cast to int32_t this is -1, so setFoundationMarker can hand back an unset word as its "none"
// result without a separate test.
constexpr uint32_t kNoMarker = 0xFFFFFFFF;

// One level of a grid of perTile values a tile, filled with value.
template <typename T>
std::vector<T> levelSlice(const Lot& lot, uint64_t perTile, T value) {
    return std::vector<T>(uint64_t{lot.width} * lot.height * perTile, value);
}

// Adds one level of the fills to every grid that is not empty, on top or at the bottom.
void addTileSlices(Lot& lot, bool onTop) {
    // The slice is made only for a grid that has levels: a lot read without one may still
    // claim a size far beyond anything it holds.
    const auto add = [&lot, onTop](auto& grid, uint64_t perTile, auto value) {
        if (grid.empty()) return;
        const auto slice = levelSlice(lot, perTile, value);
        // The level is the outermost index of these grids, so a slice put at the front moves every
        // old entry up by exactly one level and leaves the order inside each level alone.
        grid.insert(onTop ? grid.end() : grid.begin(), slice.begin(), slice.end());
    };
    add(lot.floorQuarters, 4, uint16_t{0});
    add(lot.quarterVisibility, 4, uint8_t{1});
    // One nibble of 1 for each of the four quarters, the code for no turn.
    add(lot.quarterRotations, 1, uint16_t{0x1111});
    add(lot.rooms, 4, uint16_t{0});
    for (auto& [instance, grid] : lot.roomGrids) add(grid, 4, uint16_t{0});
    // Locked tiles copy the level they stand on.
    const uint64_t tiles = uint64_t{lot.width} * lot.height;
    if (tiles > 0 && lot.lockedTiles.size() >= tiles) {
        const auto from = onTop ? lot.lockedTiles.end() - static_cast<ptrdiff_t>(tiles) : lot.lockedTiles.begin();
        // Copied out first: inserting a vector's own range into itself is not allowed, as the
        // insertion may move the elements it is reading.
        const std::vector<uint8_t> slice(from, from + static_cast<ptrdiff_t>(tiles));
        lot.lockedTiles.insert(onTop ? lot.lockedTiles.end() : lot.lockedTiles.begin(), slice.begin(), slice.end());
    }
}

void copyLevelsIntoGraphs(Lot& lot) {
    for (WallGraph& graph : lot.wallGraphs) {
        graph.header[WallGraph::kFirstLevel] = lot.firstLevel;
        graph.header[WallGraph::kLevelCount] = lot.levelCount;
    }
}

uint64_t cornersPerLevel(const Lot& lot) { return (uint64_t{lot.width} + 1) * (uint64_t{lot.height} + 1); }

}  // namespace

void Lot::addTopLevel() {
    const uint64_t corners = cornersPerLevel(*this);
    if (elevations.size() >= corners) {
        std::vector<float> top(elevations.end() - static_cast<ptrdiff_t>(corners), elevations.end());
        for (float& e : top) e += kStorey;
        elevations.insert(elevations.end(), top.begin(), top.end());
    }
    addTileSlices(*this, true);
    ++levelCount;
    for (WallGraph& graph : wallGraphs) graph.header[WallGraph::kLevelCount] = levelCount;
    // Has to follow the change of levelCount, from which the number of marker layers is taken:
    // going from 2 levels to 3 adds a second layer, all unset.
    alignMarkerLevels();
}

bool Lot::addBottomLevel() {
    const uint64_t corners = cornersPerLevel(*this);
    // Success leaves firstLevel at -1, so a second call is refused here and this method adds at
    // most one basement.
    if (firstLevel != 0 || elevations.empty() || elevations.size() < corners) return false;
    std::vector<float> bottom(elevations.begin(), elevations.begin() + static_cast<ptrdiff_t>(corners));
    for (float& e : bottom) e -= kStorey;
    elevations.insert(elevations.begin(), bottom.begin(), bottom.end());
    addTileSlices(*this, false);
    // Level 0 now has index 0 - (-1) = 1, which is where the front insertions moved its data;
    // levels keep their numbers and only the offset changes.
    firstLevel = -1;
    ++levelCount;
    copyLevelsIntoGraphs(*this);
    // deckMarkerFirstLevel still holds the old base at this point, and the difference from the new
    // firstLevel tells how far the marker layers must move.
    alignMarkerLevels();
    return true;
}

int32_t Lot::setFoundationMarker(int32_t level, int32_t x, int32_t y, uint32_t word, int32_t value) {
    const uint64_t tiles = uint64_t{width} * height;
    // The top level takes no markers: with firstLevel 0 and levelCount 3, levels 0 and 1 pass and
    // 2 is refused. A lot of one level refuses every address, so levelCount - 1 is at least 1
    // further down.
    if (tiles == 0 || word > 3 || x < 0 || y < 0 || static_cast<uint32_t>(x) >= width ||
        static_cast<uint32_t>(y) >= height || level < firstLevel ||
        int64_t{level} >= int64_t{firstLevel} + levelCount - 1) {
        return -2;
    }
    if (deckMarkers.empty()) {
        if (!holdsEveryCorner()) return -2;
        deckMarkerFirstLevel = firstLevel;
        deckMarkers.assign(tiles * 4 * static_cast<uint64_t>(levelCount - 1), kNoMarker);
    }
    // Brings the grid onto the present levels before the index is worked out, since it may have
    // been stored with another base or layer count.
    alignMarkerLevels();
    const int64_t levelIndex = int64_t{level} - deckMarkerFirstLevel;
    // On a lot 20 wide and 10 high, layer 1, x 2, y 3, word 1 gives ((20 + 2) × 10 + 3) × 4 + 1 =
    // 893.
    const auto index = static_cast<uint64_t>(((levelIndex * width + x) * height + y) * 4 + word);
    if (levelIndex < 0 || index >= deckMarkers.size()) return -1;
    const auto old = static_cast<int32_t>(deckMarkers[index]);
    deckMarkers[index] = static_cast<uint32_t>(value);
    return old;
}

// Builds a new grid and copies each layer across by its absolute level. Layers of levels outside
// the new range are dropped, and levels without a stored layer stay unset.
void Lot::alignMarkerLevels() {
    const uint64_t tiles = uint64_t{width} * height;
    if (deckMarkers.empty() || tiles == 0) return;
    const int64_t levels = std::max<int64_t>(int64_t{levelCount} - 1, 0);
    const uint64_t slice = tiles * 4;
    const auto stored = static_cast<int64_t>(deckMarkers.size() / slice);
    if (deckMarkerFirstLevel == firstLevel && stored == levels) return;
    std::vector<uint32_t> aligned(slice * static_cast<uint64_t>(levels), kNoMarker);
    for (int64_t i = 0; i < levels; ++i) {
        // With markers stored from level 0 and firstLevel now -1, i = 0 gives -1 and is skipped,
        // while i = 1 gives 0 and takes the old first layer.
        const int64_t from = int64_t{firstLevel} + i - deckMarkerFirstLevel;
        if (from < 0 || from >= stored) continue;
        std::copy_n(deckMarkers.begin() + static_cast<ptrdiff_t>(static_cast<uint64_t>(from) * slice),
                    static_cast<ptrdiff_t>(slice), aligned.begin() + static_cast<ptrdiff_t>(static_cast<uint64_t>(i) * slice));
    }
    deckMarkers = std::move(aligned);
    deckMarkerFirstLevel = firstLevel;
}

}  // namespace qvt
