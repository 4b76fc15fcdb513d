/*
 * Checks curve sampling, the binary form of an animation and its lookup by name. Several cases
 * start from walk(), which is written with writeAnimation and read back with parseAnimation; one
 * test also spells out the leading bytes, because a matching mistake in both functions would
 * survive a round trip. Damaged input is made by patching or cutting those bytes, or by writing an
 * animation with bad keys. The lookup tests put the same bytes in an in-memory package and search
 * it directly, then through an AnimationLoader.
 */
#include "scene/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "res/byte_writer.h"
#include "tests/support/error_text.h"
#include "tests/support/package_builder.h"
#include "tests/support/scene_fixtures.h"

namespace qvt {
namespace {

Animation walk() {
    Animation a;
    a.name = "a-walk_anim";
    a.length = 1200;
    a.flag = 3;
    a.moveSpeed = 0.0012f;
    a.track = 4;
    a.offset = 0.25f;
    a.eventOnly = true;
    a.values = {1.5f, -2};
    a.channels = {
        {"root_trans", {{{{0, 0}, {1200, 2.4f}}}, {{{0, 1}}}, {}}},
        {"spine0", {{}, {}, {}, {{{0, 0}, {600, 0.7071f}}}, {}, {}, {{{0, 1}, {600, 0.7071f}}}}},
    };
    a.events = {{100, 1014, "footstep_left"}, {700, 8, "dust\r\nextra"}, {1200, 1005, ""}};
    return a;
}

TEST(Curve, ValueAtIsLinearBetweenKeysAndHeldOutside) {
    const Curve none;
    const Curve one{{{50, 3}}};
    // At 100 the later of the two keys wins, giving 20 and not 10. Time 25 is a quarter of the way
    // to the first of them, 10 * 0.25 = 2.5, and 200 is halfway from 20 to 40.
    const Curve ramp{{{0, 0}, {100, 10}, {100, 20}, {300, 40}}};  // a step at 100
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const Curve& curve;
        float time;
        float value;
    } cases[] = {
        {none, 10, 0},   {one, -5, 3},    {one, 50, 3},    {one, 500, 3},    {ramp, -1, 0},
        {ramp, 0, 0},    {ramp, 25, 2.5f}, {ramp, 100, 20}, {ramp, 200, 30},  {ramp, 300, 40},
        {ramp, 1e9f, 40}, {ramp, nan, 0},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(c.curve.valueAt(c.time), c.value) << c.time;
}

TEST(Animation, RoundTripsInItsLayout) {
    const Animation a = walk();
    const std::vector<uint8_t> bytes = writeAnimation(a);
    EXPECT_EQ(parseAnimation(bytes), a);

    // Version, name, length, flag, move speed, track, offset, event-only, the values.
    std::vector<uint8_t> start;
    appendU32(start, 1);
    writeVarString(start, "a-walk_anim");
    appendF32(start, 1200);
    appendU8(start, 3);
    appendF32(start, 0.0012f);
    appendU8(start, 4);
    appendF32(start, 0.25f);
    appendU8(start, 1);
    appendU32(start, 2);
    appendF32(start, 1.5f);
    appendF32(start, -2);
    appendU32(start, 2);
    writeVarString(start, "root_trans");
    appendU32(start, 3);
    appendU32(start, 2);
    // Asserted rather than expected, because the next line forms an iterator start.size() bytes
    // in, which must not pass the end.
    ASSERT_GT(bytes.size(), start.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(start.size())), start);

    EXPECT_EQ(parseAnimation(writeAnimation(Animation{})), Animation{});
    EXPECT_EQ(a.channel("spine0"), &a.channels[1]);
    EXPECT_EQ(a.channel("spine1"), nullptr);
}

TEST(Animation, WalkPhaseIsTheFirstHeaderValue) {
    EXPECT_FLOAT_EQ(walk().walkPhase(), 1.5f);
    Animation none;  // a record written without further values
    EXPECT_FLOAT_EQ(parseAnimation(writeAnimation(none)).walkPhase(), 0.0f);
    // With no values in the list, setWalkPhase has to add the first one; until then the phase
    // reads as 0.
    none.setWalkPhase(0.25f);
    const Animation read = parseAnimation(writeAnimation(none));
    EXPECT_EQ(read.values, std::vector<float>{0.25f});
    EXPECT_FLOAT_EQ(read.walkPhase(), 0.25f);
}

TEST(Animation, RefusesMalformedResources) {
    const std::vector<uint8_t> good = writeAnimation(walk());
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        test::storeU32(bytes, at, value);
        return bytes;
    };
    const size_t length = 4 + 1 + 11;  // after the version and the name
    const size_t values = length + 4 + 1 + 4 + 1 + 4 + 1;
    // The name's 11 characters put the length at 16, the value count at 31 and the first curve's
    // key count at 62: past two values, the channel count, "root_trans" with its length byte, and
    // the curve count. Changing these parts of walk() moves the offsets.
    const size_t firstKeys = values + 4 + 8 + 4 + 11 + 4;

