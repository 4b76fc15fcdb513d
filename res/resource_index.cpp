#include "res/resource_index.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kNameGroup = 0x1C0532FA;
constexpr size_t kReopenLimit = 128;
constexpr size_t kParallelFrom = 8;
constexpr unsigned kMaxThreads = 8;

std::atomic<bool> forceSerial{false};

// One UTF-8 sequence at s[i]: the code point and its length, or length 0 when the bytes
// there do not start a well-formed sequence (overlong forms, surrogates, beyond U+10FFFF).
std::pair<char32_t, size_t> decodeUtf8(const std::string& s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned b0 = byte(i);
    if (b0 < 0x80) return {b0, 1};
    size_t len;
    char32_t cp;
    unsigned lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return {0, 0};
    }
    if (s.size() - i < len) return {0, 0};
    for (size_t k = 1; k < len; ++k) {
        const unsigned b = byte(i + k);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return {0, 0};
        cp = cp << 6 | (b & 0x3F);
    }
    return {cp, len};
}

// The component as UTF-16 code units; each byte that starts no valid sequence is U+FFFD.
std::u16string utf16Of(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto [cp, len] = decodeUtf8(s, i);
        if (len == 0) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

using SortKey = std::vector<std::u16string>;

SortKey sortKeyOf(const fs::path& p) {
    SortKey key;
    for (const fs::path& part : p) key.push_back(utf16Of(part.string()));
    return key;
}

// Components compared in turn; a path that ends earlier sorts first, and within one
// component a shorter prefix sorts first (its separator comes where the other has more).
bool keyLess(const SortKey& a, const SortKey& b) { return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end()); }

bool isPackageFile(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == ".package";
}

uint32_t crc24(std::string_view name) {
    uint32_t crc = 0xB704CE;
    for (const char ch : name) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        crc ^= static_cast<uint32_t>(c) << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            if (crc & 0x1000000) crc ^= 0x1864CFB;
        }
    }
    return crc & 0xFFFFFF;
}

uint32_t crc32Mpeg2(std::string_view name) {
    uint32_t crc = 0xFFFFFFFF;
    for (const char ch : name) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        crc ^= static_cast<uint32_t>(c) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000) ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
    }
    return crc;
}

// A standard unsigned conversion of hexadecimal digits, limited to 32 bits.
uint32_t parseGroup(std::string_view digits) {
    const unsigned long long value = std::stoull(std::string(digits), nullptr, 16);
    if (value > 0xFFFFFFFFull) throw std::out_of_range("stoul");
    return static_cast<uint32_t>(value);
}

}  // namespace

namespace index_internal {

void setForceSerialOpening(bool serial) { forceSerial.store(serial); }

bool pathLess(const fs::path& a, const fs::path& b) { return keyLess(sortKeyOf(a), sortKeyOf(b)); }

}  // namespace index_internal

uint32_t nameInstanceId(std::string_view name) { return crc24(name) | 0xFF000000; }
uint32_t nameInstanceHighId(std::string_view name) { return crc32Mpeg2(name); }

uint64_t ResourceIndex::takeSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

ResourceIndex::ResourceIndex(const fs::path& root, const std::string& locale, std::shared_ptr<const FileOpener> files)
    : files_(std::move(files)) {
    const fs::path localeDir = root / "Locale";
    const bool hasLocale = fs::is_directory(localeDir);
    if (hasLocale) locale_ = locale;

    std::vector<fs::path> localized;
    std::vector<fs::path> base;
    const fs::recursive_directory_iterator end;
    for (fs::recursive_directory_iterator it(root); it != end; ++it) {
        const fs::directory_entry& entry = *it;
        const fs::path& path = entry.path();
        if (hasLocale && entry.is_directory()) {
            if (path.parent_path() == localeDir && path.filename() != fs::path(locale_)) it.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file() || !isPackageFile(path)) continue;
        bool isLocalized = false;
        if (hasLocale) {
            const fs::path rel = path.lexically_relative(localeDir);
            isLocalized = !rel.empty() && *rel.begin() != "..";
        }
        (isLocalized ? localized : base).push_back(path);
    }
    std::vector<std::vector<fs::path>> lists;
    lists.push_back(std::move(localized));
    lists.push_back(std::move(base));
    openAndMerge(std::move(lists));
}

ResourceIndex::ResourceIndex(const std::vector<fs::path>& paths, const ResourceIndex* parent,
                             std::shared_ptr<const FileOpener> files)
    : files_(std::move(files)), parent_(parent) {
    openAndMerge({paths});
}

