#include "render/scene_draw.h"

#include <algorithm>

namespace qvt {

void sortDrawEntries(std::vector<DrawEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const DrawEntry& a, const DrawEntry& b) {
        if (a.drawOrder != b.drawOrder) return a.drawOrder < b.drawOrder;
        if (a.blended != b.blended) return !a.blended;
        if (!a.blended) return false;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.alphaOrder < b.alphaOrder;
    });
}

LotPipelineSlot lotPipelineSlot(int blendType, bool noCull, bool reflection, bool depthWrite) {
    const int cull = noCull ? 2 : reflection ? 1 : 0;
    if (blendType >= 1 && blendType <= 5) return {blendType, cull, depthWrite ? 1 : 0};
    return {0, cull, 0};
}

float lightMapBlendWeight(float weight, bool secondMapExists) {
    return secondMapExists ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

}  // namespace qvt
