// Objects that leave play or wait outside it: parking a group off the lot, creating a
// definition's group parked off the lot (from its key, its GUID text or as an object's
// twin), and taking a group with its contents out of the VM.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace qvt::vm {
class VM;
}

namespace qvt::placement {

// Every part parked at (-1, -1) on level 0, out of any slot, with its OBJf function 10 run;
// then the portals are rebuilt and the planner dropped.
void moveOffLot(vm::VM& vm, int16_t id);

// Makes the definition's object and every part of it, parks them off the lot, runs each
// part's OBJf function 0 and sets its value (word 41) to its price (OBJD word 16, 32767
// when that reads negative); the lead's id. The VM's errors of a missing definition pass.
int16_t createOffLot(vm::VM& vm, uint32_t group, uint16_t instance);
// createOffLot of the definition of a GUID (read with its base: 0x hexadecimal, 0 octal,
// else decimal), optionally followed by ":" and comma-separated index=value pairs that set
// the lead's attributes. std::runtime_error "no OBJD with GUID <text>"; the standard
// conversion errors for a malformed GUID or pair, and std::out_of_range for an index above
// 32767, all before anything is made.
int16_t createFromSpec(vm::VM& vm, std::string_view text);

// The definition the object turns into on a diagonal (OBJD words 19 and 20, else 21 and 22,
// of its master's definition when it is a multi-tile part); none without one.
std::optional<std::pair<uint32_t, uint16_t>> twinDefinition(vm::VM& vm, int16_t id);
// The twin created off the lot; 0 when there is none or its creation failed (reported once).
int16_t makeTwin(vm::VM& vm, int16_t id);

// Takes the object's group out of play and out of the VM, each part after the objects it
// holds: OBJf functions 49 and 3 run, the part's main thread ends, the persons' links to it
// go, and then every one of them is removed. The portals are rebuilt, the planner dropped
// and the lot values recounted. Build mode's delete is this too.
void liftObject(vm::VM& vm, int16_t id);

}  // namespace qvt::placement
