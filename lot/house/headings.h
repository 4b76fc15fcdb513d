// The angles of facings that placement, routing, locomotion and drawing share: a facing
// direction 0..7 as a heading, the heading of a move, and a limited turn toward a heading.
// Heading h faces (-sin h, cos h); direction 0 is +90°, 2 is 0°, 4 is -90°.
#pragma once

namespace qvt {

// (90 - 45 d) degrees in radians, d the direction taken into 0..7 (negative values wrap
// upwards).
float directionAngle(int direction);
// atan2(-dx, dy).
float headingOf(float dx, float dy);
// `to` itself when the short way from `from` is at most maxStep; else from moved by maxStep
// the short way, reduced into [-pi, pi].
float turnToward(float from, float to, float maxStep);

}  // namespace qvt
