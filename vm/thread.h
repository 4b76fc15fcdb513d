// Thread and Frame: a behaviour thread of an object is a stack of frames, each running one
// behaviour tree. The interpreter that runs them is VM::runThread; vm/vm.h says how long a
// thread of the VM's thread map lives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vm/records/action_string.h"
#include "vm/behavior.h"

namespace qvt::vm {

enum class ThreadState : int32_t { Running = 0, Finished = 1, Error = 2, Orphaned = 3 };

struct Frame {
    const Behavior* tree = nullptr;  // owned by the code library
    uint32_t group = 0;
    uint16_t treeId = 0;
    int16_t codeOwner = 0;
    uint16_t instructionIndex = 0;
    int16_t stackObject = 0;
    std::vector<int16_t> params;  // at least 4
    std::vector<int16_t> locals;
    uint8_t interactionEnd = 0;
    uint8_t interactionContinues = 0;
    uint8_t notifyOnReturn = 0;
    uint8_t forcedResultValue = 0;
    uint8_t forcedResultFlag = 0;
    uint8_t resultToThread = 0;
    // Used by the interaction primitives.
    int16_t interactionWord1 = -1;
    int16_t interactionWord2 = -1;
    int16_t interactionWord3 = 0;
    uint8_t interactionByte1 = 0;
    uint8_t interactionByte2 = 0;
    // Reset to 0 at every go-to; primitives that wait keep their count here.
    int32_t instructionState = 0;
    // A walking primitive's state over its ticks: the result or failure kept for its next
    // run (-1 none), the route-start tree called, the slot chosen at the first run (-1
    // none), the stage (1 route-end tree after arrival, 2 after a failure, 3 failure
    // feedback), a plan anew at the next run; and the frame runs a route's sub-tree.
    int16_t routeResult = -1;
    bool feedbackCalled = false;
    int16_t routeSlot = -1;
    uint8_t routeStage = 0;
    bool routeRestart = false;
    bool routeSubTree = false;
    // The token of the main animation Animate Tavi started from this frame.
    int32_t animationToken = 0;

    const Behavior::Instruction& current() const { return tree->instructions[instructionIndex]; }
};

// The frames of a thread, bottom first, each at an address that stays put while it is on
// the stack: a push never moves the frames below it, so a handler that pushes a call may
// go on using its own frame (Context::frame). A popped frame keeps its storage, and its
// vectors' capacity, for the next push.
class FrameStack {
public:
    template <typename F>
    class Iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Frame;
        using difference_type = std::ptrdiff_t;
        using pointer = F*;
        using reference = F&;

        Iterator() = default;
        explicit Iterator(const std::unique_ptr<Frame>* at) : at_(at) {}
        F& operator*() const { return **at_; }
        F* operator->() const { return at_->get(); }
        Iterator& operator++() { return ++at_, *this; }
        Iterator operator++(int) { return Iterator(at_++); }
        Iterator& operator--() { return --at_, *this; }
        Iterator operator--(int) { return Iterator(at_--); }
        friend bool operator==(Iterator a, Iterator b) { return a.at_ == b.at_; }

    private:
        const std::unique_ptr<Frame>* at_ = nullptr;
    };
    using iterator = Iterator<Frame>;
    using const_iterator = Iterator<const Frame>;

    FrameStack() = default;
    FrameStack(const FrameStack& other) { *this = other; }
    FrameStack& operator=(const FrameStack& other);
    FrameStack(FrameStack&& other) noexcept { *this = std::move(other); }
    FrameStack& operator=(FrameStack&& other) noexcept;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Frame& back() { return *top_; }
    const Frame& back() const { return *top_; }
    Frame& front() { return *frames_.front(); }
    const Frame& front() const { return *frames_.front(); }
    Frame& operator[](size_t i) { return *frames_[i]; }
    const Frame& operator[](size_t i) const { return *frames_[i]; }
    iterator begin() { return iterator(frames_.data()); }
    iterator end() { return iterator(frames_.data() + size_); }
    const_iterator begin() const { return const_iterator(frames_.data()); }
    const_iterator end() const { return const_iterator(frames_.data() + size_); }

    // A frame in its initial state, on top.
    Frame& emplace_back();
    void pop_back();
    void clear();
    // Pops down to n frames, or pushes initial frames up to n.
    void resize(size_t n);

private:
    std::vector<std::unique_ptr<Frame>> frames_;  // the live frames, then the spare ones
    size_t size_ = 0;
    Frame* top_ = nullptr;
};

struct Thread {
    int16_t objectId = 0;
    // The object's identity when the thread was made (0: none); another identity under the
    // id means the id was reused and the thread is orphaned.
    uintptr_t objectIdentity = 0;
    uint64_t serial = 0;
    std::array<int16_t, 8> temps{};
    FrameStack frames;
    uint8_t pendingResult = 0;
    uint8_t pendingResultFlag = 0;
    ThreadState state = ThreadState::Running;
    uint8_t finalResult = 0;
    std::string errorText;
    uint64_t instructionCount = 0;
    uint64_t lastRunSerial = 0;
    // 1 after an interaction's action tree returned, 2 when that entry asked to end the idle.
    uint8_t interactionFlag = 0;
    // Handed down by Run Tree by Name to the one-tick runs it makes.
    uint64_t inheritedValue = 0;
    // Set when the VM replaced or erased this thread in its thread map during a run: the
    // run that holds it stops (vm/vm.h, Lifetimes).
    bool retired = false;
    // Check-tree arrays of persons (operand scopes 29, 12 and 28).
    std::array<int16_t, 16> checkTreeMinimum{};
    std::array<int16_t, 16> checkTreeRange{};
    std::array<int16_t, 16> checkTreePersonality{};
    // Present only while the thread runs a check tree for a menu or for autonomy.
    std::optional<std::vector<ActionString>> actionStrings;

    Frame* top() { return frames.empty() ? nullptr : &frames.back(); }
    // Some frame runs an interaction's action tree.
    bool inInteraction() const {
        for (const Frame& f : frames) {
            if (f.interactionEnd) return true;
        }
        return false;
    }
    Ads ads() const { return {checkTreeMinimum, checkTreeRange, checkTreePersonality}; }
    void setAds(const Ads& a) {
        checkTreeMinimum = a.base;
        checkTreeRange = a.weight;
        checkTreePersonality = a.selector;
    }
};

}  // namespace qvt::vm
