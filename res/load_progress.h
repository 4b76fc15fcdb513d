// LoadProgress: the process-wide progress of a scene's load, 0 to 1. It only rises between
// two `begin` calls, whichever thread raises it; named milestones give the fractions of the
// scenes' load steps.
#pragma once

#include <string_view>

namespace qvt {

struct LoadProgress {
    // A new load: progress 0, the clock started.
    static void begin();
    // Raises the progress to x (clamped to 0..1); a value at or below it changes nothing.
    static void raise(float x);
    // Raises to the named stage's fraction; a name not in the table does nothing. With
    // "QVT_PERF" set, prints the stage and the time since `begin`.
    static void milestone(std::string_view name);
    static void complete() { raise(1); }
    static float value();
    // The eased value to draw: it creeps toward a tenth above the progress (time constant
    // 1.5 s since the last rise), stays below 0.97 until the load completes and never
    // falls. For the drawing code only.
    static float displayValue();
    // The same with the seconds since the last rise given.
    static float displayValueAfter(double seconds);
    // The table's fraction of a stage, or a negative number when it has none.
    static float fractionOf(std::string_view name);
};

}  // namespace qvt
