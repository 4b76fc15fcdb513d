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
    // What a saved lot keeps of the entry beside the above (carriedFlag, testFlag and
    // endIdle are saved as flag bits 10, 11 and 14): its id bytes and a further id word.
    std::array<uint8_t, 8> idBytes{};
    uint16_t furtherIdWord = 0;
};

inline constexpr size_t kQueueLimit = 64;
inline constexpr size_t kNestedLimit = 5;

// Person-data words of the queue.
namespace queue_word {
inline constexpr int ActiveTta = 21;
inline constexpr int NestedCount = 26;
inline constexpr int Priority = 33;
inline constexpr int Cleared1 = 39;
inline constexpr int NextTta = 45;
inline constexpr int NoYield = 71;  // non-zero: a running interaction does not yield to the queue
inline constexpr int NextContinues = 72;
inline constexpr int Cleared2 = 73;
inline constexpr int ActiveTargetA = 75;
inline constexpr int ActiveTtaA = 76;
inline constexpr int NestedTta = 77;
inline constexpr int NestedTarget = 78;
inline constexpr int NextTarget = 79;
inline constexpr int ActiveTarget = 80;
inline constexpr int CurrentTta = 102;
inline constexpr int CurrentTarget = 103;
inline constexpr int InteractionId = 109;
inline constexpr int PartnerGone = 110;  // a linked partner it runs was removed
inline constexpr int RunningNestedTarget = 157;
inline constexpr int Mirrored = 164;
inline constexpr int Carried = 166;
}  // namespace queue_word

// Push options of the waiting entry next in line: bit 0x04 lets Idle for Input go on
// after an interaction ended.
inline constexpr uint8_t kPushContinues = 0x04;


// TTAB flag bits the interaction system reads.
namespace tta_flag {
inline constexpr uint32_t PersonOnly = 0x1;  // with person data 32 set, only these
inline constexpr uint32_t Mirrored = 0x2;    // shown in person data 164
inline constexpr uint32_t RunAtOnce = 0x4;
inline constexpr uint32_t Never = 0x80;
inline constexpr uint32_t AcceptsNested = 0x4000;
inline constexpr uint32_t Nested = 0x8000;
inline constexpr uint32_t Restricted = 0x20000;
inline constexpr uint32_t OwnObject = 0x100000;  // autonomy may choose it on the chooser itself
}  // namespace tta_flag

}  // namespace qvt::vm
