// Reads arbitrary bytes as a lot package, then runs the foundation, deck and pool tools and
// the water settling on it as the input's first bytes choose (its pools, markers and water
// as the file has them), with drags near the lot and far beyond it. A crash, a hang, or an
// undo that does not give back the architecture before its step is a finding.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "fuzz/lot_bytes.h"
#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/water.h"
#include "tests/support/test_lot.h"
#include "vm/vm.h"

namespace {

// The edit script before the package: kSteps triples of (tool, place, extent) bytes.
constexpr size_t kSteps = 6;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

qvt::vm::VM& fuzzVm() {
    static qvt::test::LotVm lot = qvt::test::TestLot().open();
    return *lot.vm;
}

// A tile near the lot, or now and then one far beyond it.
int32_t coordinate(uint8_t place, uint32_t size) {
    if (place == 0xFF) return INT32_MAX;
    if (place == 0xFE) return INT32_MIN;
    return static_cast<int32_t>(place % (uint64_t{size} + 3)) - 1;
}

void step(qvt::LotBuilder& builder, uint8_t tool, uint8_t place, uint8_t extent) {
    qvt::Lot& lot = builder.lot;
    const int32_t x0 = coordinate(place, lot.width), y0 = coordinate(static_cast<uint8_t>(place * 7 + 3), lot.height);
    const auto near = [](int32_t from, int step) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{from} + step - 2, INT32_MIN, INT32_MAX));
    };
    const int32_t x1 = extent >= 0xFE ? coordinate(extent, lot.width) : near(x0, extent & 7);
    const int32_t y1 = extent >= 0xFE ? coordinate(extent, lot.height) : near(y0, (extent >> 3) & 7);
    const size_t undone = builder.undoCount();
    const qvt::LotArchitecture before = builder.snapshot();
    // A lot with values that are not numbers is never equal to itself: nothing to compare.
    const bool comparable = before == before;
    switch (tool % 8) {
        case 0: builder.buildFoundation(x0, y0, x1, y1, (tool >> 3) % 3); break;
        case 1: builder.deleteFoundation(x0, y0, x1, y1); break;
        case 2: builder.digPool(x0, y0, x1, y1); break;
        case 3: builder.erasePool(x0, y0, x1, y1); break;
        case 4: builder.deletePool(x0, y0); break;
        case 5: (void)builder.checkPoolRegion(x0, y0, x1, y1); break;
        case 6: qvt::settleWater(lot, {{x0, y0}, {x1, y1}}, (tool & 0x10) != 0, (tool & 0x20) != 0); break;
        default: builder.levelArea(static_cast<int32_t>(tool >> 6) - 1, x0, y0, x1, y1, float(extent) / 16, tool & 8, true);
    }
    if (builder.undoCount() == undone + 1) {
        expect(builder.undo());
        expect(!comparable || builder.snapshot() == before);
        expect(builder.redo());
    } else if (tool % 8 < 5) {
        expect(!comparable || builder.snapshot() == before);  // a refused or empty step changes nothing
    }
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)fuzzVm();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 * kSteps) return 0;
    std::optional<qvt::Lot> lot = qvt::fuzz::readLotBytes(data + 3 * kSteps, size - 3 * kSteps);
    if (!lot) return 0;
    qvt::vm::VM& vm = fuzzVm();
    vm.lot = &*lot;
    vm.globals[qvt::vm::global::FundsHigh] = 1;
    qvt::LotBuilder builder(vm, *lot, nullptr);
    for (size_t i = 0; i < kSteps; ++i) step(builder, data[3 * i], data[3 * i + 1], data[3 * i + 2]);
    vm.lot = nullptr;
    return 0;
}
