// Set to Next's candidate lists: every object, the persons and the objects of each GUID in
// order-key order, kept current by the VM as objects come and go (VM::createObject and
// VM::removeObject add and remove them, the lot load re-keys them). Set to Next itself is
// in vm/primitives/set_to_next.h, which defines these members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

namespace qvt::vm {

class Object;

class SearchLists {
public:
    // Compares order keys and counts each comparison in `steps`, so that the cost of
    // keeping and walking the lists can be told without a clock.
    struct CountingLess {
        uint64_t* steps = nullptr;
        bool operator()(int64_t a, int64_t b) const {
            ++*steps;
            return a < b;
        }
    };
    // Order key -> id, ascending.
    using Ordered = std::map<int64_t, int16_t, CountingLess>;

    // The last entry a walk returned from the list: a loop that goes on from it costs one
    // step, not a search.
    struct List {
        Ordered entries;
        std::optional<Ordered::const_iterator> last;
    };

    SearchLists();
    SearchLists(const SearchLists&) = delete;
    SearchLists& operator=(const SearchLists&) = delete;

    // An object with its definition and person record set; and one about to go, or to
    // change its order key.
    void add(const Object& object);
    void remove(const Object& object);

    List& all() { return all_; }
    List& persons() { return persons_; }
    // None when no object of the GUID is there.
    List* withGuid(uint32_t guid);

    // The entry of `object` in the list, or the end when it is not listed.
    Ordered::const_iterator find(List& list, const Object& object);
    // The first entry after `object`'s key (which need not be listed).
    Ordered::const_iterator after(List& list, const Object& object);
    // Steps to the next entry, counted.
    Ordered::const_iterator next(Ordered::const_iterator at) {
        ++steps_;
        return std::next(at);
    }
    // Remembers the entry a walk returned.
    void returned(List& list, Ordered::const_iterator at) { list.last = at; }

    // Comparisons and steps taken so far.
    uint64_t steps() const { return steps_; }

private:
    static void insert(List& list, const Object& object);
    static void erase(List& list, const Object& object);

    uint64_t steps_ = 0;
    List all_;
    List persons_;
    std::unordered_map<uint32_t, List> byGuid_;
};

}  // namespace qvt::vm
