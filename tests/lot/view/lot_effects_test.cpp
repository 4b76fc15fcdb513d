/*
 * Packs small effect libraries into temporary packages, indexes them and drives LotEffects against
 * an offscreen renderer. Effects start on request by name, from events in an animation or from
 * objects of the VM, and update calls with explicit times then move them on. The results are read
 * back through the effect system's node ids, which count up from 1 in the order effects start, so
 * the literal ids depend on the order of requests and events in each test. The VM test takes its
 * renderer, index and lot from the shared fixture, while the others build what they need.
 */
#include "lot/view/lot_effects.h"

#include <gtest/gtest.h>

#include <climits>

#include "render/renderer.h"
#include "res/resource_index.h"
#include "tests/support/effect_builders.h"
#include "tests/support/error_text.h"
#include "tests/support/offscreen_renderer.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/lot/view/view_fixture.h"
#include "scene/tavi_actor.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;
using ViewLotEffects = test::ViewLot;

// A library whose one effect, named `name`, is a decal that lasts until it ends.
std::vector<uint8_t> libraryBytes(const std::string& name, size_t padding = 0) {
    fx::EffectLibrary lib;
    fx::DecalDesc decal = test::decalOf(0);
    // The padding goes into the shape name, so it makes the resource larger without touching the
    // effect that the tests look up.
    decal.shapeName.assign(padding, 'p');
    lib.decals.push_back(decal);
    test::addEffect(lib, name, {test::componentOf(fx::kind::Decal, 0)});
    return fx::writeEffects(lib, 3);
}

test::PackageResource effectsResource(std::vector<uint8_t> bytes) {
    // The key is the same for each resource built here, so packages that hold them can be told
    // apart only by file name, order and size.
    return {{fx::kEffectsType, 0, 1, 0}, std::move(bytes)};
}

TEST(LotEffects, TheEffectsPackageWinsOverALargerResource) {
    const test::TempDir dir;
    test::writePackage(dir / "Effects" / "more.package", {effectsResource(libraryBytes("larger", 1000))});
    test::writePackage(dir / "Effects" / "effects.package", {effectsResource(libraryBytes("named"))});
    test::writePackage(dir / "Effects" / "most.package", {effectsResource(libraryBytes("largest", 2000))});
    // The named package stands in the middle of the list and holds the smallest resource, so
    // choosing the first, the last or the largest would each find another effect name.
    const ResourceIndex index(std::vector<fs::path>{dir / "Effects" / "more.package", dir / "Effects" / "effects.package",
                                                    dir / "Effects" / "most.package"},
                              nullptr);
    const auto bytes = findEffectsResource(index);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(fx::readEffects(*bytes).findEffect("named"));

    // With no effects.package in the index, the larger resource is expected: 2000 bytes of padding
    // against 1000.
    const ResourceIndex others(std::vector<fs::path>{dir / "Effects" / "more.package", dir / "Effects" / "most.package"},
                               nullptr);
    EXPECT_TRUE(fx::readEffects(*findEffectsResource(others)).findEffect("largest"));
    const ResourceIndex empty(std::vector<fs::path>{}, nullptr);
    EXPECT_FALSE(findEffectsResource(empty));
}

TEST(LotEffects, RequestedEffectsRunAgainAndDraw) {
    const test::TempDir dir;
    test::writePackage(dir / "effects.package", {effectsResource(libraryBytes("fire"))});
    const ResourceIndex index(std::vector<fs::path>{dir / "effects.package"}, nullptr);
    const auto renderer = test::offscreenRenderer();
    {
        // The block ends the life of the effects while the renderer lives on, so the draw count
        // after it shows what their destruction removed.
        LotEffects effects(*renderer, index, dir.path());
        EXPECT_FALSE(effects.requestEffect("smoke", 0, {}, -1));
        // The name is matched without regard to case, and "~2" is cut off as the variant before
        // the lookup.
        EXPECT_TRUE(effects.requestEffect("FIRE~2#1A", 0, {1, 2, 3}, -1));
        // The suffix is parsed even though the name before it is known. Neither this throw nor the
        // unknown name above uses up a node id, since the restart below gets id 2.
        EXPECT_THROW(effects.requestEffect("fire#", 0, {}, -1), std::invalid_argument);
        effects.update(10, nullptr, nullptr, {});
        const fx::EffectNode* node = effects.system().node(1);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->variant, 2);
        EXPECT_EQ(node->placement.position, (fx::Float3{1, 2, 3}));
        EXPECT_EQ(renderer->effectDrawCount(), 1);
        // The stop ends the node but not the request, so the update at 10.5 starts the effect
        // again as a new node with the next id.
        effects.system().stop(1, true);
        effects.update(10.5, nullptr, nullptr, {});
        EXPECT_TRUE(effects.system().isRunning(2)) << "a requested effect starts again when it has run out";
    }
    EXPECT_EQ(renderer->effectDrawCount(), 0) << "the draws go with the effects";

    const ResourceIndex empty(std::vector<fs::path>{}, nullptr);
    // Without a resource the constructor itself throws, so there is never a LotEffects without a
    // library to look names up in.
    EXPECT_EQ(test::errorText<std::runtime_error>([&] { LotEffects none(*renderer, empty, dir.path()); }),
              "no effects resource (Res/Effects/effects.package)");
}

