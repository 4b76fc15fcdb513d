/*
 * Gathers entries in stored form and lays them out as header, entry bytes, DIR, then index. add
 * and addEntry share held_, which tells whether a key is new and so whether its entry may stay
 * compressed. serialize builds the DIR first because planLayout needs its size, then appends the
 * parts in the order planLayout assumed. Both writeTo forms serialize in memory before writing, so
 * a package that is too large fails before any output.
 */
#include "res/dbpf_writer.h"

#include <cstdio>

#include "platform/file_write.h"
#include "res/dbpf_package.h"
#include "res/qfs.h"

namespace qvt {
namespace {

constexpr uint64_t kHeaderSize = 96;
// The largest value that the 32-bit offset and size fields can hold.
constexpr uint64_t kMaxPackage = 0xFFFFFFFF;
constexpr uint64_t kMinCompress = 50;
constexpr uint64_t kMaxCompress = 16000000;
constexpr uint32_t kDirGroup = 0xE86B1EEF;
constexpr uint32_t kDirInstance = 0x286B1F03;

// Appends the low byte first: 0x01020304 becomes 04 03 02 01.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 24));
}

// Overwrites four bytes in the same order as putU32; they must exist already, as nothing is
// resized.
void storeU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
    out[at + 2] = static_cast<uint8_t>(v >> 16);
    out[at + 3] = static_cast<uint8_t>(v >> 24);
}

void putKey(std::vector<uint8_t>& out, const ResourceKey& key, bool wide) {
    putU32(out, key.type);
    putU32(out, key.group);
    putU32(out, key.instance);
    if (wide) putU32(out, key.instanceHigh);
}

[[noreturn]] void tooLarge() { throw DbpfError("package larger than 4 GiB"); }

}  // namespace

namespace writer_internal {

// Narrow example: stored sizes 100 and 50 with a 16-byte DIR give offsets 96 and 196, the DIR at
// 246 and the index at 262. Its 3 records take 60 bytes, for a total of 322.
Layout planLayout(std::span<const uint64_t> storedSizes, uint64_t dirSize, bool wide) {
    Layout layout;
    layout.offsets.reserve(storedSizes.size());
    uint64_t end = kHeaderSize;
    for (const uint64_t size : storedSizes) {
        // Comparing with the room left cannot wrap, because end never exceeds kMaxPackage.
        if (size > kMaxPackage - end) tooLarge();
        layout.offsets.push_back(static_cast<uint32_t>(end));
        end += size;
    }
    uint64_t records = storedSizes.size();
    if (dirSize > 0) {
        if (dirSize > kMaxPackage - end) tooLarge();
        layout.dirOffset = static_cast<uint32_t>(end);
        end += dirSize;
        // The DIR needs an index record of its own.
        ++records;
    }
    const uint64_t indexSize = records * (wide ? 24 : 20);
    if (indexSize > kMaxPackage - end) tooLarge();
    layout.indexOffset = static_cast<uint32_t>(end);
    layout.indexSize = static_cast<uint32_t>(indexSize);
    layout.totalSize = end + indexSize;
    return layout;
}

std::string describeKey(const ResourceKey& key) {
    char text[96];
    const char* name = typeName(key.type);
    std::snprintf(text, sizeof text, "0x%08X (%s) group 0x%08X instance 0x%08X instance-high 0x%08X", key.type,
                  name ? name : "?", key.group, key.instance, key.instanceHigh);
    return text;
}

}  // namespace writer_internal

// Keeps a packed form below 80% of the raw size: from 1000 bytes, 799 is kept and 800 is not. The
// size limits are inclusive, and the lower one also rules out dividing by zero.
bool DbpfWriter::shouldKeepCompressed(uint32_t type, uint64_t rawSize, uint64_t compressedSize) {
    if (type == type::DIR || rawSize < kMinCompress || rawSize > kMaxCompress) return false;
    return static_cast<float>(compressedSize) / static_cast<float>(rawSize) < 0.8f;
}

void DbpfWriter::add(const ResourceKey& key, std::vector<uint8_t> bytes, bool compress) {
    if (key.type == type::DIR) return;
    const uint64_t size = bytes.size();
    // A later entry of a held key must stay raw: the reader's DIR only reaches the first.
    const bool first = held_.insert(key).second;
    // Sizes that shouldKeepCompressed would refuse anyway are not packed at all. When packing
    // doesn't pay, the original bytes are still intact for the raw entry below.
    if (compress && first && size >= kMinCompress && size <= kMaxCompress) {
        std::vector<uint8_t> packed = qfsCompress(bytes);
        if (shouldKeepCompressed(key.type, size, packed.size())) {
            entries_.push_back({key, std::move(packed), static_cast<uint32_t>(size), true});
            return;
        }
    }
    entries_.push_back({key, std::move(bytes), static_cast<uint32_t>(size), false});
}

