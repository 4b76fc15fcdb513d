// The effects runtime as a whole: its generator, ids, stops, updates and pending starts,
// the placement of effects, the building of nodes under the level of detail and the choice
// of alternatives, sequences, and the limits of what one system holds.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "lot/effects/effect_system.h"
#include "tests/support/effect_builders.h"

namespace qvt::fx {
namespace {

using test::addEffect;
using test::componentOf;
using test::decalOf;

// An effect of one decal that lives until its effect ends, named "still".
EffectLibrary stillLibrary(uint32_t flags = 0) {
    // Nodes point at the descriptions inside the library, as the comparisons with &lib.decals[0]
    // below show, so the library must stay in place while a system uses it.
    EffectLibrary lib;
    lib.decals.push_back(decalOf(0));
    addEffect(lib, "still", {componentOf(kind::Decal, 0)}, flags);
    return lib;
}

TEST(EffectSystem, TheGeneratorAndTheLevelOfDetail) {
    const EffectLibrary lib;
    // Seeds 0 and 1 give the same numbers.
    EffectSystem zero(lib, 0), one(lib, 1);
    const float first = zero.random(0, 1);
    EXPECT_EQ(first, one.random(0, 1));
    EXPECT_EQ(zero.randomState(), 663608941u);
    // 663608941 * 2.3283064e-10 is about 0.1545, and the added half gives 0.6545. The product is a
    // float and the sum a double; the exact comparison depends on that.
    EXPECT_EQ(first, static_cast<float>(static_cast<double>(663608941.0f * 2.3283064e-10f) + 0.5));
    EXPECT_NEAR(first, 0.6545, 1e-4);
    // The bits of 4.9999f. Being just under 5, it leaves a component that asks for at least 5
    // switched off.
    EXPECT_EQ(std::bit_cast<uint32_t>(zero.lod()), 0x409FFF2Eu);
    // The range's own width, then its start.
    EffectSystem again(lib, 0);
    EXPECT_FLOAT_EQ(again.random(2, 4), 2 + 2 * first);
}

TEST(EffectSystem, IdsCountUpAndAreNeverReused) {
    const EffectLibrary lib = stillLibrary();
    EffectSystem s(lib, 1);
    // A failed start uses up no id: the next one still gets 1.
    EXPECT_EQ(s.start("none", {}, false), kNoEffect);
    EXPECT_EQ(s.start("still", {}, false), 1);
    // Names are matched without regard to case.
    EXPECT_EQ(s.start("STILL", {}, false), 2);
    s.stop(1, true);
    EXPECT_FALSE(s.isRunning(1));
    // The freed id 1 is not given out again, so whoever still holds it cannot reach an effect
    // started later.
    EXPECT_EQ(s.start("still", {}, false), 3);
    s.stop(99, true);  // unknown ids are ignored
    s.setTransform(99, {});
    s.setVariant(99, 2);
    EXPECT_EQ(s.runningCount(), 2u);
}

TEST(EffectSystem, ASoftStopRunsOutUnlessTheEffectStopsAtOnce) {
    // Flag 0x10 makes a soft stop act like an immediate one.
    const EffectLibrary soft = stillLibrary(), atOnce = stillLibrary(0x10);
    EffectSystem s(soft, 1), t(atOnce, 1);
    const EffectId a = s.start("still", {}, false), b = t.start("still", {}, false);
    s.update(0.5f);
    EXPECT_TRUE(s.isRunning(a)) << "a decal without a life lasts as long as its effect";
    s.stop(a, false);
    t.stop(b, false);
    EXPECT_TRUE(s.isRunning(a));
    // A soft stop only marks the node. It is removed by the update below, when its decal, which
    // lasts as long as the effect, ends with it.
    EXPECT_TRUE(s.node(a)->ending);
    EXPECT_FALSE(t.isRunning(b));
    s.update(0.1f);
    EXPECT_FALSE(s.isRunning(a));
}

TEST(EffectSystem, UpdatesAdvanceAtMostOneSecondAndNothingWithoutTime) {
    const EffectLibrary lib = stillLibrary();
    EffectSystem s(lib, 1);
    const EffectId id = s.start("still", {}, false);
    s.queueStart("still", {1, 2, 3});
    s.queueStart("unknown", {1, 2, 3});
    EXPECT_EQ(s.pending().size(), 1u) << "an unknown name would never start";
    // NaN compares false with everything, so a test for dt <= 0 alone would let it through and
    // spoil the ages.
    for (const float dt : {0.0f, -1.0f, std::nanf("")}) s.update(dt);
    EXPECT_EQ(s.node(id)->decals[0].age, 0);
    EXPECT_EQ(s.pending().size(), 1u);
    // Five seconds count as one. The same update also makes the pending start, which gets id 2.
    s.update(5);
    EXPECT_EQ(s.node(id)->decals[0].age, 1);
    EXPECT_TRUE(s.pending().empty());
    ASSERT_EQ(s.runningCount(), 2u);
    EXPECT_EQ(s.node(2)->placement.position, (Float3{1, 2, 3}));
}

TEST(EffectSystem, PendingStartsStopAt256RunningEffects) {
    const EffectLibrary lib = stillLibrary();
    EffectSystem s(lib, 1);
    for (int i = 0; i < 255; ++i) s.start("still", {}, false);
    for (int i = 0; i < 3; ++i) s.queueStart("still", {});
    s.update(0.1f);
    EXPECT_EQ(s.runningCount(), 256u);
    // One of the three filled the last place; the other two were dropped and do not wait for a
    // later update.
    EXPECT_TRUE(s.pending().empty());
    for (int i = 0; i < 300; ++i) s.queueStart("still", {});
    EXPECT_EQ(s.pending().size(), 256u) << "no more are kept than could start";
}

TEST(EffectSystem, EffectsThatWouldFaceACameraStandUpright) {
    // Flag 0x200 marks the effects that stand upright.
    const EffectLibrary turned = stillLibrary(), upright = stillLibrary(0x200);
    EffectSystem s(turned, 1), t(upright, 1);
    EffectTransform quarterTurn;
    quarterTurn.position = {1, 2, 3};
    // A quarter turn about z, which takes x to y.
    quarterTurn.rotation = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    quarterTurn.scale = 2;
    const EffectId a = s.start("still", {}, false), b = t.start("still", {}, false);
    s.setTransform(a, quarterTurn);
    t.setTransform(b, quarterTurn);
    EXPECT_EQ(s.node(a)->world, quarterTurn);
    EXPECT_EQ(t.node(b)->world.rotation, EffectTransform{}.rotation);
    EXPECT_EQ(t.node(b)->world.position, quarterTurn.position);
    EXPECT_EQ(t.node(b)->world.scale, 2);
    // The placement keeps the rotation it was given; only the world transform derived from it is
    // set upright.
    EXPECT_EQ(t.node(b)->placement, quarterTurn);

    t.setVariant(b, 7);
    // Variants are clamped to 0 to 3. Wrapping would also turn 7 into 3, but it would make 2 of
    // -2, where the check below wants 0.
    EXPECT_EQ(t.node(b)->variant, 3);
    t.setVariant(b, -2);
    EXPECT_EQ(t.node(b)->variant, 0);
}

TEST(EffectSystem, ComponentsComposeIntoTheirEffect) {
    EffectLibrary lib;
    lib.decals.push_back(decalOf(0));
    EffectComponent decal = componentOf(kind::Decal, 0);
    decal.offset = {1, 0, 0};
    decal.scale = -1;  // counts as 1
    EffectComponent child = componentOf(kind::Effect, 0, "inner");
    child.offset = {0, 0, 2};
    child.orientation = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    child.scale = 3;
    addEffect(lib, "inner", {decal});
    addEffect(lib, "outer", {child});
    EffectSystem s(lib, 1);
    const EffectNode& node = *s.node(s.start("outer", {}, false));
    // Worked from the inside out: (1, 0, 0) turns to (0, 1, 0), grows to (0, 3, 0), and the
    // child's own offset, which is not scaled, makes it (0, 3, 2).
    ASSERT_EQ(node.decals.size(), 1u);
    // The child turns the decal's offset a quarter about z and scales it by 3.
    EXPECT_EQ(node.decals[0].local.position, (Float3{0, 3, 2}));
    // 3 * 1, since the decal's -1 counts as 1; taken as it stands, it would give -3.
    EXPECT_EQ(node.decals[0].local.scale, 3);
}

TEST(EffectSystem, AnEffectThatIncludesItselfBuildsNineLevels) {
    EffectLibrary lib;
    lib.decals.push_back(decalOf(0));
    addEffect(lib, "self", {componentOf(kind::Decal, 0), componentOf(kind::Effect, 0, "self")});
    EffectSystem s(lib, 1);
    // One decal for each level: the effect itself and eight inclusions inside it, where the
    // nesting is cut.
    EXPECT_EQ(s.node(s.start("self", {}, false))->decals.size(), 9u);
}

TEST(EffectSystem, OneAlternativeOfAChoiceGroupIsBuilt) {
    EffectLibrary lib;
    lib.decals = {decalOf(0), decalOf(0)};
    EffectComponent first = componentOf(kind::Decal, 0), second = componentOf(kind::Decal, 1);
    first.choiceGroup = second.choiceGroup = 4;
    first.choiceWeight = second.choiceWeight = 30000;
    // The decal in the middle has no group and is built whatever the draw says, so each node has
    // one decal or two.
    addEffect(lib, "choice", {first, componentOf(kind::Decal, 0), second});
    // The first draw of a seed picks: below 30000 the first, up to 59999 the second, then none.
    int seen[3] = {0, 0, 0};
    for (uint32_t seed = 1; seed < 60; ++seed) {
        // A second system with the same seed shows the number that start will draw. This holds
        // only as long as start draws nothing before the choice.
        EffectSystem probe(lib, seed);
        const float u = probe.random(0, 65535);
        EffectSystem s(lib, seed);
        const EffectNode& node = *s.node(s.start("choice", {}, false));
        if (u < 30000) {
            ASSERT_EQ(node.decals.size(), 2u);
            EXPECT_EQ(node.decals[0].desc, &lib.decals[0]);
            ++seen[0];
        } else if (u < 60000) {
            ASSERT_EQ(node.decals.size(), 2u);
            // The decal without a group comes first here, so the chosen one is at index 1.
            EXPECT_EQ(node.decals[1].desc, &lib.decals[1]);
            ++seen[1];
        } else {
            EXPECT_EQ(node.decals.size(), 1u) << u;
            ++seen[2];
        }
    }
    // Guards the test itself: the 59 seeds must have reached each of the three outcomes.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
}

TEST(EffectSystem, TheLevelOfDetailBandsAndFactors) {
    EffectLibrary lib;
    lib.decals.push_back(decalOf(0));
    EffectComponent high = componentOf(kind::Decal, 0), low = high, scaled = high;
    high.lodMin = 5;
    low.lodMax = 4;
    scaled.lodScale2 = {1, 0.5f};
    addEffect(lib, "bands", {high, low, scaled});
    EffectSystem s(lib, 1);
    const EffectNode& node = *s.node(s.start("bands", {}, false));
    // Components outside their band are still built, only inactive, so the indices go on matching
    // the order of the components.
    EXPECT_FALSE(node.decals[0].active);
    EXPECT_FALSE(node.decals[1].active);
    EXPECT_TRUE(node.decals[2].active);
    // Over the band 1 to 5 at 4.9999 the factor runs 0.999975 of the way.
    EXPECT_FLOAT_EQ(node.decals[2].sizeFactor, 1 - 0.5f * 0.999975f);
}

// A sequence of effects each with a decal of its own, so the current step shows which.
struct SequenceRig {
    EffectLibrary lib;
    explicit SequenceRig(std::vector<SequenceStep> steps, uint32_t flags, float firstLife = 0) {
        // A first life of 0 makes that decal last as long as its effect; other values let a step's
        // effect run out by itself.
        lib.decals = {decalOf(firstLife), decalOf(0)};
        addEffect(lib, "one", {componentOf(kind::Decal, 0)});
        addEffect(lib, "two", {componentOf(kind::Decal, 1)});
        lib.sequences.push_back({std::move(steps), flags});
        addEffect(lib, "sequence", {componentOf(kind::Sequence, 0)});
    }
    // Gives the description of the running step's decal, or null while no step has an effect.
    // Descriptions are told apart by address.
    const DecalDesc* current(const EffectSystem& s, EffectId id) const {
        const SequenceComponent& q = s.node(id)->sequences.at(0);
        return q.current ? q.current->decals.at(0).desc : nullptr;
    }
};

TEST(EffectSystem, ASequencePlaysItsStepsInTurnAndLoops) {
    // Each step gives the shortest and longest time it may last; equal bounds fix it. Flag 0x1
    // starts the sequence over at its end.
    const SequenceRig rig({{{1, 1}, "one"}, {{2, 2}, "two"}}, 0x1);
    EffectSystem s(rig.lib, 1);
    const EffectId id = s.start("sequence", {}, false);
    const DecalDesc* one = &rig.lib.decals[0];
    const DecalDesc* two = &rig.lib.decals[1];
    // One entry for each half second: two for the step of 1 s, four for the step of 2 s, then the
    // loop begins again.
    const std::vector<const DecalDesc*> expected = {one, one, two, two, two, two, one, one};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rig.current(s, id), expected[i]) << "at " << 0.5 * static_cast<double>(i) << " s";
        s.update(0.5f);
    }
    // An ended step runs out among the finishing ones.
    EXPECT_LE(s.node(id)->sequences[0].finishing.size(), 1u);
}

