// Small effects libraries for tests, benchmarks, fuzz seeds and the demo: emitters, decals
// and effects made of components, built in code and written with fx::writeEffects.
#pragma once

#include <string>
#include <vector>

#include "lot/effects/effect_library.h"

namespace qvt::test {

// A continuous emitter of `perSecond` particles a second, each living `life` seconds, born
// at the emitter and still.
fx::ParticleDesc steadyParticles(float perSecond, float life);
// A burst of `count` particles at each cycle of `cycle` seconds, `cycles` of them (0: for ever).
fx::ParticleDesc burstParticles(float count, float life, float cycle = 1, uint32_t cycles = 0);
// A decal of `life` seconds (0: until its effect ends).
fx::DecalDesc decalOf(float life);
fx::EffectComponent componentOf(uint8_t kind, int32_t index, std::string name = "");
// Appends an effect of the components, named `name`; its index.
uint32_t addEffect(fx::EffectLibrary& library, const std::string& name, std::vector<fx::EffectComponent> components,
                   uint32_t flags = 0);
// The library's effects with every block kind and both version branches of each block.
fx::EffectLibrary everyBlockKind();

}  // namespace qvt::test
