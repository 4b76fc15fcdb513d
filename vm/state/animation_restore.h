// Restored animations: when a saved game's threads come back, a person that was inside
// Animate Tavi gets its main animation back from what the save kept of it. The thread
// restore's hooks (animation_request.h) are built here: a saved request becomes a slot
// again, and the request the waiting frame names becomes the main animation.
#pragma once

#include <cstdint>
#include <string>

namespace qvt::vm {

class VM;
struct Thread;

// What a save keeps of a main animation.
struct SavedMainAnimation {
    int32_t token = 0;
    std::string name;
    float time = 0;  // ms played
    float speed = 1.0f;
    float weight = 1.0f;
    float facing = 0;
    int16_t extraId = 0;
    uint8_t mirror = 0;
    int32_t priority = 0;
};

// Rebuilds the main animation of the thread's object when the thread waits at the Animate
// Tavi instruction that started it (same token) and the animation is known; false, and
// nothing changed, otherwise.
bool restoreMainAnimation(VM& vm, Thread& thread, const SavedMainAnimation& saved);

}  // namespace qvt::vm
