/*
 * Intersects tile rectangles and converts world-unit bounds to half-open tile rectangles. Low
 * bounds round down and high bounds round up, each forgiving a sliver under 0.07 of a tile, and
 * both pass through the saturating conversion.
 */
#include "modes/hood_world/tiles.h"

#include <algorithm>
#include <cmath>

namespace qvt::hood {

// Disjoint inputs give x1 <= x0 or y1 <= y0, which empty() reports.
TileRect intersection(const TileRect& a, const TileRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

int32_t saturatingTile(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::clamp(value, -static_cast<double>(kTileLimit), static_cast<double>(kTileLimit)));
}

namespace {

// A bound of 19.5 gives q 1.95; its fraction 0.95 is over 0.93, so the result is tile 2, not 1.
int32_t lowTile(float bound) {
    const float q = bound / 10.0f;
    const float f = std::floor(q);
    return saturatingTile(q - f > 0.93f ? f + 1 : f);
}

int32_t highTile(float bound) {
    const float q = bound / 10.0f;
    const float c = std::ceil(q);
    return saturatingTile(c - q > 0.93f ? c - 1 : c);
}

}  // namespace

TileRect occupantTiles(float minX, float minY, float maxX, float maxY) {
    return {lowTile(minX), lowTile(minY), highTile(maxX), highTile(maxY)};
}

}  // namespace qvt::hood
