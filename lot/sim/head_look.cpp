/*
 * Runs a small state machine that swings a Tavi's head toward a point and back. setRequest stores
 * the request and the latest target; the next apply picks up a new serial, moves the state on,
 * steps one twist angle toward the wanted one and writes it into the pose with turnBone. Outside
 * Towards and Holding the wanted angle is zero, so turning back is the same stepping with another
 * goal.
 */
#include "lot/sim/head_look.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/environment.h"
#include "scene/tavi_actor.h"

namespace qvt {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kMaxTwist = 1.5707964f;
// Dead zone: a target within ten degrees of straight ahead asks for no turn, and one farther out
// is met ten degrees short.
constexpr float kMargin = 10 * kPi / 180;
constexpr float kDefaultRate = 90.0f;  // degrees a second
// Turns run at this share of the requested rate: the default 90 degrees a second becomes 27, so
// 100 ms moves the head 2.7 degrees.
constexpr float kRateShare = 0.3f;
// Radians; closer to the goal than this counts as arrived.
constexpr float kSettled = 0.0005f;

float radians(float degrees) { return degrees * kPi / 180; }
float degreesOf(float radians) { return radians * 180 / kPi; }

bool debugLook() {
    static const bool set = env::isSet("QVT_DEBUG_LOOK");
    return set;
}

}  // namespace

HeadLook::HeadLook(const TaviActor& actor) : actor_(&actor) {
    const Skeleton& skeleton = actor.body.skeleton();
    head_ = skeleton.boneIndex("head");
    headGrip_ = skeleton.boneIndex("head_grip");
    neck_ = skeleton.boneIndex("neck");
    rootRot_ = skeleton.boneIndex("root_rot");
    const char* chain[] = {"spine0", "spine1", "spine2", "neck"};
    for (int i = 0; i < 4; ++i) spine_[i] = skeleton.boneIndex(chain[i]);
    // The indices must be known to be non-negative before they are used on bones, so the order of
    // the tests matters. Without this head chain usable_ stays false and apply leaves the pose
    // alone; missing spine bones are tolerated.
    usable_ = head_ >= 0 && headGrip_ >= 0 && neck_ >= 0 && rootRot_ >= 0 &&
              skeleton.bones[static_cast<size_t>(headGrip_)].parent == head_ &&
              skeleton.bones[static_cast<size_t>(head_)].parent == neck_;
}

bool HeadLook::setRequest(const vm::LookAtRequest* request, const LookTarget& target, float limit) {
    target_ = target;
    limit_ = limit;
    if (!request) {
        hasRequest_ = false;
        return true;
    }
    // A serial already being served only gets its target and limit refreshed, so a turn in
    // progress follows a moving target instead of starting over.
    if (!hasRequest_ || request->serial != number_) {
        request_ = *request;
        number_ = request->serial;
        newRequest_ = true;
    }
    hasRequest_ = true;
    return false;
}

void HeadLook::setState(int state) {
    if (state == state_) return;
    state_ = state;
    if (debugLook()) std::fprintf(stderr, "look: state 0x%X\n", static_cast<unsigned>(state_));
}

// modelXforms is computed again on each call so that turns already given to parent bones count.
// The turn goes on the left, about the model's z, and the conjugate of the parent's rotation
// brings the result back to the local frame.
void HeadLook::turnBone(std::vector<Xform>& pose, int bone, float angle) const {
    const Skeleton& skeleton = actor_->body.skeleton();
    if (bone < 0 || static_cast<size_t>(bone) >= pose.size()) return;
    const std::vector<Xform> model = skeleton.modelXforms(pose);
    const int parent = skeleton.bones[static_cast<size_t>(bone)].parent;
    const Quat up{0, 0, std::sin(angle / 2), std::cos(angle / 2)};
    const Quat turned = up * model[static_cast<size_t>(bone)].rotation;
    const Quat parentRotation = parent >= 0 ? model[static_cast<size_t>(parent)].rotation : Quat{};
    pose[static_cast<size_t>(bone)].rotation = Quat::normalize(Quat::conjugate(parentRotation) * turned);
}

