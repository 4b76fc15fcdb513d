// A Tavi's face data: for each life stage, gender and detail level, the offsets that move
// the neutral face of that stage and gender into this Tavi's face, one a corner of every
// triangle of the fitted face, each with the texture coordinate that finds its vertex on
// any face mesh. Filed under face keys: the stage's age code in the low byte, 0x100 for
// gender 2, 0xF0000 for the low-detail face.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace qvt::morv {

struct FaceVertexOffset {
    float dx = 0, dy = 0, dz = 0;  // from the neutral position
    float u = 0, v = 0;
    friend bool operator==(const FaceVertexOffset&, const FaceVertexOffset&) = default;
};

struct FaceStructure {
    int32_t version = 3;
    std::vector<uint32_t> keyOrder;  // first-use order; a file may list a key twice
    std::map<uint32_t, std::vector<FaceVertexOffset>> entries;

    // The list under faceKey(age, gender, lowDetail); null when absent or empty.
    const std::vector<FaceVertexOffset>* keysFor(uint32_t age, uint32_t gender, bool lowDetail) const;
    // The list under the key, found or empty alike: null when it holds nothing.
    const std::vector<FaceVertexOffset>* listFor(uint32_t key) const;
    // Replaces the key's list; a new key goes to the end of keyOrder.
    void setKey(uint32_t key, std::vector<FaceVertexOffset> list);
    friend bool operator==(const FaceStructure&, const FaceStructure&) = default;
};

inline constexpr uint32_t kFaceKeyMale = 0x100;
inline constexpr uint32_t kFaceKeyLowDetail = 0xF0000;

// 0x01 -> 0, 0x02 -> 1, 0x04 -> 2, 0x08 -> 3, 0x10 -> 4, 0x20 -> 5, 0x40 -> 3; else -1.
int faceAgeCode(uint32_t age);
// max(faceAgeCode(age), 0) | 0x100 for gender 2 | 0xF0000 for low detail.
uint32_t faceKey(uint32_t age, uint32_t gender, bool lowDetail);

// What a key stands for: codes 0 to 5 give the bits 0x01 to 0x20, a larger one the adult.
struct FaceKeyParts {
    uint32_t age = 0;
    uint32_t gender = 1;
    bool lowDetail = false;
};
FaceKeyParts decodeFaceKey(uint32_t key);

}  // namespace qvt::morv
