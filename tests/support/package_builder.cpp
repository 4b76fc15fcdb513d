/*
 * Turns lists of keyed bodies into package bytes by two routes: through DbpfWriter, which decides
 * the layout, or by hand, with the header fields and index records placed here. The bytes then go
 * back to the caller, to disk or into a MemoryFiles. Small helpers patch, read and fill byte
 * vectors.
 */
#include "tests/support/package_builder.h"

#include <memory>
#include <stdexcept>
#include <system_error>

#include "res/dbpf_writer.h"

namespace qvt::test {
namespace fs = std::filesystem;

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A narrow key takes 12 bytes and drops instanceHigh; a wide one takes 16.
void putKey(std::vector<uint8_t>& out, const ResourceKey& key, bool wide) {
    putU32(out, key.type);
    putU32(out, key.group);
    putU32(out, key.instance);
    if (wide) putU32(out, key.instanceHigh);
}

}  // namespace

std::vector<uint8_t> buildPackage(const std::vector<PackageResource>& resources) {
    DbpfWriter writer;
    for (const PackageResource& r : resources) writer.add(r.key, r.bytes, r.compress);
    return writer.serialize();
}

fs::path writePackage(const fs::path& path, const std::vector<PackageResource>& resources) {
    // A bare file name has an empty parent path, which names no folder to create.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    DbpfWriter writer;
    for (const PackageResource& r : resources) writer.add(r.key, r.bytes, r.compress);
    writer.writeTo(path);
    return path;
}

void putPackage(MemoryFiles& files, const fs::path& path, const std::vector<PackageResource>& resources) {
    files.put(path, buildPackage(resources));
}

DbpfPackage memoryPackage(const std::vector<PackageResource>& resources) {
    auto files = std::make_shared<MemoryFiles>();
    putPackage(*files, "memory.package", resources);
    return DbpfPackage("memory.package", files);
}

std::vector<uint8_t> buildRawPackage(const std::vector<RawEntry>& entries, bool wide) {
    std::vector<uint8_t> out(96, 0);
    std::vector<uint8_t> index;
    for (const RawEntry& e : entries) {
        putKey(index, e.key, wide);
        // The size of out before the body is appended is the body's offset: the first starts at
        // 96, and after a 10-byte body the second starts at 106.
        putU32(index, static_cast<uint32_t>(out.size()));
        putU32(index, static_cast<uint32_t>(e.bytes.size()));
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    }
    out[0] = 'D';
    out[1] = 'B';
    out[2] = 'P';
    out[3] = 'F';
    storeU32(out, 4, 1);
    storeU32(out, 8, 1);
    storeU32(out, 32, 7);
    storeU32(out, 36, static_cast<uint32_t>(entries.size()));
    // Must be taken before the index is appended, so that it is the index's start. One 10-byte
    // body gives 106 here and an index size of 20, or 24 when wide.
    storeU32(out, 40, static_cast<uint32_t>(out.size()));
    storeU32(out, 44, static_cast<uint32_t>(index.size()));
    storeU32(out, 60, wide ? 2 : 1);
    out.insert(out.end(), index.begin(), index.end());
    return out;
}

std::vector<uint8_t> dirBytes(const std::vector<DirRecord>& records, bool wide) {
    std::vector<uint8_t> out;
    for (const DirRecord& r : records) {
        putKey(out, r.key, wide);
        putU32(out, r.uncompressedSize);
    }
    return out;
}

void storeU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    if (offset + 4 > bytes.size()) throw std::out_of_range("storeU32 past end");
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t loadU32At(const std::vector<uint8_t>& bytes, size_t offset) {
    if (offset + 4 > bytes.size()) throw std::out_of_range("loadU32At past end");
    uint32_t v = 0;
    // Widen before shifting: a byte of 0x80 or more, promoted to int, would reach the sign bit at
    // i = 3.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
    return v;
}

std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> noiseBytes(size_t n, uint32_t seed) {
    std::vector<uint8_t> out(n);
    // Seed 0 starts x at 1; the three shifts make it 0x42021, so the first byte is 0x21. The same
    // seed repeats the same bytes.
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return out;
}

}  // namespace qvt::test
