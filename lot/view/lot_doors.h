// LotDoors: the lot's doors opened and closed for the Tavis. Once a frame each door opens
// for a Tavi that comes within 0.9 of it or routes through it, swinging away from the
// nearest Tavi, and closes once every Tavi is beyond 1.3 and none routes through it; in
// between it stays as it is. A door whose own trees animate it is left to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scene/vector_types.h"
#include "scene/xform.h"

namespace qvt {

namespace vm {
class VM;
}

struct DoorState {
    bool open = false;
    std::string direction;  // "CW" or "CCW" once opened
    int32_t watchValue = 0;  // the VM object's animation start count when first seen
    bool watching = false;
};

class LotDoors {
public:
    // A new door starts closed; a known one keeps its state.
    void addDoor(int16_t id) { doors_.try_emplace(id); }
    void update(const vm::VM& vm, const std::vector<simd_float3>& taviPositions, double time);
    size_t openCount() const;
    const std::map<int16_t, DoorState>& doors() const { return doors_; }

    // Starts an animation on the door object (the lot scene's).
    std::function<void(int16_t id, const std::string& animation, double time)> playAnimation;
    // The door's placement as drawn.
    std::function<std::optional<Xform>(int16_t id)> placementOf;

private:
    std::map<int16_t, DoorState> doors_;
};

}  // namespace qvt
