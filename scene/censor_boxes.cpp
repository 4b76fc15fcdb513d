/*
 * Computes boxes around regions of a posed body from the vertices that follow each bone most
 * strongly. boundsByBone sorts the vertices into one box per bone in a single pass; boneBounds
 * returns one of these boxes, while censorBoxes picks several by bone name, resizes some and joins
 * them as the mask asks. An empty box, with its minimum above its maximum, stands for a bone that
 * is unknown or has no vertices, and is left out of the result.
 */
#include "scene/censor_boxes.h"

#include <algorithm>

#include "res/text_config.h"

namespace qvt {

// An empty box changes nothing here: its limits of 1e30 and -1e30 lose to real coordinates.
void Box3::merge(const Box3& other) {
    for (int a = 0; a < 3; ++a) {
        min[a] = std::min(min[a], other.min[a]);
        max[a] = std::max(max[a], other.max[a]);
    }
}

Box3 Box3::scaled(float sx, float sy, float sz, float dz) const {
    const float factor[3] = {sx, sy, sz};
    Box3 out;
    for (int a = 0; a < 3; ++a) {
        const float centre = (min[a] + max[a]) / 2 + (a == 2 ? dz : 0);
        // The factor applies to the whole extent, so 0.5 keeps the size. With z from 1.0 to 1.4,
        // sz 0.35 and dz 0.05, the centre is 1.25 and half is 0.14, giving 1.11 to 1.39.
        const float half = (max[a] - min[a]) * factor[a];
        out.min[a] = centre - half;
        out.max[a] = centre + half;
    }
    return out;
}

bool isHairPart(const MeshPart& part) { return toLower(part.partName).find("hair") != std::string::npos; }

namespace {

// The box of each body bone around the posed vertices whose dominant slot it is, in one
// pass over the body's non-hair parts.
void boundsByBone(const TaviBody& body, const ObjectModel& posed, std::vector<Box3>& boxes) {
    boxes.assign(body.bones.size(), Box3{});
    const size_t parts = std::min(body.model.parts.size(), posed.parts.size());
    for (size_t i = 0; i < parts; ++i) {
        const MeshPart& part = body.model.parts[i];
        if (i >= body.partBoneMaps.size() || isHairPart(part)) continue;
        const std::vector<int32_t>& map = body.partBoneMaps[i];
        const std::vector<simd_float3>& positions = posed.parts[i].mesh.positions;
        // The arrays may differ in length, so only vertices present in all three are used.
        const size_t n = std::min({part.boneSlots.size(), part.boneWeights.size(), positions.size()});
        for (size_t j = 0; j < n; ++j) {
            const auto& slots = part.boneSlots[j];
            const auto& weights = part.boneWeights[j];
            int slot = 0;
            for (int k = 1; k < 4; ++k)
                if (slots[k] != 255 && weights[k] > weights[slot]) slot = k;
            // On equal weights the lower slot wins. The value 255 marks an unused slot; if even
            // the chosen one holds it, the vertex belongs to no bone.
            const uint8_t h = slots[slot];
            if (h == 255 || h >= map.size()) continue;
            // Slots number the bones of this part only; the part's map turns them into indices of
            // the body's bones.
            const int32_t b = map[h];
            if (b < 0 || static_cast<size_t>(b) >= boxes.size()) continue;
            boxes[static_cast<size_t>(b)].add(positions[j]);
        }
    }
}

}  // namespace

Box3 boneBounds(const TaviBody& body, const ObjectModel& posed, std::string_view bone) {
    const int b = body.skeleton().boneIndex(bone);
    if (b < 0) return {};
    std::vector<Box3> boxes;
    boundsByBone(body, posed, boxes);
    return static_cast<size_t>(b) < boxes.size() ? boxes[static_cast<size_t>(b)] : Box3{};
}

std::vector<Box3> censorBoxes(const TaviBody& body, const ObjectModel& posed, uint16_t mask, bool female) {
    std::vector<Box3> out;
    if (mask == 0) return out;
    const bool merged = (mask & censor::All) != 0;
    // Kept per thread so that repeated calls reuse the memory; boundsByBone resets every box
    // before filling it.
    thread_local std::vector<Box3> byBone;
    boundsByBone(body, posed, byBone);
    const auto bounds = [&](std::string_view name) {
        const int b = body.skeleton().boneIndex(name);
        return b >= 0 && static_cast<size_t>(b) < byBone.size() ? byBone[static_cast<size_t>(b)] : Box3{};
    };
    Box3 torso, all;
    // Pelvis and chest share one box either way: the overall one when merging, else the torso's.
    Box3& target = merged ? all : torso;
    if ((mask & (censor::Pelvis | censor::All)) != 0) {
        Box3 box = bounds("pelvis");
        if (!box.empty()) {
            // The factors widen x and y to 1.6 times their extent and keep the height.
            if (!female) box = box.scaled(0.8f, 0.8f, 0.5f, 0);
            target.merge(box);
        }
    }
    // The chest bit alone counts only for a female, but a merged box takes in the chest for either
    // gender.
    if (((mask & censor::Chest) != 0 && female) || merged) {
        Box3 box = bounds("spine1");
        if (!box.empty()) {
            // Width and depth stay as they are; the height shrinks to 70 percent and the box moves
            // up by 0.05.
            if (female) box = box.scaled(0.5f, 0.5f, 0.35f, 0.05f);
            target.merge(box);
        }
    }
    if (!merged && !torso.empty()) out.push_back(torso);
    constexpr struct {
        uint16_t bit;
        const char* bone;
    } kRegions[] = {{censor::Head, "head"},
                    {censor::LeftHand, "l_hand"},
                    {censor::RightHand, "r_hand"},
                    {censor::LeftFoot, "l_foot"},
                    {censor::RightFoot, "r_foot"}};
    for (const auto& region : kRegions) {
        if (!merged && (mask & region.bit) == 0) continue;
        const Box3 box = bounds(region.bone);
        if (box.empty()) continue;
        if (merged) all.merge(box);
        else out.push_back(box);
    }
    if (merged && !all.empty()) out.push_back(all);
    return out;
}

}  // namespace qvt
