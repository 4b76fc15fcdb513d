/*
 * Tests the primitive that writes the distance between two objects into a temp. Each call runs on
 * a PrimitiveRig thread whose stack object is the target; the start is the thread's own object or
 * one named in the operand.
 */
#include <limits>

#include "primitive_rig.h"

namespace qvt::vm::testing {
namespace {

constexpr uint16_t kGetDistanceTo = 11;
constexpr uint8_t kLiteral = 7;

// Bytes 0 and 1 hold the temp, low byte first. Byte 2 tells whether bytes 3 to 5 name the start
// object, and bit 0x2 of byte 6 asks for hundredths.
test::OperandBytes distance(uint16_t temp, bool hundredths, int16_t me = 0) {
    return operandBytes({static_cast<uint8_t>(temp), static_cast<uint8_t>(temp >> 8),
                         static_cast<uint8_t>(me != 0), kLiteral, static_cast<uint8_t>(me),
                         static_cast<uint8_t>(me >> 8), static_cast<uint8_t>(hundredths ? 0x2 : 0)});
}

TEST(GetDistanceTo, TruncatesLimitsAndCountsLevelsAsTenTiles) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float dx, dy;
        int levels;
        bool hundredths;
        int16_t expected;
    };
    // 2.999 tiles give 299 hundredths, cut and not rounded, and 400 tiles would give 40000, past
    // the int16_t limit. Huge, infinite and NaN distances must be caught before the conversion,
    // which C++ leaves undefined for them.
    const Case cases[] = {
        {2.99f, 0, 0, false, 2},      {2.999f, 0, 0, true, 299},  {3, 4, 0, false, 5},
        {0, 0, 1, true, 1000},        {400, 0, 0, true, 32767},   {1e30f, 0, 0, false, 32767},
        {kInf, 0, 0, false, 32767},   {std::nanf(""), 0, 0, false, 32767},
    };
    for (const Case& c : cases) {
        PrimitiveRig rig;
        Object& me = rig.object();
        Object& target = rig.object();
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
    rig.call(kGetDistanceTo, distance(0, false, other.id));
    // Measured from the operand object at 6 the target at 10 is 4 away; from the thread's object
    // it would be 10.
    EXPECT_EQ(rig.temp(0), 4);
    EXPECT_EQ(errorOf([&] { rig.call(kGetDistanceTo, distance(0, false, 99)); }), "Invalid object id.");
    // Temps run from 0 to 7, so 8 is the first refused.
    EXPECT_EQ(errorOf([&] { rig.call(kGetDistanceTo, distance(8, false)); }), "Get Distance To: temp 8 out of range");
    rig.on(me, 0);
    EXPECT_NE(errorOf([&] { rig.call(kGetDistanceTo, distance(0, false)); }), "(no error)");
}

}  // namespace
}  // namespace qvt::vm::testing
