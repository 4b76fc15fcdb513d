// DbpfWriter: collects resources in memory and writes them as one DBPF package with a
// generated DIR. Only the first entry of a key may be stored compressed, because the
// reader's DIR marks only the first entry of a key: a later entry with a held key is
// stored uncompressed (add) or decompressed (addEntry).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "res/resource_key.h"

namespace qvt {

class TemporaryFile;

class DbpfWriter {
public:
    struct Entry {
        ResourceKey key;
        std::vector<uint8_t> bytes;  // as stored
        uint32_t uncompressedSize = 0;
        bool compressed = false;
    };

    // Compresses when asked and when it pays; DIR-typed keys are dropped (the DIR is
    // generated).
    void add(const ResourceKey& key, std::vector<uint8_t> bytes, bool compress = true);
    // Appends an entry as stored (a copy from another package). A DIR-typed key is dropped;
    // a compressed entry of a key already held is decompressed to uncompressedSize
    // (DbpfError naming the key when that fails).
    void addEntry(const ResourceKey& key, std::vector<uint8_t> bytes, uint32_t uncompressedSize, bool compressed);
    static bool shouldKeepCompressed(uint32_t type, uint64_t rawSize, uint64_t compressedSize);

    const std::vector<Entry>& entries() const { return entries_; }
    // The package bytes; DbpfError "package larger than 4 GiB".
    std::vector<uint8_t> serialize() const;
    // Writes the package to path, replacing it (a link there is not followed); DbpfError
    // "cannot create <path>: <reason>" or "<path>: write failed: <reason>" (a failed write,
    // sync or close), the reason the system's ("No space left on device").
    void writeTo(const std::filesystem::path& path) const;
    // Writes the package into a save's temporary, through the file it made (never by its
    // name); std::system_error "cannot write <temporary>" with the reason.
    void writeTo(TemporaryFile& temporary) const;

private:
    std::vector<Entry> entries_;
    std::unordered_set<ResourceKey, ResourceKeyHash> held_;
};

namespace writer_internal {
// Where each entry, the DIR and the index go in a package of the given stored sizes:
// offsets computed in 64 bits, DbpfError "package larger than 4 GiB" when anything would
// end past 0xFFFFFFFF.
struct Layout {
    std::vector<uint32_t> offsets;  // one per entry
    uint32_t dirOffset = 0;         // meaningful when dirSize > 0
    uint32_t indexOffset = 0;
    uint32_t indexSize = 0;
    uint64_t totalSize = 0;
};
Layout planLayout(std::span<const uint64_t> storedSizes, uint64_t dirSize, bool wide);
// "0x4F424A44 (OBJD) group 0x7FD46CD0 instance 0x00000001 instance-high 0x00000000".
std::string describeKey(const ResourceKey& key);
}  // namespace writer_internal

}  // namespace qvt
