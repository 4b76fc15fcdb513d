// ResourceIndex: every package of the game's data folder (the chosen locale's first),
// merged into one map from key to the package and entry that hold it; or an index over
// an explicit list of packages that falls back to a parent index for every key it lacks.
// Construction opens packages in parallel; everything else is for one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "res/dbpf_package.h"
#include "res/flat_key_map.h"

namespace qvt {

struct ResourceRef {
    DbpfPackage* package = nullptr;
    const DbpfEntry* entry = nullptr;
};

class ResourceIndex {
public:
    // The game's index over the data folder root, with the locale name in force.
    ResourceIndex(const std::filesystem::path& root, const std::string& locale,
                  std::shared_ptr<const FileOpener> files = diskFiles());
    // An index over the given package files; `parent` (may be null) answers every miss.
    ResourceIndex(const std::vector<std::filesystem::path>& paths, const ResourceIndex* parent,
                  std::shared_ptr<const FileOpener> files = diskFiles());
    ResourceIndex(const ResourceIndex&) = delete;
    ResourceIndex& operator=(const ResourceIndex&) = delete;

    std::optional<ResourceRef> find(const ResourceKey& key) const;
    std::vector<uint8_t> readEntry(const ResourceRef& ref) const;
    std::optional<std::vector<uint8_t>> load(const ResourceKey& key) const;
    // Adds a package file after those indexed: its resources are found by key and name
    // where no earlier package holds them. Throws DbpfError when it cannot be read, and
    // the index is then as it was.
    void load(const std::filesystem::path& package);
    // Every entry of the type in package order, then index order, shadowed ones included;
    // the parent is not consulted.
    std::vector<ResourceRef> entriesOfType(uint32_t type) const;
    std::optional<ResourceRef> findByName(std::string_view name, uint32_t type) const;

    const std::string& locale() const { return locale_; }
    // Tells indexes apart for the run's caches: every index made takes a serial of its own,
    // even one built where another was.
    uint64_t serial() const { return serial_; }
    size_t packageCount() const { return packages_.size(); }
    size_t shadowedCount() const { return shadowed_; }
    const std::vector<std::unique_ptr<DbpfPackage>>& packages() const { return packages_; }

private:
    // Opens the lists' packages and merges them, list after list, each in path order.
    void openAndMerge(std::vector<std::vector<std::filesystem::path>> lists);
    struct Build;  // one build's work, shared with the threads that help with it

    std::shared_ptr<const FileOpener> files_;
    std::vector<std::unique_ptr<DbpfPackage>> packages_;
    // The merged map, split by the top bits of the keys' hash into shards that merge on
    // separate threads, each small enough to stay in a core's cache while it fills.
    static constexpr unsigned kShardBits = 6;
    static constexpr size_t kShards = size_t{1} << kShardBits;
    static size_t shardOf(uint64_t mixed) { return static_cast<size_t>(mixed >> (64 - kShardBits)); }
    // A merged entry: package = its position in packages_ + 1 (0 marks an empty slot).
    struct PackedRef {
        uint32_t package = 0;
        uint32_t entry = 0;
        friend bool operator==(const PackedRef&, const PackedRef&) = default;
    };
    std::array<FlatKeyMap<PackedRef, kShardBits>, kShards> shards_;
    size_t shadowed_ = 0;
    std::unordered_set<const DbpfPackage*> owned_;
    // Packages whose files readEntry reopened, oldest first; at most 128 stay open.
    mutable std::deque<DbpfPackage*> reopened_;
    const ResourceIndex* parent_ = nullptr;
    std::string locale_;
    static uint64_t takeSerial();
    const uint64_t serial_ = takeSerial();
};

// CRC-24 (OpenPGP) of the lower-cased name, OR 0xFF000000.
uint32_t nameInstanceId(std::string_view name);
// CRC-32/MPEG-2 of the lower-cased name.
uint32_t nameInstanceHighId(std::string_view name);

namespace index_internal {
// For benchmarks and tests: open every package list on the calling thread alone.
void setForceSerialOpening(bool serial);
// True when a before b in the index's path order (components compared by UTF-16 units).
bool pathLess(const std::filesystem::path& a, const std::filesystem::path& b);
}  // namespace index_internal

}  // namespace qvt
