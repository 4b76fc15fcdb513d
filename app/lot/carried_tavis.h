// Tavis that another Tavi of the lot holds (a toddler on a hip): each frame the held body
// hangs from its holder's slot bone, and one that is put down stands where the lot places
// it again.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "scene/tavi_actor.h"

namespace qvt {

namespace vm {
class VM;
}

// The bone of a container's slot that what it holds hangs from; empty when it has none.
using SlotBoneName = std::function<std::string(int16_t container, int slot)>;

class CarriedTavis {
public:
    struct Held {
        int16_t holder = 0;
        std::string bone;
    };

    // Poses every actor at the time: the free ones first, then each held one at its
    // holder's bone (the holder's own placement when its skeleton lacks the bone), then the
    // holders again, after what they carry. A body that was held and is not any more loses
    // its explicit placement once.
    void update(const vm::VM& vm, const std::map<int16_t, std::unique_ptr<TaviActor>>& actors,
                const SlotBoneName& slotBone, double time);

    // The held Tavis of the last update, by id.
    const std::map<int16_t, Held>& held() const { return held_; }

private:
    std::map<int16_t, Held> held_;
    std::set<int16_t> carried_;
};

}  // namespace qvt
