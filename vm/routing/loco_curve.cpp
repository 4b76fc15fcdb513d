/*
 * Samples a spline through the route points ahead of a walker and reads positions off it by
 * distance. The constructor fills length tables once and the const methods look them up;
 * advanceAlong moves a caller's CurvePlace over them, while LocoPathView looks ahead without
 * moving anything. pathViewOf chooses between the curve a running step holds and a fresh one.
 * pointAlong and lengthAhead leave the curve aside and measure straight legs.
 */
#include "vm/routing/loco_curve.h"

#include <algorithm>
#include <cmath>

#include "vm/vm.h"

namespace qvt::vm {

namespace {

constexpr int kArcSamples = 16;
constexpr size_t kArcStride = kArcSamples + 1;

float distance(LocoPoint a, LocoPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

// With n points there are n + 5 controls and n + 2 segments, and points[j] sits at controls_[j +
// 3], an offset describes() relies on. On one axis, from 0 to a single point at 6, the controls
// are 0, 0, 0, 6, 6, 6 and the segments run 0 to 1, 1 to 5 and 5 to 6.
LocoCurve::LocoCurve(float startX, float startY, std::span<const LocoPoint> points) : start_{startX, startY} {
    if (points.empty()) return;
    const LocoPoint start = start_;
    controls_.reserve(points.size() + 5);
    controls_.insert(controls_.end(), 3, start);
    controls_.insert(controls_.end(), points.begin(), points.end());
    controls_.insert(controls_.end(), 2, points.back());
    pointCount_ = points.size();

    const size_t segments = controls_.size() - 3;
    segmentLengths_.resize(segments);
    remaining_.assign(segments, 0.0f);
    arcTable_.resize(segments * kArcStride);
    for (size_t i = 0; i < segments; ++i) {
        float* table = &arcTable_[i * kArcStride];
        table[0] = 0;
        LocoPoint previous = pointAt(i, 0);
        for (int j = 1; j <= kArcSamples; ++j) {
            const LocoPoint next = pointAt(i, float(j) * 0.0625f);
            table[j] = table[j - 1] + distance(previous, next);
            previous = next;
        }
        segmentLengths_[i] = table[kArcSamples];
    }
    for (size_t i = segments - 1; i-- > 0;) remaining_[i] = remaining_[i + 1] + segmentLengths_[i + 1];
}

LocoPoint LocoCurve::pointAt(size_t segment, float t) const {
    const LocoPoint* c = &controls_[segment];
    const float u = 1 - t, t2 = t * t, t3 = t2 * t;
    const float w0 = u * u * u / 6, w1 = (3 * t3 - 6 * t2 + 4) / 6, w2 = (-3 * t3 + 3 * t2 + 3 * t + 1) / 6,
                w3 = t3 / 6;
    return {w0 * c[0].x + w1 * c[1].x + w2 * c[2].x + w3 * c[3].x, w0 * c[0].y + w1 * c[1].y + w2 * c[2].y + w3 * c[3].y};
}

// The derivative by t of the weights in pointAt, so only its direction is of use as a heading. It
// is zero at the curve's start, where three controls coincide.
LocoPoint LocoCurve::tangentAt(size_t segment, float t) const {
    const LocoPoint* c = &controls_[segment];
    const float u = 1 - t;
    const float w0 = -0.5f * u * u, w1 = 1.5f * t * t - 2 * t, w2 = -1.5f * t * t + t + 0.5f, w3 = 0.5f * t * t;
    return {w0 * c[0].x + w1 * c[1].x + w2 * c[2].x + w3 * c[3].x, w0 * c[0].y + w1 * c[1].y + w2 * c[2].y + w3 * c[3].y};
}

// Finds the table interval that holds d and interpolates linearly in it: a d halfway between
// table[3] and table[4] gives (3 + 0.5) / 16 = 0.21875.
float LocoCurve::parameterAt(size_t segment, float d) const {
    if (d <= 0) return 0;
    if (d >= segmentLengths_[segment]) return 1;
    const float* table = &arcTable_[segment * kArcStride];
    int j = 1;
    while (j < kArcSamples && d > table[j]) ++j;
    const float a = table[j - 1], b = table[j];
    if (b - a > 1e-7f) return (float(j - 1) + (d - a) / (b - a)) / kArcSamples;
    return float(j - 1) / kArcSamples;
}

float LocoCurve::remainingFrom(size_t segment, float d) const {
    if (segment >= segmentCount()) return 0;
    return std::max(segmentLengths_[segment] - d, 0.0f) + remaining_[segment];
}

// Segments end near a control, not on it, so the end of segment 1 counts as passing points[0]. The
// last point counts only with the last segment, where the curve really reaches it: three points
// over five segments give 0, 1, 2, 2, 3.
uint64_t LocoCurve::pointsPassedAfter(size_t segment) const {
    if (segment + 1 >= segmentCount()) return pointCount_;
    if (segment == 0) return 0;
    return std::min<uint64_t>(segment, pointCount_ == 0 ? 0 : pointCount_ - 1);
}

// A non-empty leading with a matching count means passed is below pointCount_, which keeps the
// index passed + 3 on a real point, behind the three copies of the start.
bool LocoCurve::describes(std::span<const RouteStep> leading, uint64_t passed) const {
    if (leading.empty() || passed > pointCount_ || pointCount_ - passed != leading.size()) return false;
    const LocoPoint& first = controls_[passed + 3];
    const LocoPoint& last = controls_.back();
    return first.x == leading.front().x && first.y == leading.front().y && last.x == leading.back().x &&
           last.y == leading.back().y;
}

CurveAdvance advanceAlong(const LocoCurve& curve, CurvePlace& place, float v) {
    if (v > 1e-7f) place.distance += v;
    const size_t segments = curve.segmentCount();
    // One move may cross several segments, and >= also steps over those of no length. With lengths
    // 1, 4, 1, a move of 5 from 0.5 into the first ends 0.5 into the third.
    while (place.segment < segments && place.distance >= curve.segmentLength(place.segment)) {
        place.distance -= curve.segmentLength(place.segment);
        place.passed = std::max(place.passed, curve.pointsPassedAfter(place.segment));
        ++place.segment;
    }
    CurveAdvance result;
    if (place.segment >= segments) {
        result.point = curve.controlPoints().empty() ? LocoPoint{} : curve.controlPoints().back();
        place.distance = 0;
        place.passed = curve.pointCount();
        return result;
    }
    const size_t i = place.segment;
    const float t = curve.parameterAt(i, place.distance);
    result.point = curve.pointAt(i, t);
    LocoPoint d = curve.tangentAt(i, t);
    // Where the tangent vanishes, the chord to a point about 0.05 further on gives the direction.
    // At the tail of the last segment nothing lies ahead, so heading stays empty and locoStep
    // keeps its old one.
    if (std::hypot(d.x, d.y) < 1e-4f) {
        std::optional<LocoPoint> further;
        if (t < 0.95f) {
            further = curve.pointAt(i, t + 0.05f);
        } else if (i + 1 < segments) {
            further = curve.pointAt(i + 1, 0.05f);
        }
        d = further ? LocoPoint{further->x - result.point.x, further->y - result.point.y} : LocoPoint{};
    }
    if (std::hypot(d.x, d.y) > 1e-6f) result.heading = headingOf(d.x, d.y);
    return result;
}

bool isPlainWalkPoint(const RouteStep& step) { return step.phaseCount == 0 && step.portalObject == 0; }

// The span points into route.steps and is valid only until that vector changes.
std::span<const RouteStep> leadingWalkPoints(const Route& route) {
    const auto end = std::find_if_not(route.steps.begin(), route.steps.end(), isPlainWalkPoint);
    return {route.steps.data(), size_t(end - route.steps.begin())};
}

SharedLocoCurve curveThrough(float startX, float startY, std::span<const RouteStep> points) {
    std::vector<LocoPoint> inputs;
    inputs.reserve(points.size());
    for (const RouteStep& step : points) inputs.push_back({step.x, step.y});
    return std::make_shared<const LocoCurve>(startX, startY, inputs);
}

LocoPoint LocoPathView::positionAhead(float distanceAhead) const {
    if (!curve || curve->segmentCount() == 0) return {fallbackX, fallbackY};
    size_t i = segment;
    float d = distance + std::max(distanceAhead, 0.0f);
    while (i < curve->segmentCount() && d >= curve->segmentLength(i)) {
        d -= curve->segmentLength(i);
        ++i;
    }
    if (i >= curve->segmentCount()) return curve->controlPoints().back();
    return curve->pointAt(i, curve->parameterAt(i, d));
}

float LocoPathView::remainingLength() const { return curve ? curve->remainingFrom(segment, distance) : 0.0f; }

LocoPathView pathViewOf(VM& /*vm*/, const Object& object) {
    LocoPathView view;
    view.fallbackX = object.x;
    view.fallbackY = object.y;
    if (!object.routeActive || !object.route || object.route->steps.empty()) return view;
    const Route& route = *object.route;
    const std::span<const RouteStep> leading = leadingWalkPoints(route);
    if (leading.empty()) return view;
    const routing_internal::LocoStep& step = route.loco;
    const bool running = step.kind != routing_internal::LocoKind::None && step.started;
    if (running && step.curveActive && step.curve && step.curve->describes(leading, step.pointsPassed)) {
        view.curve = step.curve;
        view.segment = step.segment;
        view.distance = step.segmentDistance;
        return view;
    }
    // A running step's reference point may differ from the object's position, so the fresh curve
    // starts there; the view's segment and distance stay 0 to match.
    view.curve = running ? curveThrough(step.x, step.y, leading) : curveThrough(object.x, object.y, leading);
    return view;
}

// With legs of 3 and 4, d = 5 uses up the first and ends at 2 / 4 of the second. A d beyond the
// last usable leg gives that leg's end.
LocoPoint pointAlong(const Object& from, const Route& route, float d) {
    LocoPoint at{from.x, from.y};
    for (const RouteStep& step : route.steps) {
        if (step.phaseCount > 0 || step.portalObject != 0 || step.level != from.level) break;
        const float length = std::hypot(step.x - at.x, step.y - at.y);
        if (d <= length) {
            if (length == 0) return at;
            const float f = d / length;
            return {at.x + (step.x - at.x) * f, at.y + (step.y - at.y) * f};
        }
        d -= length;
        at = {step.x, step.y};
    }
    return at;
}

float lengthAhead(const Object& from, const Route& route) {
    LocoPoint at{from.x, from.y};
    float length = 0;
    for (const RouteStep& step : route.steps) {
        // Must cut off where pointAlong does, or a distance within this length could lie beyond
        // the legs it walks.
        if (step.phaseCount > 0 || step.portalObject != 0 || step.level != from.level) break;
        length += std::hypot(step.x - at.x, step.y - at.y);
        at = {step.x, step.y};
    }
    return length;
}

LocoPoint Object::pointAlongRoute(float d) const {
    if (!routeActive || !route) return {x, y};
    return pointAlong(*this, *route, d);
}

}  // namespace qvt::vm
