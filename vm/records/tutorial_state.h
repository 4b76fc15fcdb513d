// The tutorial's queue of events and the UI Effect records, as the VM holds them for the
// tutorial controller (vm/animation/tutorial.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvt::vm {

inline constexpr size_t kTutorialQueueLimit = 256;
inline constexpr size_t kUiEffectRecordLimit = 256;

// The interface group whose events kind -2 clears at once.
inline constexpr uint32_t kTutorialGroupEvent = 0x4d2b68a1;
inline constexpr uint32_t kTutorialHoldEvent = 0xa9000006;

// One request of the UI Effect primitive, for the tutorial controller.
struct TutorialEvent {
    int32_t kind = 0;
    uint32_t first = 0;
    uint32_t second = 0;
    uint16_t word1 = 0;
    uint16_t treeId = 0;  // kind 4: the tree to run
    int16_t objectId = 0;
    int32_t reservedWord = 0;
    int16_t reservedShort = 0;
    int64_t time = 0;  // the VM's tick
};

// The VM's tutorial state.
struct TutorialState {
    std::deque<TutorialEvent> queue;  // oldest first, at most kTutorialQueueLimit
    bool holdFirst = false;
    bool holdSecond = false;
    int32_t counter = 0;
};

}  // namespace qvt::vm
