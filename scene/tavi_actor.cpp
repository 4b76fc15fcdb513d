/*
 * Keeps the posed copy in step with the body: update poses the body first, then skins the copy
 * from its fresh bones.
 */
#include "scene/tavi_actor.h"

#include <utility>

namespace qvt {

TaviActor::TaviActor(TaviBody built) { setBody(std::move(built)); }

void TaviActor::setBody(TaviBody built) {
    body.assign(std::move(built));
    posed = body.model;
    skinBodyModel(body, body.modelBones(), posed);
}

void TaviActor::update(double time) {
    body.update(time, poseHook);
    skinBodyModel(body, body.modelBones(), posed);
}

std::vector<Box3> TaviActor::censorBoxes(uint16_t mask, bool female) const {
    // Qualified because the member's own name hides the free function.
    return qvt::censorBoxes(body, posed, mask, female);
}

}  // namespace qvt
