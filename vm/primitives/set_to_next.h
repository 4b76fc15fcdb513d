// Set to Next (opcode 31): the iterator of the behaviour language. From a current value it
// finds the next object, neighbor, lot or family tie of a search type, writes it back into
// the same operand and takes the first branch; with nothing left it writes 0 and takes the
// second. The searches walk lists sorted by the objects' order keys (every object, the
// persons, the objects of a GUID), which the VM keeps here while its object table stays
// unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "vm/context.h"
#include "vm/records/search_lists.h"

namespace qvt::vm {

class VM;
class Object;

Exit setToNext(Context& context);

}  // namespace qvt::vm
