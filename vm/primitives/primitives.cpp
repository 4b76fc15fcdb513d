/*
 * Fails an instruction by throwing VMError 5 with its opcode, never returning an Exit.
 */
#include "vm/primitives/primitives.h"

#include <initializer_list>

#include "vm/vm.h"

namespace qvt::vm {

Exit unimplementedPrimitive(Context& context) {
    throw VMError(5, "opcode " + hexString(context.instruction.opcode));
}


}  // namespace qvt::vm
