/*
 * Checks how event codes are read out of event texts and what the animation cache gives for a
 * name: times, events, speed, root rise and root motion. The cache tests pack made-up animations
 * into a lot and ask the cache of the VM opened on it. The load counter shows that a name is read
 * a single time, whether or not the read succeeds.
 */
#include <cmath>

#include "tests/vm/animation_rig.h"
#include "res/warn_once.h"

namespace qvt::vm::testing {
namespace {

// A code is a decimal int32 with an optional minus, right after a lower-case event= and ended by a
// bar, a line break or the end of the text. The other forms here give no code: 2147483647 is the
// last value that fits, and one more is refused.
TEST(AnimationEvents, CodesOfEventTexts) {
    const struct {
        const char* text;
        std::optional<int32_t> code;
    } cases[] = {
        {"event=12|sound", 12},  {"event=7", 7},          {"event=-3\r\nmore", -3}, {"event=2147483647", 2147483647},
        {"event=2147483648", {}}, {"event=", {}},          {"event=1x", {}},          {"event= 1", {}},
        {"event=+1", {}},         {"Event=1", {}},         {"event", {}},             {"sound=1", {}},
        {"event=99999999999999999999", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(animationEventCode(c.text), c.code) << c.text;
}

TEST(AnimationCache, ReadsEachNameOnceAndKnowsWhatNoPackageHolds) {
    Animation walk = animationOf("a-walk", 1500, {{900, "event=2"}, {100, "event=1|x"}, {50, "not an event"}});
    walk.events.push_back({200, 1014, "event=5"});  // another type
    walk.flag = 3;
    walk.moveSpeed = 0.0025f;
    AnimationRig rig(TestLot().animation(walk).resource(test::namedKey(type::ANIM, "broken_anim"), {1, 0, 0, 0}));
    AnimationCache& cache = rig.vm().animations;

    EXPECT_EQ(cache.get("a-walk"), 1.5);
    EXPECT_EQ(cache.durationMs("a-walk"), 1500.0f);
    EXPECT_EQ(cache.flag("a-walk"), 3);
    EXPECT_FLOAT_EQ(cache.moveSpeed("a-walk"), 2.5f);
    // The keys were given as 900, 100 and 50 and come back sorted by time, without the text that
    // has no code and without the type 1014 event. eventTime below does find that last one.
    EXPECT_EQ(cache.events("a-walk"), (std::vector<AnimEventKey>{{100, 1}, {900, 2}}));
    // An event name is the whole text up to its first line break.
    EXPECT_EQ(cache.eventTime("a-walk", "event=1|x"), 100.0);
    EXPECT_EQ(cache.eventTime("a-walk", "event=1"), std::nullopt);
    EXPECT_EQ(cache.eventTime("a-walk", "event=5"), 200.0);
    EXPECT_EQ(cache.loads(), 1u);

    resetReportOnceForTesting();
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(cache.knows("a-run"));
        EXPECT_FALSE(cache.knows("broken"));
        EXPECT_TRUE(cache.events("broken").empty());
        EXPECT_EQ(cache.durationMs("a-run"), 0.0f);
    }
    const std::string reported = ::testing::internal::GetCapturedStderr();
    // One load for a-walk plus one each for a-run and broken: a failed read is remembered too, so
    // the second round adds none.
    EXPECT_EQ(cache.loads(), 3u);
    EXPECT_NE(reported.find("broken"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("a-run"), std::string::npos) << reported;

    AnimationCache detached;
    EXPECT_FALSE(detached.hasIndex());
    EXPECT_FALSE(detached.knows("a-walk"));
}

Animation withRoot(std::string name, std::vector<CurveKey> y, std::vector<CurveKey> turn = {}) {
    Animation a = animationOf(std::move(name), 1000);
    AnimationChannel trans{"root_trans", {Curve{{{0, 0}, {1000, 2}}}, Curve{std::move(y)}}};
    a.channels.push_back(trans);
    if (!turn.empty()) {
        // A turn about the upright axis: y and w of the quaternion.
        AnimationChannel rot{"root_rot", std::vector<Curve>(7)};
        for (const CurveKey& k : turn) {
            // A turn by an angle is stored as the sine and cosine of half of it: 1 radian gives
            // about 0.479 and 0.878.
            rot.curves[4].keys.push_back({k.time, std::sin(k.value / 2)});
            rot.curves[6].keys.push_back({k.time, std::cos(k.value / 2)});
        }
        a.channels.push_back(rot);
    }
    return a;
}

TEST(AnimationCache, RootRiseAndRootMotion) {
    AnimationRig rig(TestLot()
                         .animation(withRoot("rise", {{0, 0}, {1000, 1.25f}}))
                         .animation(withRoot("small", {{0, 0}, {1000, 0.4f}}))
                         .animation(withRoot("turn", {{0, 0}}, {{0, 0}, {1000, 1.0f}})));
    AnimationCache& cache = rig.vm().animations;
    EXPECT_FLOAT_EQ(cache.rootRise("rise", 0), 1.25f);
    EXPECT_FLOAT_EQ(cache.rootRise("rise", 1.0f), 0.0f);  // 0.25 is below the step
    // 0.4 is below the step as well and counts as no rise.
    EXPECT_FLOAT_EQ(cache.rootRise("small", 0), 0.0f);
    EXPECT_FLOAT_EQ(cache.rootRise("missing", 0), 0.0f);
    cache.setRootRise("small", 3.0f);
    EXPECT_FLOAT_EQ(cache.rootRise("small", 0), 3.0f);

    const std::optional<RootMotion> motion = cache.rootMotion("turn", 3);
    ASSERT_TRUE(motion);
    // Three samples a second over one second, plus the one at the start.
    ASSERT_EQ(motion->samples.size(), 4u);  // 0, 333.3, 666.7 and 1000 ms
    EXPECT_FLOAT_EQ(motion->samples[3].x, 2.0f);
    EXPECT_NEAR(motion->samples[0].yaw, 0.0f, 1e-6);
    EXPECT_NEAR(motion->samples[3].yaw, 1.0f, 1e-5);
    EXPECT_EQ(cache.rootMotion("turn", 0)->samples.size(), 2u);  // a rate of 0 counts as 1
    EXPECT_FALSE(cache.rootMotion("missing", 30));
}

}  // namespace
}  // namespace qvt::vm::testing