TEST(LotEffects, NamesCarryTheirVariantAndThumbnail) {
    const test::TempDir dir;
    test::writePackage(dir / "effects.package", {effectsResource(libraryBytes("fire"))});
    const ResourceIndex index(std::vector<fs::path>{dir / "effects.package"}, nullptr);
    const auto renderer = test::offscreenRenderer();
    LotEffects effects(*renderer, index, dir.path());
    EXPECT_TRUE(effects.requestEffect("fire~2#1A", 0, {}, -1));
    // The number is above INT_MAX (2147483647), and a plain conversion would throw. The saturated
    // value is then cut to 3, as node 2 shows below.
    EXPECT_TRUE(effects.requestEffect("fire~99999999999", 0, {}, -1)) << "a variant past int saturates";
    EXPECT_TRUE(effects.requestEffect("fire# 0x1a", 0, {}, -1)) << "blanks and a prefix, as stoul reads them";
    EXPECT_EQ(test::errorText<std::invalid_argument>([&] { effects.requestEffect("fire#", 0, {}, -1); }),
              "invalid stoul argument");
    EXPECT_EQ(test::errorText<std::invalid_argument>([&] { effects.requestEffect("fire#zz", 0, {}, -1); }),
              "invalid stoul argument");
    // Read as hex this is 2^32, one more than 32 bits hold. A 64-bit unsigned long would take it,
    // so the limit has to be 32 bits whatever the platform's long is.
    EXPECT_EQ(test::errorText<std::out_of_range>([&] { effects.requestEffect("fire#100000000", 0, {}, -1); }),
              "stoul argument out of range");
    // Requests get their nodes in this update, in the order they were made: node 1 is the "~2"
    // request and node 2 the saturated one.
    effects.update(0, nullptr, nullptr, {});
    EXPECT_EQ(effects.system().node(1)->variant, 2);
    EXPECT_EQ(effects.system().node(2)->variant, 3) << "the effects keep variants 0 to 3";
    // Pairs are split at "|" as well as at a line end, and the value comes back without either.
    EXPECT_EQ(eventValue("op=start|effectName=steam\r\nboneName=head", "boneName"), "head");
    // A key must match as a whole: "effect" is only the start of "effectName". A missing key and
    // an empty value both give an empty string, so callers can't tell them apart.
    EXPECT_EQ(eventValue("effectName=steam", "effect"), "");
    EXPECT_EQ(eventValue("effectName=", "effectName"), "");
}

