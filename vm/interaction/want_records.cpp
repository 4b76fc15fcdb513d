// The want records a save writes: each Tavi's wants, fears, clock and history as a SWAF
// record, and whether it differs from the record the lot was read with.
#include "vm/vm.h"
#include "vm/interaction/want_system.h"

namespace qvt::vm {
namespace {

// Bounds finishWantRecalcs, so a recalculation that never settles cannot hang the caller.
constexpr int kRecalcStepLimit = 100000;

template <size_t N>
std::vector<wants::SwafInstance> filled(const Slots<N>& slots) {
    std::vector<wants::SwafInstance> out;
    // Empty slots are dropped, so the list keeps the order of the wants but not their slot
    // numbers.
    for (const WantRef& slot : slots) {
        if (slot) out.push_back(*slot);
    }
    return out;
}

}  // namespace

void finishWantRecalcs(VM& vm) {
    WantSystem* ws = vm.wantSystem();
    if (!ws) return;
    // An empty queue is not enough: a nonzero step means a recalculation is still under way. At
    // the limit the rest stays pending.
    for (int steps = 0; steps < kRecalcStepLimit && (!ws->pending.empty() || ws->step != 0); ++steps) {
        stepWantRecalc(vm);
    }
}

wants::SwafRecord saveRecordFor(VM& vm, int16_t id) {
    wants::SwafRecord out;
    WantSystem* ws = vm.wantSystem();
    PersonWants* record = ws ? ws->find(id) : nullptr;
    if (!record) return out;
    // These fields are carried over from the record that was read; a Tavi without one gets the
    // defaults.
    if (record->readRecord) {
        out.version = record->readRecord->version;
        out.optionalInstance = record->readRecord->optionalInstance;
        out.storedWord = record->readRecord->storedWord;
    }
    // Has to happen before personalClock is copied below.
    if (record->started) ws->syncClock(*record);
    out.wants = filled(record->wants);
    out.fears = filled(record->fears);
    out.level = static_cast<uint32_t>(record->level);
    out.personalClock = static_cast<uint32_t>(record->personalClock);
    for (const auto& [guid, instances] : record->history) {
        wants::SwafHistoryGroup& group = out.history.emplace_back();
        group.wantId = guid;
        for (const WantRef& instance : instances) group.instances.push_back(*instance);
    }
    return out;
}

bool hasWantChanges(VM& vm, int16_t id) {
    WantSystem* ws = vm.wantSystem();
    const PersonWants* record = ws ? ws->find(id) : nullptr;
    if (!record) return false;
    const wants::SwafRecord now = saveRecordFor(vm, id);
    if (const std::optional<wants::SwafRecord>& read = record->readRecord) {
        // The carried-over fields are left out, since saveRecordFor copies them and they could not
        // differ.
        return !(now.wants == read->wants && now.fears == read->fears && now.level == read->level &&
                 now.personalClock == read->personalClock && now.history == read->history);
    }
    // With nothing read to compare against, a level or clock alone is no reason to save.
    return !now.wants.empty() || !now.fears.empty() || !now.history.empty();
}

}  // namespace qvt::vm
