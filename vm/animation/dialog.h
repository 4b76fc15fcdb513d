// Dialogs: the records the Dialog primitive (opcode 36) files in the VM for the dialog
// windows to draw and answer, the VM's dialog state, and the services that give dialogs
// their texts. A modal dialog holds its thread until the window (or a time-out, or the
// automatic-answer setting) writes `result`; the primitive then applies the answer.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "res/resource_key.h"
#include "vm/context.h"
#include "vm/records/dialog_state.h"

namespace qvt {
struct Behavior;
struct StringTable;
class ResourceIndex;
}  // namespace qvt

namespace qvt::vm {

class VM;
class Object;

// Registers opcode 36.
void installDialogPrimitive(VM& vm);
Exit dialogPrimitive(Context& context);

// The name a dialog shows for an object: a Tavi's first name, else its catalog name.
std::string dialogObjectName(VM& vm, const Object& object);
// The name of a neighbour, on the lot or not; empty when there is none.
std::string neighborName(VM& vm, int16_t neighborId);
// The object's catalog texts (CTSS of its group, instance OBJD field 39), read once per
// (index, group, instance) for the whole program; null when there are none.
std::shared_ptr<const StringTable> catalogStrings(VM& vm, const Object& object);
void resetCatalogStringsForTesting();
std::string trimBlanks(std::string_view text);

// The tick's expiry of timed dialogs (VM::expireTimedDialogs).
int expireDialogs(VM& vm, double now);

}  // namespace qvt::vm
