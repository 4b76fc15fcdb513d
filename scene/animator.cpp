/*
 * Holds a list of clips for each track and works out poses and events from it on demand. start and
 * end only stamp times on clips; timeAt and weightAt turn those into a position and a weight when
 * asked. pose begins at the rest pose, layers the clips in track order, then applies the root
 * offset left by rebase. Clips stay in the lists until prune removes them. Clock times and fades
 * are in seconds, positions inside an animation in milliseconds.
 */
#include "scene/animator.h"

#include <algorithm>
#include <cmath>

namespace qvt {
namespace {

float fadeIn(double since, float fade) {
    // No fade is a step at the start time, which also avoids dividing by zero. Otherwise a fade of
    // 0.2 s gives 0.25 after 0.05 s.
    if (fade <= 0) return since >= 0 ? 1.0f : 0.0f;
    return static_cast<float>(std::clamp(since / fade, 0.0, 1.0));
}

}  // namespace

float Animator::Clip::timeAt(double time) const {
    const float length = animation->length;
    // For a 1000 ms animation with offset 0.25 and rate 2, half a second after the start gives
    // 1250 ms: 250 when looping, 1000 when not.
    double ms = (request.startOffset + request.startPhase + (time - started) * request.rate) * 1000.0;
    // Applied before the wrap, so a looping clip stops advancing here too.
    if (request.endValue >= 0) ms = std::min(ms, static_cast<double>(request.endValue));
    if (length <= 0) return 0;
    if (request.loop) {
        ms = std::fmod(ms, static_cast<double>(length));
        // fmod keeps the sign, as with a negative rate: -200 in a 1000 ms loop becomes 800.
        if (ms < 0) ms += length;
    } else {
        ms = std::clamp(ms, 0.0, static_cast<double>(length));
    }
    return static_cast<float>(ms);
}

float Animator::Clip::weightAt(double time) const {
    float w = request.weight * fadeIn(time - started, request.fade);
    // A replaced clip keeps its full weight, because the newer one blends over it. If both moved,
    // the rest pose would show through: halfway, 0.5 over 0.5 would leave a quarter of it.
    if (endFrom >= 0 && !replaced) w *= 1.0f - fadeIn(time - endFrom, endFade);
    return w;
}

void Animator::start(double time, std::shared_ptr<const Animation> animation, const TrackRequest& request) {
    if (!animation) return;
    std::vector<Clip>& clips = tracks_[request.track];
    for (Clip& clip : clips) {
        if (clip.endFrom < 0) {
            // A negative endFrom marks a clip that is not ending, so the times passed in must not
            // be negative. Clips already fading keep their own end.
            clip.endFrom = time;
            // The new clip's fade, so that prune keeps the old clip until the new one has faded in
            // over it.
            clip.endFade = request.fade;
            clip.replaced = true;
        }
    }
    // Added last, so pose blends it over the older clips of the track.
    clips.push_back({std::move(animation), request, time});
}

void Animator::end(double time, int track, float fade) {
    const auto it = tracks_.find(track);
    if (it == tracks_.end()) return;
    for (Clip& clip : it->second) {
        if (clip.endFrom < 0) {
            clip.endFrom = time;
            clip.endFade = fade;
        }
    }
}

void Animator::pose(const Skeleton& skeleton, double time, std::vector<Xform>& out) const {
    const size_t n = skeleton.bones.size();
    out.resize(n);
    for (size_t i = 0; i < n; ++i) out[i] = skeleton.bones[i].rest;
    // The map runs in ascending track order, so the base track -1 is laid down before tracks 0 and
    // up.
    for (const auto& [track, clips] : tracks_) {
        for (const Clip& clip : clips) {
            const float w = clip.weightAt(time);
            if (w <= 0) continue;
            const float at = clip.timeAt(time);
            for (size_t i = 0; i < n; ++i) {
                const AnimationChannel* channel = clip.animation->channel(skeleton.bones[i].name);
                if (!channel) continue;
                // Starting from rest leaves the components without a curve, or with an empty one,
                // at their rest values.
                Xform sampled = skeleton.bones[i].rest;
                float* const fields[] = {&sampled.translation.x, &sampled.translation.y, &sampled.translation.z,
                                         &sampled.rotation.x,    &sampled.rotation.y,    &sampled.rotation.z,
                                         &sampled.rotation.w};
                bool turned = false;
                for (size_t c = 0; c < 7 && c < channel->curves.size(); ++c) {
                    if (channel->curves[c].keys.empty()) continue;
                    *fields[c] = channel->curves[c].valueAt(at);
                    turned = turned || c >= 3;
                }
                // The four components are interpolated separately, so the result is generally not
                // of unit length, which slerp and later composition expect.
                if (turned) sampled.rotation = Quat::normalize(sampled.rotation);
                Xform& local = out[i];
                // Full weight replaces whatever lies below; weights above 1 end here as well, so
                // the blend does not overshoot.
                if (w >= 1) {
                    local = sampled;
                    continue;
                }
                local.rotation = Quat::slerp(local.rotation, sampled.rotation, w);
                local.translation = {local.translation.x + (sampled.translation.x - local.translation.x) * w,
                                     local.translation.y + (sampled.translation.y - local.translation.y) * w,
                                     local.translation.z + (sampled.translation.z - local.translation.z) * w};
            }
        }
    }
    if (rebased_) {
        const Xform offset = rootOffsetAt(time);
        // Only bones without a parent take the offset; the others follow through their parents.
        for (size_t i = 0; i < n; ++i)
            if (skeleton.bones[i].parent < 0) out[i] = Xform::compose(offset, out[i]);
    }
}

Xform Animator::rootOffsetAt(double time) const {
    if (!rebased_) return {};
    // Runs from 1 at the rebase to 0 after kRebaseSeconds: at 0.125 s half the offset is left.
    const float w = 1.0f - fadeIn(time - rebasedAt_, static_cast<float>(kRebaseSeconds));
    if (w <= 0) return {};
    return {Quat::slerp(Quat{}, rootOffset_.rotation, w),
            {rootOffset_.translation.x * w, rootOffset_.translation.y * w, rootOffset_.translation.z * w}};
}

void Animator::rebase(const Xform& offset, double time, bool snap) {
    ++rebaseCount_;
    if (snap) {
        rebased_ = false;
        rootOffset_ = {};
        return;
    }
    // Composed with what is left of the previous offset, so a second jump during the ease does not
    // make the figure pop. This must come before rebasedAt_ changes, since rootOffsetAt reads it.
    rootOffset_ = Xform::compose(offset, rootOffsetAt(time));
    rebasedAt_ = time;
    rebased_ = true;
}

std::vector<Xform> Animator::pose(const Skeleton& skeleton, double time) const {
    std::vector<Xform> out;
    pose(skeleton, time, out);
    return out;
}

std::vector<FiredEvent> Animator::eventsBetween(double from, double to) const {
    std::vector<FiredEvent> out;
    if (to <= from) return out;
    for (const auto& [track, clips] : tracks_) {
        for (const Clip& clip : clips) {
            // A clip already ending by the start of the interval fires nothing more, even while it
            // is still visible in the pose.
            if (clip.endFrom >= 0 && clip.endFrom <= from) continue;
            const double begin = std::max(from, clip.started);
            if (to <= begin) continue;
            const float a = clip.timeAt(begin), b = clip.timeAt(to);
            for (const AnimationEvent& event : clip.animation->events) {
                // Within one pass of the clip; a wrap of a looping clip covers both ends.
                const bool inside = a <= b ? event.time > a && event.time <= b : event.time > a || event.time <= b;
                // The interval excludes its start, so an event at time 0 needs the extra test when
                // the clip begins. A wrap from 800 to 100 in a 1000 ms loop fires events at 900
                // and at 50. A clip held at its end has a == b and does not repeat its last event.
                // Each event is stamped with the end of the interval.
                if (inside || (begin == clip.started && event.time == 0 && a == 0))
                    out.push_back({to, event, clip.animation->length});
            }
        }
    }
    return out;
}

const Animation* Animator::playing(int track) const {
    const auto it = tracks_.find(track);
    if (it == tracks_.end()) return nullptr;
    // start marks the earlier clips of the track as ending, so at most one clip qualifies.
    for (auto clip = it->second.rbegin(); clip != it->second.rend(); ++clip)
        if (clip->endFrom < 0) return clip->animation.get();
    return nullptr;
}

void Animator::prune(double time) {
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        std::erase_if(it->second, [&](const Clip& c) { return c.endFrom >= 0 && time >= c.endFrom + c.endFade; });
        // Empty tracks are erased too; erase returns the next iterator, so the loop itself does
        // not advance.
        it = it->second.empty() ? tracks_.erase(it) : std::next(it);
    }
}

size_t Animator::clipCount() const {
    size_t n = 0;
    for (const auto& [track, clips] : tracks_) n += clips.size();
    return n;
}

}  // namespace qvt