// The work of one build, shared with the threads that help with it. Work is taken by
// claiming it, and the build goes on once the work is done, not once every thread has come
// to some point: a helper that starts or wakes late finds nothing left to claim and holds
// no one up. A claimed open or merge still running when nothing else is left to claim is
// run again by an idle thread, and the first result to finish is the one kept, so a thread
// preempted in the middle of its work delays no one either.
struct ResourceIndex::Build {
    using Table = FlatKeyMap<PackedRef, kShardBits>;
    struct Keyed {
        ResourceKey key;
        uint32_t entry;
    };
    // A package and its keys grouped by shard (DIR entries left out), each group in index
    // order: shard s from begin[s] to begin[s + 1]. Made on the opening threads, so that a
    // shard's merge reads only its own keys, one after the other.
    struct Opened {
        std::unique_ptr<DbpfPackage> package;
        std::exception_ptr error;
        const Keyed* keyed = nullptr;
        std::array<uint32_t, kShards + 1> begin{};
    };
    // The keys of a thread's opens, in blocks that never move: a thread takes from its own
    // alone, and the blocks live as long as the job. A block holds as many keys as the first
    // package had, times the share of the packages a thread opens.
    class KeyBlocks {
    public:
        Keyed* take(size_t n, size_t share) {
            if (n == 0) return nullptr;
            if (used_ + n > size_) {
                size_ = std::max(n, n * share);
                blocks_.push_back(std::make_unique_for_overwrite<Keyed[]>(size_));
                used_ = 0;
            }
            Keyed* out = blocks_.back().get() + used_;
            used_ += n;
            return out;
        }

    private:
        std::vector<std::unique_ptr<Keyed[]>> blocks_;
        size_t size_ = 0, used_ = 0;
    };
    struct Slot {
        std::atomic<uint8_t> attempts{0};
        std::atomic<bool> taken{false};  // by the attempt that finished first
        Opened opened;
    };
    struct Shard {
        std::atomic<uint8_t> attempts{0};
        std::atomic<bool> taken{false};
        Table table;
        size_t shadowed = 0;
    };

    Build(const std::vector<fs::path>& paths, const std::vector<size_t>& shared, const std::shared_ptr<const FileOpener>& files,
          uint32_t firstNumber, size_t share)
        : paths(paths), shared(shared), files(files), firstNumber(firstNumber), share(share), slots(paths.size()) {}

    const std::vector<fs::path>& paths;
    const std::vector<size_t>& shared;  // the slots any thread may open, in path order
    const std::shared_ptr<const FileOpener>& files;
    const uint32_t firstNumber;
    const size_t share;  // about the packages a thread opens
    std::vector<Slot> slots;
    std::array<Shard, kShards> shards;
    std::atomic<size_t> nextOpen{0};  // into shared
    std::atomic<size_t> nextShard{0};
    std::atomic<size_t> opened{0};
    std::atomic<size_t> merged{0};
    std::atomic<bool> failed{false};
    std::array<KeyBlocks, kMaxThreads> keys;  // by thread: the calling one first
    std::atomic<unsigned> threads{1};
    std::mutex mutex;
    std::condition_variable changed;

    void notify() {
        { const std::lock_guard lock(mutex); }
        changed.notify_all();
    }
    template <typename Done>
    void waitFor(const Done& done) {
        std::unique_lock lock(mutex);
        changed.wait(lock, done);
    }
    bool allOpened() const { return opened.load(std::memory_order_acquire) == slots.size(); }
    bool allMerged() const { return merged.load(std::memory_order_acquire) == kShards; }

    void open(size_t i, KeyBlocks& blocks) {
        Opened made;
        try {
            made.package = std::make_unique<DbpfPackage>(paths[i], files);
            made.package->closeFile();  // reopened on demand
            const std::vector<DbpfEntry>& entries = made.package->entries();
            std::array<uint32_t, kShards + 1> end{};  // counted, then summed, then filled up to
            for (const DbpfEntry& entry : entries) {
                if (entry.type != type::DIR) ++end[shardOf(mixedKeyHash(entry.key())) + 1];
            }
            for (size_t s = 0; s < kShards; ++s) end[s + 1] += end[s];
            made.begin = end;
            Keyed* keyed = blocks.take(end[kShards], share);
            for (size_t e = 0; e < entries.size(); ++e) {
                if (entries[e].type == type::DIR) continue;
                const ResourceKey key = entries[e].key();
                keyed[end[shardOf(mixedKeyHash(key))]++] = {key, static_cast<uint32_t>(e)};
            }
            made.keyed = keyed;
        } catch (...) {
            made.package.reset();
            made.error = std::current_exception();
        }
        Slot& slot = slots[i];
        if (slot.taken.exchange(true, std::memory_order_acq_rel)) return;
        if (made.error) failed.store(true, std::memory_order_relaxed);
        slot.opened = std::move(made);
        if (opened.fetch_add(1, std::memory_order_acq_rel) + 1 == slots.size()) notify();
    }

