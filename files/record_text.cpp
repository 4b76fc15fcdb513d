/*
 * Prints into a buffer with room for 0xFFFFFFFF and its terminator.
 */
#include "files/record_text.h"

#include <cstdio>

namespace qvt::hood {

std::string hexText(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", value);
    return buffer;
}

}  // namespace qvt::hood
