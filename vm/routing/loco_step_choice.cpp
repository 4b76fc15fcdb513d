/*
 * Computes a walker's movement for one tick: locoStep copies the LocoStep stored in the route,
 * updates the copy and returns it. It settles the kind of movement first, then moves the reference
 * point along the curve, then advances the clip and places the root. The order matters, because
 * the distance moved depends on the kind chosen, and a clip that runs out may set the kind for the
 * next tick. Chooser gathers what one call needs and writes its decisions into the LocoStep it is
 * handed. Its resumePhase is filled by haltDelay and read by planFromHere, so a start must call
 * them in that order.
 */
#include "vm/routing/loco_step_choice.h"

#include <algorithm>
#include <cmath>

#include "vm/routing/loco_curve.h"
#include "vm/routing/loco_tables.h"
#include "vm/vm.h"
#include "vm/routing/walk_animations.h"

namespace qvt::vm::routing_internal {

namespace {

constexpr float kBlend = 7.0f / 30.0f;
constexpr float kDefaultWalkPerTick = 0.084f;

// Ticks of a clip set's length, at least 1, saturating.
int32_t ticksOf(double seconds, double tps) {
    const double t = std::round(seconds * tps);
    // Written as a negation so that NaN also ends up as 1.
    if (!(t >= 1)) return 1;
    return t >= 2147483647.0 ? 2147483647 : int32_t(t);
}

// Lives for one locoStep call. lookup captures this, so a copy would still call into the object it
// was copied from. endsWalking is initialized from leading and must stay declared after it; it is
// true when the whole route is plain walk points, so that the movement ends in a stop.
struct Chooser {
    VM& vm;
    const Object& tavi;
    const Route& route;
    double tps;
    std::span<const RouteStep> leading;
    bool endsWalking;
    float resumePhase = 0.5f;
    MotionLookup lookup;
    WalkAnimationSet normal, shortSet;

    Chooser(VM& v, const Object& t, const Route& r)
        : vm(v), tavi(t), route(r), tps(v.clock.tickRate > 0 ? v.clock.tickRate : 30.0),
          leading(leadingWalkPoints(r)), endsWalking(leading.size() == r.steps.size()) {
        lookup = [this](std::string_view motion, int direction) { return motionClip(vm, tavi, motion, direction); };
        normal = walkAnimationsFor(vm, tavi, false);
        shortSet = walkAnimationsFor(vm, tavi, true);
    }

    bool isPerson() const { return tavi.isPerson(); }

    // The heading of the walker's walk step while it routes with one, else of its facing.
    float facingAngle() const {
        if (tavi.routeActive && tavi.route && tavi.route->loco.kind == LocoKind::Walk) return tavi.route->loco.heading;
        return directionAngle(tavi.data[data::Facing] & 7);
    }

    float headingTowardsFirst(const LocoStep& s) const {
        if (route.steps.empty()) return facingAngle();
        const float dx = route.steps.front().x - s.x, dy = route.steps.front().y - s.y;
        return std::hypot(dx, dy) > 1e-5f ? headingOf(dx, dy) : facingAngle();
    }

    // The heading of arrival at the last walk point, from which the end stop has to turn. With a
    // single point the leg begins at the reference point; a leg of no length has no direction,
    // hence the fallback.
    float lastLegHeading(const LocoStep& s) const {
        if (!leading.empty()) {
            const RouteStep& last = leading.back();
            const float fromX = leading.size() >= 2 ? leading[leading.size() - 2].x : s.x;
            const float fromY = leading.size() >= 2 ? leading[leading.size() - 2].y : s.y;
            if (std::hypot(last.x - fromX, last.y - fromY) >= 1e-5f) return headingOf(last.x - fromX, last.y - fromY);
        }
        return headingTowardsFirst(s);
    }

    // The turn is reduced so that the clip takes the short way round: from 3.0 to -3.0 the
    // difference of -6.0 becomes about 0.28. Without a final facing the turn is 0.
    ClipList stopClipsFor(float arrival, bool finalFacing, float blend, bool mirrored) const {
        const float target = finalFacing && route.targetFacing >= 0 ? directionAngle(route.targetFacing) : arrival;
        return clipsFor(lookup, mirrored ? "turnAndStopR" : "turnAndStop", reduceAngle(target - arrival), blend);
    }