    // Every shard takes its keys from all packages in path order, so the first entry of a
    // key wins whichever thread merges it; one shard at a time keeps a thread's inserts
    // within a small table. The table is sized once, from the counts of all the packages.
    size_t mergeInto(Table& table, size_t s) const {
        size_t incoming = 0;
        for (const Slot& slot : slots) incoming += slot.opened.begin[s + 1] - slot.opened.begin[s];
        table.reserve(incoming);
        size_t shadowed = 0;
        for (size_t p = 0; p < slots.size(); ++p) {
            const Opened& o = slots[p].opened;
            const auto number = static_cast<uint32_t>(firstNumber + p);
            for (uint32_t k = o.begin[s]; k < o.begin[s + 1]; ++k) {
                if (!table.insert(o.keyed[k].key, mixedKeyHash(o.keyed[k].key), PackedRef{number, o.keyed[k].entry}))
                    ++shadowed;
            }
        }
        return shadowed;
    }

    void merge(size_t s) {
        Table table;
        const size_t shadowed = mergeInto(table, s);
        Shard& shard = shards[s];
        if (shard.taken.exchange(true, std::memory_order_acq_rel)) return;
        shard.table = std::move(table);
        shard.shadowed = shadowed;
        if (merged.fetch_add(1, std::memory_order_acq_rel) + 1 == kShards) notify();
    }

    // The first item still running on one attempt alone, now claimed for a second.
    template <typename Item>
    static bool claimSecondAttempt(Item& item) {
        uint8_t once = 1;
        return !item.taken.load(std::memory_order_acquire) &&
               item.attempts.compare_exchange_strong(once, 2, std::memory_order_acq_rel);
    }

    // Opens, then merges, until nothing is left to claim; the calling thread goes on
    // waiting until every merge is done, a helper leaves.
    void work(bool caller) {
        KeyBlocks& blocks = keys[caller ? 0 : threads.fetch_add(1, std::memory_order_relaxed)];
        for (;;) {
            if (const size_t n = nextOpen.fetch_add(1, std::memory_order_relaxed); n < shared.size()) {
                slots[shared[n]].attempts.fetch_add(1, std::memory_order_relaxed);
                open(shared[n], blocks);
                continue;
            }
            if (!allOpened()) {
                bool again = false;
                for (size_t n = 0; n < shared.size() && !again; ++n) {
                    if (claimSecondAttempt(slots[shared[n]])) {
                        open(shared[n], blocks);
                        again = true;
                    }
                }
                if (!again) waitFor([&] { return allOpened(); });
                continue;
            }
            if (failed.load(std::memory_order_relaxed)) return;
            if (const size_t s = nextShard.fetch_add(1, std::memory_order_relaxed); s < kShards) {
                shards[s].attempts.fetch_add(1, std::memory_order_relaxed);
                merge(s);
                continue;
            }
            if (allMerged()) return;
            bool again = false;
            for (size_t s = 0; s < kShards && !again; ++s) {
                if (claimSecondAttempt(shards[s])) {
                    merge(s);
                    again = true;
                }
            }
            if (again) continue;
            if (!caller) return;
            waitFor([&] { return allMerged(); });
        }
    }
};

