// What a deck/foundation marker means: its price, its class, and how a platform of each kind
// looks (skirt wall kind, skirt pattern, floor pattern).
#pragma once

#include <cstdint>
#include <string>

namespace qvt {

enum MarkerKind : int32_t {
    NoMarker = -1,
    Foundation = 0,
    Deck = 1,
    ColumnDeck = 2,
    Pool = 3,
};

// A tile's price for the kind; 0 for anything unknown.
int markerPrice(int kind);
// 1 a deck, 2 a foundation, 3 a pool, 0 anything else.
int markerClass(int kind);

struct FoundationStyle {
    uint32_t wallKind = 0;
    std::string skirtPattern;
    std::string floorPattern;
};
// Decks and column decks have styles of their own; every other kind is a foundation.
FoundationStyle foundationStyle(int kind);

// Deck columns are objects of this definition.
inline constexpr uint32_t kDeckColumnGuid = 0xAA75A097;

}  // namespace qvt
