/*
 * Fills the hash map and the position index with thousands of colliding keys, growing them from
 * small reservations, and checks that the first insert of a key wins. FlatKeyMap holds values
 * itself, while FlatKeyIndex holds positions and gets the keys through a callback. Callers pass
 * the hash to both, and it must be the same for insert and find.
 */
#include "res/flat_key_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace qvt {
namespace {

// Keys whose hashes share their top bits, as a shard's keys do, and keys that differ only
// in one field, for collisions in the first slot tried.
std::vector<ResourceKey> manyKeys(size_t n) {
    std::vector<ResourceKey> keys;
    for (uint32_t i = 0; keys.size() < n; ++i) {
        // The pair i % 3 and i / 3 differs for each i, so no key repeats.
        const ResourceKey key{i % 3, 0x7FD46CD0, i / 3, i % 2 ? 0u : 0xFFFFFFFFu};
        if (mixedKeyHash(key) >> 62 == 1) keys.push_back(key);
    }
    return keys;
}

struct Value {
    uint32_t n = 0;
    friend bool operator==(const Value&, const Value&) = default;
};

TEST(FlatKeyMap, GrowsPastWhatWasReservedAndKeepsTheFirstValue) {
    const std::vector<ResourceKey> keys = manyKeys(5000);
    // Covers no reservation, one that is far too small, and one for the full count.
    for (size_t reserved : {0u, 10u, 5000u}) {
        FlatKeyMap<Value, 2> map;
        map.reserve(reserved);
        for (size_t i = 0; i < keys.size(); ++i) {
            ASSERT_TRUE(map.insert(keys[i], mixedKeyHash(keys[i]), {static_cast<uint32_t>(i + 1)})) << i;
        }
        for (size_t i = 0; i < keys.size(); i += 7) {
            // A repeated key is refused, and the lookups below would show 99999 if it had replaced
            // the value.
            EXPECT_FALSE(map.insert(keys[i], mixedKeyHash(keys[i]), {99999}));
        }
        EXPECT_EQ(map.size(), keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            const Value* found = map.find(keys[i], mixedKeyHash(keys[i]));
            ASSERT_NE(found, nullptr) << i;
            EXPECT_EQ(found->n, i + 1) << reserved;
        }
        const ResourceKey absent{9, 9, 9, 9};
        EXPECT_EQ(map.find(absent, mixedKeyHash(absent)), nullptr);
    }
    // A map that never held anything must also answer a lookup.
    EXPECT_EQ((FlatKeyMap<Value>().find({1, 2, 3, 4}, 0)), nullptr);
}

TEST(FlatKeyIndex, FindsTheFirstPositionOfEachKeyAsItGrows) {
    std::vector<ResourceKey> records = manyKeys(3000);
    records.push_back(records[5]);  // a second record of a key: never found
    const auto keyAt = [&](uint32_t at) { return records[at]; };
    FlatKeyIndex index;
    index.reserveEmpty(4);
    for (uint32_t i = 0; i < records.size(); ++i) {
        // Only the last record, the duplicate, is refused.
        EXPECT_EQ(index.insert(records[i], mixedKeyHash(records[i]), i, keyAt), i + 1 < records.size()) << i;
    }
    EXPECT_EQ(index.size(), records.size() - 1);
    for (uint32_t i = 0; i + 1 < records.size(); ++i) {
        // For the repeated key this expects position 5, not 3000.
        EXPECT_EQ(index.find(records[i], mixedKeyHash(records[i]), keyAt), i);
    }
    const ResourceKey absent{9, 9, 9, 9};
    EXPECT_EQ(index.find(absent, mixedKeyHash(absent), keyAt), -1);
    EXPECT_EQ(FlatKeyIndex().find(absent, 0, keyAt), -1);
}

}  // namespace
}  // namespace qvt
