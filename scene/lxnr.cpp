/*
 * Converts face data between its packed bytes and a FaceStructure. The bytes hold one pool of
 * distinct vectors and, for each key, a list of indices into it; reading expands the indices into
 * offsets, and writing gathers the vectors back into a pool. The order of keyOrder ties the lists
 * to their keys in both directions, as the lists themselves carry no key.
 */
#include "scene/lxnr.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "res/byte_reader.h"
#include "res/byte_writer.h"

namespace qvt::morv {
namespace {

constexpr uint32_t kKeyeTag = 0x6B657965;
constexpr uint32_t kMstrTag = 0x6D737472;
constexpr uint32_t kDataTag = 0x64617461;
constexpr size_t kMaxKeys = 4096;
// The largest u16. It bounds the pool size and each list's length, since both are written as u16
// counts.
constexpr size_t kMaxIndex = 65535;

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

// value × 100000 to the nearest 32-bit integer, halves away from zero, saturated; NaN 0.
int64_t hashStep(float value) {
    // For example 0.123456 becomes 12345.6 and then 12346.
    const double scaled = std::round(static_cast<double>(value) * 100000.0);
    if (std::isnan(scaled)) return 0;
    // Clamped before the cast, because converting a double outside the integer's range is
    // undefined.
    if (scaled >= 2147483647.0) return 2147483647;
    if (scaled <= -2147483648.0) return -2147483648LL;
    return static_cast<int64_t>(scaled);
}

bool near(float a, float b) { return std::fabs(static_cast<double>(a) - static_cast<double>(b)) < 0.00001; }

// Gives each vector an index in order of first use and hands out the same index again for a match.
class Pool {
public:
    uint16_t intern(float x, float y, float z) {
        // A step is at most 2^31 in size and each multiplier is below 2^27, so the signed products
        // stay below 2^58 and cannot overflow.
        const uint64_t hash = static_cast<uint64_t>(hashStep(x) * 73856093) ^ static_cast<uint64_t>(hashStep(y) * 19349663) ^
                              static_cast<uint64_t>(hashStep(z) * 83492791);
        std::vector<uint16_t>& bucket = byHash_[hash];
        for (const uint16_t i : bucket) {
            const Vector3& v = vectors_[i];
            // Different vectors can share a hash, so the components decide; the hash only narrows
            // the search to one bucket.
            if (near(v.x, x) && near(v.y, y) && near(v.z, z)) return i;
        }
        if (vectors_.size() >= kMaxIndex) throw std::runtime_error("LxNR: more than 65535 distinct vectors");
        const auto index = static_cast<uint16_t>(vectors_.size());
        vectors_.push_back({x, y, z});
        bucket.push_back(index);
        return index;
    }
    const std::vector<Vector3>& vectors() const { return vectors_; }

private:
    std::vector<Vector3> vectors_;
    std::unordered_map<uint64_t, std::vector<uint16_t>> byHash_;
};

void expectTag(ByteReader& reader, uint32_t tag, const char* message) {
    if (reader.readU32() != tag) throw FormatError(message);
}

}  // namespace

FaceStructure readLxnr(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    FaceStructure structure;
    const uint32_t version = reader.readU32();
    if (version < 3 || version > 5) throw FormatError("LxNR version " + std::to_string(version) + " not supported");
    structure.version = static_cast<int32_t>(version);
    const uint32_t keys = reader.readU32();
    // Checked before the loop, so a huge count is refused without reading a key.
    if (keys > kMaxKeys) throw FormatError("LxNR: too many keys");
    for (uint32_t k = 0; k < keys; ++k) structure.keyOrder.push_back(reader.readU32());
    expectTag(reader, kKeyeTag, "LxNR: no 'keye'");
    const uint16_t poolSize = reader.readU16();
    std::vector<Vector3> pool;
    for (uint16_t i = 0; i < poolSize; ++i) {
        Vector3 v;
        v.x = reader.readF32();
        v.y = reader.readF32();
        v.z = reader.readF32();
        pool.push_back(v);
    }
    expectTag(reader, kMstrTag, "LxNR: no 'mstr'");
    for (const uint32_t key : structure.keyOrder) {
        const uint16_t count = reader.readU16();
        std::vector<FaceVertexOffset> list;
        // The indices go in pairs: a count of 5 gives pairs at k = 0 and 2, and the fifth index is
        // left for the read below the loop. The sum is computed as int, so k + 1 does not wrap.
        for (uint16_t k = 0; k + 1 < count; k += 2) {
            const uint16_t i = reader.readU16();
            const uint16_t j = reader.readU16();
            if (i >= poolSize || j >= poolSize) throw FormatError("LxNR: index out of the pool");
            // The first vector gives the offset; the second gives u and v, and its z is ignored.
            list.push_back({pool[i].x, pool[i].y, pool[i].z, pool[j].x, pool[j].y});
        }
        // Skipping the unpaired index leaves the reader at the next key's count.
        if (count % 2 != 0) reader.readU16();
        // If a key is repeated in keyOrder, its last list replaces the earlier ones.
        structure.entries[key] = std::move(list);
    }
    expectTag(reader, kDataTag, "LxNR: no 'data'");
    return structure;
}

std::vector<uint8_t> writeLxnr(const FaceStructure& structure) {
    Pool pool;
    // Filled completely before any output, because the pool comes ahead of the lists in the bytes
    // and is known only after the last key.
    std::vector<std::vector<uint16_t>> indices;
    for (const uint32_t key : structure.keyOrder) {
        std::vector<uint16_t>& list = indices.emplace_back();
        // A key without an entry keeps an empty list and is written with count 0, so the later
        // lists still line up with their keys.
        if (const auto it = structure.entries.find(key); it != structure.entries.end()) {
            for (const FaceVertexOffset& o : it->second) {
                list.push_back(pool.intern(o.dx, o.dy, o.dz));
                // Texture coordinates share the pool with the offsets, z being 0: an offset of (0,
                // 0, 0) and a coordinate of (0, 0) get one index.
                list.push_back(pool.intern(o.u, o.v, 0));
            }
        }
        // Each vertex adds two indices, so a key can hold up to 32767 vertices.
        if (list.size() > kMaxIndex) throw std::runtime_error("LxNR: key with too many vertices");
    }
    std::vector<uint8_t> out;
    appendU32(out, static_cast<uint32_t>(structure.version));
    appendU32(out, static_cast<uint32_t>(structure.keyOrder.size()));
    for (const uint32_t key : structure.keyOrder) appendU32(out, key);
    appendU32(out, kKeyeTag);
    appendU16(out, static_cast<uint16_t>(pool.vectors().size()));
    for (const Vector3& v : pool.vectors()) {
        appendF32(out, v.x);
        appendF32(out, v.y);
        appendF32(out, v.z);
    }
    appendU32(out, kMstrTag);
    for (const std::vector<uint16_t>& list : indices) {
        appendU16(out, static_cast<uint16_t>(list.size()));
        for (const uint16_t i : list) appendU16(out, i);
    }
    appendU32(out, kDataTag);
    return out;
}

}  // namespace qvt::morv
