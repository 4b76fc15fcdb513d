/*
 * Checks the saved form of the routing globals, a version, a seed and a 64-bit tick, in both
 * directions. Decoding can only raise the clock's tick, and the seed reaches the planner only when
 * there is a walk map.
 */
#include "vm/route_state.h"

#include <gtest/gtest.h>

#include "res/byte_writer.h"
#include "vm_fixture.h"

namespace qvt::vm::testing {
namespace {

// Builds the expected 16 bytes by hand, apart from the encoder under test. The tick 0x123456789 is
// split into the low word 0x23456789 and then the high word 1.
std::vector<uint8_t> globalsBlob(uint32_t version, uint32_t seed, uint64_t tick) {
    std::vector<uint8_t> out;
    appendU32(out, version);
    appendU32(out, seed);
    appendU32(out, static_cast<uint32_t>(tick));
    appendU32(out, static_cast<uint32_t>(tick >> 32));
    return out;
}

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t n) {
    bytes.resize(n);
    return bytes;
}

TEST(RoutingGlobals, EncodeTheVersionTheSeedAndTheTickLowWordFirst) {
    LotVm l = TestLot().open();
    l.vm->clock.tickCount = 0x123456789ull;
    EXPECT_EQ(encodeRoutingGlobals(*l.vm), globalsBlob(8, 1, 0x123456789ull));
}

TEST(RoutingGlobals, DecodeRaisesTheTickAndIgnoresWhatItCannotRead) {
    struct Case {
        const char* label;
        std::vector<uint8_t> blob;
        uint64_t tickAfter;
    };
    const Case cases[] = {
        {"a later tick", globalsBlob(8, 5, 0x100000000ull + 7), 0x100000000ull + 7},
        {"an earlier tick", globalsBlob(8, 5, 10), 1000},
        {"version 1", globalsBlob(1, 5, 2000), 2000},
        {"version 9", globalsBlob(9, 5, 2000), 1000},
        {"version 0", globalsBlob(0, 5, 2000), 1000},
        {"12 bytes: the tick is cut", cut(globalsBlob(8, 5, 2000), 12), 1000},
        {"empty", {}, 1000},
    };
    for (const Case& c : cases) {
        // Each case opens a new VM at tick 1000, so a tick raised by one case can't leak into the
        // next. A result of 1000 means the blob's tick was ignored, whether for its version, its
        // length or for being earlier.
        LotVm l = TestLot().open();
        l.vm->clock.tickCount = 1000;
        decodeRoutingGlobals(*l.vm, c.blob);
        EXPECT_EQ(l.vm->clock.tickCount, c.tickAfter) << c.label;
    }
}

}  // namespace
}  // namespace qvt::vm::testing

namespace qvt::vm::testing {
namespace {

TEST(RoutingGlobals, TheSeedGoesToThePlannerOfTheWalkMap) {
    LotVm l = TestLot().open();
    VM& vm = *l.vm;
    decodeRoutingGlobals(vm, globalsBlob(8, 77, 0));
    EXPECT_EQ(vm.plannerSeed(), 1u);  // no walk map, no planner
    vm.setWalkMap(WalkMap(4, 4, 1, 1));
    decodeRoutingGlobals(vm, globalsBlob(8, 77, 0));
    EXPECT_EQ(vm.plannerSeed(), 77u);
    EXPECT_EQ(encodeRoutingGlobals(vm), globalsBlob(8, 77, 0));
    // A seed of 0 is not kept as it is: the planner ends up with 1, the same value that is
    // reported without a planner.
    decodeRoutingGlobals(vm, globalsBlob(8, 0, 0));
    EXPECT_EQ(vm.plannerSeed(), 1u);
    // A 12-byte blob sets the seed and then ends quietly at the tick.
    decodeRoutingGlobals(vm, cut(globalsBlob(8, 9, 5000), 12));
    EXPECT_EQ(vm.plannerSeed(), 9u);
    EXPECT_EQ(vm.clock.tickCount, 0u);
}

}  // namespace
}  // namespace qvt::vm::testing
