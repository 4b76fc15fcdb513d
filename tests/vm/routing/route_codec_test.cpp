/*
 * Checks the byte form of a route by writing one with writeRoute, reading it back with readRoute
 * and comparing members and re-encoded bytes. The version to read is not part of these bytes:
 * acceptRouteStateVersion sets it beforehand, and it stays set between tests, so a test that reads
 * a route sets it first. Other tests cut, overfill or corrupt the bytes and expect counters held
 * in range, defaults for what an older version lacks, or a FormatError.
 */
#include "vm/routing/route_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "res/byte_writer.h"
#include "tests/support/error_text.h"
#include "vm/routing/loco_curve.h"

namespace qvt::vm {
namespace {

using routing_internal::LocoKind;

// A route with every saved member away from its default.
Route walkingRoute() {
    Route r;
    RouteStep a;
    a.x = 2.5f;
    a.y = 3.25f;
    a.level = 1;
    a.facing = 3;
    // The second step starts as a copy, so both share y, level and facing; the portal and
    // animation members are set on this one alone, which is why the round trip compares steps[1].
    RouteStep b = a;
    b.x = 4.5f;
    b.phaseCount = 12;
    b.phaseSpeed = 0.5f;
    b.animation = "a-stairs-up";
    b.portalFrom = 7;
    b.portalObject = 8;
    b.portalTreeOwner = 9;
    b.portalArgs = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    b.inPortal = 1;
    b.phaseArg1 = 44;
    r.steps = {a, b};
    r.goalLevel = 2;
    r.targetFacing = 6;
    r.target = 31;
    r.goalPoints = {{5.5f, 6.5f, 0.25f}};
    r.goalFacings = {6};
    r.goalListA = {3};
    r.ignoreIds = {12, 31};
    r.blockCount = 2;
    r.checkMode = 1;
    r.suspendedX = 1.5f;
    r.suspendedY = 1.75f;
    r.moving = 1;
    r.feedback = 0;
    r.blocker = 14;
    r.makingWay = 1;
    r.replanAfterBlocked = 1;
    r.lastBlocker = 14;
    r.waitCounter = 5;
    r.resumed = 1;
    r.checkState = 2;
    // Wider than 32 bits, so a reader that kept only the low half would write different bytes
    // back.
    r.checkStamp = 0x1234567890ull;
    r.animation = "a-walk";
    r.phaseCount = 3;
    r.phaseSpeed = 0.25f;
    r.phaseLeft = 2;
    r.phaseArg1 = 9;
    r.turnDone = 1;
    r.holding = 1;
    r.wayFor = 15;
    r.planStamp = 4;
    r.checkPlanStamp = 3;
    r.checkLevel = 1;
    r.checkTime = 2.5f;
    r.suspendedLevel = 1;
    r.arrived = 1;
    r.askedBlocker = 16;
    r.askedRequest = 17;
    r.obstaclePositions = {{20, 1.5f, 2.5f}};
    r.portalActive = 1;
    routing_internal::LocoStep& s = r.loco;
    s.kind = LocoKind::Walk;
    s.started = 1;
    s.animation = "a-walk-alt0";
    s.clipSerial = 3;
    s.shortBlend = 0.25f;
    s.tick = 4;
    s.ticks = 9;
    s.lead = -1;
    s.x = 2.25f;
    s.phase = 0.75f;
    s.stopY = 9;
    s.clips = {{"a-walk-alt0", 0.75f, 0, 1.25f, -1}, {"a-walk-alt0Blend", 0.25f, 1, 1, 0.2f}};
    const std::vector<LocoPoint> points{{2.5f, 3.25f}};
    s.curve = std::make_shared<const LocoCurve>(1.5f, 1.5f, points);
    s.segment = 1;
    s.pointsPassed = 0;
    s.segmentDistance = 0.125f;
    s.curveActive = 1;
    s.haltFor = 14;
    s.stopMirror = 1;
    s.blendTime = 0.1f;
    s.haltDistance = 0.5f;
    s.ticksSinceStart = 11;
    s.remainingAtStart = 3.5f;
    return r;
}

// The owner goes in beside the route and comes back through readRoute's second argument, not as a
// member of the route.
std::vector<uint8_t> encoded(const Route& route, uint32_t owner) {
    std::vector<uint8_t> out;
    writeRoute(out, route, owner);
    return out;
}

TEST(RouteCodec, RoundTripKeepsEverySavedMember) {
    const Route route = walkingRoute();
    const std::vector<uint8_t> bytes = encoded(route, 2);
    ASSERT_TRUE(acceptRouteStateVersion(8));
    ByteReader reader(bytes);
    uint32_t owner = 0;
    const Route back = readRoute(reader, owner);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(owner, 2u);
    RouteStep expected = route.steps[1];
    EXPECT_EQ(back.steps[1], expected);
    EXPECT_EQ(back.obstaclePositions.size(), 1u);
    EXPECT_EQ(back.askedRequest, 17);
    EXPECT_EQ(back.portalActive, 1);
    ASSERT_TRUE(back.loco.curve);
    // The curve is held by pointer and rebuilt on reading, so the control points are compared, not
    // the pointers.
    EXPECT_EQ(back.loco.curve->controlPoints(), route.loco.curve->controlPoints());
    EXPECT_EQ(back.loco.clips.size(), 2u);
    EXPECT_EQ(back.loco.clips[1].name, "a-walk-alt0Blend");
    // What is read back writes the same bytes.
    EXPECT_EQ(encoded(back, owner), bytes);
}

TEST(RouteCodec, CountersFromASaveStayWhereTheFollowerCanStepThem) {
    Route route = walkingRoute();
    // One more step up from INT32_MAX would overflow; the reader caps both counters at 1 << 24,
    // which is 16777216, and lifts negative phase counts to 0.
    route.blockCount = INT32_MAX;
    route.waitCounter = INT32_MAX;
    route.phaseCount = -5;
    route.phaseLeft = INT32_MIN;
    const std::vector<uint8_t> bytes = encoded(route, 0);
    acceptRouteStateVersion(8);
    ByteReader reader(bytes);
    uint32_t owner = 0;
    const Route back = readRoute(reader, owner);
    EXPECT_EQ(back.blockCount, 1 << 24);
    EXPECT_EQ(back.waitCounter, 1 << 24);
    EXPECT_EQ(back.phaseCount, 0);
    EXPECT_EQ(back.phaseLeft, 0);
}

TEST(RouteCodec, OlderVersionsLeaveLaterGroupsAtTheirDefaults) {
    Route route = walkingRoute();
    // A version 5 route: the same bytes without groups 20 to 22.
    std::vector<uint8_t> bytes = encoded(route, 0);
    // 19 bytes: askedBlocker and askedRequest at 2 each, a 4-byte count, one obstacle of 10 (id,
    // x, y) and portalActive at 1. A second obstacle in walkingRoute would add 10 to this sum.
    const size_t tail = 2 + 2 + 4 + (2 + 4 + 4) + 1;
    bytes.resize(bytes.size() - tail);
    // Version 5 makes the reader stop before group 20; at version 8 it would run past the
    // shortened end.
    ASSERT_TRUE(acceptRouteStateVersion(5));
    ByteReader reader(bytes);
    uint32_t owner = 0;
    const Route back = readRoute(reader, owner);
    EXPECT_TRUE(reader.atEnd());
    // Saved ahead of the cut groups, so it must still come through.
    EXPECT_EQ(back.arrived, 1);
    EXPECT_EQ(back.askedBlocker, 0);
    EXPECT_EQ(back.askedRequest, 0);
    EXPECT_TRUE(back.obstaclePositions.empty());
    EXPECT_EQ(back.portalActive, 0);
    // The accepted version outlives the test, so the newest one is put back.
    acceptRouteStateVersion(8);
}

// Versions 1 to 8 are accepted, and routeStateVersionRead gives the one accepted last.
TEST(RouteCodec, Versions) {
    EXPECT_FALSE(acceptRouteStateVersion(0));
    EXPECT_FALSE(acceptRouteStateVersion(9));
    EXPECT_TRUE(acceptRouteStateVersion(1));
    EXPECT_EQ(routeStateVersionRead(), 1u);
    EXPECT_TRUE(acceptRouteStateVersion(8));
}

TEST(RouteCodec, ShortAndOversizedBlobsThrow) {
    const std::vector<uint8_t> bytes = encoded(walkingRoute(), 0);
    acceptRouteStateVersion(8);
    // The cuts leave nothing at all, three of the owner's four bytes, two places further in, and a
    // route that lacks only its last byte.
    for (size_t cut : {size_t(0), size_t(3), size_t(40), bytes.size() / 2, bytes.size() - 1}) {
        std::vector<uint8_t> shortBlob(bytes.begin(), bytes.begin() + long(cut));
        ByteReader reader(shortBlob);
        uint32_t owner = 0;
        EXPECT_THROW(readRoute(reader, owner), FormatError) << cut;
    }
    // A count far past the bytes is refused before anything is allocated for it.
    std::vector<uint8_t> huge;
    // Owner 0, then a step count of 4294967280 with no bytes behind it.
    appendU32(huge, 0);
    appendU32(huge, 0xFFFFFFF0u);
    ByteReader reader(huge);
    uint32_t owner = 0;
    EXPECT_THROW(readRoute(reader, owner), FormatError);
    // A string length of more than five bytes.
    std::vector<uint8_t> badString;
    appendU32(badString, 0);
    appendU32(badString, 1);
    // Zeros for the step's members ahead of its first string. Each 0x80 then says that another
    // length byte follows, and the 64 bytes after them keep the reader from running out of input
    // before it can refuse the length.
    badString.resize(badString.size() + 24);
    badString.insert(badString.end(), 6, 0x80);
    badString.resize(badString.size() + 64);
    ByteReader bad(badString);
    EXPECT_EQ(test::errorText([&] { readRoute(bad, owner); }), "bad string length");
}

}  // namespace
}  // namespace qvt::vm
