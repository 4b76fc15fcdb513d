/*
 * Computes headings in radians and turns one toward another by a limited step.
 */
#include "lot/house/headings.h"

#include <cmath>

namespace qvt {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kTwoPi = 6.2831855f;

}  // namespace

float directionAngle(int direction) {
    // The % keeps the sign, so adding 8 is needed: -1 becomes 7.
    const int d = (direction % 8 + 8) % 8;
    return static_cast<float>((90.0 - 45.0 * d) * kPi / 180.0);
}

float headingOf(float dx, float dy) { return std::atan2(-dx, dy); }

float turnToward(float from, float to, float maxStep) {
    const float d = std::remainder(to - from, kTwoPi);
    if (maxStep >= std::fabs(d)) return to;
    return std::remainder(from + (d > 0 ? maxStep : -maxStep), kTwoPi);
}

}  // namespace qvt
