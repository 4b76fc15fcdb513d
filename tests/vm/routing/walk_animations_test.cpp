/*
 * Checks how walking characters get their clips: from comma-separated lists in a string table,
 * through weights in the person data, to blended sets of walk, turn and pose clips, and how root
 * motion is sampled from an animation. A test opens a synthetic lot in a VM, creates a Tavi, sets
 * the data that steer the choice and compares the answer with worked numbers. Lookups go through
 * caches held in the VM's locoAnimations, so earlier calls in a test decide what later cache sizes
 * must be. The last test lets a walker run tick by tick on such clips.
 */
#include "vm/routing/walk_animations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/routing_lot.h"
#include "tests/support/walking_tavi.h"
#include "vm/records/animation_table.h"
#include "vm/routing/loco_clips.h"
#include "vm/routing/loco_step_choice.h"
#include "vm/routing/loco_tables.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

using routing_internal::LocoClipInfo;
using test::addWalkAnimations;
using test::locoAnimation;

constexpr float kPi = std::numbers::pi_v<float>;

// A lot with the synthetic walk animations, or with the given set 0 lists and animations.
struct Walkers {
    // Holds the VM that tavi() creates its objects in. The references handed out point into it, so
    // a Walkers has to outlive them.
    test::LotVm l;
    explicit Walkers(test::TestLot lot) : l(lot.open()) {}
    Walkers() : Walkers(withAnimations()) {}
    static test::TestLot withAnimations() {
        test::TestLot lot = test::routingLot();
        addWalkAnimations(lot);
        return lot;
    }
    VM& vm() { return *l.vm; }
    // Makes a new Tavi on each call, so a test that changes one must keep the reference. Life
    // stage 27 is what gives the "a" in the key prefix and in the clip names; the last name test
    // sets 3 instead.
    Object& tavi() {
        Object& t = vm().createObject(test::kLotGroup, test::kTaviType);
        t.person->data[person::LifeStage] = 27;
        return t;
    }
};

// The position of a text in lists is its string index, and that is what selects it. A set takes
// six in a row: turns, walks and poses, then the same three for running. Sets may be cut short, as
// with the three lists most tests pass.
test::TestLot tableLot(const std::vector<std::string>& lists, const std::vector<Animation>& animations) {
    test::TestLot lot = test::routingLot();
    test::StringTableBuilder table;
    for (const std::string& text : lists) table.add(text);
    lot.strings(kGlobalGroup, kLocomotionSets, table);
    for (const Animation& a : animations) lot.animation(a);
    return lot;
}

std::vector<std::string> names(const std::vector<LocoTableEntry>& entries) {
    std::vector<std::string> out;
    for (const LocoTableEntry& e : entries) out.push_back(e.animation);
    return out;
}

TEST(WalkAnimations, TableListsAndKeys) {
    Walkers w(tableLot({"t0", "w0", "p0", "rt0", "rw0", "rp0", "t1", "w1", "p1"}, {}));
    Object& tavi = w.tavi();
    // Captures by reference, so a call reads the locomotion stack and data as they stand at that
    // moment, including the changes made further down.
    const auto list = [&](bool running, bool turn, bool pose) {
        return names(locoTableEntries(w.vm(), tavi, running, turn, pose));
    };
    // An empty stack reads the global group's set 0.
    EXPECT_EQ(list(false, true, false), std::vector<std::string>{"t0"});
    EXPECT_EQ(list(false, false, false), std::vector<std::string>{"w0"});
    EXPECT_EQ(list(false, true, true), std::vector<std::string>{"p0"});
    EXPECT_EQ(list(true, false, false), std::vector<std::string>{"rw0"});
    // The group comes first, then the set index, the age letter and the gender. The index and the
    // last field both go from 0 to 1 below, once the stack entry names set 1 and data[17] is 1.
    EXPECT_EQ(locoKeyPrefix(tavi), "2144627920:0:a:male:0");

    tavi.locomotion.push_back({static_cast<int32_t>(kGlobalGroup), 1});
    tavi.data[17] = 1;
    tavi.person->data[person::Gender] = 1;
    // The running argument decides here, not data[17], which is 1 by now: set 1 walking is string
    // 1 * 6 + 1 = 7, "w1".
    EXPECT_EQ(list(false, false, false), std::vector<std::string>{"w1"});
    EXPECT_EQ(locoKeyPrefix(tavi), "2144627920:1:a:female:1");
    // Set 5 would start at string 30, and the table has nine. Such an index has to give an empty
    // list, as do a group without a table and a negative index below.
    tavi.locomotion.back().index = 5;  // past the table
    EXPECT_TRUE(list(false, false, false).empty());
    tavi.locomotion.back() = {static_cast<int32_t>(test::kLotGroup), 0};  // a group without one
    EXPECT_TRUE(list(false, false, false).empty());
    tavi.locomotion.back() = {static_cast<int32_t>(kGlobalGroup), -1};
    EXPECT_TRUE(list(false, false, false).empty());
}

