/*
 * Turns the text of an effect request into a name with either a world position or an object, and
 * picks an effect worth showing by running candidates until one yields draws. The probe plays on a
 * private EffectSystem that ends with the call, so what comes back is just a name and a draw
 * count. A caller that wants to see the effect has to start it again on its own system.
 */
#include "app/lot/scene_effects.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "lot/effects/effect_system.h"

namespace qvt {
namespace {

constexpr size_t kFirstNames = 60;
constexpr float kProbeSeconds = 0.4f;

bool looksLikeParticles(const std::string& name) {
    const size_t smoke = name.find("smoke");
    return (smoke != std::string::npos && smoke >= 1) || name.find("steam") != std::string::npos ||
           name.find("heart") != std::string::npos || name.find("fire") != std::string::npos;
}

}  // namespace

EffectSwitch parseEffectSwitch(const std::string& value) {
    EffectSwitch out;
    const size_t at = value.find('@');
    out.name = value.substr(0, at);
    if (at == std::string::npos) return out;
    const std::string place = value.substr(at + 1);
    float x = 0, y = 0, z = 0;
    // All three numbers must convert for the place to count as a position. "5:2" converts one
    // number and falls through to the object form, giving id 5 and slot 2.
    if (std::sscanf(place.c_str(), "%f,%f,%f", &x, &y, &z) == 3) {
        out.offset = {x, y, z};
        return out;
    }
    const size_t colon = place.find(':');
    out.objectId = static_cast<int16_t>(std::stoi(place.substr(0, colon)));
    if (colon != std::string::npos) out.slot = std::stoi(place.substr(colon + 1));
    return out;
}

EffectProbe probeEffects(const fx::EffectLibrary& library, const fx::Float3& position) {
    std::vector<std::string> names;
    names.reserve(library.names.size());
    for (const auto& [name, index] : library.names) names.push_back(name);
    // Sorted so that the effect chosen does not depend on the order in which the library yields
    // its names.
    std::sort(names.begin(), names.end());
    // These point into names, which must not grow or be reordered from here on.
    std::vector<const std::string*> tries;
    for (const std::string& name : names)
        if (looksLikeParticles(name)) tries.push_back(&name);
    for (size_t i = 0; i < names.size() && i < kFirstNames; ++i)
        if (!looksLikeParticles(names[i])) tries.push_back(&names[i]);

    fx::EffectSystem probe(library, 1);
    fx::EffectTransform placement;
    placement.position = position;
    std::vector<fx::EffectDraw> draws;
    for (const std::string* name : tries) {
        const fx::EffectId id = probe.start(*name, placement, true);
        probe.update(kProbeSeconds);
        draws.clear();
        probe.collectDraws(draws);
        if (!draws.empty()) return {*name, draws.size()};
        // collectDraws reads the system as a whole, not one id, so a candidate is stopped before
        // the next one starts.
        probe.stop(id, true);
    }
    return {};
}

}  // namespace qvt
