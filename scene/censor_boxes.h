// Censor boxes: axis-aligned boxes in a Tavi's posed model space around the vertices of its
// body meshes skinned mainly to the pelvis, chest, head, hands and feet, for the renderer
// to censor the screen there.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "scene/object_model.h"
#include "scene/tavi_body.h"

namespace qvt {

// Minimum x, y, z, then maximum x, y, z; z up.
struct Box3 {
    float min[3] = {1e30f, 1e30f, 1e30f};
    float max[3] = {-1e30f, -1e30f, -1e30f};

    bool empty() const { return min[0] > max[0] || min[1] > max[1] || min[2] > max[2]; }
    void merge(const Box3& other);
    void add(const simd_float3& p) {
        min[0] = p.x < min[0] ? p.x : min[0];
        min[1] = p.y < min[1] ? p.y : min[1];
        min[2] = p.z < min[2] ? p.z : min[2];
        max[0] = p.x > max[0] ? p.x : max[0];
        max[1] = p.y > max[1] ? p.y : max[1];
        max[2] = p.z > max[2] ? p.z : max[2];
    }
    // Around the same centre (raised by dz) with each extent × 2 × its factor.
    Box3 scaled(float sx, float sy, float sz, float dz) const;
};

namespace censor {
inline constexpr uint16_t Pelvis = 0x1;
inline constexpr uint16_t Chest = 0x2;  // a female Tavi's
inline constexpr uint16_t Head = 0x4;
inline constexpr uint16_t LeftHand = 0x8;
inline constexpr uint16_t RightHand = 0x10;
inline constexpr uint16_t LeftFoot = 0x20;
inline constexpr uint16_t RightFoot = 0x40;
inline constexpr uint16_t All = 0x80;  // one box around every region
}  // namespace censor

// The mesh part's name, lower-cased, holds "hair".
bool isHairPart(const MeshPart& part);
// The posed positions of the body's non-hair parts whose dominant slot names the bone.
Box3 boneBounds(const TaviBody& body, const ObjectModel& posed, std::string_view bone);
// Without 0x80 at most six boxes (pelvis and chest as one torso box, then head, hands and
// feet); with it one box around all, or none. None for mask 0.
std::vector<Box3> censorBoxes(const TaviBody& body, const ObjectModel& posed, uint16_t mask, bool female);

}  // namespace qvt
