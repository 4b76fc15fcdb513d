// Particle and meta-particle emitters and what they draw: emission, the emitter's limits,
// collisions with planes and floors, death effects, and the draw records of particles and
// decals.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "lot/effects/effect_system.h"
#include "tests/support/effect_builders.h"

namespace qvt::fx {
namespace {

using test::addEffect;
using test::burstParticles;
using test::componentOf;
using test::decalOf;
using test::steadyParticles;

// A library of one particle emitter in an effect named "fx".
EffectLibrary emitterLibrary(const ParticleDesc& particles) {
    EffectLibrary lib;
    lib.particles.push_back(particles);
    addEffect(lib, "fx", {componentOf(kind::Particles, 0)});
    return lib;
}

// The returned reference points into the live node, so take it only while the effect runs and read
// it before anything can destroy the node. `at(0)` throws if the effect has no particle emitter.
const ParticleArrays& particlesOf(const EffectSystem& s, EffectId id) {
    return s.node(id)->particleEmitters.at(0).particles;
}

// Ten births a second over 0.3 s make 3, and seven more steps of 0.1 s bring the total to 10. An
// emitter that dropped the fraction left at the end of each step would fall behind that count.
TEST(Particles, ASteadyEmitterCarriesItsFractions) {
    const EffectLibrary lib = emitterLibrary(steadyParticles(10, 10));
    EffectSystem s(lib, 1);
    const EffectId id = s.start("fx", {}, false);
    EXPECT_EQ(particlesOf(s, id).count(), 0u);
    s.update(0.3f);
    EXPECT_EQ(particlesOf(s, id).count(), 3u);
    for (int i = 0; i < 7; ++i) s.update(0.1f);
    EXPECT_EQ(particlesOf(s, id).count(), 10u);
    // Spread over the steps: the first born are the oldest.
    const ParticleArrays& ps = particlesOf(s, id);
    // Walking the ages from back to front must give a rising order, so new particles are appended
    // and index 0 stays the oldest.
    EXPECT_TRUE(std::is_sorted(ps.age.rbegin(), ps.age.rend()));
    // After one second in all, the front particle is older than 0.9 s, so it was born in the first
    // tenth of the 0.3 s step. Births placed at the end of that step would leave it at 0.7 s.
    EXPECT_GT(ps.age.front(), 0.9f);
}

// The rate asks for 100000 * 0.1 = 10000 births in the first step, of which 512 are kept. The
// second step starts with a full emitter, and the unchanged random state shows that refused births
// are left out before any of their values are drawn.
TEST(Particles, AnEmitterHoldsAtMost512AndDrawsNothingForTheRest) {
    const EffectLibrary lib = emitterLibrary(steadyParticles(100000, 10));
    EffectSystem s(lib, 1);
    const EffectId id = s.start("fx", {}, false);
    s.update(0.1f);
    EXPECT_EQ(particlesOf(s, id).count(), 512u);
    const uint32_t state = s.randomState();
    s.update(0.1f);
    EXPECT_EQ(particlesOf(s, id).count(), 512u);
    EXPECT_EQ(s.randomState(), state) << "births beyond the limit draw no random numbers";
}

TEST(Particles, ANewCycleClearsTheParticlesWithItsFlag) {
    ParticleDesc p = steadyParticles(100, 10);
    p.flags = 0x40000000;
    // The cycle lasts half a second, so the step from 0.45 s to 0.55 s crosses its end.
    p.emitter.emitterValue1 = 0.5f;
    const EffectLibrary lib = emitterLibrary(p);
    EffectSystem s(lib, 1);
    const EffectId id = s.start("fx", {}, false);
    s.update(0.45f);
    // About 45 particles exist here (0.45 s at 100 a second). Each lives ten seconds, so a smaller
    // count after the next step can only come from the clearing and not from age.
    EXPECT_GE(particlesOf(s, id).count(), 40u);
    s.update(0.1f);
    // Without the clearing about 55 would be left. The bound of 10 is what a whole step of 0.1 s
    // can bear, so the test does not depend on how much of the step falls into the new cycle.
    EXPECT_LE(particlesOf(s, id).count(), 10u);
}

// Two bursts of five come one second apart. The effect has to outlast the gap between them, in
// which it holds no particle at all, and may end only when the last burst is out and its particles
// are dead.
TEST(Particles, BurstsAndTheShortestLife) {
    ParticleDesc p = burstParticles(5, 0, 1, 2);
    p.range1 = {0, 0.0005f};  // births come while the time into the cycle is below its end
    const EffectLibrary lib = emitterLibrary(p);
    EffectSystem s(lib, 1);
    const EffectId id = s.start("fx", {}, false);
    ASSERT_EQ(particlesOf(s, id).count(), 5u) << "the first burst comes at the start";
    // The description asks for a life of 0, which is raised to a thousandth of a second. The next
    // step therefore clears the whole burst.
    EXPECT_EQ(particlesOf(s, id).life[0], 0.001f);
    s.update(0.5f);
    EXPECT_EQ(particlesOf(s, id).count(), 0u);
    EXPECT_TRUE(s.isRunning(id)) << "a burst emitter lives until its cycles are done";
    s.update(0.5f);
    EXPECT_EQ(particlesOf(s, id).count(), 5u);
    // The emitter is finished as soon as its second burst is out, but those five particles still
    // keep the effect running. It ends with the step that removes them.
    EXPECT_TRUE(s.node(id)->particleEmitters[0].finished);
    s.update(0.5f);
    EXPECT_FALSE(s.isRunning(id));
}

TEST(Particles, AWarmStartBeginsAsIfRunningButNotForALimitedEmitter) {
    ParticleDesc p = steadyParticles(10, 10);
    // The warm start runs two seconds ahead: 2 * 10 = 20 births. The check asks for 19 to leave
    // room for rounding at the last one.
    p.value1 = 2;
    const EffectLibrary warm = emitterLibrary(p);
    EffectSystem s(warm, 1);
    EXPECT_GE(particlesOf(s, s.start("fx", {}, true)).count(), 19u);
    // With a limited number of cycles a warm start would use some of them up before anyone saw
    // them, so the emitter is expected not to have started yet even though the start was asked to
    // be warm.
    p.emitter.emitterValue2 = 3;
    const EffectLibrary limited = emitterLibrary(p);
    EffectSystem t(limited, 1);
    const EffectId id = t.start("fx", {}, true);
    EXPECT_FALSE(t.node(id)->particleEmitters[0].started);
}

// Thirty births a second give about 15 in the half second before the move and 15 after it. Births
// within a step are spread over time, so this checks that they are not also spread along the line
// from x = 0 to x = 5.
TEST(Particles, AJumpOfTheEffectIsNotSmeared) {
    const EffectLibrary lib = emitterLibrary(steadyParticles(30, 10));
    EffectSystem s(lib, 1);
    const EffectId id = s.start("fx", {}, false);
    s.update(0.5f);
    EffectTransform far;
    far.position = {5, 0, 0};
    s.setTransform(id, far);
    s.update(0.5f);
    const ParticleArrays& ps = particlesOf(s, id);
    size_t atOld = 0, atNew = 0;
    for (size_t i = 0; i < ps.count(); ++i) {
        const float x = ps.position[i][0];
        // Exact comparison is right here: these particles do not move by themselves, so each keeps
        // the x of the effect's place at its birth.
        EXPECT_TRUE(x == 0 || x == 5) << "between the places at " << x;
        (x == 0 ? atOld : atNew) += 1;
    }
    EXPECT_GT(atOld, 10u);
    EXPECT_GT(atNew, 10u);
}

// One particle dropped from z = 1 at speed 1 onto a collider of the description.
ParticleDesc dropped(const ColliderDesc& collider) {
    ParticleDesc p = burstParticles(1, 10, 100);
    p.flags |= 0x8;
    // Both corners of each box and both ends of the speed range are equal, so no random draw can
    // change the path. The height is 1 - t until something is hit, which the numbers in the tests
    // below rely on.
    p.emitter.box1 = {{0, 0, -1}, {0, 0, -1}};
    p.emitter.range3 = {1, 1};
    p.emitter.box2 = {{0, 0, 1}, {0, 0, 1}};
    p.colliders = {collider};
    return p;
}

ColliderDesc plane(float bounce, float stopChance) {
    ColliderDesc c;
    c.shape = "plane";
    // All three vectors have z = 0, so the plane lies at height 0, one unit below the point where
    // the particle is dropped.
    c.geometry = {Float3{-5, -5, 0}, Float3{10, 0, 0}, Float3{0, 10, 0}};
    c.bounce = bounce;
    c.stopChance = stopChance;
    // The two effects have different names so that a test can put just the one it expects into its
    // library and tell a bounce from a stop by what starts.
    c.bounceEffect = "ping";
    c.stopEffect = "splash";
    return c;
}

TEST(Particles, AParticleBouncesOffAPlaneOrStopsThere) {
    EffectLibrary lib = emitterLibrary(dropped(plane(0.5f, 0)));
    // A decal with a life of 0 does not run out at once; it is still there after later steps. That
    // keeps the started effect countable.
    lib.decals.push_back(decalOf(0));
    addEffect(lib, "ping", {componentOf(kind::Decal, 0)});
    EffectSystem s(lib, 1);
    const EffectId id = s.start("fx", {}, false);
    s.update(1.5f);  // one second: the particle meets the plane as the step ends
    s.update(0.5f);
    const ParticleArrays& ps = particlesOf(s, id);
    ASSERT_EQ(ps.count(), 1u);
    EXPECT_FLOAT_EQ(ps.velocity[0][2], 0.5f) << "back up at half its speed";
    // Half a second at speed 0.5 gives a height of 0.25. The bounds also show that the rest of the
    // first step is not travelled after the hit: the half second left of 1.5 s would add another
    // 0.25 and put the particle at 0.5.
    EXPECT_GT(ps.position[0][2], 0.15f);
    EXPECT_LT(ps.position[0][2], 0.26f);
    EXPECT_EQ(s.runningCount(), 2u) << "the bounce started its effect";

    // The same drop with a stop chance of 1: the stop wins although the collider has a bounce too,
    // the particle is removed, and "splash" starts in place of "ping".
    EffectLibrary stops = emitterLibrary(dropped(plane(0.5f, 1)));
    stops.decals.push_back(decalOf(0));
    addEffect(stops, "splash", {componentOf(kind::Decal, 0)});
    EffectSystem t(stops, 1);
    const EffectId stopped = t.start("fx", {}, false);
    t.update(1);
    t.update(0.5f);
    EXPECT_EQ(particlesOf(t, stopped).count(), 0u);
    // Ids are handed out in order from 1, so the effect started by the stop has id 2. Its place is
    // where the plane was met, at height 0.
    ASSERT_TRUE(t.isRunning(2));
    EXPECT_NEAR(t.node(2)->placement.position[2], 0, 1e-5);
}

// A lot with one floor at height 1 under every point, and no level above.
class FloorAtOne : public ColliderWorld {
public:
    int levelAt(const Float3&) const override { return 1; }
    // The height is written for any level; only the return value says whether that level has a
    // floor, and here that is level 1 alone.
    bool floorHeightAt(int level, float, float, float& height) const override {
        height = 1;
        return level == 1;
    }
};

TEST(Particles, FloorsOfTheLotCatchParticlesAtTheirRadius) {
    ColliderDesc floors;
    floors.shape = "Floors";
    floors.reach = 0.1f;
    ParticleDesc p = dropped(floors);
    p.emitter.box2 = {{0, 0, 2}, {0, 0, 2}};
    const EffectLibrary lib = emitterLibrary(p);
    FloorAtOne world;
    EffectSystem s(lib, 1);
    const EffectId id = s.start("fx", {}, false);
    s.update(0.5f);
    // The world is set while the effect is already running. The particle is then at 2 - 0.5 = 1.5,
    // still above the floor, and one more second would carry it down to 0.5.
    s.setColliderWorld(&world);
    s.update(1);
    const ParticleArrays& ps = particlesOf(s, id);
    ASSERT_EQ(ps.count(), 1u);
    // The floor's height of 1 plus the collider's reach of 0.1.
    EXPECT_FLOAT_EQ(ps.position[0][2], 1.1f);
    EXPECT_EQ(ps.velocity[0][2], 0) << "no bounce";
    // Without a world the lot's shapes catch nothing.
    EffectSystem t(lib, 1);
    const EffectId free = t.start("fx", {}, false);
    t.update(1.5f);
    // With nothing to catch it the particle falls to 2 - 1.5 = 0.5, below the height at which the
    // floor held the other one.
    EXPECT_LT(particlesOf(t, free).position[0][2], 1);
}

// Meta-particles carrying "spark", a decal of ten seconds: a burst of `count`, each living
// a tenth of a second.
EffectLibrary metaLibrary(uint32_t count, bool withDeath) {
    EffectLibrary lib;
    lib.decals.push_back(decalOf(10));
    addEffect(lib, "spark", {componentOf(kind::Decal, 0)});
    MetaParticleDesc m;
    m.flags = 0x1;
    m.range1 = {0.1f, 0.1f};
    // With a start of -1 the burst is there as soon as the effect starts, so tests can look at the
    // meta-particles before the first update.
    m.emitter.startRange1 = m.emitter.startRange2 = {-1, -1};
    m.emitter.emitterCurve.values = {static_cast<float>(count)};
    // The next cycle is 100 seconds away, so no second burst disturbs the counts in these tests.
    m.emitter.emitterValue1 = 100;
    m.childEffect = "spark";
    lib.metaParticles.push_back(m);
    addEffect(lib, "meta", {componentOf(kind::MetaParticles, 0)});
    // The death effect is found by the carried effect's name with "_Death" added. The capital S
    // differs from "spark" on purpose: the lookup must ignore case.
    if (withDeath) addEffect(lib, "Spark_Death", {componentOf(kind::Decal, 0)});
    return lib;
}

TEST(MetaParticles, ADeathStartsTheCarriedEffectsDeathEffect) {
    for (const bool withDeath : {true, false}) {
        const EffectLibrary lib = metaLibrary(1, withDeath);
        EffectSystem s(lib, 1);
        const EffectId id = s.start("meta", {}, false);
        // The reference is kept across the update on purpose: the node and its list of emitters
        // must stay where they are while meta-particles die and other effects start.
        const MetaParticleEmitter& e = s.node(id)->metaEmitters.at(0);
        ASSERT_EQ(e.metaParticles.size(), 1u);
        ASSERT_TRUE(e.metaParticles[0].node);
        EXPECT_EQ(e.metaParticles[0].node->decals.size(), 1u);
        s.update(0.2f);
        EXPECT_TRUE(e.metaParticles.empty());
        // The decal lives ten seconds and its carrier a tenth of one, so at the carrier's death
        // the node is not destroyed but moved to the list of nodes running out.
        EXPECT_EQ(e.runningOut.size(), 1u) << "the carried effect runs out";
        // The meta effect itself counts as one and the death effect as the other. Carried effects
        // are nodes of their emitter and do not add to the running count.
        EXPECT_EQ(s.runningCount(), withDeath ? 2u : 1u);
    }
}

TEST(MetaParticles, AtMost64NodesRunOut) {
    const EffectLibrary lib = metaLibrary(65, false);
    EffectSystem s(lib, 1);
    const EffectId id = s.start("meta", {}, false);
    EXPECT_EQ(s.node(id)->metaEmitters.at(0).metaParticles.size(), 65u);
    // 65 carried nodes and the effect's own node. When all 65 carriers die in one step, 64 nodes
    // go to the list, which leaves 64 + 1 = 65.
    EXPECT_EQ(s.budget().nodes, 66u);
    s.update(0.2f);
    EXPECT_EQ(s.node(id)->metaEmitters.at(0).runningOut.size(), 64u);
    EXPECT_EQ(s.budget().nodes, 65u) << "the 65th is destroyed at once";
    EXPECT_EQ(s.budget().particles, 0u);
}

TEST(MetaParticles, AMultiEmitterEmitsWithTheDescOfTheVariant) {
    EffectLibrary lib = metaLibrary(1, false);
    lib.decals.push_back(decalOf(10));
    addEffect(lib, "other", {componentOf(kind::Decal, 1)});
    // A copy, and made before the first desc gets its pause below: the second keeps its start of
    // -1, so the pause seen here is that of the first desc. A reference would also dangle when the
    // vector grows.
    MetaParticleDesc second = lib.metaParticles[0];
    second.childEffect = "other";
    second.emitter.emitterCurve.values = {2};
    lib.metaParticles.push_back(second);
    EffectComponent first = componentOf(kind::MetaParticles, 0), follower = componentOf(kind::MetaParticles, 1);
    first.flags = 0x8;
    follower.flags = 0x8;
    lib.metaParticles[0].emitter.startRange1 = {0.05f, 0.05f};  // the first burst after a pause
    addEffect(lib, "multi", {first, follower});
    EffectSystem s(lib, 1);
    const EffectId id = s.start("multi", {}, false);
    const MetaParticleEmitter& e = s.node(id)->metaEmitters.at(0);
    ASSERT_EQ(e.descs.size(), 2u);
    EXPECT_TRUE(e.multi);
    // The variant is set during the pause of 0.05 s, before anything is emitted. The number 3 lies
    // beyond the two descs and chooses index 1; a wrap (3 modulo 2) and a stop at the last desc
    // give the same here.
    s.setVariant(id, 3);
    s.update(0.1f);
    ASSERT_EQ(e.metaParticles.size(), 2u) << "the second desc's burst";
    EXPECT_EQ(e.metaParticles[0].desc, 1u);
    // The node points at the library's own description instead of a copy, so the library has to
    // outlive the system and its vectors must not grow meanwhile.
    EXPECT_EQ(e.metaParticles[0].node->decals[0].desc, &lib.decals[1]);
}

// The first stage lasts 0.1 s and the second 0.5 s, so the whole life is 0.6 s. At 0.2 s the
// particle is in stage 1, and at 0.7 s it is gone.
TEST(MetaParticles, ASingleEmittersFollowersAreStagesOfOneLife) {
    EffectLibrary lib = metaLibrary(1, false);
    MetaParticleDesc later = lib.metaParticles[0];
    later.range1 = {0.5f, 0.5f};
    lib.metaParticles.push_back(later);
    EffectComponent first = componentOf(kind::MetaParticles, 0), follower = componentOf(kind::MetaParticles, 1);
    first.flags = 0x2;
    follower.flags = 0x2;
    addEffect(lib, "stages", {first, follower});
    EffectSystem s(lib, 1);
    const EffectId id = s.start("stages", {}, false);
    const MetaParticleEmitter& e = s.node(id)->metaEmitters.at(0);
    const EffectNode* carried = e.metaParticles.at(0).node.get();
    s.update(0.2f);
    ASSERT_EQ(e.metaParticles.size(), 1u);
    EXPECT_EQ(e.metaParticles[0].desc, 1u);
    EXPECT_EQ(e.metaParticles[0].node.get(), carried) << "the same carried effect keeps its node";
    s.update(0.5f);
    EXPECT_TRUE(e.metaParticles.empty());
}

TEST(Draws, ADecalLiesJustAboveItsPlacement) {
    EffectLibrary lib;
    DecalDesc plain = decalOf(2), faint = decalOf(2);
    plain.shapeName = "scorch";
    // The description's draw type of 9 must not reach the record: a decal's record is expected to
    // hold 0 below.
    plain.drawType = 9;
    faint.alphaCurve.values = {0.001f};
    lib.decals = {plain, faint};
    addEffect(lib, "decals", {componentOf(kind::Decal, 0), componentOf(kind::Decal, 1)});
    EffectSystem s(lib, 1);
    EffectTransform at;
    at.position = {1, 2, 3};
    at.scale = 2;
    s.start("decals", at, false);
    std::vector<EffectDraw> draws;
    s.collectDraws(draws);
    ASSERT_EQ(draws.size(), 1u) << "an alpha of 0.001 draws nothing";
    const EffectDraw& d = draws[0];
    // The decal is raised by 0.01 so that it does not lie in the same plane as the ground. The
    // lift does not grow with the effect's scale of 2, while size and height do.
    EXPECT_EQ(d.position, (Float3{1, 2, 3.01f}));
    EXPECT_EQ(d.size, 2);
    EXPECT_EQ(d.height, 2);
    EXPECT_EQ(d.rotation, 0);
    EXPECT_EQ(d.color, (Float3{1, 1, 1}));
    EXPECT_EQ(d.alpha, 1);
    EXPECT_STREQ(d.shape, "scorch");
    EXPECT_EQ(d.drawType, 0);
    EXPECT_EQ(d.drawOption, 1);
    EXPECT_EQ(d.layer, 7);
    EXPECT_EQ(d.groupCentre, d.position);
    s.update(1);
    s.update(1);
    // collectDraws appends to the list, so without clearing it the record of the first call would
    // still be there.
    draws.clear();
    s.collectDraws(draws);
    EXPECT_TRUE(draws.empty()) << "its life is over";
}

TEST(Draws, ParticlesDrawThroughTheirCurvesAndTiles) {
    ParticleDesc p = burstParticles(2, 2, 100);
    p.curve1.values = {1, 3};
    p.alphaCurve.values = {1, 0};
    // The third value lies above 1 and is cut to 1 in the record's colour, while 0.5 passes
    // unchanged.
    p.vectorCurve1.values = {{1, 0.5f, 2}};
    p.atlasColumns = 2;
    p.atlasRows = 2;
    p.frameRate = 3;
    p.drawParam = 0.25f;
    p.drawType = 4;
    p.drawOption = 6;
    p.value11 = 0.75f;
    p.flags |= 0x800000;
    p.shapeName = "spark";
    EffectLibrary lib = emitterLibrary(p);
    lib.decals.push_back(decalOf(0));
    // The decal is put before the particles in the effect's component list. That list sets the
    // order of drawing and the group numbers: 0 for the decal, 1 for both particles.
    lib.effects[0].components.insert(lib.effects[0].components.begin(), componentOf(kind::Decal, 0));
    EffectSystem s(lib, 1);
    EffectTransform at;
    at.position = {0, 0, 1};
    s.start("fx", at, false);
    s.update(1);
    std::vector<EffectDraw> draws;
    s.collectDraws(draws);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].group, 0) << "the decal first";
    for (size_t i = 1; i < 3; ++i) {
        const EffectDraw& d = draws[i];
        EXPECT_EQ(d.order, static_cast<int>(i));
        EXPECT_EQ(d.group, 1);
        // At age 1 of 2 the curve from 1 to 3 gives 2, and the alpha curve from 1 to 0 gives 0.5.
        EXPECT_FLOAT_EQ(d.size, 2) << "halfway through its life";
        EXPECT_FLOAT_EQ(d.alpha, 0.5f);
        EXPECT_EQ(d.color, (Float3{1, 0.5f, 1}));
        // Tile 3 after a second at three tiles a second: column 1, row 1.
        EXPECT_EQ(d.uv, (std::array<float, 4>{0.5f, 0.5f, 1, 1}));
        EXPECT_EQ(d.layer, 9);
        EXPECT_EQ(d.flag, 1);
        EXPECT_EQ(d.value, 0.75f);
        EXPECT_EQ(d.drawType, 4);
        EXPECT_EQ(d.drawOption, 6);
        EXPECT_STREQ(d.shape, "spark");
        EXPECT_EQ(d.groupCentre, (Float3{0, 0, 1}));
    }
}

