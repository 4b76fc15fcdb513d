// The object functions of the behaviour language: an object serves numbered functions
// through entries of its OBJf (a check tree and an action tree each). Find Best Object for
// Function (opcode 14) finds the object that serves a function best; Run Functional Tree
// (opcode 20) calls a function's tree of the stack object.
#pragma once

#include <cstdint>
#include <optional>

#include "res/object_definition.h"
#include "vm/context.h"

namespace qvt::vm {

class VM;
class Object;

inline constexpr int kFunctionCount = 28;

// The object's OBJf entry for the function; none past the table, for a function without an
// entry, or an OBJf that has none or is too short.
std::optional<ObjfEntry> functionEntry(VM& vm, const Object& object, int function);
// The object-data word that rates a candidate for the function (-1: the fixed rating 50),
// or none when the function cannot be searched for.
std::optional<int> functionRating(int function);

Exit findBestObjectForFunction(Context& context);
Exit runFunctionalTree(Context& context);

}  // namespace qvt::vm
