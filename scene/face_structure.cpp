/*
 * Files face offset lists under numeric keys that pack age, gender and detail level, and looks up,
 * replaces and decodes them by those keys.
 */
#include "scene/face_structure.h"

#include <algorithm>

namespace qvt::morv {

const std::vector<FaceVertexOffset>* FaceStructure::listFor(uint32_t key) const {
    const auto it = entries.find(key);
    return it == entries.end() || it->second.empty() ? nullptr : &it->second;
}

const std::vector<FaceVertexOffset>* FaceStructure::keysFor(uint32_t age, uint32_t gender, bool lowDetail) const {
    return listFor(faceKey(age, gender, lowDetail));
}

// A key already listed keeps its place in keyOrder, so replacing a list never reorders it.
void FaceStructure::setKey(uint32_t key, std::vector<FaceVertexOffset> list) {
    if (std::find(keyOrder.begin(), keyOrder.end(), key) == keyOrder.end()) keyOrder.push_back(key);
    entries[key] = std::move(list);
}

int faceAgeCode(uint32_t age) {
    switch (age) {
        case 0x01: return 0;
        case 0x02: return 1;
        case 0x04: return 2;
        case 0x08: return 3;
        case 0x10: return 4;
        case 0x20: return 5;
        case 0x40: return 3;
        default: return -1;
    }
}

// An age without a code shares code 0 with 0x01. Age 0x20, gender 2 and low detail give 0xF0105.
uint32_t faceKey(uint32_t age, uint32_t gender, bool lowDetail) {
    return static_cast<uint32_t>(std::max(faceAgeCode(age), 0)) | (gender == 2 ? kFaceKeyMale : 0) |
           (lowDetail ? kFaceKeyLowDetail : 0);
}

// Not a full inverse of faceKey: age 0x40 is filed as code 3 and comes back as 0x08.
FaceKeyParts decodeFaceKey(uint32_t key) {
    const uint32_t code = key & 0xFF;
    return {code <= 5 ? 1u << code : 0x08u, (key & kFaceKeyMale) ? 2u : 1u, (key & kFaceKeyLowDetail) != 0};
}

}  // namespace qvt::morv
