// InteractionEntry: one queued interaction of a person. Only the fields the VM core reads
// are here; the interaction system adds the rest.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qvt::vm {

struct InteractionEntry {
    uint16_t targetId = 0;
    uint16_t ttaIndex = 0;
    int16_t priority = 0;
    uint8_t pushOptions = 0;
    int16_t callerId = 0;
    int16_t iconId = 0;
    std::array<uint8_t, 16> operands{};
    int16_t actionTree = 0;
    int16_t checkTree = 0;
    uint32_t flags = 0;
    std::string name;
    std::array<int16_t, 4> args{};
    uint16_t uniqueId = 0;  // from VM::nextUniqueId; 0 until queued
    uint16_t linkId = 0;    // unique id of the linked entry, 0 when unlinked
    uint8_t carriedFlag = 0;
    uint8_t testFlag = 0;
    uint8_t endIdle = 0;
    uint8_t cancelled = 0;
    // The object of the person's newest flagged use link while this entry is current.
    int16_t useTarget = 0;
    // What a saved lot keeps of the entry beside the above: its id bytes, a further id
    // word and three flags (saved as flag bits 10, 11 and 14).
    std::array<uint8_t, 8> idBytes{};
    uint16_t furtherIdWord = 0;
    std::array<bool, 3> extraFlags{};
};

}  // namespace qvt::vm
