/*
 * Stores a handler in its opcode's slot and keeps the parallel arrays in step.
 */
#include "vm/primitive_map.h"

#include <stdexcept>
#include <string>

namespace qvt::vm {

void PrimitiveMap::set(uint16_t opcode, PrimitiveHandler handler) {
    if (opcode >= kSlots) {
        throw std::out_of_range("primitive opcode " + std::to_string(opcode) + " is not below 256");
    }
    // Must run before the move below; a null result also clears the pointer left by a replaced
    // handler.
    const PrimitiveFunction* plain = handler.target<PrimitiveFunction>();
    functions_[opcode] = plain ? *plain : nullptr;
    handlers_[opcode] = std::move(handler);
    registrations_.push_back(opcode);
    if (!present_[opcode]) {
        present_[opcode] = true;
        ++count_;
    }
}

}  // namespace qvt::vm
