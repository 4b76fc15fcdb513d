// Set to Next (opcode 31): the iterator of the behaviour language. From a current value it
// finds the next object, neighbor, lot or family tie of a search type, writes it back into
// the same operand and takes the first branch; with nothing left it writes 0 and takes the
// second. The searches over persons and over a GUID walk lists sorted by the objects'
// order keys, which the VM keeps here while its object table stays unchanged.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "vm/context.h"

namespace qvt::vm {

class VM;

class SearchLists {
public:
    // Persons, or the objects of one GUID, in order-key order, with their keys.
    struct List {
        std::vector<int16_t> ids;
        std::vector<int64_t> keys;
    };

    const List& persons(VM& vm);
    const List& withGuid(VM& vm, uint32_t guid);

private:
    void syncWith(const VM& vm);
    static void fill(const VM& vm, List& list, const std::vector<int16_t>& ids);

    uint64_t changes_ = UINT64_MAX;
    bool personsValid_ = false;
    List persons_;
    std::unordered_map<uint32_t, List> byGuid_;
};

Exit setToNext(Context& context);

}  // namespace qvt::vm