TEST(Draws, HiddenIconsLeaveTheOtherEmittersDrawing) {
    // The plain emitter is copied before the icon's flag is set, so setIcon and hideIcon must act
    // on the first emitter alone.
    ParticleDesc icon = burstParticles(1, 10, 100), plain = icon;
    icon.flags |= 0x1000000;
    icon.atlasColumns = 4;
    icon.frameRate = 1;
    icon.shapeName = "balloon";
    plain.shapeName = "star";
    EffectLibrary lib;
    lib.particles = {icon, plain};
    addEffect(lib, "balloon", {componentOf(kind::Particles, 0), componentOf(kind::Particles, 1)});
    EffectSystem s(lib, 1);
    const EffectId id = s.start("balloon", {}, false);
    s.setIcon(id, "portrait:5", 2);
    std::vector<EffectDraw> draws;
    s.collectDraws(draws);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_STREQ(draws[0].shape, "portrait:5");
    // Frame 2 of four columns starts at 2 / 4 = 0.5. No time has passed, so the frame rate has not
    // moved the tile on.
    EXPECT_EQ(draws[0].uv[0], 0.5f) << "the icon's frame is the start tile";
    EXPECT_STREQ(draws[1].shape, "star");
    s.hideIcon(id);
    draws.clear();
    s.collectDraws(draws);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_STREQ(draws[0].shape, "star");
}

