// Thread and Frame: a behaviour thread of an object is a stack of frames, each running one
// behaviour tree. The interpreter that runs them is VM::runThread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vm/action_string.h"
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

    const Behavior::Instruction& current() const { return tree->instructions[instructionIndex]; }
};

struct Thread {
    int16_t objectId = 0;
    // The object's identity when the thread was made (0: none); another identity under the
    // id means the id was reused and the thread is orphaned.
    uintptr_t objectIdentity = 0;
    uint64_t serial = 0;
    std::array<int16_t, 8> temps{};
    std::vector<Frame> frames;
    uint8_t pendingResult = 0;
    uint8_t pendingResultFlag = 0;
    ThreadState state = ThreadState::Running;
    uint8_t finalResult = 0;
    std::string errorText;
    uint64_t instructionCount = 0;
    uint64_t lastRunSerial = 0;
    // 1 after an interaction's action tree returned, 2 when that entry asked to end the idle.
    uint8_t interactionFlag = 0;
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