void ResourceIndex::openAndMerge(std::vector<std::vector<fs::path>> lists) {
    // Each list in path order, the lists one after the other: the first entry of a key in
    // that order wins. A list of fewer than kParallelFrom paths opens on the calling thread.
    std::vector<fs::path> paths;
    std::vector<size_t> shared;
    for (std::vector<fs::path>& list : lists) {
        std::vector<std::pair<SortKey, size_t>> keys;
        keys.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) keys.emplace_back(sortKeyOf(list[i]), i);
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return keyLess(a.first, b.first); });
        const bool alone = list.size() < kParallelFrom || forceSerial.load();
        for (const auto& [key, i] : keys) {
            if (!alone) shared.push_back(paths.size());
            paths.push_back(std::move(list[i]));
        }
    }
    if (paths.empty()) return;

    // Helpers merge into tables of their own, which start empty: only the first build of an
    // index has them. A later one merges into the index's tables on the calling thread.
    const unsigned helpers =
        shared.empty() || !packages_.empty() ? 0 : std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads) - 1;
    std::vector<size_t> onCaller;
    for (size_t i = 0, n = 0; i < paths.size(); ++i) {
        if (helpers == 0 || n >= shared.size() || shared[n] != i) {
            onCaller.push_back(i);
        } else {
            ++n;
        }
    }
    if (helpers == 0) shared.clear();
    Build build(paths, shared, files_, static_cast<uint32_t>(packages_.size() + 1), paths.size() / (helpers + 1) + 1);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < helpers; ++t) {
        try {
            workers.emplace_back([&build] { build.work(false); });
        } catch (const std::system_error&) {
            break;  // the ones running, and this thread, do the work
        }
    }
    for (const size_t i : onCaller) {
        build.slots[i].attempts.store(1, std::memory_order_relaxed);
        build.open(i, build.keys[0]);
    }
    std::array<size_t, kShards> shadowed{};
    if (helpers == 0) {
        if (!build.failed.load()) {
            for (size_t s = 0; s < kShards; ++s) shadowed[s] = build.mergeInto(shards_[s], s);
        }
    } else {
        build.work(true);
    }
    for (std::thread& w : workers) w.join();

    // The first failure in path order fails the build; the index is never seen half-made.
    for (Build::Slot& slot : build.slots) {
        if (slot.opened.error) std::rethrow_exception(slot.opened.error);
    }
    if (helpers != 0) {
        for (size_t s = 0; s < kShards; ++s) {
            shards_[s] = std::move(build.shards[s].table);
            shadowed[s] = build.shards[s].shadowed;
        }
    }
    for (const size_t n : shadowed) shadowed_ += n;
    for (Build::Slot& slot : build.slots) {
        owned_.insert(slot.opened.package.get());
        packages_.push_back(std::move(slot.opened.package));
    }
}

std::optional<ResourceRef> ResourceIndex::find(const ResourceKey& key) const {
    const uint64_t mixed = mixedKeyHash(key);
    if (const PackedRef* ref = shards_[shardOf(mixed)].find(key, mixed)) {
        DbpfPackage* package = packages_[ref->package - 1].get();
        return ResourceRef{package, &package->entries()[ref->entry]};
    }
    if (parent_) return parent_->find(key);
    return std::nullopt;
}

std::vector<uint8_t> ResourceIndex::readEntry(const ResourceRef& ref) const {
    // A parent's package is tracked by the parent's own queue.
    if (parent_ && !owned_.contains(ref.package)) return parent_->readEntry(ref);
    if (!ref.package->isOpen()) {
        if (reopened_.size() >= kReopenLimit) {
            reopened_.front()->closeFile();
            reopened_.pop_front();
        }
        reopened_.push_back(ref.package);
    }
    return ref.package->read(*ref.entry);
}

std::optional<std::vector<uint8_t>> ResourceIndex::load(const ResourceKey& key) const {
    const std::optional<ResourceRef> ref = find(key);
    if (!ref) return std::nullopt;
    return readEntry(*ref);
}

void ResourceIndex::load(const fs::path& package) { openAndMerge({{package}}); }

std::vector<ResourceRef> ResourceIndex::entriesOfType(uint32_t type) const {
    std::vector<ResourceRef> out;
    for (const auto& package : packages_) {
        for (const DbpfEntry& entry : package->entries()) {
            if (entry.type == type) out.push_back({package.get(), &entry});
        }
    }
    return out;
}

std::optional<ResourceRef> ResourceIndex::findByName(std::string_view name, uint32_t type) const {
    uint32_t group = kNameGroup;
    std::string_view hashed = name;
    const size_t bang = name.find('!');
    if (name.starts_with("##0x") && bang != std::string_view::npos) {
        group = parseGroup(name.substr(4, bang - 4));
        hashed = name.substr(bang + 1);
    } else if (name.starts_with("#0x") && bang != std::string_view::npos) {
        group = 0xFFFFFFFF;
        hashed = name.substr(bang + 1);
    }

    ResourceKey key{type, group, nameInstanceId(hashed), nameInstanceHighId(hashed)};
    if (auto ref = find(key)) return ref;
    key.instanceHigh = 0;
    if (auto ref = find(key)) return ref;
    if (group == kNameGroup && !name.starts_with('#') && bang != std::string_view::npos && bang + 1 < name.size())
        return findByName("#0xFFFFFFFF!" + std::string(name.substr(bang + 1)), type);
    return std::nullopt;
}

}  // namespace qvt
