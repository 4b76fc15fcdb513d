// A lot for the pie menu and the live UI: a person (the active Tavi) and two objects whose
// interactions are named as the caller asks, each TTA numbered from 1; a name starting
// "!" gets a check tree that fails.
#pragma once

#include <string>
#include <vector>

#include "tests/support/test_lot.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt::test {

struct PieLot {
    static constexpr uint16_t kPerson = 0x90;
    static constexpr uint16_t kThing = 0xA0;

    LotVm l;
    vm::Object* person = nullptr;
    vm::Object* thing = nullptr;
    vm::Object* other = nullptr;

    explicit PieLot(const std::vector<std::string>& names, const std::vector<std::string>& otherNames = {});
    vm::VM& vm() { return *l.vm; }
};

}  // namespace qvt::test
