// Services of subsystems that are not built yet, as the VM core calls them: each does
// nothing (or answers the neutral value) until its subsystem provides it and removes its
// stand-in here.
#include "vm/vm.h"

namespace qvt::vm {

// Interactions, autonomy and wants.
bool VM::mayReleaseUsesAfterError(Object& /*person*/) { return true; }
void VM::refreshReleasedObject(int16_t /*objectId*/) {}
void VM::notifyUseReleased(Thread& /*thread*/) {}

// The release of pending uses is the destination sweep (removal.cpp) for now.
void VM::releasePendingUses() { removeDestinationObjects(); }

// Record lists: their compaction is specified nowhere; nothing to do.
void VM::compactRecordList(Object& /*person*/, bool /*daily*/) {}

}  // namespace qvt::vm