void HeadLook::apply(std::vector<Xform>& pose, double time) {
    if (!usable_ || static_cast<size_t>(head_) >= pose.size()) return;
    const auto now = static_cast<int64_t>(std::llround(time * 1000));
    // The first call, or a time earlier than the last one, gives zero elapsed time and so no step.
    const int64_t elapsed = lastUpdate_ < 0 ? 0 : std::max<int64_t>(now - lastUpdate_, 0);
    lastUpdate_ = now;
    if (state_ == look_state::Finished || state_ == look_state::FinishedEnded) {
        setState(look_state::Idle);
        hasRequest_ = false;
        newRequest_ = false;
    }

    if (newRequest_ && hasRequest_) {
        newRequest_ = false;
        towardsRate_ = radians(request_.targetTurnRate > 0 ? request_.targetTurnRate : kDefaultRate);
        backRate_ = radians(request_.turnRate > 0 ? request_.turnRate : kDefaultRate);
        holdMs_ = request_.holdMs < 0 ? kHoldForever : request_.holdMs;
        startedAt_ = now;
        setState(look_state::Towards);
        turnRate_ = kRateShare * towardsRate_;
        towardsWeight_ = 1;
    }
    const bool ended = !hasRequest_ || !target_.has;
    // States are compared by number: not Idle and below Back means Towards or Holding, so a turn
    // back already under way is not restarted.
    if (ended && state_ != look_state::Idle && state_ < look_state::Back) {
        setState(look_state::BackEnded);
        const float back = limit_ > 0 ? radians(limit_) : backRate_;
        turnRate_ = kRateShare * back;
        backWeight_ = 1;
    }
    if (state_ == look_state::Idle) {
        twist_ = 0;
        return;
    }

    // The target's direction from the neck, about the body's vertical.
    float wanted = 0;
    clamped_ = false;
    float distance = 0;
    const bool turningTo = state_ == look_state::Towards || state_ == look_state::Holding;
    if (turningTo && target_.has) {
        const Skeleton& skeleton = actor_->body.skeleton();
        const std::vector<Xform> model = skeleton.modelXforms(pose);
        const Xform neck = Xform::compose(actor_->body.xform(), model[static_cast<size_t>(neck_)]);
        const Xform body = Xform::inverse(actor_->body.xform());
        const simd_float3 toTarget{target_.point.x - neck.translation.x, target_.point.y - neck.translation.y,
                                   target_.point.z - neck.translation.z};
        distance = std::sqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y + toTarget.z * toTarget.z);
        const simd_float3 local = Quat::rotate(body.rotation, toTarget);
        // The body faces +y of its frame.
        const float angle = std::atan2(-local.x, local.y);
        // Positive is to the left: a target at local (-1, 1) is at 45 degrees, 35 after the
        // margin. One at 120 degrees gives 110 and is held at 90.
        float reduced = std::fabs(angle) <= kMargin ? 0.0f : angle - std::copysign(kMargin, angle);
        if (std::fabs(reduced) > kMaxTwist) {
            reduced = std::copysign(kMaxTwist, reduced);
            clamped_ = true;
        }
        wanted = reduced;
    }
    const float step = turnRate_ * 0.001f * static_cast<float>(elapsed);
    const float before = twist_;
    // Lands on the goal when the step would reach or pass it, so the head does not swing to and
    // fro around it.
    twist_ = std::fabs(wanted - twist_) <= step ? wanted : twist_ + std::copysign(step, wanted - twist_);

    // Holding keeps following the target; the hold time runs from this first arrival.
    if (state_ == look_state::Towards && std::fabs(twist_ - wanted) < kSettled) {
        setState(look_state::Holding);
        heldAt_ = now;
    } else if (state_ == look_state::Holding && now - heldAt_ >= holdMs_) {
        setState(look_state::Back);
        turnRate_ = kRateShare * backRate_;
    } else if ((state_ == look_state::Back || state_ == look_state::BackEnded) && std::fabs(twist_) < kSettled) {
        twist_ = 0;
        setState(state_ == look_state::Back ? look_state::Finished : look_state::FinishedEnded);
    }

    const bool spine = request_.spine != 0;
    if (spine) {
        int bones = 0;
        for (const int b : spine_) bones += b >= 0;
        // Child bones inherit their parents' turns, so equal shares add up to the whole twist at
        // the head: 50 degrees over four spine bones and the head is 10 each.
        const float share = twist_ / static_cast<float>(bones + 1);
        for (const int b : spine_)
            if (b >= 0) turnBone(pose, b, share);
        turnBone(pose, head_, share);
    } else {
        turnBone(pose, head_, twist_);
    }
    const float weight = state_ >= look_state::Back ? backWeight_ : towardsWeight_;
    if (debugLook() && twist_ != before)
        std::fprintf(stderr, "look: state 0x%X q (%.0f %.0f) twist %.0f weight %.2f dist %.2f%s\n",
                     static_cast<unsigned>(state_), degreesOf(twist_), 0.0, degreesOf(twist_), weight, distance,
                     clamped_ ? " (held at the limits)" : "");
    blendWeight_ = weight;
}

}  // namespace qvt
