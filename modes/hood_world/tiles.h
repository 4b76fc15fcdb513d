// The neighborhood's tile grid: one tile is one terrain cell, 10 world units a side.
// Rectangles are half-open (x0 <= x < x1); lot edges and facings are numbered 0 (the x0
// side), 1 (y1), 2 (x1), 3 (y0).
#pragma once

#include <cstdint>

namespace qvt::hood {

struct TileRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const TileRect&) const = default;
};

// Touching edges do not overlap.
inline bool overlaps(const TileRect& a, const TileRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}
TileRect intersection(const TileRect& a, const TileRect& b);

// Tile numbers made of file floats stay within +-2^28, so sums and differences of a few of
// them never overflow; NaN counts as 0.
inline constexpr int32_t kTileLimit = 1 << 28;
int32_t saturatingTile(double value);

// The tiles an occupant stands in, from its float bounds in world units: a tile it reaches
// less than 0.07 of a tile into is not among them.
TileRect occupantTiles(float minX, float minY, float maxX, float maxY);

}  // namespace qvt::hood
