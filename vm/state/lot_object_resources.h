// What a lot save puts in or leaves out of the lot package beside the object states: the
// object blocks of objects that moved or are new (templates from the game's copies of the
// lot, else bare blocks), blocks and routing aggregates of objects that left, the route
// state blocks, the Tavis' routing aggregates and the relationship resources.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "res/dbpf_package.h"
#include "res/object_block.h"
#include "vm/state/saved_state.h"

namespace qvt {
struct Lot;
namespace vm {
class VM;
}

struct LotObjectSaveStats {
    uint64_t movedBlocks = 0;
    uint64_t newBlocks = 0;
    uint64_t aggregatesAdded = 0;
    uint64_t relationshipsChanged = 0;
    uint64_t relationshipsNew = 0;
    uint64_t relationshipsDropped = 0;
    uint64_t newTavis = 0;
    uint64_t choreographyRewritten = 0;
    uint64_t routeStates = 0;
    uint64_t blocksDropped = 0;  // blocks and aggregates of objects that left
    std::vector<std::string> warnings;
};

// x and y at least 0.
bool hasWorldPosition(const ObjectSavedState& state);
// Object data word 1; 0 with fewer words.
int16_t facingWord(const ObjectSavedState& state);
// Position, level, elevation (exactly; NaN differs) or facing.
bool poseChanged(const ObjectSavedState& state, const ObjectSavedState& old);
// The block placement of the state; with an old state and placement, the old height and
// rotation carry over where the level and facing did not change.
Transform28 placementFor(const Lot& lot, const ObjectSavedState& state, const ObjectSavedState* old = nullptr,
                         const Transform28* oldPlacement = nullptr);

void addNewResource(LotObjects& current, uint32_t type, uint32_t group, uint32_t instance, std::vector<uint8_t> bytes);

// Fills current's added and dropped lists and its relationship sections. FormatError from a
// person template, "OBJD not found" and the package's errors end the save.
LotObjectSaveStats updateLotObjectResources(vm::VM& vm, const Lot& lot, DbpfPackage& source, const LotObjects& saved,
                                            LotObjects& current,
                                            const std::vector<std::filesystem::path>& templatePaths);

}  // namespace qvt
