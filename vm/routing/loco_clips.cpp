/*
 * Picks and weights walking clips, and fits their lengths to a distance. The two clip builders
 * query a lookup supplied by the caller and return a ClipList, whose methods sum over its entries
 * by weight. The walk planner deals in lengths alone, dividing a path among start, walk cycles and
 * stop and choosing how far each leans to its short form. The remaining functions reduce angles
 * and limit blend times.
 */
#include "vm/routing/loco_clips.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace qvt::vm::routing_internal {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kEighth = kPi / 4;
constexpr float kBlend = 7.0f / 30.0f;

}  // namespace

float ClipList::distance() const {
    float sum = 0;
    for (const ClipEntry& e : entries) sum += e.info.distance * e.weight;
    return sum;
}

double ClipList::seconds() const {
    // A duration set on the list overrides the sum. Otherwise milliseconds become seconds at each
    // clip's rate: 1200 ms at rate 1.5 lasts 0.8 s. The floor of 0.01 avoids dividing by zero.
    if (duration > 0) return duration;
    double sum = 0;
    for (const ClipEntry& e : entries) sum += e.info.duration / 1000 / std::max(e.rate, 0.01f) * e.weight;
    return sum;
}

float ClipList::turn() const {
    float sum = 0;
    for (const ClipEntry& e : entries) sum += (e.mirrored ? -e.info.turn : e.info.turn) * e.weight;
    return sum;
}

// The first entry wins a tie; an empty list gives null.
const ClipEntry* ClipList::heaviest() const {
    const ClipEntry* best = nullptr;
    for (const ClipEntry& e : entries) {
        if (!best || e.weight > best->weight) best = &e;
    }
    return best;
}

// The weighted root position and heading at fraction f of the clips. It takes the nearest sample
// without interpolating: with 11 samples, f = 0.34 reads sample 3. A clip without samples adds
// only its turn, in proportion to f.
LocoClipInfo::Sample ClipList::rootOffset(float f) const {
    LocoClipInfo::Sample sum;
    for (const ClipEntry& e : entries) {
        const float turn = e.mirrored ? -e.info.turn : e.info.turn;
        LocoClipInfo::Sample s{0, 0, turn * f};
        if (!e.info.samples.empty()) {
            const size_t last = e.info.samples.size() - 1;
            const double at = std::round(double(last) * f);
            // The test for zero or less comes first, because converting a negative double to
            // size_t is undefined.
            s = e.info.samples[at <= 0 ? 0 : std::min(size_t(at), last)];
            if (e.mirrored) {
                s.x = -s.x;
                s.heading = -s.heading;
            }
        }
        sum.x += e.weight * s.x;
        sum.y += e.weight * s.y;
        sum.heading += e.weight * s.heading;
    }
    return sum;
}

float reduceAngle(float a) { return std::remainder(a, 2 * kPi); }

// Counts eighth turns until at most 40 degrees remain, so the index moves on before a full 45: 39
// degrees gives 0, 50 gives 1, 84 gives 1 and 86 gives 2.
int turnIndex(float from, float to) {
    float a = reduceAngle(to - from);
    constexpr float kWithin = 40 * kPi / 180;
    int steps = 0;
    while (a > kWithin && steps < 8) a -= kEighth, ++steps;
    while (a < -kWithin && steps > -8) a += kEighth, --steps;
    return std::clamp(steps, -4, 4);
}

// Here blend is the share of the short clip. If only one of the two forms exists it is used alone
// at full weight, and if neither does the list is empty. The trailing R stays last in the short
// name: walkR becomes walkShortR.
ClipList clipsFor(const MotionLookup& lookup, std::string_view motion, float turn, float blend) {
    const int index = turnIndex(0, turn);
    const bool right = !motion.empty() && motion.back() == 'R';
    const std::string base(right ? motion.substr(0, motion.size() - 1) : motion);
    const std::string shortName = base + "Short" + (right ? "R" : "");
    ClipList list;
    std::optional<ClipEntry> longClip = lookup(motion, index);
    if (!longClip) {
        if (std::optional<ClipEntry> shortClip = lookup(shortName, index)) {
            shortClip->weight = 1;
            list.entries.push_back(std::move(*shortClip));
        }
        return list;
    }
    std::optional<ClipEntry> shortClip = blend > 0.001f ? lookup(shortName, index) : std::nullopt;
    if (!shortClip) {
        longClip->weight = 1;
        list.entries.push_back(std::move(*longClip));
    } else if (blend >= 0.999f) {
        shortClip->weight = 1;
        list.entries.push_back(std::move(*shortClip));
    } else {
        longClip->weight = 1 - blend;
        shortClip->weight = blend;
        list.entries.push_back(std::move(*longClip));
        list.entries.push_back(std::move(*shortClip));
    }
    return list;
}

