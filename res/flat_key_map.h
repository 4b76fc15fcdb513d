// Flat hash tables keyed by ResourceKey, by open addressing with linear probing over one
// array of slots sized ahead (reserve): inserting allocates nothing, and destroying one
// frees one array. Tables are sized to their key count exactly, at most 70% full, and
// grow only when more keys come than were reserved for.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "res/resource_key.h"

namespace qvt {

// The key's hash spread into every bit, the top ones above all: a table picks a slot from
// the top bits that it does not skip, and callers split keys by the skipped ones.
inline uint64_t mixedKeyHash(const ResourceKey& key) {
    return static_cast<uint64_t>(ResourceKeyHash()(key)) * 0x9E3779B97F4A7C15ull;
}

namespace flat_internal {

// Slots for `count` keys at most 70% full.
inline size_t capacityFor(size_t count) { return std::max<size_t>(count * 10 / 7 + 1, 16); }
// The 32 hash bits below the skipped ones, scaled onto the capacity.
template <unsigned SkippedBits>
size_t slotOf(uint64_t hash, size_t capacity) {
    return static_cast<size_t>((((hash << SkippedBits) >> 32) * capacity) >> 32);
}
inline bool overfull(size_t size, size_t capacity) { return (size + 1) * 10 > capacity * 9; }

}  // namespace flat_internal

// FlatKeyMap: key to a small value kept beside it in the slot. A value-initialised V
// marks an empty slot, so no stored value may equal V{}. SkippedBits: the top bits of
// mixedKeyHash that all keys of one table share (a caller's split of the keys).
template <typename V, unsigned SkippedBits = 0>
class FlatKeyMap {
public:
    size_t size() const { return size_; }

    // Room for `more` keys beyond those held without growing.
    void reserve(size_t more) {
        const size_t capacity = flat_internal::capacityFor(size_ + more);
        if (capacity > slots_.size()) rehash(capacity);
    }

    // Stores the value unless the key is held already (the first one stays); whether it
    // stored. `hash` is mixedKeyHash(key), which callers have computed already.
    bool insert(const ResourceKey& key, uint64_t hash, const V& value) {
        if (flat_internal::overfull(size_, slots_.size())) rehash(std::max<size_t>(16, slots_.size() * 2));
        for (size_t at = flat_internal::slotOf<SkippedBits>(hash, slots_.size());; at = next(at)) {
            Slot& slot = slots_[at];
            if (slot.value == V{}) {
                slot = {key, value};
                ++size_;
                return true;
            }
            if (slot.key == key) return false;
        }
    }

    const V* find(const ResourceKey& key, uint64_t hash) const {
        if (size_ == 0) return nullptr;
        for (size_t at = flat_internal::slotOf<SkippedBits>(hash, slots_.size());; at = next(at)) {
            const Slot& slot = slots_[at];
            if (slot.value == V{}) return nullptr;
            if (slot.key == key) return &slot.value;
        }
    }

private:
    struct Slot {
        ResourceKey key;
        V value{};
    };

    size_t next(size_t at) const { return at + 1 == slots_.size() ? 0 : at + 1; }

    void rehash(size_t capacity) {
        const std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
        for (const Slot& slot : old) {
            if (slot.value == V{}) continue;
            size_t at = flat_internal::slotOf<SkippedBits>(mixedKeyHash(slot.key), capacity);
            while (!(slots_[at].value == V{})) at = next(at);
            slots_[at] = slot;
        }
    }

    std::vector<Slot> slots_;
    size_t size_ = 0;
};

// FlatKeyIndex: the position of the first record of each key in a sequence of records
// that the caller keeps (keyAt(position) gives a record's key), over 32-bit slots that
// hold position + 1 (0: empty): four bytes a slot, where a map would hold each key again.
class FlatKeyIndex {
public:
    size_t size() const { return size_; }

    // Room for `count` keys; only while the index is empty.
    void reserveEmpty(size_t count) {
        if (size_ == 0) slots_.assign(flat_internal::capacityFor(count), 0);
    }

    // Records the position unless the key is held already (the first one stays).
    template <typename KeyAt>
    bool insert(const ResourceKey& key, uint64_t hash, uint32_t position, const KeyAt& keyAt) {
        if (flat_internal::overfull(size_, slots_.size())) grow(keyAt);
        for (size_t at = flat_internal::slotOf<0>(hash, slots_.size());; at = next(at)) {
            if (slots_[at] == 0) {
                slots_[at] = position + 1;
                ++size_;
                return true;
            }
            if (keyAt(slots_[at] - 1) == key) return false;
        }
    }

    // The position of the key's first record, or -1.
    template <typename KeyAt>
    int64_t find(const ResourceKey& key, uint64_t hash, const KeyAt& keyAt) const {
        if (size_ == 0) return -1;
        for (size_t at = flat_internal::slotOf<0>(hash, slots_.size());; at = next(at)) {
            if (slots_[at] == 0) return -1;
            if (keyAt(slots_[at] - 1) == key) return slots_[at] - 1;
        }
    }

private:
    size_t next(size_t at) const { return at + 1 == slots_.size() ? 0 : at + 1; }

    template <typename KeyAt>
    void grow(const KeyAt& keyAt) {
        const std::vector<uint32_t> old = std::exchange(slots_, std::vector<uint32_t>(std::max<size_t>(16, slots_.size() * 2)));
        for (const uint32_t slot : old) {
            if (slot == 0) continue;
            size_t at = flat_internal::slotOf<0>(mixedKeyHash(keyAt(slot - 1)), slots_.size());
            while (slots_[at] != 0) at = next(at);
            slots_[at] = slot;
        }
    }

    std::vector<uint32_t> slots_;
    size_t size_ = 0;
};

}  // namespace qvt
