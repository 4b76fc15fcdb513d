/*
 * Converts SDSC bodies to and from PersonBlock, and computes the order of relation id lists.
 * readSdsc and serialize must keep the same field order. uniqueIdsInHashOrder replays insertions
 * into a ChainedSet, which picks buckets with hashId; its result depends on the hash, the bucket
 * counts, the moment of growth and the direction in which chains are walked, so changing any of
 * these can change the stored order.
 */
#include "files/person.h"

#include <algorithm>

#include "res/hex_string.h"
#include "res/byte_reader.h"
#include "res/byte_writer.h"

namespace qvt::hood {

PersonBlock readSdsc(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    PersonBlock block;
    block.firstWord = reader.readU32();
    block.version = reader.readU32();
    if (block.version != kSdscVersion) throw FormatError("SDSC: unsupported version " + hexString(block.version));
    block.word2 = reader.readU32();
    for (int16_t& value : block.personData) value = reader.readI16();
    block.neighborId = reader.readU16();
    block.characterGuid = reader.readU32();
    block.word3 = reader.readU32();
    block.relationIds.resize(reader.readCount(4, "SDSC relations"));
    for (uint32_t& id : block.relationIds) id = reader.readU32();
    block.lastByte = reader.readU8();
    expectEnd(reader, "SDSC");
    return block;
}

std::vector<uint8_t> PersonBlock::serialize() const {
    std::vector<uint8_t> out;
    // 367 is the size without relations: 12 for three words, 340 for 170 person values, 14 for the
    // id, GUID, word3 and count, and 1 for the last byte.
    out.reserve(367 + 4 * relationIds.size());
    appendU32(out, firstWord);
    appendU32(out, version);
    appendU32(out, word2);
    for (const int16_t value : personData) appendU16(out, static_cast<uint16_t>(value));
    appendU16(out, neighborId);
    appendU32(out, characterGuid);
    appendU32(out, word3);
    appendU32(out, static_cast<uint32_t>(relationIds.size()));
    for (const uint32_t id : relationIds) appendU32(out, id);
    appendU8(out, lastByte);
    return out;
}

// Each multiplier is a power of two plus one, and products wrap modulo 2^32. The steps do not
// commute, so their order is part of the result; 0 hashes to 0.
uint32_t hashId(uint32_t a) {
    a *= 4097;
    a ^= a >> 22;
    a *= 17;
    a ^= a >> 9;
    a *= 1025;
    a ^= a >> 2;
    a *= 129;
    a ^= a >> 12;
    return a;
}

}  // namespace qvt::hood

namespace qvt {
namespace {

constexpr uint64_t kBucketCounts[] = {53,        97,        193,       389,       769,        1543,       3079,
                                      6151,      12289,     24593,     49157,     98317,      196613,     393241,
                                      786433,    1572869,   3145739,   6291469,   12582917,   25165843,   50331653,
                                      100663319, 201326611, 402653189, 805306457, 1610612741, 3221225473, 4294967291};

// Buckets as chains through a node array; a new value goes to the front of its chain.
struct ChainedSet {
    struct Node {
        uint32_t value;
        int32_t next;
    };
    std::vector<Node> nodes;
    std::vector<int32_t> heads = std::vector<int32_t>(kBucketCounts[0], -1);

    // The bucket depends on the current number of heads, so every node must be chained again when
    // that number changes.
    size_t bucketOf(uint32_t value) const { return hood::hashId(value) % heads.size(); }

    bool contains(uint32_t value) const {
        for (int32_t n = heads[bucketOf(value)]; n >= 0; n = nodes[static_cast<size_t>(n)].next)
            if (nodes[static_cast<size_t>(n)].value == value) return true;
        return false;
    }

    // Overwrites the node's next link, so a caller walking a chain has to save that link first.
    void pushFront(int32_t node) {
        const size_t bucket = bucketOf(nodes[static_cast<size_t>(node)].value);
        nodes[static_cast<size_t>(node)].next = heads[bucket];
        heads[bucket] = node;
    }

    // Takes the first table entry not below stored, so 54 gives 97 buckets, and the last entry if
    // there is none. Nodes stay in place; only their links change.
    void grow(size_t stored) {
        const uint64_t* count = std::lower_bound(std::begin(kBucketCounts), std::end(kBucketCounts), stored);
        std::vector<int32_t> old = std::move(heads);
        heads.assign(static_cast<size_t>(count == std::end(kBucketCounts) ? kBucketCounts[27] : *count), -1);
        // Old chains are walked from the front and pushed to the front, so two values of one chain
        // that meet again in a new bucket swap places.
        for (const int32_t head : old) {
            for (int32_t n = head; n >= 0;) {
                const int32_t next = nodes[static_cast<size_t>(n)].next;
                pushFront(n);
                n = next;
            }
        }
    }
};

}  // namespace

std::vector<uint32_t> uniqueIdsInHashOrder(std::span<const uint32_t> values) {
    ChainedSet set;
    for (const uint32_t value : values) {
        if (set.contains(value)) continue;
        // Growth comes before the insertion: 53 values fill 53 buckets, and the 54th rehashes the
        // others first, then lands at the front of its chain.
        if (set.nodes.size() + 1 > set.heads.size()) set.grow(set.nodes.size() + 1);
        set.nodes.push_back({value, -1});
        set.pushFront(static_cast<int32_t>(set.nodes.size() - 1));
    }
    std::vector<uint32_t> out;
    out.reserve(set.nodes.size());
    for (const int32_t head : set.heads)
        for (int32_t n = head; n >= 0; n = set.nodes[static_cast<size_t>(n)].next)
            out.push_back(set.nodes[static_cast<size_t>(n)].value);
    return out;
}

}  // namespace qvt
