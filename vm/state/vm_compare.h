// Where two VMs' lot states differ, as short lines: for checking a save against its reload
// (the first VM ran the lot, the second loaded the saved package). Objects by id with their
// words, person data, motives, routes and route state, animations and overlays, arrays, token, timers, queues and main threads; the
// globals, the relationships and the clock. Changes neither VM.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "vm/vm.h"

namespace qvt {

// At most `limit` lines, then "... and N more" when more differed, then the line of the
// first VM's Mains that had failed when anything else differed.
std::vector<std::string> compareVmStates(vm::VM& first, vm::VM& second, size_t limit);
// The relationships whose first side is an object id, by key.
std::map<vm::RelationshipPair, std::vector<int16_t>> relationshipsOf(const vm::VM& vm);
// The object's layered animations and their event watchers, as one text:
// " name@time x repeat / events [b][f][:partner,owner,stack object,partner flag]" per slot,
// then " events name@time/events:tree,object,code owner,stack object" per watcher.
std::string describeOverlays(const vm::Object& object, const vm::VM& vm);
// The object's GUID in hex when the VM has it ("0x0" without a definition), else the id.
std::string objectText(const vm::VM& vm, int id);

}  // namespace qvt
