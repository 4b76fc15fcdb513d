// Save types: a summary of an object definition and of the code it runs, kept beside each
// saved object in a lot's save-type table so that a later load can tell whether the saved
// state still fits the installed definition.
#pragma once

#include <cstdint>
#include <optional>

#include "vm/state/saved_state.h"

namespace qvt::vm {

class CodeLibrary;

// The save type of the definition with that GUID; none when no definition has it or its
// OBJD cannot be read. Tree reading errors propagate.
std::optional<SaveType> makeSaveType(CodeLibrary& library, uint32_t guid);
// (version of the root tree << 16) + the versions of every tree the root reaches through
// its calls, itself included, from code of `group`.
uint32_t treeSetSignature(CodeLibrary& library, uint32_t group, uint16_t root);

}  // namespace qvt::vm