    Animation backwards = walk();
    backwards.channels[1].curves[3].keys = {{10, 0}, {5, 1}};
    Animation nanKey = walk();
    // NaN compares false with every number, so a check that only asks whether a key is smaller
    // than the one before would let it pass.
    nanKey.channels[0].curves[0].keys[1].time = std::numeric_limits<float>::quiet_NaN();
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    // The last event's text is empty, so the final byte is its length byte; without it the read
    // fails at offset size - 1.
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);

    // The patched lengths are the bit patterns of the floats -1, infinity and NaN. The counts
    // 0x40000000 and 0x20000000, at 4 bytes a value and 8 bytes a key, both come to 2^32 bytes,
    // which is 0 in 32 bits, so a limit computed in 32-bit arithmetic would miss them.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string error;
    } cases[] = {
        {"another version", patched(0, 2), "ANIM: version 2 not supported"},
        {"negative length", patched(length, 0xBF800000), "ANIM: bad length -1.000000"},
        {"infinite length", patched(length, 0x7F800000), "ANIM: bad length inf"},
        {"NaN length", patched(length, 0x7FC00000), "ANIM: bad length nan"},
        {"value count past the data", patched(values, 0x40000000), "ANIM: value count 1073741824 past the data"},
        {"key count past the data", patched(firstKeys, 0x20000000), "ANIM: key count 536870912 past the data"},
        {"keys out of order", writeAnimation(backwards), "ANIM: channel 1 curve 3: key 1 before the key ahead of it"},
        {"a NaN key time", writeAnimation(nanKey), "ANIM: channel 0 curve 0: key 1 before the key ahead of it"},
        {"cut in the last event", cut, "ANIM: read past end at offset " + std::to_string(good.size() - 1)},
        {"trailing bytes", trailing, "ANIM: 1 trailing bytes"},
        {"empty", {}, "ANIM: read past end at offset 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(test::errorText<FormatError>([&] { parseAnimation(c.bytes); }), c.error) << c.name;
}

TEST(FindAnimation, ByNameWithTheSuffixAppendedWhenMissing) {
    const test::MemoryIndex memory({
        {test::namedKey(type::ANIM, "a-walk_anim"), writeAnimation(walk())},
        {test::namedKey(type::ANIM, "broken_anim"), {1, 0, 0, 0}},
    });
    const ResourceIndex& index = *memory.index;
    for (const char* name : {"a-walk", "a-walk_anim", "A-Walk", "a-walk_ANIM"}) {
        EXPECT_EQ(*findAnimation(index, name), walk()) << name;
    }
    // The suffix is recognised in any case, but only at the very end, so "x_anim_" still gets one
    // appended.
    EXPECT_EQ(animationResourceName("x_ANIM"), "x_ANIM");
    EXPECT_EQ(animationResourceName("x_anim_"), "x_anim__anim");

    EXPECT_EQ(test::errorText<AnimationNotFound>([&] { findAnimation(index, "a-run"); }), "ANIM: a-run_anim not found");
    EXPECT_EQ(test::errorText<FormatError>([&] { findAnimation(index, "a-run"); }), "ANIM: a-run_anim not found");
    // A malformed one is a FormatError, not a missing one.
    try {
        findAnimation(index, "broken");
        ADD_FAILURE() << "no error";
    } catch (const FormatError& e) {
        EXPECT_EQ(dynamic_cast<const AnimationNotFound*>(&e), nullptr);
        EXPECT_STREQ(e.what(), "ANIM: read past end at offset 4");
    }
}

TEST(AnimationLoader, ReadsEachNameOnceAndKeepsNoFailure) {
    const test::MemoryIndex memory({{test::namedKey(type::ANIM, "a-walk_anim"), writeAnimation(walk())}});
    const ResourceIndex& index = *memory.index;

    AnimationLoader loader;
    const std::shared_ptr<const Animation> first = findAnimation(loader, index, "a-walk");
    EXPECT_EQ(*first, walk());
    // Comparing shared pointers compares addresses, so this proves that both spellings lead to one
    // cached object, not to two equal ones.
    EXPECT_EQ(findAnimation(loader, index, "A-WALK_anim"), first);
    EXPECT_EQ(loader.size(), 1u);

    EXPECT_THROW(findAnimation(loader, index, "a-sit"), AnimationNotFound);
    EXPECT_EQ(loader.size(), 1u);
    // A hit does not go back to the package: it is gone now.
    memory.files->remove("mem/scene.package");
    EXPECT_EQ(findAnimation(loader, index, "a-walk"), first);
}

}  // namespace
}  // namespace qvt
