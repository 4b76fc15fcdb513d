/*
 * Reads property set values as text, integers or floats, resolves a part's key fields, and builds
 * the list of parts from the index. loadBodyParts first parses the key lists that share a group,
 * instance and instance-high with some property set, then parses only the sets that got a list, so
 * no set is read that would be dropped for want of one. Both passes go through parallelFor, where
 * each task writes only its own slot of a vector sized beforehand; that keeps the index order and
 * needs no lock around the results.
 */
#include "scene/body_parts.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <locale.h>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/hex_string.h"
#include "res/qfs.h"
#include "res/resource_index.h"
#include "res/resource_writers.h"
#include "res/warn_once.h"

namespace qvt {

namespace property_set {

std::string field(const PropertySet& set, std::string_view key) {
    const auto it = set.find(std::string(key));
    return it == set.end() ? std::string() : it->second;
}

std::optional<uint32_t> parseUint(std::string_view text) {
    size_t i = 0;
    // Tests the characters directly so that the outcome does not depend on the locale: space, and
    // the run from tab to carriage return.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < text.size() && blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'z') return c - 'a' + 10;
        if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
        return 99;
    };
    unsigned base = 10;
    // "0x1F" reads as 31 and "010" as 8. "09" gives 0, because the 9 is no octal digit and ends
    // the number.
    if (i < text.size() && text[i] == '0') {
        // "0x" counts as a prefix only when a hexadecimal digit follows; else the 0 stands.
        if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && digit(text[i + 2]) < 16) {
            base = 16;
            i += 2;
        } else {
            base = 8;
        }
    }
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < text.size(); ++i) {
        const int d = digit(text[i]);
        if (d >= static_cast<int>(base)) break;
        value = value * base + static_cast<unsigned>(d);
        // Checked after each digit, so value is below 2^32 before the next multiplication and the
        // 64-bit arithmetic cannot overflow, however long the text.
        if (value > 0xFFFFFFFFull) return std::nullopt;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    const auto magnitude = static_cast<uint32_t>(value);
    return negative ? static_cast<uint32_t>(0u - magnitude) : magnitude;
}

uint32_t uintField(const PropertySet& set, std::string_view key) { return uintFieldOr(set, key, 0); }

uint32_t uintFieldOr(const PropertySet& set, std::string_view key, uint32_t fallback) {
    const auto it = set.find(std::string(key));
    if (it == set.end()) return fallback;
    return parseUint(it->second).value_or(fallback);
}

float floatField(const PropertySet& set, std::string_view key, float fallback) {
    const auto it = set.find(std::string(key));
    if (it == set.end() || it->second.empty()) return fallback;
    // Created once and kept for the life of the process; the initialisation of a local static is
    // thread-safe, which matters because part code runs on several threads.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const char* text = it->second.c_str();
    char* end = nullptr;
    // strtof_l sets errno only on failure, so a value left over from an earlier call has to be
    // cleared before the test below.
    errno = 0;
    const float value = strtof_l(text, &end, cLocale);
    if (end == text || errno == ERANGE) return fallback;
    return value;
}

std::string name(const PropertySet& set) { return field(set, "name"); }

}  // namespace property_set

std::optional<ResourceKey> BodyPart::keyField(std::string_view field) const {
    const auto it = properties.find(std::string(field));
    if (it == properties.end()) return std::nullopt;
    // A field that exists but holds no number counts as index 0 and so yields the first key,
    // whereas an absent field yields none.
    const uint32_t i = property_set::parseUint(it->second).value_or(0);
    if (i >= keys.size()) return std::nullopt;
    return keys[i];
}

void parallelFor(size_t n, const std::function<void(size_t)>& task, size_t maxThreads) {
    size_t threads = 1;
    if (n >= 64) {
        threads = std::thread::hardware_concurrency();
        // hardware_concurrency may return 0, hence the lower bound of 1. maxThreads is brought
        // into 1 to 8 too: 0 acts as 1 and 20 as 8.
        threads = std::min<size_t>(std::max<size_t>(threads, 1), std::clamp<size_t>(maxThreads, 1, 8));
    }
    std::atomic<size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto work = [&] {
        for (;;) {
            // The atomic increment gives each index to exactly one thread, so tasks of uneven
            // length balance themselves.
            const size_t i = next.fetch_add(1);
            if (i >= n) return;
            try {
                task(i);
            } catch (...) {
                // Moving the counter to n makes the other threads stop at their next fetch; tasks
                // already running still finish. If several fail, the first to take the lock has
                // its exception kept.
                next.store(n);
                const std::lock_guard lock(failureLock);
                if (!failure) failure = std::current_exception();
                return;
            }
        }
    };
    std::vector<std::thread> workers;
    // threads is at least 1, so the subtraction cannot wrap. Reserving here also means that
    // emplace_back never reallocates while threads are running.
    workers.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) {
        // Failing to start a thread is not fatal: the indices are not divided beforehand, so the
        // started threads and the caller work through all of them.
        try {
            workers.emplace_back(work);
        } catch (const std::system_error& e) {
            std::fprintf(stderr, "quolvet: Tavi parts: %zu of %zu threads started (%s)\n", workers.size() + 1,
                         threads, e.what());
            break;
        }
    }
    work();
    // The workers use this frame's locals by reference, so they must all be joined before the
    // function returns or throws.
    for (std::thread& worker : workers) worker.join();
    if (failure) std::rethrow_exception(failure);
}

