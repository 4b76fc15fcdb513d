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

// Runs the phases on the calling thread (number 0) and on threads - 1 more (numbered from
// 1), started once for all of them: every thread runs phase 0 with its number until its
// share of the work is done, waits for the others, then goes on to phase 1, and so on.
// When a thread cannot be started the ones running (and the calling thread) do the work.
template <typename... Phases>
void runPhasesOnThreads(unsigned threads, const Phases&... phases) {
    std::mutex mutex;
    std::condition_variable changed;
    size_t running = 1;  // the calling thread
    size_t arrived = 0;
    size_t phase = 0;
    auto waitForAll = [&] {
        std::unique_lock lock(mutex);
        const size_t mine = phase;
        if (++arrived == running) {
            arrived = 0;
            ++phase;
            changed.notify_all();
        } else {
            changed.wait(lock, [&] { return phase != mine; });
        }
    };
    auto work = [&](unsigned number) { ((phases(number), waitForAll()), ...); };
    std::vector<std::thread> workers;
    {
        // No thread passes a barrier before every thread that will wait there has started.
        const std::lock_guard lock(mutex);
        for (unsigned t = 1; t < threads; ++t) {
            try {
                workers.emplace_back(work, t);
                ++running;
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    work(0);
    for (std::thread& w : workers) w.join();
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

void ResourceIndex::openAndMerge(std::vector<std::vector<fs::path>> lists) {
    // Each list in path order, the lists one after the other: the first entry of a key in
    // that order wins. A list of fewer than kParallelFrom paths opens on the calling thread.
    std::vector<fs::path> paths;
    std::vector<bool> onCaller;
    bool parallel = false;
    for (std::vector<fs::path>& list : lists) {
        std::vector<std::pair<SortKey, size_t>> keys;
        keys.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) keys.emplace_back(sortKeyOf(list[i]), i);
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return keyLess(a.first, b.first); });
        const bool alone = list.size() < kParallelFrom || forceSerial.load();
        parallel = parallel || !alone;
        for (const auto& [key, i] : keys) {
            paths.push_back(std::move(list[i]));
            onCaller.push_back(alone);
        }
    }
    if (paths.empty()) return;

    // A package's keys grouped by shard (DIR entries left out), each group in index order:
    // made on the opening threads, so that a shard's merge reads only its own keys, one
    // after the other. Each thread keeps the keys of the packages it opens in one buffer of
    // its own, sized at its first package for its share of them all, and frees it itself
    // once the merge is done: no thread frees what another allocated.
    struct Keyed {
        ResourceKey key;
        uint32_t entry;
    };
    struct Slot {
        std::unique_ptr<DbpfPackage> package;
        std::exception_ptr error;
        const std::vector<Keyed>* keyed = nullptr;
        size_t offset = 0;  // of the package's keys in *keyed
        std::array<uint32_t, kShards + 1> begin{};  // shard s: from offset + begin[s] to offset + begin[s + 1]
    };
    std::vector<Slot> slots(paths.size());
    const unsigned threads = parallel ? std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads) : 0;
    std::vector<std::vector<Keyed>> buffers(std::max(threads, 1u));  // by thread number
    const size_t share = paths.size() / buffers.size() + 1;
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};

    auto open = [&](size_t i, std::vector<Keyed>& buffer) {
        Slot& slot = slots[i];
        try {
            auto package = std::make_unique<DbpfPackage>(paths[i], files_);
            package->closeFile();  // reopened on demand
            const std::vector<DbpfEntry>& entries = package->entries();
            std::array<uint32_t, kShards + 1> end{};  // counted, then summed, then filled up to
            for (const DbpfEntry& entry : entries) {
                if (entry.type != type::DIR) ++end[shardOf(mixedKeyHash(entry.key())) + 1];
            }
            for (size_t s = 0; s < kShards; ++s) end[s + 1] += end[s];
            slot.begin = end;
            if (buffer.capacity() == 0) buffer.reserve(end[kShards] * share);
            slot.keyed = &buffer;
            slot.offset = buffer.size();
            buffer.resize(slot.offset + end[kShards]);
            Keyed* keyed = buffer.data() + slot.offset;
            for (size_t e = 0; e < entries.size(); ++e) {
                if (entries[e].type == type::DIR) continue;
                const ResourceKey key = entries[e].key();
                keyed[end[shardOf(mixedKeyHash(key))]++] = {key, static_cast<uint32_t>(e)};
            }
            slot.package = std::move(package);
        } catch (...) {
            slot.error = std::current_exception();
            failed.store(true, std::memory_order_relaxed);
        }
    };

    // Every shard takes its keys from all packages in order, so the first entry of a key
    // wins whichever thread merges it. One shard at a time also keeps a thread's inserts
    // within a small table, which is faster even on one thread. Each shard is sized once,
    // from the counts of all the packages.
    std::array<size_t, kShards> shadowed{};
    std::atomic<size_t> nextShard{0};
    const auto firstNumber = static_cast<uint32_t>(packages_.size() + 1);
    auto merge = [&](unsigned) {
        if (failed.load(std::memory_order_relaxed)) return;
        for (size_t s; (s = nextShard.fetch_add(1, std::memory_order_relaxed)) < kShards;) {
            auto& shard = shards_[s];
            size_t incoming = 0;
            for (const Slot& slot : slots) incoming += slot.begin[s + 1] - slot.begin[s];
            shard.reserve(incoming);
            for (size_t p = 0; p < slots.size(); ++p) {
                const Slot& slot = slots[p];
                const auto number = static_cast<uint32_t>(firstNumber + p);
                const Keyed* keyed = slot.keyed->data() + slot.offset;
                for (uint32_t k = slot.begin[s]; k < slot.begin[s + 1]; ++k) {
                    if (!shard.insert(keyed[k].key, mixedKeyHash(keyed[k].key), PackedRef{number, keyed[k].entry})) {
                        ++shadowed[s];
                    }
                }
            }
        }
    };

    for (size_t i = 0; i < paths.size(); ++i) {
        if (onCaller[i]) open(i, buffers[0]);
    }
    runPhasesOnThreads(
        threads,
        [&](unsigned number) {
            for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < paths.size();) {
                if (!onCaller[i]) open(i, buffers[number]);
            }
        },
        merge, [&](unsigned number) { std::vector<Keyed>().swap(buffers[number]); });

    // The first failure in path order fails the build; the index is never seen half-made.
    for (const Slot& slot : slots) {
        if (slot.error) std::rethrow_exception(slot.error);
    }
    for (const size_t n : shadowed) shadowed_ += n;
    for (Slot& slot : slots) {
        owned_.insert(slot.package.get());
        packages_.push_back(std::move(slot.package));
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
