// AnimationCache: what the VM knows of animations by name. Until animation resources are
// read, its table is filled by whoever sets the lot up (tests); a name not in the table
// is unknown.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qvt::vm {

class AnimationCache {
public:
    struct Event {
        std::string text;
        double milliseconds = 0;
    };

    // Duration in seconds; none for an unknown animation.
    std::optional<double> get(std::string_view name) const;
    // Time in milliseconds of the first event whose text, up to its first line break,
    // equals the event name; none when there is no such event or animation.
    std::optional<double> eventTime(std::string_view animation, std::string_view event) const;

    void add(std::string name, double seconds, std::vector<Event> events = {});
    void clear() { animations_.clear(); }

private:
    struct Entry {
        double seconds = 0;
        std::vector<Event> events;
    };
    std::unordered_map<std::string, Entry> animations_;
};

}  // namespace qvt::vm