TEST(EffectSystem, AWaitingStepLastsUntilItsEffectHasRunOut) {
    // A negative time makes the step wait for its effect, here a decal that lives 1 s. Two updates
    // of 0.5 s end it, and the second one already starts the next step.
    const SequenceRig rig({{{-1, 0}, "one"}, {{5, 5}, "two"}}, 0, 1);
    EffectSystem s(rig.lib, 1);
    const EffectId id = s.start("sequence", {}, false);
    s.update(0.5f);
    EXPECT_EQ(rig.current(s, id), &rig.lib.decals[0]);
    s.update(0.5f);
    EXPECT_EQ(rig.current(s, id), &rig.lib.decals[1]);

    // A step of no time whose effect is unknown ends the round at once, every frame.
    const SequenceRig nothing({{{0, 0}, "unknown"}}, 0x1);
    EffectSystem t(nothing.lib, 1);
    const EffectId n = t.start("sequence", {}, false);
    // The sequence loops and its round takes no time, so update has to leave it after one round to
    // return at all.
    for (int i = 0; i < 3; ++i) t.update(0.1f);
    EXPECT_TRUE(t.isRunning(n));
    EXPECT_EQ(nothing.current(t, n), nullptr);
}

TEST(EffectSystem, ASequenceKeepsAtMost64StepsRunningOut) {
    // Each step ends while its effect's decal still has long to live.
    const SequenceRig rig({{{0.05f, 0.05f}, "one"}}, 0x1, 100);
    EffectSystem s(rig.lib, 1);
    const EffectId id = s.start("sequence", {}, false);
    // 5 s in steps of 0.05 s end about 100 effects, well past 64, and with lives of 100 s none of
    // them has run out by itself.
    for (int i = 0; i < 50; ++i) s.update(0.1f);
    EXPECT_EQ(s.node(id)->sequences[0].finishing.size(), 64u);
    // The node of the sequence's effect, the 64 running out, and the current step.
    EXPECT_EQ(s.budget().nodes, 1u + 64 + 1);
}

