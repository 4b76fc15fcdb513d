/*
 * Limits repeated fault messages on standard error by remembering, per category, which keys were
 * printed. reportOnce does its lookup, its recording and its printing under one mutex, so two
 * threads with the same fault print it once.
 */
#include "res/warn_once.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace qvt {
namespace {

constexpr size_t kKeysPerCategory = 20;

struct Category {
    // Holds only keys that were printed, so it stops growing at kKeysPerCategory.
    std::set<std::string, std::less<>> keys;
    bool quiet = false;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, Category, std::less<>> categories;
};

Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: calls during shutdown still work
    return *r;
}

int len(std::string_view s) { return static_cast<int>(s.size()); }
// A default-made view has a null pointer; the empty literal gives printf a valid one to go with
// length 0.
const char* ptr(std::string_view s) { return s.data() ? s.data() : ""; }

}  // namespace

void reportOnce(std::string_view category, std::string_view key, std::string_view message) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.categories.find(category);
    if (it == r.categories.end()) it = r.categories.emplace(std::string(category), Category{}).first;
    Category& c = it->second;
    // Tested before the limit, so repeating a printed key stays silent and does not bring on the
    // closing line.
    if (c.keys.find(key) != c.keys.end()) return;
    if (c.keys.size() < kKeysPerCategory) {
        c.keys.emplace(key);
        if (key.empty()) {
            std::fprintf(stderr, "quolvet: %.*s: %.*s\n", len(category), ptr(category), len(message), ptr(message));
        } else {
            std::fprintf(stderr, "quolvet: %.*s (%.*s): %.*s\n", len(category), ptr(category), len(key), ptr(key),
                         len(message), ptr(message));
        }
    } else if (!c.quiet) {
        // Reached by the 21st distinct key of a category; quiet then silences later new ones.
        std::fprintf(stderr, "quolvet: %.*s: more errors like these are not shown\n", len(category), ptr(category));
        c.quiet = true;
    }
}

void resetReportOnceForTesting() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.categories.clear();
}

}  // namespace qvt
