#include "vm/routing/loco_clips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace qvt::vm::routing_internal {
namespace {

constexpr float kPi = 3.14159265358979f;

ClipEntry clip(const std::string& name, float distance, double ms = 1000, float speed = 1) {
    ClipEntry e;
    e.name = name;
    e.info.distance = distance;
    e.info.duration = ms;
    e.info.speed = speed;
    return e;
}

// A lookup over a table of "motion:direction" keys.
MotionLookup table(std::map<std::string, ClipEntry> clips) {
    return [clips = std::move(clips)](std::string_view motion, int direction) -> std::optional<ClipEntry> {
        const auto it = clips.find(std::string(motion) + ":" + std::to_string(direction));
        if (it == clips.end()) return std::nullopt;
        return it->second;
    };
}

TEST(LocoClips, TurnIndex) {
    const float d = kPi / 180;
    struct Case {
        float to;
        int index;
    } cases[] = {{0, 0}, {39 * d, 0}, {41 * d, 1}, {-90 * d, -2}, {135 * d, 3}, {180 * d, 4}, {-179 * d, -4}, {400 * d, 0}, {410 * d, 1}};
    for (const Case& c : cases) EXPECT_EQ(turnIndex(0, c.to), c.index) << c.to / d;
}

// A saved route may hold any direction word: the angle stays finite, with no int overflow.
TEST(LocoClips, DirectionAngleOfAnyDirection) {
    const float d = kPi / 180;
    EXPECT_FLOAT_EQ(directionAngle(0), 90 * d);
    EXPECT_FLOAT_EQ(directionAngle(2), 0);
    EXPECT_TRUE(std::isfinite(directionAngle(std::numeric_limits<int>::max())));
    EXPECT_TRUE(std::isfinite(directionAngle(std::numeric_limits<int>::min())));
}

TEST(LocoClips, LongAndShortBlend) {
    const MotionLookup both = table({{"turnAndGo:0", clip("go", 1.0f)}, {"turnAndGoShort:0", clip("goShort", 0.5f)}});
    const MotionLookup onlyShort = table({{"turnAndStopShortR:1", clip("stopShort", 0.4f)}});
    struct Case {
        const MotionLookup* lookup;
        const char* motion;
        float turn;
        float blend;
        std::vector<std::pair<std::string, float>> expected;
    } cases[] = {
        {&both, "turnAndGo", 0, 0, {{"go", 1}}},
        {&both, "turnAndGo", 0, 0.001f, {{"go", 1}}},
        {&both, "turnAndGo", 0, 0.25f, {{"go", 0.75f}, {"goShort", 0.25f}}},
        {&both, "turnAndGo", 0, 0.999f, {{"goShort", 1}}},
        {&onlyShort, "turnAndStopR", 0.8f, 0, {{"stopShort", 1}}},
        {&onlyShort, "turnAndStopR", 0.8f, 0.5f, {{"stopShort", 1}}},
        {&both, "turnAndGo", 1.5f, 0.5f, {}},
    };
    for (const Case& c : cases) {
        const ClipList list = clipsFor(*c.lookup, c.motion, c.turn, c.blend);
        ASSERT_EQ(list.entries.size(), c.expected.size()) << c.motion << " " << c.blend;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(list.entries[i].name, c.expected[i].first);
            EXPECT_FLOAT_EQ(list.entries[i].weight, c.expected[i].second);
        }
    }
    const ClipList mixed = clipsFor(both, "turnAndGo", 0, 0.25f);
    EXPECT_FLOAT_EQ(mixed.distance(), 0.875f);
    EXPECT_DOUBLE_EQ(mixed.seconds(), 1.0);
    EXPECT_EQ(mixed.heaviest()->name, "go");
}

TEST(LocoClips, MeasuresAndRootOffset) {
    ClipList list;
    ClipEntry a = clip("a", 1, 2000);
    a.rate = 2;
    a.info.turn = 0.5f;
    a.info.samples = {{0, 0, 0}, {0.1f, 0.2f, 0.1f}, {0.3f, 0.6f, 0.4f}};
    a.weight = 0.5f;
    ClipEntry b = clip("b", 2, 1000);
    b.mirrored = 1;
    b.info.turn = 0.5f;
    b.weight = 0.5f;
    list.entries = {a, b};
    EXPECT_FLOAT_EQ(list.distance(), 1.5f);
    EXPECT_DOUBLE_EQ(list.seconds(), 0.5 * 1.0 + 0.5 * 1.0);
    EXPECT_FLOAT_EQ(list.turn(), 0);
    EXPECT_EQ(list.heaviest()->name, "a");  // the first of equal weights
    // Half-way: sample round(2 * 0.5) = 1 of a; b has no samples and turns mirrored.
    const LocoClipInfo::Sample half = list.rootOffset(0.5f);
    EXPECT_FLOAT_EQ(half.x, 0.05f);
    EXPECT_FLOAT_EQ(half.y, 0.1f);
    EXPECT_FLOAT_EQ(half.heading, 0.05f - 0.125f);
    EXPECT_FLOAT_EQ(list.rootOffset(1).x, 0.15f);
    list.duration = 3;
    EXPECT_DOUBLE_EQ(list.seconds(), 3);
}

