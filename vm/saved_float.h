// A float of a saved lot as the VM takes it: NaN and infinities, which no save of ours
// writes but a damaged file may hold, are taken as 0, and the object is reported once
// ("person data" for a person, else "object data", with its id).
#pragma once

#include <cstdint>
#include <string_view>

namespace qvt::vm {

float savedFloat(float value, int16_t objectId, bool person, std::string_view field);
// The report alone, for a reader that has already taken such a float as 0.
void reportNonFiniteSavedFloat(int16_t objectId, bool person, std::string_view field);

}  // namespace qvt::vm
