#include "res/hex_string.h"

#include <cstdio>

namespace qvt {

std::string hexString(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", value);
    return buffer;
}

}  // namespace qvt
