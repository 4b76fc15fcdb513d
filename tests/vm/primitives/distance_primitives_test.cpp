/*
 * Tests the primitives that measure space between objects: distance, direction, line of sight, and
 * the generic call that looks at the tile in front. Each test places objects by hand, runs the
 * primitive through the rig with packed operands, and reads the answer from a temp and from the
 * exit taken. The sight and tile tests begin without a walk map and then add walls step by step,
 * so each expectation there depends on the map and positions built up so far.
 */
#include <limits>

#include "tests/vm/primitive_rig.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kGetDistanceTo = 11, kGetDirectionTo = 12, kRayTrace = 120, kGenericCall = 1;
constexpr uint8_t kLiteral = 7;

test::OperandBytes distance(uint16_t temp, bool hundredths, int16_t me = 0) {
    // Bytes 0 and 1 are the temp that receives the result. Byte 2 tells whether the object in
    // bytes 3 to 5 replaces the thread's own, and bit 0x2 of byte 6 asks for hundredths of a tile.
    // An id of 0 therefore means "measure from the thread's object".
    return operandBytes({static_cast<uint8_t>(temp), static_cast<uint8_t>(temp >> 8), static_cast<uint8_t>(me != 0),
                         kLiteral, static_cast<uint8_t>(me), static_cast<uint8_t>(me >> 8),
                         static_cast<uint8_t>(hundredths ? 0x2 : 0)});
}

TEST(GetDistanceTo, TruncatesLimitsAndCountsLevelsAsTenTiles) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float dx, dy;
        int levels;
        bool hundredths;
        int16_t expected;
        int myLevel = 0;
    };
    // Results are cut, not rounded: 2.99 gives 2, and 2.999 in hundredths gives 299. One level
    // counts as ten tiles, so 1000 hundredths. 400 tiles would be 40000 hundredths, more than an
    // int16_t holds, and stop at 32767; infinity and NaN end there too.
    const Case cases[] = {
        {2.99f, 0, 0, false, 2},    {2.999f, 0, 0, true, 299},
        {3, 4, 0, false, 5},        {0, 0, 1, true, 1000},
        {400, 0, 0, true, 32767},   {1e30f, 0, 0, false, 32767},
        {kInf, 0, 0, false, 32767}, {std::nanf(""), 0, 0, false, 32767},
        // Levels of a damaged save: any two are far apart, none wraps around.
        {0, 0, INT32_MAX, false, 32767, INT32_MIN}, {0, 0, INT32_MIN, false, 32767, 1},
    };
    for (const Case& c : cases) {
        PrimitiveRig rig;
        Object& me = rig.object();
        Object& target = rig.object();
        me.level = c.myLevel;
        target.x = c.dx;
        target.y = c.dy;
        target.level = c.levels;
        rig.on(me, target.id);
        EXPECT_EQ(rig.call(kGetDistanceTo, distance(3, c.hundredths)), Exit::True);
        EXPECT_EQ(rig.temp(3), c.expected) << c.dx << " " << c.levels;
    }
}

TEST(GetDistanceTo, FromAnOperandObjectAndErrors) {
    PrimitiveRig rig;
    Object& me = rig.object();
    Object& other = rig.object();
    Object& target = rig.object();
    other.x = 6;
    target.x = 10;
    rig.on(me, target.id);
    // Measured from the operand's object at x 6 to the target at x 10, which gives 4; the thread's
    // own object plays no part.
    rig.call(kGetDistanceTo, distance(0, false, other.id));
    EXPECT_EQ(rig.temp(0), 4);
    EXPECT_EQ(errorOf([&] { rig.call(kGetDistanceTo, distance(0, false, 99)); }), "Invalid object id.");
    EXPECT_EQ(errorOf([&] { rig.call(kGetDistanceTo, distance(8, false)); }), "Get Distance To: temp 8 out of range");
    rig.on(me, 0);
    // Without a stack object some error must come. The test leaves its text open and just excludes
    // the answer errorOf gives when nothing was thrown.
    EXPECT_NE(errorOf([&] { rig.call(kGetDistanceTo, distance(0, false)); }), "(no error)");
}

