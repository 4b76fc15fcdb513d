/*
 * Looks up animation durations and event times in a table keyed by exact name.
 */
#include "vm/animation_cache.h"

namespace qvt::vm {

std::optional<double> AnimationCache::get(std::string_view name) const {
    const auto it = animations_.find(std::string(name));
    if (it == animations_.end()) return std::nullopt;
    return it->second.seconds;
}

std::optional<double> AnimationCache::eventTime(std::string_view animation, std::string_view event) const {
    const auto it = animations_.find(std::string(animation));
    if (it == animations_.end()) return std::nullopt;
    for (const Event& candidate : it->second.events) {
        const std::string_view text = candidate.text;
        // Without a line break find_first_of gives npos, and substr then keeps the whole text. An
        // event "hit\r\nleft" matches "hit".
        if (text.substr(0, text.find_first_of("\r\n")) == event) return candidate.milliseconds;
    }
    return std::nullopt;
}

void AnimationCache::add(std::string name, double seconds, std::vector<Event> events) {
    // Adding a known name replaces its duration and all its events.
    animations_[std::move(name)] = Entry{seconds, std::move(events)};
}

}  // namespace qvt::vm
