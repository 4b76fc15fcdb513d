// LocoCurve: the smooth path that a walker's reference point slides along instead of the
// straight legs between its route points: a uniform cubic B-spline from where the walker
// stands through the route points ahead of it, sampled by arc length. It is immutable once
// built and shared; a walker keeps its place on it as (segment, distance into segment).
// LocoPathView is the look-ahead's view of one walker on its curve.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "lot/house/headings.h"
#include "vm/records/route.h"

namespace qvt::vm {

class Object;
class VM;

class LocoCurve {
public:
    // The start held three times, the points, the last point twice more: the curve starts
    // exactly at the start and ends exactly at the last point. No points: no segments.
    LocoCurve(float startX, float startY, std::span<const LocoPoint> points);

    size_t segmentCount() const { return segmentLengths_.size(); }
    // How many route points the curve was built from.
    uint64_t pointCount() const { return pointCount_; }
    const std::vector<LocoPoint>& controlPoints() const { return controls_; }
    // Where the curve was built from, also when it has no points.
    LocoPoint start() const { return start_; }
    float segmentLength(size_t segment) const { return segmentLengths_[segment]; }

    LocoPoint pointAt(size_t segment, float t) const;
    LocoPoint tangentAt(size_t segment, float t) const;
    // The parameter in [0, 1] at arc length d into the segment.
    float parameterAt(size_t segment, float d) const;
    // The path length left from distance d into the segment; 0 past the segments.
    float remainingFrom(size_t segment, float d) const;
    // How many route points are behind a walker that has finished the segment.
    uint64_t pointsPassedAfter(size_t segment) const;
    // Whether a walker that has passed `passed` of the curve's points may keep it for the
    // route whose leading walk points these are (compared exactly).
    bool describes(std::span<const RouteStep> leading, uint64_t passed) const;

private:
    LocoPoint start_;
    std::vector<LocoPoint> controls_;
    uint64_t pointCount_ = 0;
    std::vector<float> segmentLengths_;
    std::vector<float> remaining_;
    std::vector<float> arcTable_;  // 17 per segment
};

using SharedLocoCurve = std::shared_ptr<const LocoCurve>;

// A walker's place on a curve as it advances.
struct CurvePlace {
    uint64_t segment = 0;
    float distance = 0;  // into the segment
    uint64_t passed = 0;
};

// Moves the place on by v; the new reference point, and the path heading there when the
// curve gives one. Past the last segment: its end, distance 0, every point passed.
struct CurveAdvance {
    LocoPoint point;
    std::optional<float> heading;
};
CurveAdvance advanceAlong(const LocoCurve& curve, CurvePlace& place, float v);

// A route point that is walked through: no hold count and no portal.
bool isPlainWalkPoint(const RouteStep& step);
// The route's points up to, not including, the first that is not a plain walk point.
std::span<const RouteStep> leadingWalkPoints(const Route& route);
// A curve from the start through the points' positions.
SharedLocoCurve curveThrough(float startX, float startY, std::span<const RouteStep> points);

struct LocoPathView {
    SharedLocoCurve curve;
    uint64_t segment = 0;
    float distance = 0;
    float fallbackX = 0, fallbackY = 0;

    LocoPoint positionAhead(float distanceAhead) const;
    float remainingLength() const;
};

// The point d along the straight legs of the route from the object, walk points on its
// level only; their whole length.
LocoPoint pointAlong(const Object& from, const Route& route, float d);
float lengthAhead(const Object& from, const Route& route);

// Where the object will be along its route: the curve its step walks when that still
// describes the route, else a fresh one through its leading walk points.
LocoPathView pathViewOf(VM& vm, const Object& object);

}  // namespace qvt::vm
