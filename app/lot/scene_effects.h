// The lot scene's own effects: the "--effect" switch's requests and the probe that, with no
// effect asked for, looks for one among the loaded effects that draws particles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lot/effects/effect_library.h"

namespace qvt {

// "name", "name@x,y,z" (a world position), "name@id" or "name@id:slot" (on an object).
struct EffectSwitch {
    std::string name;
    int16_t objectId = 0;
    fx::Float3 offset = {0, 0, 0};
    int slot = -1;
};
// An id or slot that is not a number throws the standard conversion error.
EffectSwitch parseEffectSwitch(const std::string& value);

struct EffectProbe {
    std::string name;  // empty: none drew
    size_t particles = 0;
};
// On a system of its own (seed 1), at `position`: first every name that holds "smoke" past
// its first byte, "steam", "heart" or "fire", then the first 60 names, all in byte order;
// each is started warm and advanced 0.4 s, and the first that draws is kept.
EffectProbe probeEffects(const fx::EffectLibrary& library, const fx::Float3& position);

}  // namespace qvt
