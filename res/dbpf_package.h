// DbpfPackage: one opened DBPF package. The header, index and compressed-resource
// directory (DIR) are read once; entries' bytes are read on demand, decompressed when the
// DIR lists them. All failures throw DbpfError, whose message begins with the path.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>  // for the includers that rely on it
#include <vector>

#include "platform/content_stamp.h"
#include "platform/file_access.h"
#include "res/flat_key_map.h"
#include "res/resource_key.h"

namespace qvt {

class DbpfError : public std::runtime_error {
public:
    explicit DbpfError(const std::string& message) : std::runtime_error(message) {}
};

struct DbpfEntry {
    uint32_t type = 0;
    uint32_t group = 0;
    uint32_t instance = 0;
    uint32_t instanceHigh = 0;
    uint32_t offset = 0;
    uint32_t size = 0;              // stored size
    uint32_t uncompressedSize = 0;  // 0 unless the DIR lists the entry
    bool compressed = false;

    ResourceKey key() const { return {type, group, instance, instanceHigh}; }
};

struct DbpfHeader {
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t created = 0;
    uint32_t modified = 0;
    uint32_t indexMajorVersion = 0;
    uint32_t indexCount = 0;
    uint32_t indexOffset = 0;
    uint32_t indexSize = 0;
    uint32_t holeCount = 0;
    uint32_t holeOffset = 0;
    uint32_t holeSize = 0;
    uint32_t indexMinorVersion = 0;
};

class DbpfPackage {
public:
    explicit DbpfPackage(std::filesystem::path path, std::shared_ptr<const FileOpener> files = diskFiles());
    ~DbpfPackage();
    DbpfPackage(DbpfPackage&& other) noexcept;
    DbpfPackage& operator=(DbpfPackage&& other) noexcept;
    DbpfPackage(const DbpfPackage&) = delete;
    DbpfPackage& operator=(const DbpfPackage&) = delete;

    const std::filesystem::path& path() const { return path_; }
    uint64_t fileSize() const { return fileSize_; }
    const DbpfHeader& header() const { return header_; }
    const std::vector<DbpfEntry>& entries() const { return entries_; }
    // The first entry with the key, or null.
    const DbpfEntry* find(const ResourceKey& key) const;

    std::vector<uint8_t> readRaw(const DbpfEntry& entry);
    std::vector<uint8_t> read(const DbpfEntry& entry);
    // As read, safe from any number of threads at once (through a second handle).
    std::vector<uint8_t> readConcurrent(const DbpfEntry& entry) const;
    void closeFile();
    bool isOpen() const { return file_ != nullptr; }
    // The stamp of the file this package reads, through its open file, whatever has been put
    // at its name since; "<path>: not open" when closed, "<path>: short read".
    ContentStamp contentStamp() const;

private:
    void readHeader();
    void readIndex();
    void readDirectory();
    [[noreturn]] void fail(const std::string& message) const;
    ResourceKey keyAt(uint32_t position) const { return entries_[position].key(); }
    void readExactly(const RandomAccessFile& file, uint64_t offset, uint8_t* out, uint64_t n) const;
    std::vector<uint8_t> readFrom(const RandomAccessFile& file, const DbpfEntry& entry) const;
    std::vector<uint8_t> decode(const DbpfEntry& entry, std::vector<uint8_t> bytes) const;

    std::filesystem::path path_;
    std::shared_ptr<const FileOpener> files_;
    std::unique_ptr<RandomAccessFile> file_;
    // Owned; installed once by compare-and-swap, freed by the destructor.
    mutable std::atomic<RandomAccessFile*> concurrentFile_{nullptr};
    uint64_t fileSize_ = 0;
    DbpfHeader header_;
    std::vector<DbpfEntry> entries_;
    FlatKeyIndex firstByKey_;  // of entries_
};

}  // namespace qvt
