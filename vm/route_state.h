// Route state as a saved lot carries it. The routing globals blob is the lot-wide part:
//
//   u32 version (8), u32 planner seed (1 without a current planner), u64 VM tick as two
//   u32, low word first.
//
// The per-object route state blob (routes, locomotion and the routing fields of the main
// thread's frames) belongs to the routing system; until it exists nothing is read back.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qvt::vm {

class VM;
class Object;
struct Thread;

inline constexpr uint32_t kRouteStateVersion = 8;

std::vector<uint8_t> encodeRoutingGlobals(const VM& vm);
// Versions outside 1 to 8 change nothing; the seed goes to the planner (VM::setPlannerSeed),
// the tick only ever rises. A short blob ends the decoding quietly, keeping what was applied.
void decodeRoutingGlobals(VM& vm, std::span<const uint8_t> bytes);

// Reads one object's saved route state back; true when its frame part was applied.
bool decodeRouteState(VM& vm, Object& object, std::span<const uint8_t> bytes);
// For a thread whose object's route was not restored: what the routing system dropped of
// the thread's routing state, counted by the restore.
uint64_t staleRouteStep(VM& vm, Thread& thread);

}  // namespace qvt::vm