    // Empty when the route continues past its walk points; callers take that as no stop to plan
    // for.
    ClipList endStop(const LocoStep& s, float arrival) const {
        if (!endsWalking) return {};
        return stopClipsFor(arrival, true, s.stopBlend, s.stopMirror);
    }

    WalkAnimationSet walkSetFor(const LocoStep& s) const { return blendWalkSets(normal, shortSet, s.shortBlend); }

    // Makes the list the current clip set and rewinds it. s.directStep has to be set beforehand,
    // because it decides whether finalTurn is taken from the clips' end. The old ticks and
    // clipDistance are lost here, so callers that need the previous speed read them first.
    void setClipSet(LocoStep& s, LocoKind kind, const ClipList& list, float distance, float heading) const {
        s.kind = kind;
        const ClipEntry* heaviest = list.heaviest();
        s.animation = heaviest ? heaviest->name : std::string();
        s.mirrored = heaviest ? heaviest->mirrored : 0;
        s.tick = 0;
        s.lead = 0;
        const double duration = list.seconds();
        s.ticks = ticksOf(duration, tps);
        s.clipDistance = distance;
        s.heading = heading;
        s.clipTurn = list.turn();
        s.finalTurn = 0;
        if (kind == LocoKind::Stop || s.directStep) {
            const LocoClipInfo::Sample end = list.rootOffset(1);
            s.finalTurn = end.heading;
        }
        s.clips.clear();
        for (const ClipEntry& e : list.entries) {
            // Rescales the rate so that clips of different lengths finish together: in a set
            // lasting 0.8 s, a 1000 ms clip at rate 1 plays at 1.25 and a 600 ms one at 0.75.
            const float rate =
                duration > 0 ? float((e.info.duration / 1000 / std::max(e.rate, 0.01f)) / duration * e.rate) : e.rate;
            s.clips.push_back({e.name, e.weight, e.mirrored, rate, -1});
        }
        // Stable, so that among equal weights the first entry stays in front, matching heaviest()
        // and s.animation.
        std::stable_sort(s.clips.begin(), s.clips.end(),
                         [](const WalkClip& a, const WalkClip& b) { return a.weight > b.weight; });
        ++s.clipSerial;
    }

    // Lowers the limit to 95% of a where that is smaller; an a of 0 or less sets no limit. With a
    // limit of 0.2, a = 0.1 gives 0.095 and a = 0.5 leaves 0.2.
    static float clamp95(float a, float under) { return a > 0 && 0.95f * a < under ? 0.95f * a : under; }

    void startWalking(LocoStep& s, const WalkAnimationSet& w) const {
        // Has to be read before kind becomes Walk. The blend is limited as a distance and then
        // divided by speed: after a start of 0.1, with a long stop ahead and speed 1.9, it lasts
        // 0.095 / 1.9 = 0.05 s.
        const float a = s.kind == LocoKind::Start ? s.clipDistance : 0.0f;
        const ClipList z = endsWalking ? stopClipsFor(lastLegHeading(s), true, s.stopBlend, s.stopMirror) : ClipList{};
        s.blendTime = w.speed > 0 ? clamp95(z.distance(), clamp95(a, 0.2f)) / w.speed : 0.2f;
        s.blendMoving = 1;
        s.kind = LocoKind::Walk;
        s.animation = w.mainAnimation;
        s.mirrored = 0;
        s.clipTurn = 0;
        s.clips = w.clips;
        // The poses get a blendIn of 0 or more, by which locoStep later counts them among the
        // clips.
        for (WalkClip pose : w.poses) {
            pose.blendIn = s.blendTime;
            s.clips.push_back(pose);
        }
        s.startPhase = s.phase;
        ++s.clipSerial;
    }

    float remaining(const LocoStep& s) const {
        return s.curveActive && s.curve ? s.curve->remainingFrom(s.segment, s.segmentDistance) : 0.0f;
    }

