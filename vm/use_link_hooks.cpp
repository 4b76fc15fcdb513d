// The hooks around a person's use links whose behaviour nothing gives: the interaction
// system's say on releasing uses after an error, the refresh of a released object, the word
// to its thread, and the compaction of the links ("the record list"). Each answers neutrally:
// uses are released, nothing is refreshed or told, nothing is compacted.
#include "vm/vm.h"

namespace qvt::vm {

bool VM::mayReleaseUsesAfterError(Object& /*person*/) { return true; }
void VM::refreshReleasedObject(int16_t /*objectId*/) {}
void VM::notifyUseReleased(Thread& /*thread*/) {}
void VM::compactRecordList(Object& /*person*/, bool /*daily*/) {}

}  // namespace qvt::vm
