/*
 * Turns a step kind into a static string that callers must not free.
 */
#include "vm/records/loco_step.h"

namespace qvt::vm::routing_internal {

const char* locoKindName(LocoKind kind) {
    switch (kind) {
        case LocoKind::None: return "none";
        case LocoKind::Start: return "start";
        case LocoKind::Walk: return "walk";
        case LocoKind::Stop: return "stop";
    }
    // A value outside the enumerators lands here.
    return "none";
}

}  // namespace qvt::vm::routing_internal
