// The lot's doors: each door object with its state, opened and closed near Tavis by the
// lot effects' door step. Lot effects are not built yet: no door opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace qvt {

struct DoorState {
    uint32_t openings = 0;  // Tavis passing; open while above 0
    uint32_t closing = 0;
    uint32_t frames = 0;
    std::string animation;  // the animation the door runs; empty while closed

    bool open() const { return openings > 0; }
};

class DoorController {
public:
    // A new door starts closed; a known one keeps its state.
    void addDoor(int16_t id) { doors_.try_emplace(id); }

    const std::map<int16_t, DoorState>& doors() const { return doors_; }
    size_t openCount() const;

private:
    std::map<int16_t, DoorState> doors_;
};

inline size_t DoorController::openCount() const {
    size_t open = 0;
    for (const auto& entry : doors_) open += entry.second.open() ? 1 : 0;
    return open;
}

}  // namespace qvt
