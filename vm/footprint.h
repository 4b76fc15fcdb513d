// Object footprints: the cell-aligned rectangles an object covers on its level, read once
// per object definition from its model's "footprint" data list, else from the model's
// bounds or the definition's plain square; and whether a model conforms to the ceiling.
// The VM's entry points are VM::modelFootprints, VM::objectFootprint and friends.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvt {
struct DataListExtension;
}

namespace qvt::vm {

class Object;

// In tiles, on the object's level.
struct FootprintRect {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    friend bool operator==(const FootprintRect&, const FootprintRect&) = default;
};

// Byte r is cell row r (y), bit c cell column c (x), eight cells a tile edge.
using CellMask = std::array<uint8_t, 8>;
using TileMasks = std::map<std::pair<int, int>, CellMask>;

struct ModelFootprints {
    std::map<std::string, TileMasks> footprints;
    // Only when the model has no footprint data; none while maxX < minX.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    bool hasBounds() const { return maxX >= minX; }
};

// The 16 by 16 bitmap of a footprint item reduced to the 8 by 8 cell mask.
CellMask reduceFootprintBitmap(std::span<const uint8_t, 32> bitmap);
// "(x,y)" as the data writes it; none for another form or a number out of range.
std::optional<std::pair<int, int>> parseTileOffsetName(std::string_view name);
// The footprints of a "footprint" data list: arrays by name, their 32-byte items by offset.
ModelFootprints readFootprintList(const DataListExtension& list);
// One rectangle for each run of set cells in a row, around the tile offset (tx, ty).
std::vector<FootprintRect> maskRects(const CellMask& mask, int tx, int ty);
// To the cell grid, keeping at least one cell of a sliver.
FootprintRect snapToCells(const FootprintRect& rect);

// The plain square of the object; the point, when given, replaces its position.
FootprintRect simpleFootprint(const Object& object, std::optional<std::pair<float, float>> point = std::nullopt);
// The snapped square a person occupies at (x, y): the 0.2 square for null or a non-person.
FootprintRect personBox(const Object* object, float x, float y);
// Strict: touching edges do not overlap.
inline bool overlaps(const FootprintRect& a, const FootprintRect& b) {
    return a.maxX > b.minX && a.minX < b.maxX && a.maxY > b.minY && a.minY < b.maxY;
}

// Test-only: forgets the process-wide footprint and ceiling caches.
void resetFootprintCachesForTesting();

}  // namespace qvt::vm
