// The saved form of a route (little-endian; strings are varint strings). The groups in
// order, each read only from the version that added it; the route's members are written in
// their declaration order where their widths match the slots:
//
//   1  owner frame index (u32, 0-based)
//   2  point count (u32), then each point: x, y (f32), level, phaseCount, phaseSpeed (raw
//      bits), facing (u32 each), animation, portalFrom, portalObject, portalTreeOwner,
//      portalArgs[10] (i16 each), inPortal (u8), phaseArg1 (u32), a reserved byte (0)
//   3  goalLevel, targetFacing (u32), target (i16)
//   4  goal count (u32), then each goal: x, y, score (f32)
//   5  goalFacings: count (u32), u32 values
//   6  goalListA: count (u32), i16 values
//   7  ignoreIds: count (u32), i16 values (goalListB, the list between them, is not kept)
//   8  blockCount, checkMode (u32), suspendedX, suspendedY (f32)
//   9  moving, feedback (u8), blocker (i16), makingWay, madeWay, replanAfterAnimation,
//      replanAfterBlocked (u8)
//  10  lastBlocker (i16)                                                      version 2
//  11  waitCounter (u32), resumed (u8), checkState (u32), checkStamp (u64 as two u32)
//  12  animation, phaseCount, phaseSpeed (raw bits), phaseLeft, phaseArg1 (u32),
//      turnDone, holding (u8)
//  13  the locomotion step: kind, started (u8), animation, clipSerial (u32), mirrored (u8),
//      shortBlend, stopBlend, tolerance (f32), directStep (u8), tick, ticks (u32), lead,
//      clipDistance, stepDistance, x, y, heading, clipTurn, finalTurn, phase, startPhase,
//      stopX, stopY (f32)
//  14  the step's clips: count (u32), then name, weight (f32), mirrored (u8), rate, blendIn
//      (f32)
//  15  curve present (u8); then start x, y (f32), point count (u32), the points (x, y f32)
//  16  segment, pointsPassed (low 32 bits each), segmentDistance (f32), curveActive,
//      halting, extraFlag (u8), haltFor (i16)
//  17  stopMirror, startIntoStop (u8), blendTime, haltSlack (f32), haltMirror,
//      blendMoving (u8), haltDistance (f32), ticksSinceStart (u32), remainingAtStart (f32)
//                                                                             version 3
//  18  wayFor (i16)                                                           version 4
//  19  planStamp, checkPlanStamp, checkLevel (u32), checkTime (f32), suspendedLevel (u32),
//      arrived (u8)                                                           version 5
//  20  askedBlocker, askedRequest (i16)                                       version 6
//  21  obstaclePositions: count (u32), then id (i16), x (f32), y (raw bits)   version 7
//  22  portalActive (u8)                                                      version 8
//
// Not kept: goalListB, reachedA, reachedB, slotNumber (person data 37 carries it),
// mayWait, checkRoom, phaseArg2 and the points' phaseArg2; the owner frame's tree and node
// come from the thread the route is restored into.
#pragma once

#include <cstdint>
#include <vector>

#include "res/byte_reader.h"
#include "vm/records/route.h"

namespace qvt::vm {

inline constexpr uint32_t kRouteCodecVersion = 8;

// Remembers the version for the reading that follows; true for 1 to 8.
bool acceptRouteStateVersion(uint32_t version);
// The version that acceptRouteStateVersion last accepted.
uint32_t routeStateVersionRead();
// How many floats the reads since then took as 0 for being NaN or infinite.
uint32_t routeFloatsTakenAsZero();

void writeRoute(std::vector<uint8_t>& out, const Route& route, uint32_t ownerFrameIndex);
// Reads at the remembered version: the members of later groups keep their defaults; a
// float that is not finite is taken as 0. FormatError on a short or malformed route.
Route readRoute(ByteReader& reader, uint32_t& ownerFrameIndex);

}  // namespace qvt::vm