// Splits direction a between the two nearest eighths, then mixes clips in each to cover distance
// c. For 60 degrees, e is 1 with 15 degrees over, so direction 1 gets 2/3 and direction 2 gets
// 1/3.
ClipList stepClips(const MotionLookup& lookup, float a, float c) {
    const int e = std::clamp(int(std::round(a / kEighth)), -4, 4);
    const float k = reduceAngle(a - float(e) * kEighth);
    int neighbour = k > 0 ? e + 1 : e - 1;
    // Directions wrap after eight: 5 is the same as -3, and -5 the same as 3.
    if (neighbour == 5) neighbour = -3;
    if (neighbour < -4) neighbour += 8;
    const float g = std::fabs(k) > 0.01f ? std::clamp(std::fabs(k) / kEighth, 0.0f, 1.0f) : 0.0f;
    const std::pair<int, float> directions[] = {{e, 1 - g}, {neighbour, g}};

    ClipList list;
    auto add = [&](const ClipEntry& entry, float weight) {
        if (weight <= 0.001f) return;
        list.entries.push_back(entry);
        list.entries.back().weight = weight;
    };
    for (const auto& [direction, f] : directions) {
        if (f <= 0) continue;
        std::optional<ClipEntry> step = lookup("step", direction);
        std::optional<ClipEntry> shortStep = lookup("stepShort", direction);
        if (!step && !shortStep) return {};
        // One form stands in for the other when only one exists.
        if (!step) step = shortStep;
        if (!shortStep) shortStep = step;
        const bool stepLonger = step->info.distance >= shortStep->info.distance;
        const ClipEntry& d = stepLonger ? *step : *shortStep;
        const ClipEntry& s = stepLonger ? *shortStep : *step;
        // Even the longer step cannot reach that far, so the whole result is empty, including
        // entries already added.
        if (c > d.info.distance + 0.001f) return {};
        if (c >= s.info.distance) {
            const float span = d.info.distance - s.info.distance;
            // The share of the longer step that makes the mix cover c: with steps of 0.4 and 0.8
            // and c = 0.5, t is 0.25, and 0.75 * 0.4 + 0.25 * 0.8 = 0.5.
            const float t = span > 1e-4f ? (c - s.info.distance) / span : 1.0f;
            add(d, f * t);
            add(s, f * (1 - t));
        } else {
            const float part = s.info.distance > 1e-4f ? c / s.info.distance : 1.0f;
            std::optional<ClipEntry> inPlace = part < 0.999f ? lookup("stepInPlace", 0) : std::nullopt;
            if (inPlace) {
                add(s, f * part);
                add(*inPlace, f * (1 - part));
            } else {
                add(s, f);
            }
        }
    }
    float total = 0;
    for (const ClipEntry& entry : list.entries) total += entry.weight;
    if (list.entries.empty() || total <= 0) return {};
    float speed = 0, rate = 0;
    for (ClipEntry& entry : list.entries) {
        // Dividing by the total makes the weights sum to 1 again after add has dropped tiny ones.
        entry.weight /= total;
        speed += entry.weight * entry.info.speed;
        rate += entry.weight * entry.rate;
    }
    speed *= 1.4f * rate;
    if (speed > 1e-4f && c > 1e-4f) {
        list.duration = c / speed;
    } else {
        list.duration = list.seconds() / 1.4;
    }
    return list;
}

