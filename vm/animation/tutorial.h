// The tutorial's side of the VM: UI Effect (opcode 34) queues the requests of the
// tutorial's trees (interface events to block, allow, point at, or answer with a tree), and
// TutorialController, which the tutorial mode owns, drains them and answers whether an
// interface event may happen. An interface event is a pair of 32-bit ids.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "vm/context.h"
#include "vm/records/tutorial_state.h"

namespace qvt::vm {

class VM;

// A UI Effect instruction as it ran, for the interface.
struct UiEffectRecord {
    int32_t kind = 0;
    int16_t objectId = 0;
    uint16_t treeId = 0;
    std::array<uint8_t, 16> operands{};
};

// Program-wide; the oldest is dropped when a new one comes to a full queue.
std::deque<UiEffectRecord>& uiEffectRecords();
void resetUiEffectRecordsForTesting();

// Registers opcode 34, in place of the handler there.
void installTutorialPrimitive(VM& vm);
Exit uiEffect(Context& context);

class TutorialController {
public:
    using Pair = std::pair<uint32_t, uint32_t>;
    struct Step {
        int16_t objectId = 0;
        uint16_t treeId = 0;
    };

    // Takes every queued request of the VM, in order.
    void processEvents(VM& vm);
    // Whether the interface event may happen; runs its tree when it does.
    bool onEvent(VM& vm, uint32_t first, uint32_t second);
    // False when the pair is gated shut.
    bool expects(uint32_t first, uint32_t second) const;
    // False when the pair is blocked.
    bool expectsAny(uint32_t first, uint32_t second) const;
    // The pairs that run a tree, in order.
    std::vector<Pair> steps() const;

    const std::map<Pair, Step>& stepTrees() const { return steps_; }
    const std::map<Pair, uint8_t>& gates() const { return gates_; }
    const std::set<Pair>& blocked() const { return blocked_; }
    Pair pointer() const { return pointer_; }
    const std::vector<Pair>& marks() const { return marks_; }

private:
    void apply(const TutorialEvent& event);

    std::map<Pair, Step> steps_;
    std::map<Pair, uint8_t> gates_;  // 0 blocked, 1 allowed
    std::set<Pair> blocked_;
    Pair pointer_{0, 0};
    std::vector<Pair> marks_;
};

}  // namespace qvt::vm
