/*
 * Tests the parsing of animation lists, the slot numbers read from variant names and the blending
 * of two walk sets. A list becomes entries with a name, a motion and a rate; blending then mixes
 * clips by weight and brings them to a common cycle.
 */
#include "vm/routing/loco_tables.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace qvt::vm {
namespace {

TEST(LocoTables, ListItems) {
    // A rate counts only straight after the name: behind the bracket it is ignored and stays 1.
    // Zero and unreadable rates become 0.01, and huge ones stop at FLT_MAX. With the turn flag
    // set, the motion is taken from the name, whatever its case.
    struct Case {
        const char* text;
        bool turn;
        std::vector<std::tuple<std::string, std::string, float>> entries;
    } cases[] = {
        {"a-walk-alt0, a-walk-alt1 ,,\t", false, {{"a-walk-alt0", "", 1}, {"a-walk-alt1", "", 1}}},
        {"walk@1.5", false, {{"walk", "", 1.5f}}},
        {"walk@0", false, {{"walk", "", 0.01f}}},
        {"walk@x", false, {{"walk", "", 0.01f}}},
        {"walk@1e60", false, {{"walk", "", FLT_MAX}}},
        {"step@2 (stepInPlace)", false, {{"step", "stepInPlace", 2}}},
        {"step (stepInPlace) @2", false, {{"step", "stepInPlace", 1}}},
        {"step (stepInPlace@3", false, {{"step", "stepInPlace", 1}}},
        {"a-TurnAndGoShort-alt, a-turnandstop, a-pivot", true,
         {{"a-TurnAndGoShort-alt", "turnAndGoShort", 1}, {"a-turnandstop", "turnAndStop", 1}, {"a-pivot", "", 1}}},
        {"a-turnandstop", false, {{"a-turnandstop", "", 1}}},
    };
    for (const Case& c : cases) {
        const std::vector<LocoTableEntry> entries = parseLocoList(c.text, c.turn);
        ASSERT_EQ(entries.size(), c.entries.size()) << c.text;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].animation, std::get<0>(c.entries[i])) << c.text;
            EXPECT_EQ(entries[i].motion, std::get<1>(c.entries[i])) << c.text;
            EXPECT_FLOAT_EQ(entries[i].rate, std::get<2>(c.entries[i])) << c.text;
        }
    }
}

TEST(LocoTables, VariantSlots) {
    // Slots run from 0 to 19. A missing or unreadable number means slot 0, while one that is too
    // large gives no slot at all, even when it would overflow an int.
    struct Case {
        const char* name;
        std::optional<int> slot;
    } cases[] = {{"walk-alt3", 3}, {"walk-alt03", 3}, {"walk-alt", 0}, {"walk-altx", 0},
                 {"walk-alt19", 19}, {"walk-alt20", std::nullopt}, {"walk-alt99999999999", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(variantSlot(c.name, "walk-alt"), c.slot) << c.name;
}

TEST(LocoTables, BlendingNormalAndShortSets) {
    WalkAnimationSet normal{"walk0", 2, 0, {{"walk0", 0.75f, 0, 1, -1}, {"walk1", 0.25f, 0, 1, -1}}, 1.0f, {{"pose", 0.5f, 0, 1, -1}}};
    WalkAnimationSet shortSet{"short0", 1, 0, {{"short0", 1, 0, 1, -1}}, 0.5f, {}};
    const WalkAnimationSet half = blendWalkSets(normal, shortSet, 0.5f);
    // Cycle lengths mix by share: 0.5 * 1 + 0.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(half.cycleDuration, 0.75f);
    // Speed is distance over time, not a mean of speeds: the sets cover 2 and 0.5 a cycle, so the
    // blend covers 1.25 in 0.75, about 1.67.
    EXPECT_FLOAT_EQ(half.speed, (0.5f * 2 * 1 + 0.5f * 1 * 0.5f) / 0.75f);
    ASSERT_EQ(half.clips.size(), 3u);
    EXPECT_EQ(half.mainAnimation, "short0");  // 0.5 outweighs 0.375
    EXPECT_FLOAT_EQ(half.clips[1].weight, 0.375f);
    // The short clip's 0.5 cycle is stretched to the common 0.75, so it plays at two thirds of its
    // rate and stays in step.
    EXPECT_FLOAT_EQ(half.clips[0].rate, 0.5f / 0.75f);
    EXPECT_EQ(half.poses.size(), 1u);
    EXPECT_EQ(blendWalkSets(normal, shortSet, 0).mainAnimation, "walk0");
    // A share above 1 is clamped to 1. The normal set's pose survives even then.
    const WalkAnimationSet all = blendWalkSets(normal, shortSet, 2);
    EXPECT_EQ(all.mainAnimation, "short0");
    EXPECT_EQ(all.poses.size(), 1u);
    EXPECT_EQ(blendWalkSets(normal, WalkAnimationSet{}, 0.5f).mainAnimation, "walk0");
    EXPECT_EQ(allClips(normal).size(), 3u);
    EXPECT_EQ(allClips(normal).back().name, "pose");
}

}  // namespace
}  // namespace qvt::vm