void DbpfWriter::addEntry(const ResourceKey& key, std::vector<uint8_t> bytes, uint32_t uncompressedSize,
                          bool compressed) {
    if (key.type == type::DIR) return;
    const bool first = held_.insert(key).second;
    // The key counts as held even if its first entry is raw. A DIR record for a later compressed
    // copy would then mark that raw entry, and the copy would be read back still packed.
    if (compressed && !first) {
        std::vector<uint8_t> plain;
        try {
            if (qfsIsStream(bytes)) plain = qfsDecompress(bytes);
        } catch (const QfsError&) {
            plain.clear();
        }
        if (!qfsIsStream(bytes) || plain.size() != uncompressedSize)
            throw DbpfError("cannot decompress duplicate resource " + writer_internal::describeKey(key) + " to " +
                            std::to_string(uncompressedSize) + " bytes");
        entries_.push_back({key, std::move(plain), uncompressedSize, false});
        return;
    }
    entries_.push_back({key, std::move(bytes), uncompressedSize, compressed});
}

std::vector<uint8_t> DbpfWriter::serialize() const {
    // One nonzero instanceHigh widens every record, since the index and DIR each have a single
    // record width: 24 and 20 bytes, against 20 and 16.
    bool wide = false;
    for (const Entry& e : entries_) wide = wide || e.key.instanceHigh != 0;

    std::vector<uint8_t> dir;
    for (const Entry& e : entries_) {
        if (!e.compressed) continue;
        putKey(dir, e.key, wide);
        putU32(dir, e.uncompressedSize);
    }

    std::vector<uint64_t> sizes;
    sizes.reserve(entries_.size());
    for (const Entry& e : entries_) sizes.push_back(e.bytes.size());
    const writer_internal::Layout layout = writer_internal::planLayout(sizes, dir.size(), wide);

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(layout.totalSize));
    // Header fields not stored below, such as the created and modified times and the hole fields,
    // stay zero.
    out.resize(kHeaderSize, 0);
    out[0] = 'D';
    out[1] = 'B';
    out[2] = 'P';
    out[3] = 'F';

    std::vector<uint8_t> index;
    index.reserve(layout.indexSize);
    // Bytes are appended in the order of the sizes given to planLayout, with nothing between them,
    // which is what makes offsets[i] true.
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        putKey(index, e.key, wide);
        putU32(index, layout.offsets[i]);
        putU32(index, static_cast<uint32_t>(e.bytes.size()));
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    }
    if (!dir.empty()) {
        putKey(index, {type::DIR, kDirGroup, kDirInstance, 0}, wide);
        putU32(index, layout.dirOffset);
        putU32(index, static_cast<uint32_t>(dir.size()));
        out.insert(out.end(), dir.begin(), dir.end());
    }

    // DbpfPackage accepts only major version 1 and index major version 7.
    storeU32(out, 4, 1);
    storeU32(out, 8, 1);
    storeU32(out, 32, 7);
    // The DIR must be counted, because the reader divides the index size by this count to get the
    // entry width: 60 / 3 gives 20.
    storeU32(out, 36, static_cast<uint32_t>(entries_.size() + (dir.empty() ? 0 : 1)));
    storeU32(out, 40, layout.indexOffset);
    storeU32(out, 44, layout.indexSize);
    // The reader takes the DIR record width from this field, so it must agree with the width
    // putKey used.
    storeU32(out, 60, wide ? 2 : 1);
    out.insert(out.end(), index.begin(), index.end());
    return out;
}

void DbpfWriter::writeTo(const std::filesystem::path& path) const {
    const std::vector<uint8_t> bytes = serialize();
    const WriteResult result = writeFileBytes(path, bytes);
    // Tested before the general check, which reports every remaining failure as a file that could
    // not be created.
    if (result.status == WriteStatus::writeFailed) throw DbpfError(path.string() + ": write failed: " + result.reason());
    if (!result.ok()) throw DbpfError("cannot create " + path.string() + ": " + result.reason());
}

void DbpfWriter::writeTo(TemporaryFile& temporary) const { temporary.write(serialize()); }

}  // namespace qvt
