// Autonomy: Find Best Interaction (opcode 3) scores what the objects of the lot advertise
// against a person's motives, weighed by distance and attenuation, confirms the best with
// its check tree and reports each decision to the VM's decision hook; Gosub Found Action
// (opcode 30) runs the choice as the person's active interaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/records/action_string.h"

namespace qvt {
struct TtabEntry;
}

namespace qvt::vm {

class Object;
class VM;

// Motives every score sums, and those a mask of 0 stands for.
inline constexpr int kScoredMotives[] = {3, 5, 6, 7, 8, 9, 13, 14, 15};
inline constexpr uint16_t kDefaultMotiveMask = 1 << 5 | 1 << 6 | 1 << 7 | 1 << 8 | 1 << 9 | 1 << 13 | 1 << 14 | 1 << 15;
// Scores below this are never ranked; scores this close rank as equal.
inline constexpr float kMinimumScore = 1e-5f;
inline constexpr float kEqualScores = 1e-7f;
inline constexpr uint64_t kRecentFailureTicks = 10000;

// The age group (0-5) of a life-stage value (person data 58).
int ageGroupOf(int16_t lifeStage);
// The TTAB flag bit of an age group.
uint32_t ageGroupBit(int group);
// The entry's advertisements for an age group: missing lists and triples read 0.
Ads advertisements(const TtabEntry& entry, int ageGroup);
// What motive m is advertised at for the person (selector k, base z, weight w).
float advertisedValue(const Object& person, const Ads& ads, int motive);
// The attenuation of an entry: its own value (code 0) or that of its code.
float attenuationOf(const TtabEntry& entry);
// Straight-line distance in x and y plus 10 per level between.
float autonomyDistance(const Object& a, const Object& b);

// Registers 3 and 30.
void installAutonomyPrimitives(VM& vm);

}  // namespace qvt::vm
