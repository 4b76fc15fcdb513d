/*
 * Checks how an effect switch is taken apart into a name and a place, and which effect of a
 * library a probe picks. The probe is run against small libraries built by hand, in which some
 * effects draw and others have no components.
 */
#include "app/lot/scene_effects.h"

#include <gtest/gtest.h>

#include "tests/support/effect_builders.h"

namespace qvt {
namespace {

TEST(EffectSwitch, ANameAloneAPointOrAnObjectAndSlot) {
    // One number after the @ is an object id, three are an offset. "fire~2@12:3" gives the name
    // "fire~2", object 12 and slot 3; without a colon the slot is -1.
    const struct {
        const char* value;
        const char* name;
        int16_t objectId;
        fx::Float3 offset;
        int slot;
    } cases[] = {
        {"fire", "fire", 0, {0, 0, 0}, -1},
        {"fire@1.5,2,-3", "fire", 0, {1.5f, 2, -3}, -1},
        {"fire@12", "fire", 12, {0, 0, 0}, -1},
        {"fire~2@12:3", "fire~2", 12, {0, 0, 0}, 3},
    };
    for (const auto& c : cases) {
        const EffectSwitch s = parseEffectSwitch(c.value);
        EXPECT_EQ(s.name, c.name) << c.value;
        EXPECT_EQ(s.objectId, c.objectId) << c.value;
        EXPECT_EQ(s.offset, c.offset) << c.value;
        EXPECT_EQ(s.slot, c.slot) << c.value;
    }
    EXPECT_THROW(parseEffectSwitch("fire@here"), std::invalid_argument);
}

// Names of effects that look like particles come first, then the first names in byte
// order; an effect that draws nothing in 0.4 s is passed over.
TEST(EffectProbe, TheFirstNameThatDrawsIsKept) {
    using namespace fx;
    EffectLibrary lib;
    lib.particles = {test::steadyParticles(20, 2)};
    lib.decals = {test::decalOf(0)};
    const EffectComponent particles = test::componentOf(kind::Particles, 0);
    const EffectComponent decal = test::componentOf(kind::Decal, 0);
    test::addEffect(lib, "a_quiet", {});
    test::addEffect(lib, "b_drawn", {particles});
    test::addEffect(lib, "smoke_first", {particles});  // "smoke" at its start does not count
    test::addEffect(lib, "x_fire", {});
    test::addEffect(lib, "y_heart", {decal});
    // y_heart wins over b_drawn, which comes earlier and also draws. x_fire is tried and passed
    // over, since it has no components.
    const EffectProbe probe = probeEffects(lib, {1, 2, 3});
    EXPECT_EQ(probe.name, "y_heart");
    EXPECT_EQ(probe.particles, 1u);

    // Index 4 is y_heart, the fifth effect added. Without it no particle-like name draws, and the
    // search falls back to byte order, past a_quiet to b_drawn.
    lib.effects[4].components.clear();
    EXPECT_EQ(probeEffects(lib, {}).name, "b_drawn");
    EXPECT_GE(probeEffects(lib, {}).particles, 7u);

    EffectLibrary none;
    test::addEffect(none, "steam", {});
    EXPECT_EQ(probeEffects(none, {}).name, "");
}

}  // namespace
}  // namespace qvt
