// Capturing a played lot for its save: the lot's saved state as read again from its source
// package, with everything the VM models (objects, threads, Tavis, save types in use, the
// globals, funds, ticks and lot values) taken from the VM, and everything it does not
// (modules, groups, kept sections, records of objects the game data no longer knows)
// passed through as read.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "vm/records/interaction_entry.h"
#include "vm/state/saved_state.h"

namespace qvt::vm {
class VM;
class Object;
struct Thread;
}  // namespace qvt::vm

namespace qvt {

// `templates`: save types by GUID from the neighborhood's other lots, for objects the game
// data no longer defines.
LotObjectsUpdate captureLotObjects(vm::VM& vm, const LotObjects& source,
                                   const std::map<uint32_t, SaveType>* templates = nullptr);

// `reused`: the record started as a copy of the one read.
void captureObjectState(vm::VM& vm, const LotObjects& source, vm::Object& object, ObjectSavedState& record,
                        bool reused);
void captureThreadFrames(vm::VM& vm, const LotObjects& source, const vm::Thread& thread, ObjectSavedState& record);
void capturePersonState(vm::VM& vm, vm::Object& person, ObjectSavedState& record, bool reused);
void captureMultiTileOffsets(vm::VM& vm, const vm::Object& part, ObjectSavedState& record);
SavedInteraction saveInteraction(vm::VM& vm, const vm::Object& person, const vm::InteractionEntry& entry,
                                 const SavedInteraction* previous);
float savedMotiveValue(const vm::Object& person, int motive, float previous, bool reused);

}  // namespace qvt
