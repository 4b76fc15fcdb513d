// Handlers of primitives whose behaviour is not settled: they fail like
// unimplementedPrimitive, so that a tree reaching one fails cleanly.
#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {

// No behaviour is settled for these two; they fail as the unimplemented opcodes do.
Exit manageInventory(Context& context) { return unimplementedPrimitive(context); }
Exit arrayOperation(Context& context) { return unimplementedPrimitive(context); }

}  // namespace qvt::vm
