// Set to Next's candidate lists: every object, the persons and the objects of a GUID in
// order-key order, kept by the VM while its object table stays unchanged. Set to Next
// itself is in vm/primitives/set_to_next.h, which defines these members.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvt::vm {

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

}  // namespace qvt::vm
