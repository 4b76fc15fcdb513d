/*
 * Turns a Route into bytes and back, one member after another in a fixed order with no tags
 * between them, so a member read at the wrong width or place shifts whatever follows it. Writing
 * has a single form, the newest, and puts no version number into the bytes. Reading depends on
 * state kept per thread: acceptRouteStateVersion sets the version and zeroes the count of replaced
 * floats, and the readRoute calls that follow use both, so the accepting call has to come first.
 * The locomotion step is split into a body and a tail because only the body is present at every
 * version.
 */
#include "vm/routing/route_codec.h"

#include <algorithm>
#include <cmath>

#include "res/byte_writer.h"
#include "vm/routing/loco_curve.h"

namespace qvt::vm {

namespace {

// Counters the follower steps up or down by one: a corrupt save must not start one where
// the next step overflows.
constexpr int32_t kMaxSavedCounter = 1 << 24;

// Both ends are cut: a saved -5 becomes 0, and a value above 16777216 becomes that limit. The read
// has to be signed, since the same bits taken as unsigned would land on the upper limit instead of
// 0.
int32_t readCounter(ByteReader& in) { return std::clamp(in.readI32(), 0, kMaxSavedCounter); }

// The decoder's version is per thread: one blob is read at a time on a thread.
thread_local uint32_t versionRead = kRouteCodecVersion;
thread_local uint32_t floatsTakenAsZero = 0;

// No route of ours holds NaN or an infinity; a damaged one's are taken as 0.
float readFinite(ByteReader& in) {
    // The four bytes are consumed whether or not the value is kept, so a replaced float does not
    // move the reads after it.
    const float value = in.readF32();
    if (std::isfinite(value)) return value;
    ++floatsTakenAsZero;
    return 0;
}

using routing_internal::LocoKind;
using routing_internal::LocoStep;

void putU8(std::vector<uint8_t>& out, uint8_t v) { appendU8(out, v); }
void putI16(std::vector<uint8_t>& out, int16_t v) { appendU16(out, uint16_t(v)); }
// Takes 64 bits so that signed and unsigned 32-bit members both arrive unchanged, then keeps the
// low 32. A -1 is stored as 0xFFFFFFFF and comes back as -1 when it is read as signed.
void putU32(std::vector<uint8_t>& out, int64_t v) { appendU32(out, uint32_t(v)); }
void putF32(std::vector<uint8_t>& out, float v) { appendF32(out, v); }
void putU64(std::vector<uint8_t>& out, uint64_t v) {
    appendU32(out, uint32_t(v));
    appendU32(out, uint32_t(v >> 32));
}
uint64_t getU64(ByteReader& in) {
    // The low half is read in a statement of its own: inside one expression the order of the two
    // reads would be unspecified and the halves could change places. Halves 2 and then 1 give
    // 0x100000002.
    const uint64_t low = in.readU32();
    return low | uint64_t{in.readU32()} << 32;
}
// A nonzero byte counts as set, so a route's flags read through this come back as exactly 0 or 1.
bool getFlag(ByteReader& in) { return in.readU8() != 0; }

// Minimum bytes of one saved element, so that no count sizes more than the blob holds.
constexpr uint64_t kPointBytes = 6 * 4 + 1 + 13 * 2 + 1 + 4 + 1;
// A floor, with the name counted as the single length byte of an empty string: 14 bytes here, 57
// for a point. A field added to an element has to be added to its sum as well.
constexpr uint64_t kClipBytes = 1 + 4 + 1 + 4 + 4;

// Passes the count on with the smallest size of an element, so that it can be judged against the
// bytes left. readOne must consume exactly what the matching write loop puts out for one element,
// or the next element starts in the wrong place.
template <typename T, typename ReadOne>
void readList(ByteReader& in, uint64_t elementBytes, std::vector<T>& out, ReadOne&& readOne) {
    const uint32_t count = in.readU32();
    out = in.readRecords(count, elementBytes, readOne);
}

// The body of the step, read at every version. A new member cannot be slipped in here, because
// older blobs lack its bytes; it needs a group with its own version test, as the tail has.
void writeStep(std::vector<uint8_t>& out, const LocoStep& s) {
    putU8(out, uint8_t(s.kind));
    putU8(out, s.started);
    writeVarString(out, s.animation);
    putU32(out, s.clipSerial);
    putU8(out, s.mirrored);
    putF32(out, s.shortBlend);
    putF32(out, s.stopBlend);
    putF32(out, s.tolerance);
    putU8(out, s.directStep);
    putU32(out, s.tick);
    putU32(out, s.ticks);
    putF32(out, s.lead);
    for (float v : {s.clipDistance, s.stepDistance, s.x, s.y, s.heading, s.clipTurn, s.finalTurn, s.phase, s.startPhase,
                    s.stopX, s.stopY}) {
        putF32(out, v);
    }
    putU32(out, int64_t(s.clips.size()));
    for (const WalkClip& clip : s.clips) {
        writeVarString(out, clip.name);
        putF32(out, clip.weight);
        putU8(out, clip.mirrored);
        putF32(out, clip.rate);
        putF32(out, clip.blendIn);
    }
    // A curve's points follow the three copies of its start among its control points.
    const LocoCurve* curve = s.curve.get();
    putU8(out, curve ? 1 : 0);
    if (curve) {
        const std::vector<LocoPoint>& controls = curve->controlPoints();
        const LocoPoint start = curve->start();
        putF32(out, start.x);
        putF32(out, start.y);
        putU32(out, int64_t(curve->pointCount()));
        // Only the start and the real points go out; readStep hands them to the LocoCurve
        // constructor, which builds the control points again. With 4 points, controls[3] to
        // controls[6] are written.
        for (uint64_t i = 0; i < curve->pointCount(); ++i) {
            putF32(out, controls[3 + i].x);
            putF32(out, controls[3 + i].y);
        }
    }
    putU32(out, int64_t(s.segment & 0xFFFFFFFF));
    putU32(out, int64_t(s.pointsPassed & 0xFFFFFFFF));
    putF32(out, s.segmentDistance);
    putU8(out, s.curveActive);
    putU8(out, s.halting);
    putU8(out, s.extraFlag);
    putI16(out, s.haltFor);
}

void writeStepTail(std::vector<uint8_t>& out, const LocoStep& s) {
    putU8(out, s.stopMirror);
    putU8(out, s.startIntoStop);
    putF32(out, s.blendTime);
    putF32(out, s.haltSlack);
    putU8(out, s.haltMirror);
    putU8(out, s.blendMoving);
    putF32(out, s.haltDistance);
    putU32(out, s.ticksSinceStart);
    putF32(out, s.remainingAtStart);
}

// Mirrors writeStep member for member. When the curve flag is 0, s.curve is left untouched, which
// relies on readRoute passing the step of a newly made Route.
void readStep(ByteReader& in, LocoStep& s) {
    s.kind = LocoKind(in.readU8());
    s.started = in.readU8();
    s.animation = in.readVarString();
    s.clipSerial = in.readI32();
    s.mirrored = in.readU8();
    s.shortBlend = readFinite(in);
    s.stopBlend = readFinite(in);
    s.tolerance = readFinite(in);
    s.directStep = in.readU8();
    s.tick = in.readI32();
    s.ticks = in.readI32();
    s.lead = readFinite(in);
    for (float* v : {&s.clipDistance, &s.stepDistance, &s.x, &s.y, &s.heading, &s.clipTurn, &s.finalTurn, &s.phase,
                     &s.startPhase, &s.stopX, &s.stopY}) {
        *v = readFinite(in);
    }
    readList(in, kClipBytes, s.clips, [](ByteReader& r) {
        WalkClip clip;
        clip.name = r.readVarString();
        clip.weight = readFinite(r);
        clip.mirrored = r.readU8();
        clip.rate = readFinite(r);
        clip.blendIn = readFinite(r);
        return clip;
    });
    if (getFlag(in)) {
        const float x = readFinite(in), y = readFinite(in);
        std::vector<LocoPoint> points;
        readList(in, 8, points, [](ByteReader& r) {
            const float px = readFinite(r);
            return LocoPoint{px, readFinite(r)};
        });
        s.curve = std::make_shared<const LocoCurve>(x, y, points);
    }
    s.segment = in.readU32();
    s.pointsPassed = in.readU32();
    s.segmentDistance = readFinite(in);
    s.curveActive = in.readU8();
    s.halting = in.readU8();
    s.extraFlag = in.readU8();
    s.haltFor = in.readI16();
}

void readStepTail(ByteReader& in, LocoStep& s) {
    s.stopMirror = in.readU8();
    s.startIntoStop = in.readU8();
    s.blendTime = readFinite(in);
    s.haltSlack = readFinite(in);
    s.haltMirror = in.readU8();
    s.blendMoving = in.readU8();
    s.haltDistance = readFinite(in);
    s.ticksSinceStart = in.readI32();
    s.remainingAtStart = readFinite(in);
}

}  // namespace

// A refused version changes nothing: the version accepted before and its float count still stand.
bool acceptRouteStateVersion(uint32_t version) {
    if (version < 1 || version > kRouteCodecVersion) return false;
    versionRead = version;
    floatsTakenAsZero = 0;
    return true;
}

uint32_t routeFloatsTakenAsZero() { return floatsTakenAsZero; }

uint32_t routeStateVersionRead() { return versionRead; }

// Of the route's owner, only the frame index given by the caller is written; ownerDepth, ownerTree
// and ownerInstruction do not go into the bytes.
void writeRoute(std::vector<uint8_t>& out, const Route& r, uint32_t ownerFrameIndex) {
    putU32(out, ownerFrameIndex);
    putU32(out, int64_t(r.steps.size()));
    for (const RouteStep& p : r.steps) {
        putF32(out, p.x);
        putF32(out, p.y);
        putU32(out, p.level);
        putU32(out, p.phaseCount);
        putF32(out, p.phaseSpeed);
        putU32(out, p.facing);
        writeVarString(out, p.animation);
        putI16(out, p.portalFrom);
        putI16(out, p.portalObject);
        putI16(out, p.portalTreeOwner);
        for (int16_t arg : p.portalArgs) putI16(out, arg);
        putU8(out, p.inPortal);
        putU32(out, p.phaseArg1);
        putU8(out, 0);
    }
    putU32(out, r.goalLevel);
    putU32(out, r.targetFacing);
    putI16(out, r.target);
    putU32(out, int64_t(r.goalPoints.size()));
    for (const RouteGoalPoint& g : r.goalPoints) {
        putF32(out, g.x);
        putF32(out, g.y);
        putF32(out, g.score);
    }
    putU32(out, int64_t(r.goalFacings.size()));
    for (int32_t v : r.goalFacings) putU32(out, v);
    for (const std::vector<int16_t>* list : {&r.goalListA, &r.ignoreIds}) {
        putU32(out, int64_t(list->size()));
        for (int16_t v : *list) putI16(out, v);
    }
    putU32(out, r.blockCount);
    putU32(out, r.checkMode);
    putF32(out, r.suspendedX);
    putF32(out, r.suspendedY);
    putU8(out, r.moving);
    putU8(out, r.feedback);
    putI16(out, r.blocker);
    for (uint8_t flag : {r.makingWay, r.madeWay, r.replanAfterAnimation, r.replanAfterBlocked}) putU8(out, flag);
    putI16(out, r.lastBlocker);
    putU32(out, r.waitCounter);
    putU8(out, r.resumed);
    putU32(out, r.checkState);
    putU64(out, r.checkStamp);
    writeVarString(out, r.animation);
    putU32(out, r.phaseCount);
    putF32(out, r.phaseSpeed);
    putU32(out, r.phaseLeft);
    putU32(out, r.phaseArg1);
    putU8(out, r.turnDone);
    putU8(out, r.holding);
    writeStep(out, r.loco);
    writeStepTail(out, r.loco);
    putI16(out, r.wayFor);
    putU32(out, r.planStamp);
    putU32(out, r.checkPlanStamp);
    putU32(out, r.checkLevel);
    putF32(out, r.checkTime);
    putU32(out, r.suspendedLevel);
    putU8(out, r.arrived);
    putI16(out, r.askedBlocker);
    putI16(out, r.askedRequest);
    putU32(out, int64_t(r.obstaclePositions.size()));
    for (const ObstaclePosition& o : r.obstaclePositions) {
        putI16(out, o.id);
        putF32(out, o.x);
        putF32(out, o.y);
    }
    putU8(out, r.portalActive);
}

// The groups that depend on the version are mostly at the end, but lastBlocker sits in the middle:
// in a version 1 blob, waitCounter follows directly on the four flags. The returned route has no
// ownerDepth, ownerTree or ownerInstruction set, so the caller has to fill them in with the help
// of ownerFrameIndex before the follower can match the route to its frame.
Route readRoute(ByteReader& in, uint32_t& ownerFrameIndex) {
    const uint32_t version = versionRead;
    Route r;
    ownerFrameIndex = in.readU32();
    readList(in, kPointBytes, r.steps, [](ByteReader& i) {
        RouteStep p;
        p.x = readFinite(i);
        p.y = readFinite(i);
        p.level = i.readI32();
        p.phaseCount = i.readI32();
        p.phaseSpeed = readFinite(i);
        p.facing = i.readI32();
        p.animation = i.readVarString();
        p.portalFrom = i.readI16();
        p.portalObject = i.readI16();
        p.portalTreeOwner = i.readI16();
        for (int16_t& arg : p.portalArgs) arg = i.readI16();
        p.inPortal = getFlag(i);
        p.phaseArg1 = i.readI32();
        // The reserved byte is read and dropped; without this read, each following point would
        // start one byte too early.
        i.readU8();
        return p;
    });
    r.goalLevel = in.readI32();
    r.targetFacing = in.readI32();
    r.target = in.readI16();
    readList(in, 12, r.goalPoints, [](ByteReader& i) {
        RouteGoalPoint g;
        g.x = readFinite(i);
        g.y = readFinite(i);
        g.score = readFinite(i);
        return g;
    });
    readList(in, 4, r.goalFacings, [](ByteReader& i) { return i.readI32(); });
    readList(in, 2, r.goalListA, [](ByteReader& i) { return i.readI16(); });
    readList(in, 2, r.ignoreIds, [](ByteReader& i) { return i.readI16(); });
    r.blockCount = readCounter(in);
    r.checkMode = in.readI32();
    r.suspendedX = readFinite(in);
    r.suspendedY = readFinite(in);
    r.moving = getFlag(in);
    r.feedback = getFlag(in);
    r.blocker = in.readI16();
    for (uint8_t* flag : {&r.makingWay, &r.madeWay, &r.replanAfterAnimation, &r.replanAfterBlocked}) *flag = getFlag(in);
    if (version >= 2) r.lastBlocker = in.readI16();
    r.waitCounter = readCounter(in);
    r.resumed = getFlag(in);
    r.checkState = in.readI32();
    r.checkStamp = getU64(in);
    r.animation = in.readVarString();
    r.phaseCount = readCounter(in);
    r.phaseSpeed = readFinite(in);
    r.phaseLeft = readCounter(in);
    r.phaseArg1 = in.readI32();
    r.turnDone = getFlag(in);
    r.holding = getFlag(in);
    readStep(in, r.loco);
    // The tests form a ladder in the order of writing: a version 4 blob supplies the tail and
    // wayFor and then ends, while the members from planStamp on keep their defaults. A new group
    // goes behind the last one with a higher version number.
    if (version >= 3) readStepTail(in, r.loco);
    if (version >= 4) r.wayFor = in.readI16();
    if (version >= 5) {
        r.planStamp = in.readI32();
        r.checkPlanStamp = in.readI32();
        r.checkLevel = in.readI32();
        r.checkTime = readFinite(in);
        r.suspendedLevel = in.readI32();
        r.arrived = in.readU8();
    }
    if (version >= 6) {
        r.askedBlocker = in.readI16();
        r.askedRequest = in.readI16();
    }
    if (version >= 7) {
        readList(in, 10, r.obstaclePositions, [](ByteReader& i) {
            ObstaclePosition o;
            o.id = i.readI16();
            o.x = readFinite(i);
            o.y = readFinite(i);
            return o;
        });
    }
    if (version >= 8) r.portalActive = getFlag(in);
    return r;
}

}  // namespace qvt::vm
