// ObjectIdSet: a set of object ids as a sorted vector with a presence byte a id, for the
// sets the VM keeps beside its object table and its subsystems keep of objects.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvt::vm {

// Ids kept as a sorted vector with a presence byte per id.
class ObjectIdSet {
public:
    bool contains(int16_t id) const {
        return id >= 0 && static_cast<size_t>(id) < present_.size() && present_[static_cast<size_t>(id)];
    }
    // True when the id was not there.
    bool insert(int16_t id);
    bool erase(int16_t id);
    void clear();
    const std::vector<int16_t>& ids() const { return ids_; }
    size_t size() const { return ids_.size(); }
    bool empty() const { return ids_.empty(); }

private:
    std::vector<int16_t> ids_;
    std::vector<uint8_t> present_;
};

}  // namespace qvt::vm