TEST(LocoClips, StepClips) {
    const MotionLookup steps = table({{"step:0", clip("step0", 0.6f)},
                                      {"stepShort:0", clip("short0", 0.2f)},
                                      {"stepInPlace:0", clip("inPlace", 0)},
                                      {"step:1", clip("step1", 0.6f)}});
    // Between the two step lengths: a blend of both.
    ClipList list = stepClips(steps, 0, 0.4f);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].name, "step0");
    EXPECT_FLOAT_EQ(list.entries[0].weight, 0.5f);
    EXPECT_NEAR(list.duration, 0.4 / 1.4, 1e-6);
    // Shorter than the short step: mixed with the step in place.
    list = stepClips(steps, 0, 0.05f);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[1].name, "inPlace");
    EXPECT_FLOAT_EQ(list.entries[0].weight, 0.25f);
    // Too far for steps, by more than 0.001 only.
    EXPECT_FALSE(stepClips(steps, 0, 0.6f + 0.0005f).empty());
    EXPECT_TRUE(stepClips(steps, 0, 0.6f + 0.002f).empty());
    // Just past half-way from direction 0 to 1: direction 1 (whose one clip serves as both)
    // weighs a little more than its neighbour 0.
    list = stepClips(steps, kPi / 8 + 0.01f, 0.6f);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].name, "step1");
    EXPECT_EQ(list.entries[1].name, "step0");
    EXPECT_GT(list.entries[0].weight, 0.5f);
    // A direction with no step at all: no list.
    EXPECT_TRUE(stepClips(steps, -kPi / 2, 0.3f).empty());
}

TEST(LocoClips, WalkPlan) {
    EXPECT_EQ(planWalk(5, 0, 1, 0.5f, 0.3f, {}, false, 0, 0).walkCycles, 0);
    EXPECT_EQ(planWalk(5, 0, 1, 0.5f, 0.3f, {}, false, 0, 0).shortBlend, 0);

    // Without a stop the half cycles overshoot by the least; the short stride equal to the
    // normal one needs no blend.
    WalkPlan plan = planWalk(3.1f, 1, 1, 0, 0, {}, false, 0, 0);
    EXPECT_EQ(plan.walkCycles, 3.5f);
    EXPECT_FLOAT_EQ(plan.shortBlend, 1);
    EXPECT_EQ(plan.startIntoStop, 0);

    // Start and stop alone cover the distance to within a tenth: straight into the stop.
    const StopDistances stop = [](bool) { return std::pair<float, float>{0.6f, 0.3f}; };
    EXPECT_EQ(planWalk(1.0f, 1, 0.6f, 0.5f, 0.3f, stop, true, 0, 0).startIntoStop, 0);
    plan = planWalk(0.95f, 1, 0.6f, 0.5f, 0.3f, stop, true, 0, 0);
    EXPECT_EQ(plan.startIntoStop, 1);
    EXPECT_EQ(plan.stopMirrored, 1);
    EXPECT_FLOAT_EQ(plan.shortBlend, 0.3f);
    EXPECT_FLOAT_EQ(plan.stopBlend, 0.3f);
    EXPECT_FLOAT_EQ(plan.startPart, 0.44f);
    EXPECT_FLOAT_EQ(plan.rest, 0.51f);
    // A short start and stop longer than the distance: split in proportion.
    plan = planWalk(0.4f, 1, 0.6f, 0.5f, 0.3f, stop, false, 0, 0);
    EXPECT_FLOAT_EQ(plan.startPart, 0.4f * 0.3f / 0.6f);

    // The normal walk overshoots by far more than 0.3 of its difference to the short one:
    // half a cycle goes and the short variants and the stop blend make up the rest.
    plan = planWalk(2.05f, 1, 0.5f, 0, 0, stop, false, 0, 0);
    EXPECT_EQ(plan.walkCycles, 1.5f);
    EXPECT_GT(plan.shortBlend, 0);
    EXPECT_LE(plan.shortBlend, 1);
    // A small overshoot blends both by the same share.
    plan = planWalk(2.55f, 1, 0.5f, 0, 0, stop, false, 0, 0);
    EXPECT_EQ(plan.walkCycles, 2.0f);
    EXPECT_FLOAT_EQ(plan.shortBlend, plan.stopBlend);
    EXPECT_FLOAT_EQ(plan.shortBlend, (2.6f - 2.55f) / (2.6f - 1.3f));
}

TEST(LocoClips, WalkPlanMirrorFollowsTheHalfCycles) {
    // Three half cycles call for the mirrored stop, too short to reach; a fourth goes back to
    // the long plain stop, which overshoots by far: half a cycle is dropped again, and with
    // strides alike nothing is blended.
    const StopDistances stop = [](bool mirrored) { return std::pair<float, float>{mirrored ? 0.2f : 0.8f, 0.1f}; };
    const WalkPlan plan = planWalk(2.3f, 1, 1, 0, 0, stop, false, 0, 0);
    EXPECT_EQ(plan.stopMirrored, 0);
    EXPECT_EQ(plan.walkCycles, 1.5f);
    EXPECT_EQ(plan.shortBlend, 0);
    EXPECT_EQ(plan.stopBlend, 0);
}

TEST(LocoClips, BlendTimes) {
    EXPECT_FLOAT_EQ(blendTimeFor(1, 1, 0), 0.2f);
    EXPECT_FLOAT_EQ(blendTimeFor(1, 1, 2), 0.1f);
    EXPECT_FLOAT_EQ(blendTimeFor(0.1f, 1, 1), 0.095f);
    EXPECT_FLOAT_EQ(blendTimeFor(0.1f, 0.05f, 1), 0.0475f);
    EXPECT_FLOAT_EQ(timeLimitedBlend(0, 0.14f), 7.0f / 30);
    EXPECT_FLOAT_EQ(timeLimitedBlend(1, 0.14f), 7.0f / 30);
    EXPECT_FLOAT_EQ(timeLimitedBlend(0.2, 0.14f), float(0.2 * (7.0 / 30) / (0.14 + 7.0 / 30) * 0.9999));
}

}  // namespace
}  // namespace qvt::vm::routing_internal
