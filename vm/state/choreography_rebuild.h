// A Tavi's choreography requests rebuilt from the VM for its saved person block: one request
// per layered slot, and one for the animation Animate Tavi plays while the frame that started
// it is still on top. The block's list is replaced only when it differs from what plays.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qvt::vm {

class VM;
class Object;

// The block with its request list rebuilt, or none when it is not a readable person block
// or, for a block read from the lot (`newBlock` false), when its animation requests already
// name the same animations at the same times.
std::optional<std::vector<uint8_t>> rebuildChoreography(VM& vm, const Object& object, std::span<const uint8_t> block,
                                                        bool newBlock);

// OBJD words 12 (low half) and 13 (high half); only word 12 with 13 words; 0 with fewer,
// or without the object or its definition.
uint32_t guidOfObject(const VM& vm, int16_t id);

}  // namespace qvt::vm
