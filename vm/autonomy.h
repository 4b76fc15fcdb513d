// Autonomy: Find Best Interaction scores what the objects of the lot advertise against a
// person's motives and confirms the best with its check tree; Gosub Found Action runs it.
#pragma once

#include <cstdint>

namespace qvt::vm {

// The age group (0-5) of a life-stage value (person data 58).
int ageGroupOf(int16_t lifeStage);
// The TTAB flag bit of an age group.
uint32_t ageGroupBit(int group);

}  // namespace qvt::vm
