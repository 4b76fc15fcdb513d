// PrimitiveMap: the primitive handlers of a VM, one slot per opcode below 256, so that the
// interpreter finds a handler by indexing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "vm/context.h"

namespace qvt::vm {

using PrimitiveHandler = std::function<Exit(Context&)>;
using PrimitiveFunction = Exit (*)(Context&);

class PrimitiveMap {
public:
    static constexpr size_t kSlots = 256;

    // Replaces any handler there; std::out_of_range for an opcode above 255.
    void set(uint16_t opcode, PrimitiveHandler handler);
    // The handler, or null when the opcode has none.
    const PrimitiveHandler* find(uint16_t opcode) const {
        return opcode < kSlots && present_[opcode] ? &handlers_[opcode] : nullptr;
    }
    // The plain function behind a slot's handler when it is one, so the interpreter can
    // call it without the std::function; null otherwise.
    PrimitiveFunction function(uint16_t opcode) const { return opcode < kSlots ? functions_[opcode] : nullptr; }
    bool contains(uint16_t opcode) const { return opcode < kSlots && present_[opcode]; }
    size_t size() const { return count_; }
    // Every opcode set, in order (a replacement appears again).
    const std::vector<uint16_t>& registrations() const { return registrations_; }

private:
    std::array<PrimitiveHandler, kSlots> handlers_;
    std::array<PrimitiveFunction, kSlots> functions_{};
    std::array<bool, kSlots> present_{};
    size_t count_ = 0;
    std::vector<uint16_t> registrations_;
};

}  // namespace qvt::vm