TEST(EffectSystem, KeysWrapInThirtyTwoBits) {
    // serial * 64 + index: 5 * 64 + 2 = 322.
    EXPECT_EQ(effectKey(5, 2), 322);
    EXPECT_EQ(effectKey(5, 64), 320) << "the index counts modulo 64";
    // 0x4000005 is 2^26 + 5. Times 64 that is 2^32 + 320, of which 32 bits keep 320.
    EXPECT_EQ(effectKey(0x4000005, 2), 322) << "past 2^26 serials the key wraps";
    // All 32 bits are set, which reads as -1 in the signed key.
    EXPECT_EQ(effectKey(0xFFFFFFFF, 63), -1);
}

TEST(EffectSystem, SoundsAndModelsOfANodeTakeItsSerial) {
    EffectLibrary lib = stillLibrary();
    lib.sounds.push_back({{{0, 0xFEED, 0, 0, 0}}});
    lib.models.push_back({"box", 2, {1, 0, 0}, 0.5f});
    std::vector<EffectComponent> sounds(65, componentOf(kind::Sound, 0));
    // Replaces one of the 65 sounds, and another is added at the end: 65 sounds and one model.
    // Sounds and models are numbered apart, so the model does not shift the sounds' indices.
    sounds[1] = componentOf(kind::Model, 0);
    sounds[1].offset = {0, 0, 1};
    sounds.push_back(componentOf(kind::Sound, 0));
    addEffect(lib, "loud", sounds);
    EffectSystem s(lib, 1);
    // Uses up the serials 1 to 4, so that "loud" gets 5 and its keys begin at 320.
    for (int i = 0; i < 4; ++i) s.start("still", {}, false);
    EffectTransform at;
    at.position = {1, 1, 0};
    const EffectId id = s.start("loud", at, false);
    std::vector<EffectSoundCue> cues;
    s.collectSounds(cues);
    ASSERT_EQ(cues.size(), 65u);
    EXPECT_EQ(cues[2].key, 322) << "the third sound component";
    EXPECT_EQ(cues[2].sound, 0xFEEDu);
    EXPECT_EQ(cues[2].effect, id);
    EXPECT_EQ(cues[2].position, (Float3{1, 1, 0}));
    // Index 64 counts as 0 again, so this key equals that of the first sound.
    EXPECT_EQ(cues[64].key, 5 * 64 + 0) << "the 65th sound component";
    std::vector<EffectModelDraw> models;
    s.collectModels(models);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].key, 5 * 64 + 0);
    // The component's offset (0, 0, 1) is added to the effect's place (1, 1, 0).
    EXPECT_EQ(models[0].position, (Float3{1, 1, 1}));
    EXPECT_EQ(models[0].size, 2);
    EXPECT_EQ(models[0].alpha, 0.5f);
    EXPECT_EQ(models[0].model->modelName, "box");
    s.stop(id, false);
    cues.clear();
    s.collectSounds(cues);
    EXPECT_TRUE(cues.empty()) << "an ending effect is silent";
}

