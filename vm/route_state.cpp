/*
 * Writes and reads the lot-wide routing globals as four 32-bit words, whose order must match in
 * both functions.
 */
#include "vm/route_state.h"

#include <algorithm>

#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "vm/vm.h"

namespace qvt::vm {

std::vector<uint8_t> encodeRoutingGlobals(const VM& vm) {
    std::vector<uint8_t> out;
    out.reserve(16);
    appendU32(out, kRouteStateVersion);
    appendU32(out, vm.plannerSeed());
    // Tick 0x100000005 is written as 5, then 1.
    appendU32(out, static_cast<uint32_t>(vm.clock.tickCount));
    appendU32(out, static_cast<uint32_t>(vm.clock.tickCount >> 32));
    return out;
}

void decodeRoutingGlobals(VM& vm, std::span<const uint8_t> bytes) {
    ByteReader reader(bytes.data(), bytes.size());
    try {
        const uint32_t version = reader.readU32();
        if (version < 1 || version > kRouteStateVersion) return;
        vm.setPlannerSeed(reader.readU32());
        const uint64_t low = reader.readU32();
        // Both halves are read before the clock changes, so a blob cut between them leaves the
        // tick alone.
        const uint64_t tick = low | uint64_t{reader.readU32()} << 32;
        vm.clock.tickCount = std::max(vm.clock.tickCount, tick);
    } catch (const FormatError&) {
    }
}

}  // namespace qvt::vm
