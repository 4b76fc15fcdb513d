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

namespace qvt::vm {

class VM;
class Object;

class SearchLists {
public:
    // Persons, or the objects of one GUID, in order-key order, with their keys.
    struct List {
        std::vector<int16_t> ids;
        std::vector<int64_t> keys;
        std::vector<int32_t> positions;  // by id, -1 for none

        // The position of the object of that id in the list, or none.
        std::optional<size_t> find(int16_t id) const;
    };

    // Every object, in the order of the VM's object list.
    const List& all(VM& vm);
    const List& persons(VM& vm);
    const List& withGuid(VM& vm, uint32_t guid);

private:
    void syncWith(const VM& vm);
    // The ids sorted by order key, with their positions.
    static void fill(const VM& vm, List& list, const std::vector<int16_t>& ids);

    uint64_t changes_ = UINT64_MAX;
    bool allValid_ = false;
    bool personsValid_ = false;
    List all_;
    List persons_;
    std::unordered_map<uint32_t, List> byGuid_;
};

Exit setToNext(Context& context);

}  // namespace qvt::vm