    // Plans from the reference point to the end of the curve and stores the blends, the stop's
    // mirroring and startIntoStop in s. It needs an up-to-date curve, since remaining() is 0
    // without one. For a start, the phase left by an earlier halt decides the mirroring instead of
    // s.phase.
    WalkPlan planFromHere(LocoStep& s, bool start, float u, float us) const {
        const float l = normal.cycleDuration * normal.speed;
        const float ls = shortSet.clips.empty() ? l : shortSet.speed * shortSet.cycleDuration;
        const float legHeading = lastLegHeading(s);
        float phase = s.phase, p = 0;
        if (!start) {
            // The part of a cycle left until the next half-cycle mark: phases 0.3 and 0.8 both
            // give 0.2.
            p = 1 - phase >= 0.5f ? 1 - phase - 0.5f : 1 - phase;
        } else {
            phase = resumePhase;
        }
        const bool mirror = !(phase > 0 && phase <= 0.5f);
        StopDistances stop;
        if (endsWalking) {
            stop = [this, legHeading](bool m) {
                const float d0 = stopClipsFor(legHeading, true, 0, m).distance();
                const float d1 = stopClipsFor(legHeading, true, 1, m).distance();
                return std::pair<float, float>{d0, d1};
            };
        }
        const WalkPlan plan = planWalk(remaining(s), l, ls, u, us, stop, mirror, p, 0);
        // Without short walk clips there is nothing to mix in, so both blends stay 0 whatever the
        // plan says.
        s.shortBlend = shortSet.clips.empty() ? 0 : plan.shortBlend;
        s.stopBlend = shortSet.clips.empty() ? 0 : plan.stopBlend;
        s.stopMirror = plan.stopMirrored;
        s.startIntoStop = plan.startIntoStop;
        return plan;
    }

    static void resetStartTimer(LocoStep& s, float left) {
        s.ticksSinceStart = 0;
        s.remainingAtStart = left;
    }

    // True when the curve was built anew.
    bool refreshCurve(LocoStep& s) const {
        if (leading.empty()) {
            s.curve.reset();
            s.curveActive = 0;
            return false;
        }
        if (s.curveActive && s.curve && s.curve->describes(leading, s.pointsPassed)) return false;
        s.curve = curveThrough(s.x, s.y, leading);
        // pointsPassed counts points of the current curve and has to restart with it. A leftover 2
        // on a new curve of four points would make describes() expect two points ahead, not four,
        // and the curve would be rebuilt next tick.
        s.segment = s.pointsPassed = 0;
        s.segmentDistance = 0;
        s.curveActive = 1;
        float sum = 0;
        float atX = s.x, atY = s.y;
        for (const RouteStep& p : leading) {
            if (p.level != tavi.level || sum > 0.75f) break;
            sum += std::hypot(p.x - atX, p.y - atY);
            atX = p.x;
            atY = p.y;
        }
        s.tolerance = sum <= 0.25f ? 0.005f : 0.1f;
        return true;
    }

