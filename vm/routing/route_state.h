// Route state as a saved lot carries it. The routing globals blob is the lot-wide part:
//
//   u32 version (8), u32 planner seed (1 without a current planner), u64 VM tick as two
//   u32, low word first.
//
// The per-object blob (version 8): a sections byte (bit 0 frames, bit 1 slot); the frames
// section: the main thread's frame count, per frame (bottom first) tree id, node index
// (i16), routing flags and stage (u8), routeResult and routeSlot (i16); the route-ahead
// marker's id (i16); route present (u8) and the route (route_codec.h); the slot section:
// the two pending-use flags (u8), slot override present (u8) and its type (i16) and members
// 1, 2, 3, 16, 7, 20, 21, 22, 23, 14 and 4 (u32).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qvt::vm {

class VM;
class Object;
struct Thread;
struct Frame;

inline constexpr uint32_t kRouteStateVersion = 8;

std::vector<uint8_t> encodeRoutingGlobals(const VM& vm);
// Versions outside 1 to 8 change nothing; the seed goes to the planner (VM::setPlannerSeed),
// the tick only ever rises. A short blob ends the decoding quietly, keeping what was applied.
void decodeRoutingGlobals(VM& vm, std::span<const uint8_t> bytes);

// One object's route state: the routing fields of its main thread's frames, its route-ahead
// marker, its route while the frame that owns it still runs that node, its pending-use
// flags and its slot override. None when there is nothing to keep.
std::optional<std::vector<uint8_t>> encodeRouteState(VM& vm, const Object& object);
// Reads one object's saved route state back; true when its frame part was applied. The
// slot part applies even when the frames no longer match.
bool decodeRouteState(VM& vm, Object& object, std::span<const uint8_t> bytes);

// The frame's routing booleans as saved: bit 0 feedbackCalled, 1 routeRestart, 2
// routeSubTree.
uint8_t frameRoutingFlags(const Frame& frame);
bool frameHasRoutingState(const Frame& frame);

}  // namespace qvt::vm
