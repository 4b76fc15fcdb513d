// The VM:: entry points of services that its subsystems give: each forwards to the hook
// the VM's assembly installed, so that the core and the lower subsystems call them
// without including the subsystems above.
#include "vm/vm.h"

namespace qvt::vm {

// Without a hook the answer is 0, the same as when no dialog timed out.
int VM::expireTimedDialogs(double now) { return hooks.expireTimedDialogs ? hooks.expireTimedDialogs(*this, now) : 0; }

// The hook is tested before the call, so a VM assembled without this subsystem skips the step.
void VM::updateMotivesAndEnvironment() {
    if (hooks.updateMotivesAndEnvironment) hooks.updateMotivesAndEnvironment(*this);
}

void VM::wantsUpdate() {
    if (hooks.wantsUpdate) hooks.wantsUpdate(*this);
}

void VM::routingUpdate() {
    if (hooks.routingUpdate) hooks.routingUpdate(*this);
}

void VM::applySpeedAdjust() {
    if (hooks.applySpeedAdjust) hooks.applySpeedAdjust(*this);
}

void VM::updateAnimations() {
    if (hooks.updateAnimations) hooks.updateAnimations(*this);
}

void VM::refreshRoomChanges() {
    if (hooks.refreshRoomChanges) hooks.refreshRoomChanges(*this);
}

void VM::onInteractionThreadDone(Thread& thread) {
    if (hooks.onInteractionThreadDone) hooks.onInteractionThreadDone(*this, thread);
}

void VM::interactionReturnHook(Thread& thread) {
    if (hooks.interactionReturn) hooks.interactionReturn(*this, thread);
}

// The result is handed on unchanged; without a hook it is dropped and the thread is left as it
// was.
void VM::interactionContinueStep(Thread& thread, bool result) {
    if (hooks.interactionContinue) hooks.interactionContinue(*this, thread, result);
}

// Goes straight to removeLinkedInteractions, with no hook in between.
void VM::cancelQueuedInteraction(int16_t personId, const InteractionEntry& entry) {
    removeLinkedInteractions(personId, entry);
}

void VM::dropInteractionsWith(int16_t objectId) {
    if (hooks.dropInteractionsWith) hooks.dropInteractionsWith(*this, objectId);
}

// Without a hook the position and level are simply stored and nothing else is updated, so further
// bookkeeping on a move has to come from the hook.
void VM::placeObjectAt(Object& object, float x, float y, int level) {
    if (hooks.placeObjectAt) {
        hooks.placeObjectAt(*this, object, x, y, level);
    } else {
        object.x = x;
        object.y = y;
        object.level = level;
    }
}

// No hook gives nullopt, which a caller can tell apart from a list with no rooms in it.
std::optional<std::vector<uint16_t>> VM::reachableRooms(uint16_t room) {
    return hooks.reachableRooms ? hooks.reachableRooms(*this, room) : std::nullopt;
}

}  // namespace qvt::vm
