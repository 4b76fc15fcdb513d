// hexString: "0x" and the value's upper-case hexadecimal digits, no padding ("0x0" for 0),
// the form every reader's messages give instances, ids and versions in.
#pragma once

#include <cstdint>
#include <string>

namespace qvt {

std::string hexString(uint32_t value);

}  // namespace qvt