// Get Direction To into temp 2, from the thread's object or from `me`.
test::OperandBytes direction(bool degrees, int16_t me = 0) {
    // Byte 0 is the index and byte 2 the scope of the result, temp 2. Byte 4 tells whether the
    // object in bytes 5 to 7 replaces the thread's own, and bit 0x2 of byte 8 asks for degrees.
    return operandBytes({2, 0, 8, 0, static_cast<uint8_t>(me != 0), kLiteral, static_cast<uint8_t>(me),
                         static_cast<uint8_t>(me >> 8), static_cast<uint8_t>(degrees ? 0x2 : 0)});
}

TEST(GetDirectionTo, DegreesAndEightDirections) {
    struct Case {
        float dx, dy;
        bool degrees;
        int16_t expected;
    };
    // Angles start at 0 toward -x and pass 90 toward +y, 180 toward +x and 270 toward -y. The
    // eight directions are steps of 45 degrees: (1, 1) lies at 135, so 3. The offset (-1, -0.001)
    // lies at about 359.94 and must come out as 0, not as 360 or 359. Objects in the same place
    // give 0.
    const Case cases[] = {
        {1, 0, true, 180}, {-1, 0, true, 0},       {0, 1, true, 90}, {0, -1, true, 270},
        {0, 0, true, 0},   {-1, -0.001f, true, 0}, {1, 0, false, 4}, {-1, 0, false, 0},
        {0, 1, false, 2},  {1, 1, false, 3},       {0, 0, false, 0},
    };
    for (const Case& c : cases) {
        PrimitiveRig rig;
        Object& me = rig.object();
        Object& target = rig.object();
        me.x = me.y = 5;
        target.x = 5 + c.dx;
        target.y = 5 + c.dy;
        target.level = 3;  // levels do not count
        rig.on(me, target.id);
        EXPECT_EQ(rig.call(kGetDirectionTo, direction(c.degrees)), Exit::True);
        EXPECT_EQ(rig.temp(2), c.expected) << c.dx << " " << c.dy << " " << c.degrees;
    }
    PrimitiveRig rig;
    Object& me = rig.object();
    Object& other = rig.object();
    Object& target = rig.object();
    other.x = 10;
    rig.on(me, target.id);
    rig.call(kGetDirectionTo, direction(true, other.id));
    EXPECT_EQ(rig.temp(2), 0);
    EXPECT_EQ(errorOf([&] { rig.call(kGetDirectionTo, direction(true, 99)); }), "Invalid object id.");
}

// RayTrace in the mode from `source` to `target` (literal ids).
test::OperandBytes ray(uint8_t mode, int16_t source, int16_t target) {
    // Byte 0 is the mode, bytes 1 to 3 the source and bytes 8 to 10 the target, each as scope, low
    // and high byte.
    return operandBytes({mode, kLiteral, static_cast<uint8_t>(source), static_cast<uint8_t>(source >> 8), 0, 0, 0, 0,
                         kLiteral, static_cast<uint8_t>(target), static_cast<uint8_t>(target >> 8)});
}

struct RayTraceTest : ::testing::Test {
    PrimitiveRig rig;
    Object& a = rig.object();
    Object& b = rig.object();
    // Both objects stand on level 1 at y 1.5, so the line between them runs along x from 1.5 to
    // 4.5.
    void SetUp() override {
        a.x = a.y = 1.5f;
        b.x = 4.5f;
        b.y = 1.5f;
        a.level = b.level = 1;
        rig.on(a);
    }
    Exit trace(uint8_t mode = 0) { return rig.call(kRayTrace, ray(mode, a.id, b.id)); }
};