TEST(WalkAnimations, VariantWeights) {
    // Slots 0, 1, 3 and 5 walk at 1, 2, 3 and 5 a second over cycles of 1, 1, 2 and 1 s.
    const std::vector<Animation> animations = {
        locoAnimation("a-walk-alt0", 1000, 1), locoAnimation("a-walk-alt1", 1000, 2),
        locoAnimation("a-walk-alt3", 2000, 6), locoAnimation("a-walk-alt5", 1000, 5),
        locoAnimation("a-walk-alt03", 1000, 9), locoAnimation("a-walk-alt1Blend", 1000, 9)};
    // The second slot-3 name and the Blend never fill a slot; "walk-altx" reads as slot 0,
    // taken already.
    Walkers w(tableLot({"", "walk-alt0, walk-alt1Blend, walk-alt1, walk-alt3, walk-alt03, walk-altx, walk-alt5", ""},
                       animations));
    struct Case {
        // Entries 112 and 113 are percentages for slots 0 and 1. 114 names a further slot and 115
        // its percentage, and the sum is scaled to 1: 100 and 100 give 0.5 each. The pair 116 and
        // 117 does not simply join that sum: 100 for slot 0 with 50 for slot 5 is expected to give
        // 0.5 each, not two thirds and one third, as when 117 is a fraction blended over the rest.
        std::vector<int16_t> data;  // person data 112 ..
        // In the order expected: the heaviest first, and the lower slot first when weights are
        // equal.
        std::vector<std::pair<std::string, float>> clips;
        // The weighted mean of the clips' own speeds: 0.75 * 2 + 0.25 * 1 = 1.75 for the case 25,
        // 75.
        float speed;
        std::string main;
    } cases[] = {
        {{100}, {{"a-walk-alt0", 1}}, 1, "a-walk-alt0"},
        {{50, 50}, {{"a-walk-alt0", 0.5f}, {"a-walk-alt1", 0.5f}}, 1.5f, "a-walk-alt0"},
        {{25, 75}, {{"a-walk-alt1", 0.75f}, {"a-walk-alt0", 0.25f}}, 1.75f, "a-walk-alt1"},
        {{100, 0, 3, 100}, {{"a-walk-alt0", 0.5f}, {"a-walk-alt3", 0.5f}}, 2, "a-walk-alt0"},
        {{0, 0, 0, 0, 5, 100}, {{"a-walk-alt5", 1}}, 5, "a-walk-alt5"},
        {{100, 0, 0, 0, 5, 50}, {{"a-walk-alt0", 0.5f}, {"a-walk-alt5", 0.5f}}, 3, "a-walk-alt0"},
        // Entry 116 = 1 is no slot it may raise: nothing weighs, slot 0 walks alone.
        {{0, 0, 0, 0, 1, 100}, {{"a-walk-alt0", 1}}, 1, "a-walk-alt0"},
        {{0}, {{"a-walk-alt0", 1}}, 1, "a-walk-alt0"},
        {{300, -20}, {{"a-walk-alt0", 1}}, 1, "a-walk-alt0"},  // fractions clamp to 0..1
        {{0, 0, 19, 100}, {{"a-walk-alt0", 1}}, 1, "a-walk-alt0"},  // slot 19 has no name
    };
    for (const Case& c : cases) {
        // A fresh Tavi for each case: the data lists differ in length, and entries a short list
        // leaves out would otherwise keep the values of the case before.
        Object& tavi = w.tavi();
        for (size_t i = 0; i < c.data.size(); ++i) tavi.person->data[112 + i] = c.data[i];
        const WalkAnimationSet set = walkAnimationsFor(w.vm(), tavi, false);
        const std::string label = "112.. = " + std::to_string(c.data[0]) + (c.data.size() > 1 ? ",.." : "");
        ASSERT_EQ(set.clips.size(), c.clips.size()) << label;
        for (size_t i = 0; i < c.clips.size(); ++i) {
            EXPECT_EQ(set.clips[i].name, c.clips[i].first) << label;
            EXPECT_FLOAT_EQ(set.clips[i].weight, c.clips[i].second) << label;
        }
        EXPECT_NEAR(set.speed, c.speed, 1e-5) << label;
        EXPECT_EQ(set.mainAnimation, c.main) << label;
    }

    // Rates bring the variants to the blended cycle: 1 s and 2 s mixed evenly give 1.5 s.
    Object& tavi = w.tavi();
    tavi.person->data[112] = 100;
    tavi.person->data[114] = 3;
    tavi.person->data[115] = 100;
    const WalkAnimationSet set = walkAnimationsFor(w.vm(), tavi, false);
    EXPECT_FLOAT_EQ(set.cycleDuration, 1.5f);
    // A clip's rate is its own length over the blended one, so the 1 s clip slows to about 0.67
    // and the 2 s clip speeds up to about 1.33, and both end together after 1.5 s.
    EXPECT_FLOAT_EQ(set.clips[0].rate, 1 / 1.5f);
    EXPECT_FLOAT_EQ(set.clips[1].rate, 2 / 1.5f);
    // A non-person weighs nothing and walks its slot 0.
    Object& chair = w.vm().createObject(test::kLotGroup, test::kChairType);
    EXPECT_EQ(walkAnimationsFor(w.vm(), chair, false).mainAnimation, "a-walk-alt0");
}

