// TaviActor: a Tavi as the lot draws and animates it: its body first, the posed copy of the
// body's model that the renderer draws (the same parts, the positions and normals skinned
// each update), the pose hook the lot's look-at applies, and its renderer model and
// instance.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/censor_boxes.h"
#include "scene/object_model.h"
#include "scene/tavi_body.h"

namespace qvt {

class TaviActor {
public:
    TaviActor() = default;
    explicit TaviActor(TaviBody built);
    TaviActor(TaviActor&&) = default;
    TaviActor& operator=(TaviActor&&) = default;

    // A new body (another outfit or age): the copy is made again from it.
    void setBody(TaviBody built);
    // Poses the body at the time through the pose hook and skins the copy.
    void update(double time);
    // The censor boxes of the posed copy, in the body's model space.
    std::vector<Box3> censorBoxes(uint16_t mask, bool female) const;
    const ObjectModel& posedModel() const { return posed; }

    TaviBody body;
    ObjectModel posed;
    PoseHook poseHook;
    int16_t id = 0;  // the VM object
    int rendererModel = -1;
    int rendererInstance = -1;
};

}  // namespace qvt
