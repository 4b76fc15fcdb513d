// Packages for tests, seeds and benchmarks: built with DbpfWriter from (key, bytes) lists,
// or laid out byte for byte (for malformed or hand-made packages), and written to a
// temporary folder or a MemoryFiles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_access.h"
#include "res/dbpf_package.h"
#include "res/resource_key.h"
#include "tests/support/temp_dir.h"

namespace qvt::test {

struct PackageResource {
    ResourceKey key;
    std::vector<uint8_t> bytes;
    bool compress = false;  // let the writer compress when it pays
};

// The package DbpfWriter makes of the resources, in order.
std::vector<uint8_t> buildPackage(const std::vector<PackageResource>& resources);
// Builds the package and writes it to path (its folder is created); returns path.
std::filesystem::path writePackage(const std::filesystem::path& path, const std::vector<PackageResource>& resources);
void putPackage(MemoryFiles& files, const std::filesystem::path& path, const std::vector<PackageResource>& resources);
// The package of the resources, opened over a MemoryFiles of its own.
DbpfPackage memoryPackage(const std::vector<PackageResource>& resources);

// A package laid out exactly as given, with no DIR generated (add a DIR-typed entry for
// one): header, the bodies in order, then the index (24-byte records and index minor
// version 2 when wide).
struct RawEntry {
    ResourceKey key;
    std::vector<uint8_t> bytes;
};
std::vector<uint8_t> buildRawPackage(const std::vector<RawEntry>& entries, bool wide = false);

// DIR records (key, uncompressed size), 20 bytes each when wide, else 16.
struct DirRecord {
    ResourceKey key;
    uint32_t uncompressedSize = 0;
};
std::vector<uint8_t> dirBytes(const std::vector<DirRecord>& records, bool wide = false);

// Little-endian u32 at a byte offset, for patching headers.
void storeU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
uint32_t loadU32At(const std::vector<uint8_t>& bytes, size_t offset);

std::vector<uint8_t> bytesOf(std::string_view text);
// n bytes of a repeating, non-compressible-looking pattern seeded by seed.
std::vector<uint8_t> noiseBytes(size_t n, uint32_t seed);

}  // namespace qvt::test