// Effect events of an animation: started at their bone, stopped hard or softly by a later
// event, and at the end of their animation.
TEST(LotEffects, AnimationEventsStartAndStopEffects) {
    const test::TempDir dir;
    test::writePackage(dir / "effects.package", {effectsResource(libraryBytes("fire"))});
    const ResourceIndex index(std::vector<fs::path>{dir / "effects.package"}, nullptr);
    const auto renderer = test::offscreenRenderer();
    LotEffects effects(*renderer, index, dir.path());
    Skeleton skeleton;
    skeleton.bones = {{"root", -1, {}}, {"head", 0, {{}, {0, 0, 1.7f}}}};
    TaviActor actor{TaviBody(skeleton)};
    actor.body.x = 2;
    auto clip = std::make_shared<Animation>();
    clip->name = "a-wave";
    clip->length = 2000;
    // Event times and the clip length are in milliseconds, while the frames below are in seconds:
    // the event at 100 fires in the frame at 0.2.
    clip->events = {{100, 8, "effectName=fire|boneName=head|op=start"},
                    {500, 8, "effectName=fire|op=softstop"},
                    {600, 8, "effectName=fire|op=hard"},
                    {900, 8, "effectName=fire|op=hardStop"},
                    {1000, 8, "effectName=fire|op=start"},
                    {1200, 8, "effectName=nothing|op=start"}};
    actor.body.queueTimedEvent(0, clip, {});
    const std::vector<TaviActor*> actors{&actor};
    // The actor is updated first, because its update fires the events and moves the bones that the
    // effects then read.
    const auto at = [&](double t) {
        actor.update(t);
        effects.updateAnimationEffects(actors, t);
    };
    at(0);
    at(0.2);
    ASSERT_NE(effects.system().node(1), nullptr);
    EXPECT_FLOAT_EQ(effects.system().node(1)->placement.position[2], 1.7f) << "at the head";
    EXPECT_FLOAT_EQ(effects.system().node(1)->placement.position[0], 2);
    at(0.55);
    ASSERT_NE(effects.system().node(1), nullptr);
    EXPECT_TRUE(effects.system().node(1)->ending) << "softstop";
    at(0.65);
    EXPECT_TRUE(effects.system().isRunning(2)) << "an op of just \"hard\" starts it (warm)";
    // A hard stop removes the node at once, whereas the soft stop above left node 1 in place,
    // marked as ending.
    at(0.95);
    EXPECT_EQ(effects.system().node(2), nullptr) << "hardStop";
    at(1.1);
    EXPECT_TRUE(effects.system().isRunning(3));
    // Its end: fired with the frame at 1.1, 1.0 s into its 2 s animation.
    at(2.05);
    // The event at 1200 names an effect the library lacks. It has passed by now without a throw.
    ASSERT_NE(effects.system().node(3), nullptr);
    EXPECT_FALSE(effects.system().node(3)->ending);
    // The remaining time counts from the frame that fired the event: 1.1 + (2.0 - 1.0) = 2.1. So
    // 2.05, though past the clip's own end at 2.0, is still too early.
    at(2.1);
    EXPECT_TRUE(effects.system().node(3)->ending) << "its animation ended";
}

// The Effect primitive on a stove: its steam at the stove's first slot, its balloon for 4 s.
TEST_F(ViewLotEffects, TheVmsEffectsStartAtTheSlotAndBalloonsStop) {
    VmObjectView& v = view();
    vm::Object& stove = machine().createObject(test::kStoveGroup, test::kObjd);
    stove.x = 3.5f;
    stove.y = 3.5f;
    stove.level = 1;
    stove.altitude = -1000;
    // The stove was made by hand after the lot was booted, so its init has to be run here before
    // its Main can start the effects.
    machine().runInits(stove.id);
    LotEffects effects(*renderer, *index, dir.path());
    effects.setLot(&simulation->lot());
    for (int i = 1; i <= 3; ++i) simulation->advance(i / 30.0);
    ASSERT_EQ(stove.effects.size(), 2u);
    // The view goes first, because the effects take the slot's place from it. The bone slot_a is 1
    // above the root, which gives the height of 1 checked below.
    v.update();
    effects.update(10, &machine(), &v, {});
    EXPECT_EQ(effects.vmEffectCount(), 2u);
    const fx::EffectNode* steam = effects.system().node(1);
    ASSERT_NE(steam, nullptr);
    EXPECT_EQ(steam->placement.position, (fx::Float3{3.5f, 3.5f, 1})) << "at slot_a";
    ASSERT_TRUE(effects.system().isRunning(2));
    // The balloon started in the update at 10, so it is due at 14 and must still run at 13.9.
    effects.update(13.9, &machine(), &v, {});
    EXPECT_FALSE(effects.system().node(2)->ending);
    effects.update(14, &machine(), &v, {});
    const fx::EffectNode* balloon = effects.system().node(2);
    // The node may be gone already or still be ending, so both count as stopped.
    EXPECT_TRUE(!balloon || balloon->ending) << "stopped 4 s after it started";
    EXPECT_FALSE(effects.system().node(1)->ending);

    // An effect the object no longer carries is stopped.
    stove.effects.clear();
    effects.update(14.5, &machine(), &v, {});
    EXPECT_EQ(effects.vmEffectCount(), 0u);
    EXPECT_TRUE(!effects.system().node(1) || effects.system().node(1)->ending);
}

}  // namespace
}  // namespace qvt