TEST(WalkAnimations, SyntheticTaviSetsPosesAndFallbacks) {
    Walkers w;
    Object& tavi = w.tavi();
    tavi.person->data[112] = 100;
    const WalkAnimationSet normal = walkAnimationsFor(w.vm(), tavi, false);
    EXPECT_EQ(normal.mainAnimation, "a-walk-alt0");
    EXPECT_FLOAT_EQ(normal.speed, 2);
    EXPECT_FLOAT_EQ(normal.cycleDuration, 1);
    EXPECT_EQ(normal.running, 0);
    ASSERT_EQ(normal.poses.size(), 1u);
    EXPECT_EQ(normal.poses[0].name, "a-walk-alt0-armsBlend");
    EXPECT_FLOAT_EQ(normal.poses[0].weight, 1);
    EXPECT_EQ(allClips(normal).size(), 2u);
    const WalkAnimationSet shortSet = walkAnimationsFor(w.vm(), tavi, true);
    EXPECT_EQ(shortSet.mainAnimation, "a-walkShort-alt0");
    EXPECT_TRUE(shortSet.poses.empty());
    // The set's speed is per second, the VM's per tick, hence the division by the tick rate.
    EXPECT_FLOAT_EQ(w.vm().locomotionSpeed(tavi), float(2 / w.vm().clock.tickRate));

    // The set for this Tavi was looked up above with its pose and is cached, so the switch is
    // tried on buildWalkAnimations instead of walkAnimationsFor.
    setenv("QVT_NO_LOCO_POSES", "1", 1);
    EXPECT_TRUE(buildWalkAnimations(w.vm(), tavi, false).poses.empty());
    // The environment belongs to the whole process; left set, it would take the poses from tests
    // that run later.
    unsetenv("QVT_NO_LOCO_POSES");

    tavi.data[17] = 1;  // running: the run list, which has no short walk and no poses
    const WalkAnimationSet run = walkAnimationsFor(w.vm(), tavi, false);
    EXPECT_EQ(run.mainAnimation, "a-run-alt0");
    EXPECT_EQ(run.running, 1);
    EXPECT_TRUE(run.poses.empty());
    EXPECT_TRUE(walkAnimationsFor(w.vm(), tavi, true).clips.empty());  // no fallback for short

    // Without variants a normal set falls back to the table's plain walk.
    Walkers plain(tableLot({"", "stepInPlace (stepInPlace), strollShort, stroll", ""},
                           {locoAnimation("a-stroll", 800, 1.2f), locoAnimation("a-strollShort", 800, 0.4f)}));
    Object& other = plain.tavi();
    const WalkAnimationSet fallback = walkAnimationsFor(plain.vm(), other, false);
    EXPECT_EQ(fallback.mainAnimation, "a-stroll");
    // 1.2 in 800 ms is 1.5 a second. The list names stepInPlace and strollShort first, yet neither
    // counts as the plain walk.
    EXPECT_FLOAT_EQ(fallback.speed, 1.5f);
    EXPECT_FLOAT_EQ(fallback.cycleDuration, 0.8f);
    ASSERT_EQ(fallback.clips.size(), 1u);
    // Stays empty although strollShort is in the list and its animation exists: the fallback
    // serves the normal set alone.
    EXPECT_TRUE(walkAnimationsFor(plain.vm(), other, true).clips.empty());
}

