// The first byte of a sound_properties fuzz input: what the rest is.
#pragma once

#include <cstdint>

namespace qvt::seeds {

enum class SoundPropertiesSelector : uint8_t {
    Aliases,    // a binary property set taken as the "aliases" set
    Events,     // ... as the "events" set
    ShoeTypes,  // ... as the "shoetypes" set
    Content,    // ... dispatched by what it holds (scores, skills, curves, mix values)
    Freshness,  // a freshness table's text
};

inline constexpr uint8_t kSoundPropertiesSelectorCount = 5;

}  // namespace qvt::seeds
