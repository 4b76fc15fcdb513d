// DbpfWriter: collects resources in memory and writes them as one DBPF package with a
// generated DIR. Only the first entry of a key may be stored compressed, because the
// reader's DIR marks only the first entry of a key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "res/resource_key.h"

namespace qvt {

class DbpfWriter {
public:
    struct Entry {
        ResourceKey key;
        std::vector<uint8_t> bytes;  // as stored
        uint32_t uncompressedSize = 0;
        bool compressed = false;
    };

    void add(const ResourceKey& key, std::vector<uint8_t> bytes, bool compress = true);
    void addEntry(const ResourceKey& key, std::vector<uint8_t> bytes, uint32_t uncompressedSize, bool compressed);
    static bool shouldKeepCompressed(uint32_t type, uint64_t rawSize, uint64_t compressedSize);

    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<uint8_t> serialize() const;
    // Writes the package to path, replacing it; DbpfError "cannot create <path>" or
    // "<path>: write failed" (a failed write, flush or close).
    void writeTo(const std::filesystem::path& path) const;

private:
    std::vector<Entry> entries_;
};

}  // namespace qvt