TEST(WalkAnimations, SetsAreCachedByWhatTheyDependOn) {
    Walkers w;
    Object& tavi = w.tavi();
    EXPECT_EQ(walkAnimationsFor(w.vm(), tavi, false).mainAnimation, "a-walk-alt0");
    EXPECT_EQ(w.vm().locoAnimations.walkSets.size(), 1u);
    walkAnimationsFor(w.vm(), tavi, false);
    EXPECT_EQ(w.vm().locoAnimations.walkSets.size(), 1u);
    tavi.person->data[113] = 50;  // another key
    walkAnimationsFor(w.vm(), tavi, false);
    EXPECT_EQ(w.vm().locoAnimations.walkSets.size(), 2u);
    // A changed animation is seen: the caches drop what was built from the old one.
    w.vm().animations.add(locoAnimation("a-walk-alt0", 1000, 3));
    EXPECT_FLOAT_EQ(walkAnimationsFor(w.vm(), tavi, false).speed, 3);
    // Two sets were cached before the change. Both go, not just one of them, and the lookup above
    // puts one back.
    EXPECT_EQ(w.vm().locoAnimations.walkSets.size(), 1u);
    // Past 4096 entries the cache empties before it takes one more.
    for (int16_t i = 0; w.vm().locoAnimations.walkSets.size() <= LocoAnimations::kCacheLimit; ++i) {
        // Entry 115 is part of the key, so each new value adds a set. The loop stops at one entry
        // over the limit, with i still well inside int16_t.
        tavi.person->data[115] = i;
        walkAnimationsFor(w.vm(), tavi, i % 2 == 0);
    }
    // The loop never used -1, so this lookup misses. A key already cached would leave the size as
    // it was.
    tavi.person->data[115] = -1;
    walkAnimationsFor(w.vm(), tavi, false);
    EXPECT_EQ(w.vm().locoAnimations.walkSets.size(), 1u);
}

TEST(WalkAnimations, MotionAnimations) {
    // The name in parentheses is the motion an entry answers to, the one before it leads to the
    // clip: stepShort finds "stepsShort-alt", whose ending gives way to the angle,
    // "a-stepsShort-0".
    Walkers w(tableLot({"turnAndGo-alt@1.5, turnInPlace, stepsShort-alt (stepShort)",
                        "stepInPlace-alt (stepInPlace), walk-alt0", ""},
                       {locoAnimation("a-turnAndGo-180", 500, 0.5f), locoAnimation("a-turnAndGo-45", 500, 0.5f),
                        locoAnimation("a-turnInPlace-alt-90", 500, 0), locoAnimation("a-stepsShort-0", 300, 0.1f),
                        locoAnimation("a-stepInPlace", 300, 0)}));
    Object& tavi = w.tavi();
    struct Case {
        const char* motion;
        // Counts steps of 45 degrees, so 4 is the 180 form. Positive directions mirror the clip
        // that negative ones play as it is. The lowest int, whose negation does not fit an int,
        // must still count as 4.
        int direction;
        const char* name;  // null: none
        bool mirrored;
        // Taken from the "@1.5" behind the table name; entries without one play at 1.
        float rate;
    } cases[] = {
        {"turnAndGo", 6, "a-turnAndGo-180", true, 1.5f},   // past 4 counts as 4
        {"turnAndGo", -6, "a-turnAndGo-180", false, 1.5f},
        {"turnAndGo", -1, "a-turnAndGo-45", false, 1.5f},
        {"turnAndGoR", 1, "a-turnAndGo-45", true, 1.5f},    // the R form falls back to the plain
        {"turnAndGo", 0, nullptr, false, 0},               // no 0-degree form of either name
        {"turnInPlace", 2, nullptr, false, 0},             // "-alt" not at the end
        {"stepShort", 0, "a-stepsShort-0", false, 1},
        {"stepInPlace", 3, "a-stepInPlace", false, 1},     // no direction, never mirrored
        {"turnAndStop", 1, nullptr, false, 0},
        {"turnAndGo", std::numeric_limits<int>::min(), "a-turnAndGo-180", false, 1.5f},
    };
    for (const Case& c : cases) {
        const std::optional<MotionAnimation> found = motionAnimationFor(w.vm(), tavi, c.motion, c.direction);
        const std::string label = std::string(c.motion) + " " + std::to_string(c.direction);
        ASSERT_EQ(found.has_value(), c.name != nullptr) << label;
        // For these cases c.name is null and must not reach the string comparison below.
        if (!found) continue;
        EXPECT_EQ(found->name, c.name) << label;
        EXPECT_EQ(found->mirrored, c.mirrored) << label;
        EXPECT_FLOAT_EQ(found->rate, c.rate) << label;
    }
    // Failed lookups are remembered too, and the key holds the direction as asked: 6, -6 and the
    // lowest int share one clip but take three entries.
    EXPECT_EQ(w.vm().locoAnimations.motions.size(), std::size(cases));
}

