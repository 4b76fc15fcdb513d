// TileIndex: a VM's objects by the tile under them, for the occupancy queries. Every object
// of the table at x >= 0 and y >= 0 is filed under tileAt(x, y, level), contained or not
// (the queries filter by the container word, which trees write without notice), each
// tile's ids ascending as the table lists them. refresh looks at the objects again only
// when an object's place changed somewhere (placeChanges) or the table did, and then
// refiles only the objects whose tile is not the one they are filed under.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vm/records/walk_map.h"

namespace qvt::vm {

class Object;

class TileIndex {
public:
    void refresh(std::span<Object* const> table, uint64_t tableChanges);
    // The ids filed at the tile at the last refresh, ascending.
    std::span<const int16_t> at(TilePos tile) const;
    // The tiles holding at least one id, in no particular order (for the consistency check).
    template <typename Visit>
    void forEachTile(Visit&& visit) const {
        for (const TileList& list : lists_)
            if (!list.ids.empty()) visit(list.tile, std::span<const int16_t>(list.ids));
    }

private:
    // Where the object of an id was filed, and the place it was filed for.
    struct Filed {
        const Object* object = nullptr;
        uint32_t xBits = 0, yBits = 0;
        int32_t level = 0;
        TilePos tile;
        bool present = false;
    };
    struct TileList {
        TilePos tile;
        std::vector<int16_t> ids;
    };
    // A slot of the open-addressing table: the tile and 1 + its list's index, 0 when free.
    // Small, so that the table of a lot stays in the first-level cache.
    struct Slot {
        TilePos tile;
        uint32_t list = 0;
    };

    static size_t hashOf(TilePos tile);
    const TileList* find(TilePos tile) const;
    std::vector<int16_t>& idsAt(TilePos tile);
    // A table twice the tiles in use, dropping the tiles no object stands on any more.
    void rehash(size_t tiles);

    std::vector<Filed> filed_;  // by id
    std::vector<Slot> slots_;   // a power of two long
    std::vector<TileList> lists_;
    uint64_t seenPlaces_ = ~uint64_t{0};
    uint64_t seenTable_ = ~uint64_t{0};
};

}  // namespace qvt::vm
