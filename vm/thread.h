// Thread and Frame: a behaviour thread of an object is a stack of frames, each running one
// behaviour tree. The interpreter that runs them is VM::runThread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
    uint8_t interactionFlag = 0;
    // Handed down by Run Tree by Name to the one-tick runs it makes.
    uint64_t inheritedValue = 0;
    // Check-tree arrays of persons (operand scopes 29, 12 and 28).
    std::array<int16_t, 16> checkTreeMinimum{};
    std::array<int16_t, 16> checkTreeRange{};
    std::array<int16_t, 16> checkTreePersonality{};

    Frame* top() { return frames.empty() ? nullptr : &frames.back(); }
};

}  // namespace qvt::vm
