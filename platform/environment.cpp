/*
 * Reads environment variables, looking first in a process-wide table of overrides and then in the
 * real environment. The other readers build on value(), so an override reaches them all.
 * ScopedOverride changes the table in its constructor and puts the earlier entry back in its
 * destructor, so overrides of one name must end in the reverse order of their making.
 */
#include "platform/environment.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

namespace qvt::env {
namespace {

struct Overrides {
    std::mutex mutex;
    // An entry holding none makes the name read as unset; with no entry at all, the environment
    // answers.
    std::map<std::string, std::optional<std::string>, std::less<>> values;
};

Overrides& overrides() {
    static Overrides* all = new Overrides;  // never freed: readable during shutdown
    return *all;
}

}  // namespace

std::optional<std::string> value(std::string_view name) {
    Overrides& o = overrides();
    {
        std::lock_guard lock(o.mutex);
        if (auto it = o.values.find(name); it != o.values.end()) return it->second;
    }
    const std::string key(name);
    if (const char* v = std::getenv(key.c_str())) return std::string(v);
    return std::nullopt;
}

bool isSet(std::string_view name) { return value(name).has_value(); }

std::optional<std::string> nonEmpty(std::string_view name) {
    auto v = value(name);
    if (v && v->empty()) return std::nullopt;
    return v;
}

std::optional<long long> number(std::string_view name) {
    const auto v = nonEmpty(name);
    if (!v) return std::nullopt;
    // strtoll reports overflow only through errno, so it is cleared first. "12" gives 12, while
    // "12k" and "99999999999999999999" give none.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(v->c_str(), &end, 10);
    if (errno != 0 || end == v->c_str() || *end != '\0') return std::nullopt;
    return n;
}

ScopedOverride::ScopedOverride(std::string name, std::optional<std::string> newValue) : name_(std::move(name)) {
    Overrides& o = overrides();
    std::lock_guard lock(o.mutex);
    if (auto it = o.values.find(name_); it != o.values.end()) {
        // Kept apart from previous_, because the earlier override may itself have been none.
        hadOverride_ = true;
        previous_ = it->second;
        it->second = std::move(newValue);
    } else {
        o.values.emplace(name_, std::move(newValue));
    }
}

ScopedOverride::~ScopedOverride() {
    Overrides& o = overrides();
    std::lock_guard lock(o.mutex);
    if (hadOverride_) {
        o.values[name_] = previous_;
    } else {
        o.values.erase(name_);
    }
}

}  // namespace qvt::env