    // Turns a planned halt into its stop clip. Without a clip the kind becomes None, and the
    // movement is chosen afresh on the next tick.
    void beginStop(LocoStep& s) const {
        const ClipList h = stopClipsFor(s.heading, false, s.shortBlend, s.haltMirror);
        if (h.empty() || !isPerson()) {
            s.kind = LocoKind::None;
        } else {
            const bool start = s.kind == LocoKind::Start;
            // The speed at which the walker comes in, taken before setClipSet overwrites ticks and
            // clipDistance. It turns the blend distance into seconds.
            const float b = start ? (s.ticks > 0 ? float(s.clipDistance * tps / s.ticks) : 0.0f)
                                  : float(s.stepDistance * tps);
            const ClipList z = endStop(s, lastLegHeading(s));
            const float under = start ? clamp95(s.clipDistance, 0.2f) : 0.2f;
            s.directStep = 0;
            // Capped by what is left of haltDistance, so that the clip cannot carry the walker
            // beyond the planned halt.
            setClipSet(s, LocoKind::Stop, h, std::max(std::min(h.distance(), s.haltDistance), 0.0f), s.heading);
            s.blendTime = b > 0 ? clamp95(z.distance(), under) / b : 0.2f;
            s.blendMoving = 1;
        }
        s.haltSlack = 0;
    }
};

}  // namespace

double vmMilliseconds(const VM& vm) {
    const double tps = vm.clock.tickRate > 0 ? vm.clock.tickRate : 30.0;
    return double(vm.clock.tickCount) * 1000.0 / tps;
}

std::optional<ClipEntry> motionClip(VM& vm, const Object& tavi, std::string_view motion, int direction) {
    const std::optional<MotionAnimation> animation = motionAnimationFor(vm, tavi, motion, direction);
    if (!animation) return std::nullopt;
    std::optional<LocoClipInfo> info = locoClipInfo(vm, animation->name);
    if (!info || !(info->duration > 0)) return std::nullopt;
    return ClipEntry{animation->name, animation->mirrored, animation->rate, std::move(*info), 0};
}

// The ticks a new movement should wait so that it joins the end of the last halt. The result can
// be negative, which starts the clip part way in. resumePhase is changed only when that halt is
// recent enough to join on to.
float haltDelay(VM& vm, const Object& tavi, bool directSteps, float& resumePhase) {
    const HaltRecord& halt = tavi.walker.halt;
    if (halt.blendStart == kNoHalt) return 0;
    const double now = vmMilliseconds(vm);
    double target = now;
    if (now < halt.holdLimit) {
        target = halt.end == kNoHalt ? now : std::max(halt.end, now);
        resumePhase = halt.phase;
    } else if (!directSteps && now - halt.blendStart > -140 && now - halt.blendStart < 140) {
        // May lie in the past: 100 ms after blendStart the target is 30 ms ago, which is -0.9
        // ticks at 30 ticks per second.
        target = halt.blendStart + 70;
        resumePhase = halt.phase;
    } else if (halt.end != kNoHalt) {
        const double e = directSteps ? 40 : 140;
        if (now - halt.end > -e && now - halt.end < e) {
            target = now < halt.end ? halt.end - e * 0.5 : now;
            resumePhase = halt.phase;
        }
    }
    const double tps = vm.clock.tickRate > 0 ? vm.clock.tickRate : 30.0;
    return float(tps * (target - now) / 1000);
}

// An h other than 0 asks for a halt, and e is the distance it has to fit in. The curve is kept on
// the next call only if the points counted in passedThisStep have by then left the front of the
// route, because describes() compares the points still ahead.
LocoStep locoStep(VM& vm, const Object& tavi, const Route& route, int16_t h, float e) {
    Chooser c(vm, tavi, route);
    LocoStep s = route.loco;
    s.passedThisStep = 0;
    // These report on a single tick, and s is a copy of the last one, so they are cleared first.
    s.haltTiming = 0;
    s.newMovement = 0;
    s.haltReached = 0;
    const size_t k = c.leading.size();
    // Without a running movement the walker's own position counts. Clearing curveActive makes
    // refreshCurve build a curve from there; it has to run before S is measured.
    if (s.kind == LocoKind::None || !s.started) {
        s.x = tavi.x;
        s.y = tavi.y;
        s.curveActive = 0;
    }
    bool rebuilt = c.refreshCurve(s);
    const float S = c.remaining(s);
    const float W = c.headingTowardsFirst(s);
    bool replanned = false;

    // 4. Choose the movement.
    const bool keep = (s.kind != LocoKind::None && s.started) || s.kind == LocoKind::Start;
    if (!keep) {
        const bool wasStarted = s.started != 0;
        s.kind = LocoKind::None;
        s.halting = 0;
        s.haltFor = 0;
        s.directStep = 0;
        // A movement that had started before walks on without a new start clip.
        if (wasStarted) {
            if (rebuilt) {
                Chooser::resetStartTimer(s, S);
                c.planFromHere(s, false, 0, 0);
                replanned = true;
            }
        } else if (c.isPerson()) {
            const float K = directionAngle(tavi.data[data::Facing] & 7);
            const float v = reduceAngle(W - K);
            bool chosen = false;
            // (a) Direct steps onto a straight final stretch already facing the right way.
            if (c.endsWalking && k > 0 && route.targetFacing >= 0 &&
                std::fabs(reduceAngle(directionAngle(route.targetFacing) - K)) < 0.01f) {
                const RouteStep& last = c.leading.back();
                const float J = std::hypot(last.x - s.x, last.y - s.y);
                float polyline = 0, atX = s.x, atY = s.y;
                for (const RouteStep& p : c.leading) {
                    polyline += std::hypot(p.x - atX, p.y - atY);
                    atX = p.x;
                    atY = p.y;
                }
                // Equal lengths mean a straight path. Legs of 3 and 4 at a right angle make 7
                // against a direct 5 and are refused.
                if (J > 0.001f && std::fabs(polyline - J) < 0.02f) {
                    const float w = headingOf(last.x - s.x, last.y - s.y);
                    const ClipList list = stepClips(c.lookup, reduceAngle(w - K), J);
                    if (!list.empty()) {
                        Chooser::resetStartTimer(s, S);
                        s.directStep = 1;
                        c.setClipSet(s, LocoKind::Start, list, S, w);
                        s.phase = s.startPhase = 0;
                        const double d = list.seconds();
                        // Short steps blend in over about 62.5% of their time, 0.125 s for 0.2 s.
                        // The end blend below takes at most about 37.5% of a movement that short,
                        // so the two do not overlap.
                        s.blendTime = d > 0 && d < 0.37333333 ? float(d * kBlend / 0.37333333 * 0.9999) : kBlend;
                        s.blendMoving = 0;
                        // A lead of -1 cancels the increment of tick in this same call: the first
                        // tick shows the clip at fraction 0 and covers no distance. A positive
                        // delay holds it back further.
                        s.lead = -1 - haltDelay(vm, tavi, true, c.resumePhase);
                        s.newMovement = 1;
                        chosen = true;
                    }
                }
            }
            // (b) A start that turns towards the path.
            if (!chosen) {
                Chooser::resetStartTimer(s, S);
                const float D = haltDelay(vm, tavi, false, c.resumePhase);
                const float l = c.resumePhase;
                const bool right = !(l > 0 && l <= 0.5f) && !clipsFor(c.lookup, "turnAndGoR", v, 0).empty();
                const char* motion = right ? "turnAndGoR" : "turnAndGo";
                const ClipList longStart = clipsFor(c.lookup, motion, v, 0);
                const ClipList shortStart = clipsFor(c.lookup, motion, v, 1);
                float u = 0, us = 0;
                if (!longStart.empty()) {
                    s.phase = longStart.heaviest()->info.phaseAtEnd;
                    u = longStart.distance();
                    us = shortStart.empty() ? u : shortStart.distance();
                }
                const WalkPlan plan = c.planFromHere(s, true, u, us);
                // The plan comes first because it sets the shortBlend used here. If no clip is
                // found the kind stays None and step 6 begins walking at once.
                const ClipList start = clipsFor(c.lookup, motion, v, s.shortBlend);
                if (!start.empty()) {
                    const float covered = plan.startIntoStop ? plan.startPart : start.distance();
                    // The start takes no more than the path has; when it runs straight into the
                    // stop it covers only its planned part.
                    c.setClipSet(s, LocoKind::Start, start, std::min(S, covered), W);
                    s.phase = s.startPhase = start.heaviest()->info.phaseAtEnd;
                    const ClipList z = c.endStop(s, c.lastLegHeading(s));
                    const double tau = start.seconds() + plan.walkCycles * c.walkSetFor(s).cycleDuration + z.seconds();
                    s.blendTime = timeLimitedBlend(tau, z.empty() ? 0.14f : kBlend);
                    s.blendMoving = 0;
                    s.lead = -1 - D;
                    s.newMovement = 1;
                }
            }
        } else {
            // (c) Not a person: plain walking.
            Chooser::resetStartTimer(s, S);
            c.planFromHere(s, false, 0, 0);
        }
        s.started = 1;
    }

    // 5. Halting before a blocker.
    bool haltPlanned = s.halting != 0;
    const bool walking = s.kind == LocoKind::Walk;
    if (h != 0 && !s.halting && (walking || (s.kind == LocoKind::Start && !s.directStep))) {
        const float p = walking ? s.phase : s.startPhase;
        const WalkAnimationSet set = c.walkSetFor(s);
        const float stride = set.cycleDuration * set.speed;
        // The part of a cycle until the next half-cycle mark, where a stop clip can take over.
        // Phases 0.3 and 0.8 both give 0.2, and with a stride of 1.2 the walker still covers 0.24.
        const float q = p < 0.5f ? 0.5f - p : (p > 0 ? 1 - p : 0);
        // For a start it is the clip distance not yet covered: 3 of 10 ticks into a clip of 0.5
        // leaves 0.35.
        const float G = walking ? stride * q
                                : std::max(1 - (float(s.tick) + s.lead) / float(std::max(s.ticks, 1)), 0.0f) * s.clipDistance;
        e += 0.0001f;
        const ClipList z = walking ? c.endStop(s, c.lastLegHeading(s)) : ClipList{};
        // The route's own stop is due no later than a halt could begin, so no separate halt is
        // planned; haltReached tells whether the end of the path lies within e.
        if (walking && c.endsWalking && !z.empty() && S <= stride * q + z.distance() + 0.0001f) {
            s.haltReached = S <= e;
        } else {
            const bool mirror = !(p > 0 && p <= 0.5f);
            const ClipList halt = c.stopClipsFor(s.heading, false, s.shortBlend, mirror);
            if (!halt.empty() && c.isPerson() && e >= halt.distance() + G) {
                s.halting = 1;
                s.haltFor = h;
                // Fixed now, from the phase the walker will stop out of, because beginStop may run
                // many ticks later.
                s.haltMirror = mirror;
                s.haltDistance = halt.distance() + G;
                s.haltSlack = G;
                haltPlanned = true;
                if (walking && G <= 0.0001f) c.beginStop(s);
            }
        }
    }

    // 6. Walking.
    if (s.kind == LocoKind::Walk || (s.kind == LocoKind::None && !haltPlanned)) {
        if (rebuilt && s.kind == LocoKind::Walk && !haltPlanned) {
            Chooser::resetStartTimer(s, S);
            c.planFromHere(s, false, 0, 0);
            replanned = true;
        }
        // Looked up only within 6 of the end. Farther out z stays empty and the walk simply goes
        // on.
        const ClipList z = c.endsWalking && S < 6 && !haltPlanned ? c.stopClipsFor(W, true, s.stopBlend, s.stopMirror)
                                                                   : ClipList{};
        const WalkAnimationSet v = c.walkSetFor(s);
        if (s.kind == LocoKind::None || v.mainAnimation != s.animation) {
            c.startWalking(s, v);
        } else if (rebuilt) {
            const std::vector<WalkClip> clips = allClips(v);
            const size_t poses = size_t(std::count_if(s.clips.begin(), s.clips.end(),
                                                      [](const WalkClip& w) { return w.blendIn >= 0; }));
            // With the same number of clips and poses the new weights replace the old ones in
            // place, and the walk continues without another blend. Otherwise the set is started
            // over.
            if (clips.size() == s.clips.size() && poses == v.poses.size()) {
                s.clips = clips;
            } else {
                c.startWalking(s, v);
            }
        }
        s.stepDistance = v.speed > 0 ? float(v.speed / c.tps) : kDefaultWalkPerTick;
        if (replanned) {
            const double tau = s.stepDistance > 0 ? s.remainingAtStart / (s.stepDistance * c.tps) : 0.0;
            s.blendTime = timeLimitedBlend(tau, z.empty() ? 0.14f : kBlend);
            s.blendMoving = 0;
            s.startPhase = s.phase;
            ++s.clipSerial;
        }
        if (s.halting) {
            // With 0.03 left to the half-cycle mark and a step of 0.05, the stop begins now
            // instead of after overshooting.
            if (s.stepDistance > s.haltSlack) c.beginStop(s);
        } else if (!z.empty() && z.distance() >= S - s.stepDistance) {
            // Begins when another step would leave less path than the stop needs. A stop of 0.5
            // with a step of 0.05 begins at S = 0.53 and is given all 0.53, so it ends on the last
            // point. That point is remembered so that step 7 can notice it moving.
            c.setClipSet(s, LocoKind::Stop, z, S, W);
            if (k > 0) {
                s.stopX = c.leading.back().x;
                s.stopY = c.leading.back().y;
            }
        }
    }

    // 7. A stop whose last point moved walks again.
    if (s.kind == LocoKind::Stop && !s.halting && c.endsWalking && k > 0 &&
        (c.leading.back().x != s.stopX || c.leading.back().y != s.stopY)) {
        s.directStep = 0;
        Chooser::resetStartTimer(s, S);
        c.planFromHere(s, false, 0, 0);
        const WalkAnimationSet v = c.walkSetFor(s);
        c.startWalking(s, v);
        // A floor of 0.1 on the speed keeps the walker advancing even if the set has none.
        s.stepDistance = float(std::max(0.1f, v.speed) / c.tps);
    }

    // 8. The curve again.
    if (c.refreshCurve(s)) rebuilt = true;

    // 9. This tick's distance.
    float v;
    if (s.kind == LocoKind::Walk) {
        v = s.stepDistance;
    } else {
        const float n = float(std::max(s.ticks, 1));
        const float t = float(s.tick) + s.lead;
        // An equal share of clipDistance per tick, clamped at both ends: with 10 ticks, a distance
        // of 1 and a lead of -1.5, the calls cover 0, then 0.05, then 0.1 each until the rest is
        // used up.
        v = (std::clamp(t + 1, 0.0f, n) - std::clamp(t, 0.0f, n)) * s.clipDistance / n;
    }
    // Keeps the walker from passing the point where the halt ends.
    if (s.halting) v = std::min(v, s.haltDistance);

    // 10. Along the curve.
    const uint64_t passedBefore = s.pointsPassed;
    if (s.curveActive && s.curve) {
        CurvePlace place{s.segment, s.segmentDistance, s.pointsPassed};
        const CurveAdvance moved = advanceAlong(*s.curve, place, v);
        s.segment = place.segment;
        s.segmentDistance = place.distance;
        s.pointsPassed = place.passed;
        s.x = moved.point.x;
        s.y = moved.point.y;
        // Stops and direct steps keep their heading, because their clips turn relative to it.
        if (moved.heading && (s.kind == LocoKind::Walk || (s.kind == LocoKind::Start && !s.directStep))) {
            s.heading = *moved.heading;
        }
    }

    // 11. The walk phase, and the halt's distances.
    if (s.kind == LocoKind::Walk) {
        double cycle = c.walkSetFor(s).cycleDuration;
        if (cycle <= 0) {
            const std::optional<LocoClipInfo> info = locoClipInfo(vm, s.animation);
            cycle = info ? info->duration / 1000 : 0;
        }
        // One tick's share of a cycle, wrapped at 1: a cycle of 1.25 s at 30 ticks per second adds
        // about 0.027.
        if (cycle > 0) s.phase = float(std::fmod(double(s.phase) + 1 / (c.tps * cycle), 1.0));
    }
    if (s.halting) {
        // Only walking uses up the slack before the stop, but haltDistance shrinks under a start
        // or stop clip too.
        if (s.kind == LocoKind::Walk) s.haltSlack = std::max(s.haltSlack - v, 0.0f);
        s.haltDistance = std::max(s.haltDistance - v, 0.0f);
    }

    // 12. Passed points and level.
    s.passedThisStep = s.pointsPassed - std::min(passedBefore, s.pointsPassed);
    s.level = uint32_t(tavi.level);
    if (s.passedThisStep > 0 && s.passedThisStep <= route.steps.size()) {
        // The passed points are still at the front of the route here, so the last of them gives
        // the level.
        s.level = uint32_t(route.steps[size_t(s.passedThisStep - 1)].level);
    }
    if (s.started) ++s.ticksSinceStart;

    // 13. Start and stop clips.
    LocoClipInfo::Sample offset;
    float turn = 0;
    if (s.kind == LocoKind::Start || s.kind == LocoKind::Stop) {
        ++s.tick;
        ClipList current;
        for (const WalkClip& clip : s.clips) {
            ClipEntry entry{clip.name, clip.mirrored, clip.rate, locoClipInfo(vm, clip.name).value_or(LocoClipInfo{}),
                            clip.weight};
            current.entries.push_back(std::move(entry));
        }
        const float n = float(std::max(s.ticks, 1));
        offset = current.rootOffset(std::min((float(s.tick) + s.lead) / n, 1.0f));
        turn = offset.heading;
        // Only a movement that ends the route may finish early; halts and turning starts play out
        // in full.
        const bool applies = c.endsWalking && !s.halting && (s.kind == LocoKind::Stop || s.directStep);
        if (applies) {
            const float sigma = s.kind == LocoKind::Stop ? kBlend : 0.14f;
            const double r = (double(s.ticks) - s.tick - s.lead) / c.tps;
            const double m = s.ticksSinceStart / c.tps + r;
            // The last part of the clip, in seconds, that may be left to a blend. For a stop it is
            // about 0.233, shortened for brief movements: one of 0.3 s in all gets about 0.15.
            const double sigmaPrime = m > 0 && m < sigma + kBlend ? m * sigma / (sigma + kBlend) * 0.9999 : sigma;
            if (r > 0.0001 && r <= sigmaPrime && (s.remainingAtStart > 0.5f || r < 0.04)) {
                const double now = vmMilliseconds(vm);
                s.haltEndTime = now + r * 1000;
                s.haltBlendTime = now + r * 1000 - sigmaPrime * 1000;
                const ClipEntry* heaviest = current.heaviest();
                s.haltPhase = heaviest ? heaviest->info.phaseAtEnd : 0;
                // Jumps to the end so that the branch below finishes the movement in this tick.
                // haltEndTime still holds the moment at which the clip would have ended.
                s.tick = s.ticks;
                s.lead = 0;
                s.haltTiming = 1;
            }
        }
        if (float(s.tick) + s.lead >= float(s.ticks)) {
            if (s.halting) {
                if (s.kind == LocoKind::Start) {
                    c.beginStop(s);
                    turn = 0;
                } else {
                    turn = s.finalTurn;
                }
            } else if (s.kind == LocoKind::Start && s.startIntoStop && c.endsWalking) {
                const ClipList z = c.stopClipsFor(W, true, s.stopBlend, s.stopMirror);
                if (z.empty()) {
                    s.phase = s.startPhase;
                    c.startWalking(s, c.walkSetFor(s));
                } else {
                    // Speed and distance of the start, saved because setClipSet overwrites both.
                    // The stop then gets what is left of the curve now, since S dates from before
                    // this tick's move.
                    const float speed = s.ticks >= 1 ? float(s.clipDistance * c.tps / s.ticks) : 0.0f;
                    const float clipDistance = s.clipDistance;
                    c.setClipSet(s, LocoKind::Stop, z, c.remaining(s), W);
                    if (k > 0) {
                        s.stopX = c.leading.back().x;
                        s.stopY = c.leading.back().y;
                    }
                    s.blendTime = blendTimeFor(clipDistance, z.distance(), speed);
                    s.blendMoving = 1;
                }
                turn = 0;
            } else if (s.kind == LocoKind::Stop || s.directStep) {
                if (k > 0) {
                    // Puts the walker exactly on the last point, with the leading points all
                    // counted as passed, so that an early finish leaves no gap.
                    s.passedThisStep = k;
                    s.x = c.leading.back().x;
                    s.y = c.leading.back().y;
                    s.level = uint32_t(c.leading.back().level);
                }
                s.kind = LocoKind::Stop;
                turn = s.finalTurn;
            } else {
                s.phase = s.startPhase;
                c.startWalking(s, c.walkSetFor(s));
                turn = 0;
            }
            // The clip has ended and the reference point now stands for the root, so its offset
            // must not be added again.
            offset = {};
        }
    }

    // 14. The root.
    const float hd = s.heading;
    // Rotates the clip's offset by the heading, with offset.y pointing forward: at a heading of pi
    // / 2, an offset of (0, 0.1) moves the root by (-0.1, 0).
    s.rootX = std::cos(hd) * offset.x + s.x - std::sin(hd) * offset.y;
    s.rootY = std::sin(hd) * offset.x + s.y + std::cos(hd) * offset.y;
    // While walking, the heading already follows the curve, so no clip turn is added.
    s.facing = hd + (s.kind == LocoKind::Walk ? 0 : turn);
    return s;
}

}  // namespace qvt::vm::routing_internal
