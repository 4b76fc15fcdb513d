// Shared fixtures of the VM tests: a lot with one object type whose trees the test gives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/test_lot.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm::testing {

using test::BhavAssembler;
using test::LotVm;
using test::Operand;
using test::Target;
using test::TestLot;
using test::kLotGroup;
namespace op = test::op;

inline constexpr uint16_t kObjectType = 0x80;
inline constexpr uint32_t kObjectGuid = 0x11223344;
inline constexpr uint16_t kMainTree = 0x1000;

// A lot whose object type kObjectType has `main` as its Main tree (private id 0x1000).
inline TestLot lotWithMain(const BhavAssembler& main) {
    TestLot lot;
    lot.tree(kLotGroup, kMainTree, main).objectType(kLotGroup, kObjectType, kObjectGuid, kMainTree);
    return lot;
}

// The message of the VMError (or other standard exception) that f throws.
inline std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// The thread's error text without its trace.
inline std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A primitive slot that tests may take over: no tree of these tests uses it otherwise.
inline constexpr uint16_t kTestOpcode = 60;

}  // namespace qvt::vm::testing
