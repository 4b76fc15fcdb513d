/*
 * Passes finite floats through unchanged and turns NaN and infinities into 0 with a report.
 */
#include "vm/saved_float.h"

#include <cmath>
#include <string>

#include "res/warn_once.h"

namespace qvt::vm {

float savedFloat(float value, int16_t objectId, bool person, std::string_view field) {
    if (std::isfinite(value)) return value;
    // Reported before returning, so callers of savedFloat need not report it again.
    reportNonFiniteSavedFloat(objectId, person, field);
    return 0;
}

void reportNonFiniteSavedFloat(int16_t objectId, bool person, std::string_view field) {
    reportOnce(person ? "person data" : "object data", std::to_string(objectId),
               std::string(field) + " is not a finite number in the save; taken as 0");
}

}  // namespace qvt::vm
