// Parses arbitrary bytes as a behaviour tree and lists what parses.
#include <cstddef>
#include <cstdint>
#include <span>

#include "res/byte_reader.h"
#include "vm/behavior.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const qvt::Behavior tree = qvt::parseBehavior(std::span<const uint8_t>(data, size));
        (void)tree.listing();
    } catch (const qvt::FormatError&) {
    }
    return 0;
}