TEST(WalkAnimations, LocomotionAnimationNames) {
    Walkers w;
    Object& tavi = w.tavi();
    struct Case {
        const char* motion;
        // Empty for none. The motion alone selects the run list, as data[17] is not set in this
        // test.
        const char* name;
    } cases[] = {
        {"walk", "a-walk-alt0"},
        {"walkShort", "a-walkShort-alt0"},
        {"stepInPlace", "a-stepInPlace"},
        {"run", "a-run-alt0"},
        {"runShort", ""},       // the run list has no short walk
        {"walkPose", ""},
        {"turnInPlace", ""},    // only its angled forms exist
    };
    for (const Case& c : cases) EXPECT_EQ(locomotionAnimationName(w.vm(), tavi, c.motion), c.name) << c.motion;
    tavi.person->data[person::LifeStage] = 3;  // a child finds the adult form
    EXPECT_EQ(locomotionAnimationName(w.vm(), tavi, "walk"), "a-walk-alt0");
}

TEST(AnimationTable, RootMotionAtTheTickRate) {
    // Begins turned by 3 and turns on past a half turn: the heading unwinds.
    Animation start = locoAnimation("a-start", 1000, 2, -kPi / 2, 1, 0.5f, 3);
    start.flag = 7;
    // A clip whose root starts off the origin, turned a quarter: samples are the root's.
    Animation offset = locoAnimation("a-offset", 500, 1);
    // One back along x.
    offset.channels[0].curves[0].keys = {{0, 3}, {500, 2}};
    offset.channels[0].curves[1].keys = {{0, 4}, {500, 4}};
    // Curves 4 and 6 hold the sine and cosine of half the angle, as in a quaternion, so pi / 4
    // here means a quarter turn. With a single key each the heading stays put: pi / 2 in the
    // samples, but a turn of 0.
    AnimationChannel rot{"root_rot", std::vector<Curve>(7)};
    rot.curves[4].keys = {{0, std::sin(kPi / 4)}};
    rot.curves[6].keys = {{0, std::cos(kPi / 4)}};
    offset.channels.push_back(rot);
    test::TestLot lot = test::routingLot();
    lot.animation(start).animation(offset);
    Walkers w(lot);
    AnimationTable& table = w.vm().locoAnimations.clips;

    // The last argument is the sampling rate per second: 4 puts a sample every 250 ms, with both
    // ends included.
    const LocoClipInfo* info = table.indexOf(w.vm().animations, "a-start", 4);
    ASSERT_NE(info, nullptr);
    EXPECT_DOUBLE_EQ(info->duration, 1000);
    EXPECT_NEAR(info->distance, 2, 1e-5);
    EXPECT_NEAR(info->speed, 2, 1e-5);
    EXPECT_NEAR(info->turn, 1, 1e-4);
    EXPECT_FLOAT_EQ(info->phaseAtEnd, 0.5f);
    EXPECT_EQ(info->flag, 7);
    ASSERT_EQ(info->samples.size(), 5u);  // 0, 250, 500, 750, 1000 ms
    EXPECT_NEAR(info->samples[2].x, 1, 1e-5);  // half way to the right
    EXPECT_NEAR(info->samples[2].y, 0, 1e-5);
    // 3 plus half of the turn of 1. Wrapped into a half turn either way it would read about -2.78.
    EXPECT_NEAR(info->samples[2].heading, 3.5f, 1e-3);
    EXPECT_NEAR(info->samples[4].heading, 4, 1e-4);

    const LocoClipInfo* off = table.indexOf(w.vm().animations, "a-offset", 4);
    ASSERT_NE(off, nullptr);
    ASSERT_EQ(off->samples.size(), 3u);
    EXPECT_FLOAT_EQ(off->samples[0].x, 3);
    EXPECT_FLOAT_EQ(off->samples[2].x, 2);
    EXPECT_FLOAT_EQ(off->samples[2].y, 4);
    EXPECT_NEAR(off->samples[2].heading, kPi / 2, 1e-5);
    EXPECT_NEAR(off->distance, 1, 1e-5);
    EXPECT_NEAR(off->turn, 0, 1e-6);

    EXPECT_EQ(table.indexOf(w.vm().animations, "a-missing", 4), nullptr);
    // The two clips and the miss, which is remembered as well.
    EXPECT_EQ(table.size(), 3u);
    // Were the remembered miss kept after this, the next lookup would still find nothing. The
    // entries read before go too, so info and off are not used from here on.
    w.vm().animations.add(locoAnimation("a-missing", 200, 1));
    ASSERT_NE(table.indexOf(w.vm().animations, "a-missing", 4), nullptr);
    EXPECT_EQ(table.size(), 1u);  // what was known of the old animations is read again
    // This lookup samples at the VM's own tick rate. A last partial tick counts as a whole one,
    // and the sample at 0 adds one more.
    EXPECT_EQ(routing_internal::locoClipInfo(w.vm(), "a-start")->samples.size(),
              size_t(std::ceil(1000 / (1000 / w.vm().clock.tickRate))) + 1);
}

