// HeadLook: a bound Tavi's head turning toward what its VM person looks at (the VM's Look
// At request): toward the target within limits and at limited rates, holding, and turning
// back. Once a frame the simulation hands it the request and the target point; the body's
// pose hook turns the sampled pose (about the body's vertical axis, the head alone or
// shared along the spine).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "scene/vector_types.h"
#include "scene/xform.h"
#include "vm/records/look_at.h"

namespace qvt {

class TaviActor;

struct LookTarget {
    simd_float3 point{};
    bool has = false;
};

// The states, as the debug lines print them.
namespace look_state {
inline constexpr int Idle = 0x9900;
inline constexpr int Towards = 0x9901;
inline constexpr int Holding = 0x9902;
inline constexpr int Back = 0x9903;
inline constexpr int BackEnded = 0x9904;  // the request ended or the target was lost
inline constexpr int Finished = 0x9905;
inline constexpr int FinishedEnded = 0x9906;
}  // namespace look_state

inline constexpr int32_t kHoldForever = 0x7FFFFF00;

class HeadLook {
public:
    explicit HeadLook(const TaviActor& actor);

    // Once a frame: the request (null without one), where it looks and its turn limit.
    // True when there is no request.
    bool setRequest(const vm::LookAtRequest* request, const LookTarget& target, float limit);
    // The pose hook: turns the local pose at the time (seconds).
    void apply(std::vector<Xform>& pose, double time);

    bool usable() const { return usable_; }
    int state() const { return state_; }
    float twist() const { return twist_; }  // radians about the body's vertical, + to the left

private:
    void setState(int state);
    // Turns bone b of the local pose by `angle` about the model's vertical.
    void turnBone(std::vector<Xform>& pose, int bone, float angle) const;

    const TaviActor* actor_;
    bool usable_ = false;
    int head_ = -1, headGrip_ = -1, neck_ = -1, rootRot_ = -1;
    int spine_[4] = {-1, -1, -1, -1};  // spine0, spine1, spine2, neck
    vm::LookAtRequest request_;
    bool hasRequest_ = false;
    bool newRequest_ = false;
    int32_t number_ = 0;
    LookTarget target_;
    float limit_ = 0;
    int state_ = look_state::Idle;
    float twist_ = 0;
    float turnRate_ = 0;                 // radians a second
    float towardsRate_ = 0, backRate_ = 0;  // radians a second
    int32_t holdMs_ = kHoldForever;
    float towardsWeight_ = 1, backWeight_ = 1, blendWeight_ = 1;
    int64_t lastUpdate_ = -1;
    int64_t startedAt_ = 0;
    int64_t heldAt_ = 0;
    bool clamped_ = false;
};

}  // namespace qvt
