/*
 * Prices deck, foundation and pool markers, recognises platform tiles and writes markers onto the
 * lot. A marker belongs to a quarter of a tile, so a tile carries four. The tile test trusts the
 * stored markers when the lot has them and otherwise judges by how far level 1 stands above level
 * 0. Writing goes through setMarkers, which first has ensureMarkers turn that older judgement into
 * stored markers, so existing platforms and pools are not lost once the store exists.
 */
#include "modes/build/tools/markers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "modes/build/tools/lot_builder.h"

namespace qvt {

int markerPrice(int kind) {
    switch (kind) {
    case Foundation: return 4;
    case Deck: return 3;
    case ColumnDeck: return 2;
    case Pool: return 75;
    default: return 0;
    }
}

int markerClass(int kind) {
    switch (kind) {
    case Foundation: return 2;
    case Deck:
    case ColumnDeck: return 1;
    case Pool: return 3;
    default: return 0;
    }
}

FoundationStyle foundationStyle(int kind) {
    if (kind == Deck) return {16, "deckredwood", "deckDarkRedwood"};
    if (kind == ColumnDeck) return {4, "deckSkirtMinimal", "deckDarkRedwood"};
    return {23, "foundationbrick", "floor_plywoodFoundation"};
}

namespace {

// Both ends are inclusive, and the sum is 64-bit so it cannot overflow: first level -1 with 3
// levels covers -1 to 1.
bool hasLevels(const Lot& lot, int32_t from, int32_t to) {
    return lot.firstLevel <= from && int64_t{lot.firstLevel} + lot.levelCount > to;
}

}  // namespace

bool LotBuilder::isFoundationTile(int32_t x, int32_t y) const {
    if (!hasLevels(lot, 0, 1) || x < 0 || y < 0 || int64_t{x} >= lot.width || int64_t{y} >= lot.height) return false;
    // Once markers exist they alone decide, whatever the elevations say. One deck or foundation
    // quarter is enough.
    if (!lot.deckMarkers.empty()) {
        for (int q = 0; q < 4; ++q) {
            const int c = markerClass(lot.deckMarker(0, x, y, q));
            if (c == 1 || c == 2) return true;
        }
        return false;
    }
    for (int corner = 0; corner < 4; ++corner) {
        const int32_t cx = x + (corner & 1), cy = y + (corner >> 1);
        const float rise = lot.elevation(1, cx, cy) - lot.elevation(0, cx, cy);
        // Written as a negated range so that a NaN rise is refused as well.
        if (!(rise >= 0.25f && rise <= 1.25f)) return false;
    }
    return true;
}

// Takes a corner, not a tile, so cx may equal the lot's width. If a tile around the corner is a
// platform, its level 1 height wins even with groundOnly.
float LotBuilder::foundationHeight(int32_t cx, int32_t cy, bool groundOnly) const {
    cx = std::clamp<int32_t>(cx, 0, static_cast<int32_t>(std::min<uint32_t>(lot.width, INT32_MAX)));
    cy = std::clamp<int32_t>(cy, 0, static_cast<int32_t>(std::min<uint32_t>(lot.height, INT32_MAX)));
    if (hasLevels(lot, 1, 1))
        for (int32_t tx = cx - 1; tx <= cx; ++tx)
            for (int32_t ty = cy - 1; ty <= cy; ++ty)
                if (isFoundationTile(tx, ty)) return lot.elevation(1, cx, cy);
    return lot.elevation(0, cx, cy) + (groundOnly ? 0.0f : 0.75f);
}

int32_t LotBuilder::markerCost(int32_t level, int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax,
                               int kind) const {
    const int64_t price = markerPrice(kind);
    int64_t sum = 0;
    for (int64_t x = xmin; x <= xmax; ++x)
        for (int64_t y = ymin; y <= ymax; ++y)
            for (int q = 0; q < 4; ++q) {
                const int32_t old = lot.deckMarker(level, static_cast<int32_t>(x), static_cast<int32_t>(y), q);
                if (old == kind) continue;
                // A replaced marker is credited at 80 percent, cut to a whole number. A pool over
                // bare ground adds 75 a quarter, and the final 0.25 makes that 75 a tile; over a
                // foundation it is 75 - 3 = 72.
                sum += price - static_cast<int64_t>(markerPrice(old) * 0.8);
            }
    return static_cast<int32_t>(std::floor(static_cast<double>(sum) * 0.25));
}

void LotBuilder::setMarkers(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t value) {
    ensureMarkers();
    // Only tiles on the lot take a marker, so the walk stops at its edges.
    const int64_t xa = std::max<int64_t>(std::min(x0, x1), 0), xb = std::min<int64_t>(std::max(x0, x1), int64_t{lot.width} - 1);
    const int64_t ya = std::max<int64_t>(std::min(y0, y1), 0), yb = std::min<int64_t>(std::max(y0, y1), int64_t{lot.height} - 1);
    for (int64_t x = xa; x <= xb; ++x)
        for (int64_t y = ya; y <= yb; ++y)
            for (uint32_t q = 0; q < 4; ++q)
                lot.setFoundationMarker(level, static_cast<int32_t>(x), static_cast<int32_t>(y), q, value);
}

void LotBuilder::ensureMarkers() {
    if (!lot.deckMarkers.empty() || lot.levelCount < 2 || !lot.holdsEveryCorner()) return;
    // Both lists are gathered before the store is filled, because isFoundationTile stops looking
    // at elevations as soon as deckMarkers is not empty.
    std::vector<std::pair<int32_t, int32_t>> platforms, pools;
    for (int32_t x = 0; int64_t{x} < lot.width; ++x)
        for (int32_t y = 0; int64_t{y} < lot.height; ++y) {
            if (isFoundationTile(x, y)) platforms.emplace_back(x, y);
            if (isPoolTile(x, y)) pools.emplace_back(x, y);
        }
    lot.deckMarkerFirstLevel = lot.firstLevel;
    // The fill value reads as -1, NoMarker, when taken as a signed number.
    lot.deckMarkers.assign(uint64_t{lot.width} * lot.height * 4 * static_cast<uint64_t>(lot.levelCount - 1),
                           0xFFFFFFFFu);
    for (const auto& [x, y] : platforms)
        for (uint32_t q = 0; q < 4; ++q) lot.setFoundationMarker(0, x, y, q, Foundation);
    for (const auto& [x, y] : pools)
        for (uint32_t q = 0; q < 4; ++q) lot.setFoundationMarker(-1, x, y, q, Pool);
}

}  // namespace qvt