TEST_F(RayTraceTest, AClearLineOnOneLevel) {
    EXPECT_EQ(trace(), Exit::True);  // no walk map: clear
    EXPECT_EQ(rig.temp(0), b.id);
    rig.vm().walkMap.emplace(8, 8, 1, 1);
    EXPECT_EQ(trace(), Exit::True);
    // The wall runs along x 3 from y 0 to y 8 and so cuts the line between the objects. A blocked
    // trace writes -1 to temp 0, where a clear one writes the target's id.
    rig.vm().walkMap->addWall(1, 3, 0, 3, 8, false);
    EXPECT_EQ(trace(), Exit::False);
    EXPECT_EQ(rig.temp(0), -1);
    // Out of the world (held in a container): the line counts as clear.
    b.x = b.y = -1;
    b.data[data::Container] = a.id;
    EXPECT_EQ(trace(), Exit::True);
    EXPECT_EQ(rig.temp(0), b.id);
    // Different levels never see each other.
    b.level = 2;
    // The target is still out of the world here, which alone would count as clear, so the
    // difference in level has to win.
    EXPECT_EQ(trace(), Exit::False);
    EXPECT_EQ(rig.temp(0), -1);
}

// Modes 1 and 2 give fixed answers on the same open line: mode 1 exits True and overwrites the 9
// in temp 0 with 0, mode 2 exits False. A missing source is an error even in mode 1, while mode 2
// accepts a target that does not exist.
TEST_F(RayTraceTest, ModesAndMissingObjects) {
    rig.temp(0) = 9;
    EXPECT_EQ(trace(1), Exit::True);
    EXPECT_EQ(rig.temp(0), 0);
    EXPECT_EQ(trace(2), Exit::False);
    EXPECT_EQ(errorOf([&] { rig.call(kRayTrace, ray(1, 99, b.id)); }), VMError(23, "RayTrace: source object").what());
    EXPECT_EQ(errorOf([&] { rig.call(kRayTrace, ray(0, a.id, 99)); }), VMError(23, "RayTrace: target object").what());
    EXPECT_EQ(rig.call(kRayTrace, ray(2, a.id, 99)), Exit::False);
}

TEST(GenericCallTiles, TheTileInFrontIsBlockedByAWallOrADiagonal) {
    PrimitiveRig rig;
    Object& me = rig.person();
    Object& chair = rig.object();
    me.x = me.y = 2.5f;
    me.level = chair.level = 1;
    chair.x = 3.5f;
    chair.y = 2.5f;
    rig.on(me);
    // Temp 0 carries the direction in and temp 1 the blocking tile's object out. Presetting temp 1
    // to 77 shows whether the call wrote to it.
    auto call = [&](int16_t dir) {
        rig.temp(0) = dir;
        rig.temp(1) = 77;
        return rig.call(kGenericCall, operandBytes({52}));
    };
    EXPECT_EQ(call(4), Exit::False);  // no walk map
    rig.vm().walkMap.emplace(6, 6, 1, 1);
    EXPECT_EQ(call(4), Exit::False);  // open
    EXPECT_EQ(rig.temp(1), 77);
    // The person stands in tile (2, 2) and direction 4 leads to tile (3, 2), where the chair is.
    // The chair by itself did not block; the wall along x 3 between the two tiles does, and the
    // call then reports the chair.
    rig.vm().walkMap->addWall(1, 3, 0, 3, 6, false);
    EXPECT_EQ(call(4), Exit::True);
    EXPECT_EQ(rig.temp(1), chair.id);
    EXPECT_EQ(call(12), Exit::True);                  // directions wrap: 12 is 4
    rig.vm().walkMap->addWall(1, 1, 3, 2, 4, false);  // a diagonal across the tile at (-1, 1)
    EXPECT_EQ(call(1), Exit::True);
    // Direction 1 leads to tile (1, 3), which the diagonal from (1, 3) to (2, 4) crosses. Nothing
    // stands there, so the tile is blocked with object 0.
    EXPECT_EQ(rig.temp(1), 0);
    me.x = 5.5f;
    // From x 5.5 the next tile would be column 6 of a map six tiles wide. Such a tile does not
    // count as blocked.
    EXPECT_EQ(call(4), Exit::False);  // beyond the map's edge
    me.x = -1;
    EXPECT_EQ(call(0), Exit::False);
}

}  // namespace
}  // namespace qvt::vm::testing
