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
#include <string>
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
// Kind 8, the end of an episode, also goes to the VM's episode ring, its save flag in
// bit 0 of word 1.
Exit uiEffect(Context& context);

// A tutorial step dialog as the Dialog primitive read it: the expanded title and
// message, the picture of its "vx N" icon text (0 for none), "step N of M".
struct TutorialStep {
    std::string title;
    std::string text;
    uint32_t picture = 0;
    int32_t number = 0;
    int32_t count = 0;
};
// Dialog types 22 and 25 show the step in the tutorial's panel and raise the revision.
// 22 waits (yields, the clock held) until Next closes the panel, then takes the first
// branch; 25 takes it at once, Next leaving its panel open, and a 25 without title and
// message hides the panel.
Exit tutorialStep(Context& context, int type, TutorialStep step);

// The lot's tutorial controller objects: those whose definition's GUID is one of these.
inline constexpr uint32_t kTutorialControllerGuid = 0x4C99AA97;
inline constexpr uint32_t kTutorialControllerGuid2 = 0x4E03E8AD;
bool isTutorialController(const Object& object);
size_t tutorialControllerCount(const VM& vm);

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
    bool hasClickTree(uint32_t first, uint32_t second) const;
    // The blocked pairs in order, then those gated shut (0) in order.
    std::vector<Pair> switchedOffTargets() const;
    // The presses the trees asked for, in order; none are left.
    std::vector<Pair> takeMarks();
    // Rises with every request taken: what the tables hold may have changed.
    uint64_t changes() const { return changes_; }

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
    uint64_t changes_ = 0;
};

}  // namespace qvt::vm
