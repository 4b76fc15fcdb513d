// What the animation system offers the restore of a saved lot: a saved animation, rebuilt
// as a request, is started again on its object, a carried object is attached after it,
// and the frame that waited on an animation is tied to it again. Until the animation
// system provides them these hooks do nothing.
#pragma once

#include <cstdint>
#include <string>

#include "vm/state/choreography_request.h"

namespace qvt::vm {

class VM;
class Object;
struct Thread;

struct AnimationRequest {
    uint32_t id = 0;         // the saved request id; its top three bits are the id class
    std::string name;        // the animation
    std::string secondName;  // the priority name; "obj" for an animation of a carried object
    int16_t target = 0;      // the object the animation acts on
    int16_t owner = 0;       // the object whose code asked for it, 0 when none was found
    int16_t objectSlot = 0;  // the object held in the request's slot, 0 when none
    bool carried = false;
    ChoreoRequestRecord saved;  // the timing and flags as saved
};

// Starts a saved animation again on the object.
void startAnimationRequest(VM& vm, Object& object, const AnimationRequest& request);
// After a request of a carried object ("obj") that had an object in its slot.
void attachCarriedObject(VM& vm, Object& object, const std::string& requestName, int16_t slot, int16_t target,
                         int16_t owner, int16_t carriedObject, uint32_t first, uint32_t second);
// Ties the thread's waiting top frame to the animation again; 1 when it did, else 0.
int rebindAnimation(VM& vm, Thread& thread, const AnimationRequest& request);
// Empties the object's animation slots and its stopped-slot list.
void clearAnimationLists(VM& vm, Object& object);

}  // namespace qvt::vm