// Covers length a with a start (u long, us short), walk cycles (l long, ls short) and a stop (r
// long, g short). A blend of 0 means the long form, 1 the short.
WalkPlan planWalk(float a, float l, float ls, float u, float us, const StopDistances& stop, bool m, float p, float o) {
    WalkPlan plan;
    if (l <= 0) return plan;
    // Plain variables, not bindings: the solver's lambda below captures them.
    float r = 0, g = 0;
    if (stop) std::tie(r, g) = stop(m);
    // When nine tenths of the long start and stop already reach a, the walk is left out and the
    // start runs into the stop.
    if (u > 0 && (r + u) * 0.9f >= a) {
        plan.startIntoStop = 1;
        plan.stopMirrored = m;
        const float t = g + us;
        // With long forms totalling 1.0, short ones 0.6 and a = 0.8, x is 0.5.
        const float x = r + u > t ? std::clamp((r + u - a) / ((r + u) - t), 0.0f, 1.0f) : 1.0f;
        plan.shortBlend = plan.stopBlend = x;
        if (t > a) {
            // Even the short forms are too long, so a is shared in their proportion: us = 0.4, g =
            // 0.2 and a = 0.3 give 0.2 and 0.1.
            plan.startPart = t <= 0 ? a : a * us / t;
            plan.rest = a - plan.startPart;
        } else {
            plan.startPart = (1 - x) * u + x * us;
            plan.rest = std::max(a - plan.startPart, 0.0f);
        }
        return plan;
    }
    const float quotient = (a - u - r - (p + o) * l) / (0.5f * l);
    // The fewest half cycles that reach a with long forms: a = 5, u = r = 1, l = 2 and no p or o
    // give n = 3. The cap keeps the conversion to int in range.
    int n = quotient > 0 ? int(std::min(std::ceil(quotient), 1e6f)) : 0;
    float w = 0.5f * float(n) + o + p;
    bool mirror = m;
    if (stop) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const bool choice = mirror != (n % 2 == 1);
            std::tie(r, g) = stop(choice);
            if (w * l + u + r >= a) break;
            ++n;
            w += 0.5f;
            mirror = !choice;
        }
    }
    plan.stopMirrored = mirror;
    const float b = w * l + u + r, c = w * ls + us + g;
    float x = 1, y = 1;
    if (b > c) {
        // The share of shortening needed: b = 5, c = 3 and a = 4.5 give 0.25, used for both
        // blends. Above 0.3 half a cycle is dropped instead and the blends are solved separately.
        const float d = (b - a) / (b - c);
        if (d > 0.3f && w >= 0.5f) {
            w -= 0.5f;
            const float k = (ls - l) * (w + 0.25f) + (us - u);
            auto f = [&](float yy) {
                if (k == 0) return -1.0f;
                return (a - ((1 - yy) * r + yy * g) - u - (w + 0.25f) * l - 0.25f * (yy * ls + (1 - yy) * l)) / k;
            };
            float fy = 0;
            y = 0;
            // Tries the stop blend from 1 down to 0 in tenths and takes the first for which f, the
            // matching start and walk blend, is not negative. If none fits, both stay 0.
            for (int step = 10; step >= 0; --step) {
                const float candidate = float(step) / 10;
                if (f(candidate) >= 0) {
                    y = candidate;
                    fy = f(candidate);
                    break;
                }
            }
            x = std::clamp(fy, 0.0f, 1.0f);
            y = std::clamp(y, 0.0f, 1.0f);
        } else {
            x = y = std::clamp(d, 0.0f, 1.0f);
        }
    }
    plan.shortBlend = x;
    plan.stopBlend = y;
    plan.walkCycles = w;
    plan.leftover = std::max(a - ((1 - x) * u + x * us) - ((1 - x) * l + x * ls) * w - ((1 - y) * r + y * g), 0.0f);
    return plan;
}

// The blend spans 0.2 of distance, or 95% of a shorter start or stop, turned into time by the
// speed: a start of 0.1 at speed 1 gives 0.095. Distances of zero set no limit.
float blendTimeFor(float startDistance, float stopDistance, float speed) {
    if (speed <= 0) return 0.2f;
    const float a = startDistance > 0 && 0.95f * startDistance < 0.2f ? 0.95f * startDistance : 0.2f;
    const float b = stopDistance > 0 && 0.95f * stopDistance < a ? 0.95f * stopDistance : a;
    return b / speed;
}

float timeLimitedBlend(double tau, float sigma) {
    // Shrinks the blend in proportion when tau is too short for sigma and a full blend together;
    // with both at 7/30 it comes to just under half. A tau of zero or less gets the full blend.
    if (tau > 0 && tau < sigma + kBlend) return float(tau * kBlend / (sigma + kBlend) * 0.9999);
    return kBlend;
}

}  // namespace qvt::vm::routing_internal
