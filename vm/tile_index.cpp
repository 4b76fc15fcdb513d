/*
 * Answers which object ids stand on a tile, in ascending order. An open-addressed slot table leads
 * from a tile to its list, storing the list's position plus one so that 0 marks a free slot.
 * refresh compares every object with what was last filed for its id and refiles only those whose
 * tile changed; at reads the result, so it is only as current as the last refresh.
 */
#include "vm/tile_index.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "vm/object.h"

namespace qvt::vm {

size_t TileIndex::hashOf(TilePos tile) {
    uint64_t h = uint64_t{static_cast<uint32_t>(tile.x)} * 0x9E3779B97F4A7C15u;
    h ^= uint64_t{static_cast<uint32_t>(tile.y)} * 0xC2B2AE3D27D4EB4Fu;
    h ^= uint64_t{static_cast<uint32_t>(tile.level)} * 0x165667B19E3779F9u;
    // Folds the high half into the low bits, the ones the slot mask keeps.
    return static_cast<size_t>(h ^ (h >> 32));
}

const TileIndex::TileList* TileIndex::find(TilePos tile) const {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hashOf(tile) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        // A free slot ends the probe. The table is kept at most half full, so there is one to
        // meet.
        if (slot.list == 0) return nullptr;
        if (slot.tile == tile) return &lists_[slot.list - 1];
    }
}

void TileIndex::rehash(size_t tiles) {
    // Emptied lists go only here, which shifts the remaining ones; every slot must then be
    // rebuilt, and earlier references into lists_ no longer hold.
    std::erase_if(lists_, [](const TileList& list) { return list.ids.empty(); });
    // The size must be a power of two for the mask: 9 tiles ask for 18 slots and get 32.
    slots_.assign(std::bit_ceil(std::max<size_t>(16, 2 * tiles)), Slot{});
    const size_t mask = slots_.size() - 1;
    for (size_t k = 0; k < lists_.size(); ++k) {
        size_t i = hashOf(lists_[k].tile) & mask;
        while (slots_[i].list != 0) i = (i + 1) & mask;
        slots_[i] = {lists_[k].tile, static_cast<uint32_t>(k + 1)};
    }
}

std::vector<int16_t>& TileIndex::idsAt(TilePos tile) {
    if (const TileList* list = find(tile)) return const_cast<TileList*>(list)->ids;
    // With 16 slots, a ninth list would pass half full. Only lists in use are counted, plus the
    // new one, so if 5 of the 8 are empty the table stays at 16.
    if (2 * (lists_.size() + 1) > slots_.size()) {
        size_t live = 1;
        for (const TileList& list : lists_) live += !list.ids.empty();
        rehash(live);
    }
    const size_t mask = slots_.size() - 1;
    size_t i = hashOf(tile) & mask;
    while (slots_[i].list != 0) i = (i + 1) & mask;
    lists_.push_back({tile, {}});
    slots_[i] = {tile, static_cast<uint32_t>(lists_.size())};
    return lists_.back().ids;
}

void TileIndex::refresh(std::span<Object* const> table, uint64_t tableChanges) {
    const uint64_t places = placeChanges.load(std::memory_order_relaxed);
    // Skips the scan when neither counter moved, so a change of place that does not raise
    // placeChanges goes unnoticed.
    if (places == seenPlaces_ && tableChanges == seenTable_) return;
    seenPlaces_ = places;
    seenTable_ = tableChanges;
    if (filed_.size() < table.size()) filed_.resize(table.size());
    // filed_ never shrinks; ids past the end of a shorter table count as gone and are unfiled.
    for (size_t i = 0; i < filed_.size(); ++i) {
        const Object* object = i < table.size() ? table[i] : nullptr;
        Filed& was = filed_[i];
        // The same object at the same bits needs no tile worked out: most have not moved.
        const uint32_t xBits = object ? std::bit_cast<uint32_t>(float(object->x)) : 0;
        const uint32_t yBits = object ? std::bit_cast<uint32_t>(float(object->y)) : 0;
        const int32_t level = object ? int32_t(object->level) : 0;
        if (object == was.object && xBits == was.xBits && yBits == was.yBits && level == was.level) continue;
        Filed now{object, xBits, yBits, level, {}, false};
        if (object && object->x >= 0 && object->y >= 0) {
            now.tile = tileAt(object->x, object->y, object->level);
            now.present = true;
        }
        if (was.present == now.present && (!now.present || was.tile == now.tile)) {
            was = now;
            continue;
        }
        const auto id = static_cast<int16_t>(i);
        if (was.present) {
            std::vector<int16_t>& ids = idsAt(was.tile);
            if (const auto at = std::lower_bound(ids.begin(), ids.end(), id); at != ids.end() && *at == id)
                ids.erase(at);
        }
        if (now.present) {
            // Fetched only after the removal is done, because idsAt may move the lists and
            // invalidate a reference taken earlier.
            std::vector<int16_t>& ids = idsAt(now.tile);
            ids.insert(std::lower_bound(ids.begin(), ids.end(), id), id);
        }
        was = now;
    }
}

// The span points into the list itself, so it must not be kept across a refresh.
std::span<const int16_t> TileIndex::at(TilePos tile) const {
    const TileList* list = find(tile);
    return list ? std::span<const int16_t>(list->ids) : std::span<const int16_t>();
}

}  // namespace qvt::vm