namespace {

// The identity a VXPS and its 3IDR share.
struct PairKey {
    uint32_t group, instance, instanceHigh;
    friend bool operator==(const PairKey&, const PairKey&) = default;
};
struct PairKeyHash {
    size_t operator()(const PairKey& k) const noexcept {
        // The type is fixed to VXPS so that a set and its key list, whose real types differ, hash
        // alike.
        return ResourceKeyHash{}({body_type::VXPS, k.group, k.instance, k.instanceHigh});
    }
};
PairKey pairKeyOf(const DbpfEntry& e) { return {e.group, e.instance, e.instanceHigh}; }

// The entry's bytes, or none when its package cannot give them; one damaged package must
// not leave every Tavi without a body.
std::optional<std::vector<uint8_t>> readPartBytes(const ResourceRef& ref) {
    try {
        return ref.package->readConcurrent(*ref.entry);
    } catch (const DbpfError& e) {
        reportOnce("Tavi parts", ref.package->path().string() + ":" + hexString(ref.entry->instance), e.what());
    } catch (const QfsError& e) {
        reportOnce("Tavi parts", ref.package->path().string() + ":" + hexString(ref.entry->instance), e.what());
    }
    return std::nullopt;
}

}  // namespace

std::vector<BodyPart> loadBodyParts(const ResourceIndex& index, size_t maxThreads) {
    const std::vector<ResourceRef> sets = index.entriesOfType(body_type::VXPS);
    // Collecting the sets' keys first avoids reading 3IDR resources that belong to no property
    // set.
    std::unordered_set<PairKey, PairKeyHash> setKeys;
    setKeys.reserve(sets.size());
    for (const ResourceRef& ref : sets) setKeys.insert(pairKeyOf(*ref.entry));

    std::vector<ResourceRef> lists;
    for (const ResourceRef& ref : index.entriesOfType(body_type::IDR3))
        if (setKeys.count(pairKeyOf(*ref.entry)) != 0) lists.push_back(ref);

    // A slot stays empty when its list cannot be read or parsed, and the sets with that key are
    // then left out.
    std::vector<std::optional<std::vector<ResourceKey>>> keyLists(lists.size());
    parallelFor(lists.size(), [&](size_t i) {
        const std::optional<std::vector<uint8_t>> bytes = readPartBytes(lists[i]);
        if (!bytes) return;
        try {
            keyLists[i] = read3idr(*bytes);
        } catch (const FormatError&) {
        }
    }, maxThreads);

    // The map points into keyLists, which must not be resized from here on. emplace keeps the
    // first entry, so when several packages hold the same key, the first usable list in index
    // order serves every set with that key.
    std::unordered_map<PairKey, const std::vector<ResourceKey>*, PairKeyHash> listOf;
    listOf.reserve(lists.size());
    for (size_t i = 0; i < lists.size(); ++i)
        if (keyLists[i]) listOf.emplace(pairKeyOf(*lists[i].entry), &*keyLists[i]);

    std::vector<std::pair<ResourceRef, const std::vector<ResourceKey>*>> kept;
    kept.reserve(sets.size());
    for (const ResourceRef& ref : sets)
        if (const auto it = listOf.find(pairKeyOf(*ref.entry)); it != listOf.end()) kept.emplace_back(ref, it->second);

    std::vector<std::optional<BodyPart>> parts(kept.size());
    parallelFor(kept.size(), [&](size_t i) {
        const auto& [ref, keys] = kept[i];
        const std::optional<std::vector<uint8_t>> bytes = readPartBytes(ref);
        if (!bytes) return;
        try {
            const DbpfEntry& e = *ref.entry;
            // The key list is copied, not moved, because sets of the same key in several packages
            // share one list and may be parsed at the same time.
            parts[i] = BodyPart{{body_type::VXPS, e.group, e.instance, e.instanceHigh}, readPropertySet(*bytes), *keys};
        } catch (const FormatError&) {
        }
    }, maxThreads);

    std::vector<BodyPart> out;
    out.reserve(parts.size());
    for (std::optional<BodyPart>& part : parts)
        if (part) out.push_back(std::move(*part));
    return out;
}

}  // namespace qvt