TEST(WalkAnimations, ClipBlendsFromTheTables) {
    Walkers w;
    Object& tavi = w.tavi();
    const routing_internal::MotionLookup lookup = [&](std::string_view motion, int direction) {
        return routing_internal::motionClip(w.vm(), tavi, motion, direction);
    };
    struct Case {
        // The turn is in radians, and pi / 2 picks the 90 form. The blend is the share of the
        // Short form; at 0.999 the tiny rest is dropped and the Short clip gets the full weight of
        // 1.
        float turn, blend;
        std::vector<std::pair<std::string, float>> clips;
        bool mirrored;
    } cases[] = {
        {0, 0, {{"a-turnAndGo-0", 1}}, false},
        {0, 0.25f, {{"a-turnAndGo-0", 0.75f}, {"a-turnAndGoShort-0", 0.25f}}, false},
        {0, 0.999f, {{"a-turnAndGoShort-0", 1}}, false},
        {kPi / 2, 0, {{"a-turnAndGo-90", 1}}, true},
        {-kPi / 4, 0.5f, {{"a-turnAndGo-45", 0.5f}, {"a-turnAndGoShort-45", 0.5f}}, false},
    };
    for (const Case& c : cases) {
        const routing_internal::ClipList list = routing_internal::clipsFor(lookup, "turnAndGo", c.turn, c.blend);
        ASSERT_EQ(list.entries.size(), c.clips.size()) << c.turn << " " << c.blend;
        for (size_t i = 0; i < c.clips.size(); ++i) {
            EXPECT_EQ(list.entries[i].name, c.clips[i].first);
            EXPECT_FLOAT_EQ(list.entries[i].weight, c.clips[i].second);
            EXPECT_EQ(list.entries[i].mirrored != 0, c.mirrored);
        }
        // The unmirrored forms turn right; mirrored, the list turns the way asked.
        EXPECT_NEAR(list.turn(), c.turn, 1e-3) << c.turn;
    }
    EXPECT_TRUE(routing_internal::clipsFor(lookup, "pirouette", 0, 0).empty());
}

TEST(WalkAnimations, AnimatedWalkerStartsWalksAndStopsWithClips) {
    test::WalkingTavi w = test::walkingTavi(1, true);
    VM& vm = *w.l.vm;
    const Object& tavi = *vm.objectById(w.tavi);
    ASSERT_TRUE(tavi.route);
    EXPECT_EQ(tavi.route->loco.kind, routing_internal::LocoKind::Start);
    EXPECT_TRUE(tavi.route->loco.animation.starts_with("a-turnAndGo")) << tavi.route->loco.animation;
    bool walked = false;
    float last = 0;
    // The limit of 400 ticks ends the test if the walker gets stuck.
    for (int i = 0; i < 400 && tavi.route && !tavi.route->steps.empty(); ++i) {
        test::walkOneTick(w);
        // A tick may end the route, and its loco state must not be read after that; last then
        // keeps the y of the tick before.
        if (!tavi.route) break;
        if (tavi.route->loco.kind == routing_internal::LocoKind::Walk) {
            walked = true;
            EXPECT_FALSE(tavi.route->loco.clips.empty());
        }
        last = tavi.y;
    }
    EXPECT_TRUE(walked);
    EXPECT_GT(last, 4.5f);  // on its way up the second leg or there
}

}  // namespace
}  // namespace qvt::vm
