// The interaction queue of a person: what the player, the tutorial, behaviour trees or
// autonomy asked it to do, by priority, with at most one entry running and nested entries
// inside it. Its operations are members of VM and Object (vm.h, object.h); trees see the
// queue only through the person-data words below, which every change refreshes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvt::vm {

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

}  // namespace qvt::vm
