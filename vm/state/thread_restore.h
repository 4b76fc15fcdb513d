// Resuming a saved lot: once loadLotIntoVm (vm/lot_load.h) has created the lot's objects,
// resumeSavedLot brings the VM back to where the save left it: the clock, the globals and
// the lot values, each object's saved data, motives, effects, interactions, routes and
// animations, and each object's main thread rebuilt frame by frame from its saved stack.
// A saved stack that no longer fits the code is dropped whole, and the object starts a
// fresh main thread instead.
//
// The saved state is the LotObjects the lot package was read into: its module pairs, in
// module order, are the object-state list (an entry is restorable when the state has a
// record of its id); its simulator state is the lot state.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vm/records/interaction_entry.h"
#include "vm/state/saved_state.h"
#include "vm/thread.h"

namespace qvt::vm {

class VM;
class Object;

inline constexpr size_t kMaxRestoredFrames = 1000;
inline constexpr size_t kMaxPendingInteractions = 4;

struct ResumeReport {
    uint64_t objectsWithStateApplied = 0;
    uint64_t resumed = 0;     // threads rebuilt from their saved stacks
    uint64_t freshMains = 0;  // main threads started instead
    uint64_t loadRuns = 0;    // OBJf entry 2 runs after the restore
    uint64_t queueEntries = 0;
    uint64_t animationsRebound = 0;
    uint64_t animationsRestarted = 0;
    uint64_t staleRoutes = 0;
    uint64_t routesRestored = 0;
    uint64_t globalObjectsCreated = 0;
    // How many threads failed with each message.
    std::map<std::string, uint64_t> failures;
    // The load runs that ended in the error state, for the caller to report.
    std::vector<Thread> failedLoadRuns;
};

// The whole step; `fresh` starts every object from its Init and Main instead of its saved
// stack.
void resumeSavedLot(ResumeReport& report, VM& vm, const LotObjects& saved, bool fresh);
// The resume mode of resumeSavedLot.
void restoreThreads(ResumeReport& report, VM& vm, const LotObjects& saved);
// The clock, the globals, the completed ticks and the lot values.
void applyLotState(VM& vm, const LotObjects& saved);
// The saved object data, attributes, arrays, token and timers; for a person with its person
// part, the person data, motives and entries.
void applyObjectState(VM& vm, Object& object, const ObjectSavedState& state);
void restoreEffects(VM& vm, Object& object, const ObjectSavedState& state);
void restoreMotives(Object& person, const ObjectSavedState& state);
void restorePersonEntries(Object& person, const ObjectSavedState& state);
// The saved unique id, or a new one when it is 0.
uint16_t interactionUniqueId(VM& vm, const SavedInteraction& saved);

// The saved current interaction and queue as the person's queue, the current one first and
// running again when the person's thread still runs it; the queue length. Entries whose
// object or interaction is gone are dropped.
uint64_t restoreInteractionQueue(VM& vm, Object& person, const ObjectSavedState& state);
// The saved pending list (at most kMaxPendingInteractions) and pending current entry; the
// pending count, plus 1 when the current entry was taken back.
uint64_t restorePendingInteractions(VM& vm, Object& person, const ObjectSavedState& state);
// The queue entry of a saved interaction on the object it names (its multi-tile part), or
// none when that object or interaction no longer exists. Saved flag bits: 0x2 gives the
// entry TTAB flag 0x4; 0x400, 0x800 and 0x4000 are carriedFlag, testFlag and endIdle.
std::optional<InteractionEntry> rebuildInteraction(VM& vm, const Object& person, const SavedInteraction& saved);
// After every queue is back: links that name a dropped entry skip over it along the saved
// ring, a ring left alone unlinks, and new unique ids start past the restored ones.
void relinkRestoredInteractions(VM& vm, const LotObjects& saved);
// Keeps one object of each global kind on the lot and creates the missing ones off it;
// how many it created.
uint64_t loadGlobalObjects(VM& vm, bool fresh);

// The saved frames as a thread of the object, or the failure message of the first frame
// that does not fit the code.
struct RebuiltThread {
    std::optional<Thread> thread;
    std::string failure;
};
RebuiltThread rebuildThread(VM& vm, int16_t objectId, const ObjectSavedState* state);

}  // namespace qvt::vm