TEST(EffectSystem, ASystemHoldsAtMost4096Nodes) {
    const EffectLibrary lib = stillLibrary();
    EffectSystem s(lib, 1);
    for (size_t i = 0; i < kNodeLimit; ++i) ASSERT_NE(s.start("still", {}, false), kNoEffect);
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.start("still", {}, false), kNoEffect);
    // The second refusal must stay quiet: the captured text holds the message once.
    s.start("still", {}, false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "quolvet: effects (nodes): more than 4096 effect nodes; the rest are not made\n");
    // Stopping at once gives the node back, which makes room for exactly one more.
    s.stop(1, true);
    EXPECT_NE(s.start("still", {}, false), kNoEffect);
}

TEST(EffectSystem, SelfInclusionsStopAtTheComponentLimit) {
    EffectLibrary lib;
    lib.decals.push_back(decalOf(0));
    const EffectComponent self = componentOf(kind::Effect, 0, "many");
    // Four inclusions on each of nine levels would make 1 + 4 + ... + 4^8 = 87381 decals, so the
    // limit on depth alone is not enough.
    addEffect(lib, "many", {componentOf(kind::Decal, 0), self, self, self, self});
    EffectSystem s(lib, 1);
    testing::internal::CaptureStderr();
    const EffectId id = s.start("many", {}, false);
    // Taken and dropped to keep the expected output out of the test log.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.node(id)->decals.size(), kComponentLimit);
    EXPECT_EQ(s.budget().components, kComponentLimit);
    s.stop(id, true);
    // Both budgets must return to zero, or a system would run out of room after enough starts and
    // stops.
    EXPECT_EQ(s.budget().components, 0u);
    EXPECT_EQ(s.budget().nodes, 0u);
}

}  // namespace
}  // namespace qvt::fx
