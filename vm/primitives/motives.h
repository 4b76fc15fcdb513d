// Motives: the float shadow of a person's sixteen motive words, so that changes smaller
// than one unit accumulate; the motive changes that Set Motive Change queues; the
// piecewise-linear curves of the mood weights; and the per-tick motive step.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "vm/context.h"
#include "vm/records/motive_state.h"

namespace qvt::vm {

class VM;
class Object;

// Half away from zero; 0 for NaN and outside the 32-bit range.
int32_t roundToInt(double value);

class MotiveCurve {
public:
    explicit MotiveCurve(int32_t pointLimit = -1) : limit_(pointLimit) {}
    // Ignored past the limit or at an x already there.
    void addPoint(float x, float y);
    // 0 for an empty curve; held at the ends; the first point's value for NaN.
    float valueAt(float x) const;
    // "(x;y)" groups in order; other groups are skipped; the scan stops at a "(" without
    // a ")" after it. A number out of range, NaN or infinite skips its group.
    static MotiveCurve parse(std::string_view text, int32_t pointLimit);
    const std::vector<std::pair<float, float>>& points() const { return points_; }

private:
    std::vector<std::pair<float, float>> points_;
    std::vector<float> slopes_;
    int32_t limit_;
};

// The index of a life-stage code into the curve sets: 0 above 50 .. 5 for 0 and 1.
int lifeStageIndex(int code);
// The sixteen mood curves of a life stage (global STR# 550 + index), cached process-wide
// and rebuilt when a text changes.
const std::vector<MotiveCurve>& moodCurves(VM& vm, int lifeStage);
// The curve set autonomy scores an object's motives with: the string table its definition
// names (word 49, from a word block of 50 words) in its own group, else the global one of
// instance 650 + the life-stage index; cached as moodCurves is.
const std::vector<MotiveCurve>& motiveCurves(VM& vm, const Object& object);
float moodOf(VM& vm, Object& person);

// Opcodes 29 and 33.
Exit setMotiveChange(Context& context);
Exit findFiveWorstMotives(Context& context);

// Test-only: forgets the process-wide curve caches.
void resetCurveCachesForTesting();

// The tick's motive step (VM::updateMotivesAndEnvironment).
void motiveStep(VM& vm);

}  // namespace qvt::vm