// Floats of the file that become whole numbers saturate instead of overflowing.
TEST(Draws, HugeFileValuesSaturate) {
    // The size of the burst, the tile number and the layer all come from floats far beyond the
    // range of an int, where a plain conversion is undefined in C++. The burst ends at the
    // emitter's limit of 512 and the layer at the largest int.
    ParticleDesc p = burstParticles(1e30f, 10, 100);
    p.atlasColumns = 2;
    p.atlasRows = 2;
    p.frameRate = 1e30f;
    p.drawParam = 1e30f;
    const EffectLibrary lib = emitterLibrary(p);
    EffectSystem s(lib, 1);
    const EffectId id = s.start("fx", {}, false);
    EXPECT_EQ(particlesOf(s, id).count(), 512u);
    s.update(0.1f);
    std::vector<EffectDraw> draws;
    s.collectDraws(draws);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].layer, INT32_MAX);
    for (const float v : draws[0].uv) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 1);
    }
}

TEST(Particles, TheSystemHoldsAtMost131072) {
    ParticleDesc fill = steadyParticles(512, 100);
    fill.flags = 0x2;
    const EffectLibrary lib = emitterLibrary(fill);
    EffectSystem s(lib, 1);
    for (int i = 0; i < 256; ++i) s.start("fx", {}, false);
    // Read before any update, so each start must already have made its 512: 256 * 512 = 131072,
    // exactly the limit.
    EXPECT_EQ(s.budget().particles, kParticleLimit);
    // The capture starts after the 256 effects, so the message must come from the first birth that
    // is refused and not from reaching the limit.
    testing::internal::CaptureStderr();
    const EffectId last = s.start("fx", {}, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quolvet: effects (particles): more than 131072 particles; the rest are not made\n");
    EXPECT_EQ(particlesOf(s, last).count(), 0u);
    // Id 1 is the first effect. Stopping it at once gives its 512 back to the budget, and the
    // refused emitter fills up from that in the next step, so a refusal is not final.
    s.stop(1, true);
    s.update(0.1f);
    EXPECT_EQ(particlesOf(s, last).count(), 512u);
    EXPECT_EQ(s.budget().particles, kParticleLimit);
}

// Every block kind at once: meta-particles carrying effects along a path, a sequence, the
// choice of a sound or a model, colliders of both kinds; warm and cold, run out after a stop.
TEST(EveryKind, RunsTogetherAndRunsOut) {
    const EffectLibrary lib = test::everyBlockKind();
    FloorAtOne world;
    EffectSystem s(lib, 1);
    s.setColliderWorld(&world);
    const EffectId warm = s.start("everything", {}, true), cold = s.start("everything", {}, false);
    std::vector<EffectDraw> draws;
    std::vector<EffectSoundCue> sounds;
    std::vector<EffectModelDraw> models;
    for (int frame = 0; frame < 60; ++frame) {
        s.update(1.0f / 30);
        // The three lists are never cleared, so the totals checked after the loop are sums over
        // all 60 frames: 60 frames * 2 effects = 120 sounds or models.
        s.collectDraws(draws);
        s.collectSounds(sounds);
        s.collectModels(models);
    }
    EXPECT_GT(draws.size(), 1000u);
    EXPECT_EQ(sounds.size() + models.size(), 120u) << "one of the two each frame, for each effect";
    EXPECT_GT(s.node(warm)->metaEmitters.at(0).descs.size(), 1u);
    s.stop(warm, false);
    s.stop(cold, false);
    // At most four seconds are given for running out; the loop also ends there if something never
    // finishes, and the next check then reports it.
    for (int frame = 0; frame < 120 && s.runningCount() > 0; ++frame) s.update(1.0f / 30);
    EXPECT_EQ(s.runningCount(), 0u);
    // Nodes and particles must both return to zero. A count left behind would take room from later
    // effects for as long as the system lives.
    EXPECT_EQ(s.budget().nodes, 0u);
    EXPECT_EQ(s.budget().particles, 0u);
}

}  // namespace
}  // namespace qvt::fx
