// Animator: the animation tracks of one skeleton, started and ended at given times, and
// the pose they blend to at a time. A start crossfades what plays on its track (-1 the base
// track); an end fades its track out. Higher tracks blend over lower ones, each over the
// bones its animation moves. Mirroring and IK are carried with a request, not applied.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scene/animation.h"
#include "scene/skeleton.h"
#include "scene/xform.h"

namespace qvt {

// How a track is started, as the lot's Tavis ask for it.
struct TrackRequest {
    float fade = 0;  // s, the crossfade in
    bool loop = false;
    int track = -1;  // -1 the base track
    bool mirror = false;
    float startOffset = 0;  // s into the animation
    float startPhase = 0;   // s into the animation
    float rate = 1;
    float weight = 1;
    float endValue = -1;  // ms at which the animation holds; -1 its end
    // The bones of the object an IK target follows, by the hash of the bone's name; none
    // when the object lacks the bone. Carried, not applied.
    std::function<std::optional<Xform>(uint32_t boneHash)> ikBones = {};
};

struct FiredEvent {
    double at = 0;  // when it fired
    AnimationEvent event;
    float length = 0;  // ms, its animation's
};

class Animator {
public:
    void start(double time, std::shared_ptr<const Animation> animation, const TrackRequest& request);
    // Fades the track out over `fade` s from the time; nothing when it plays nothing.
    void end(double time, int track, float fade);

    // The local pose at the time: one transform a bone, the rest pose where nothing plays.
    void pose(const Skeleton& skeleton, double time, std::vector<Xform>& out) const;
    std::vector<Xform> pose(const Skeleton& skeleton, double time) const;

    // The events of the playing clips whose time falls in (from, to].
    std::vector<FiredEvent> eventsBetween(double from, double to) const;
    // The body's placement jumped: the root bones are re-expressed through `offset` (the
    // old placement seen from the new one), so the drawn figure stays where it was and
    // then eases to its new place over kRebaseSeconds. A snap drops what was carried.
    void rebase(const Xform& offset, double time, bool snap);
    static constexpr double kRebaseSeconds = 0.25;
    int rebaseCount() const { return rebaseCount_; }
    // The animation now playing on the track without fading out, or null.
    const Animation* playing(int track) const;
    // Drops clips that have faded out by the time.
    void prune(double time);
    size_t clipCount() const;

private:
    struct Clip {
        std::shared_ptr<const Animation> animation;
        TrackRequest request;
        double started = 0;
        double endFrom = -1;  // when it starts fading out; -1 never
        float endFade = 0;
        bool replaced = false;  // by a newer clip of its track, which fades in over it
        // ms into the animation at a time
        float timeAt(double time) const;
        float weightAt(double time) const;
    };
    // The root offset at the time, eased from what rebase gave toward none.
    Xform rootOffsetAt(double time) const;

    std::map<int, std::vector<Clip>> tracks_;  // oldest clip first
    Xform rootOffset_;
    double rebasedAt_ = 0;
    bool rebased_ = false;
    int rebaseCount_ = 0;
};

}  // namespace qvt
