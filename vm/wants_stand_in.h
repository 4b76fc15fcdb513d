// The services of the wants system that the primitives call, standing in until wants are
// built: Want Satisfy checks its person and satisfies nothing, a recalculation does
// nothing, and a neighborhood load builds no want system.
#pragma once

#include <filesystem>

#include "vm/context.h"

namespace qvt::vm {

class VM;

// The person operand (flags byte 13 bit 0: a neighbor id) must name a person, else
// VMError(28, "Want Satisfy"); then the first branch.
Exit satisfyWant(Context& context);
Exit forceRecalcOfWants(Context& context);
// The lot package whose saved wants would be read; may be empty.
void buildWantSystem(VM& vm, const std::filesystem::path& lotPackage);

}  // namespace qvt::vm
