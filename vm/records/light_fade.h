// LightFade: one named light of an object, fading linearly over VM ticks from the level
// it had when the fade started to its target.
#pragma once

#include <cstdint>

namespace qvt::vm {

struct LightFade {
    int32_t from = 0;
    int32_t to = 0;
    uint64_t startTick = 0;
    int32_t durationTicks = 0;

    int levelAt(uint64_t tick) const {
        if (durationTicks > 0 && tick < startTick + static_cast<uint64_t>(durationTicks)) {
            const double delta = static_cast<double>(to - from) * static_cast<double>(tick - startTick);
            return from + static_cast<int>(delta / durationTicks);
        }
        return to;
    }
    friend bool operator==(const LightFade&, const LightFade&) = default;
};

}  // namespace qvt::vm
