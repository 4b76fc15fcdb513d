// Reads arbitrary bytes as a lot package, then runs terrain strokes, stair plans and
// flights, sales and railings of what they placed, and both ramp lists on it as the
// input's first bytes choose, with points on the lot, off it and not finite. A crash, a
// hang, or an undo that does not give back the architecture before its step is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "fuzz/lot_bytes.h"
#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/stair_flights.h"
#include "modes/build/tools/terrain_tool.h"
#include "modes/rules/vm_services.h"
#include "tests/support/test_lot.h"
#include "vm/object.h"
#include "vm/records/walk_map.h"
#include "vm/routing/object_walk_marks.h"
#include "vm/vm.h"

namespace {

// The edit script before the package: kSteps quadruples of (tool, place, extent, more).
constexpr size_t kSteps = 6;
constexpr uint32_t kGuid = 0x5A0000A0;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

qvt::vm::VM& fuzzVm() {
    static qvt::test::LotVm lot = [] {
        qvt::test::TestLot l;
        const char* names[] = {"Stair Modular - F - Portal - A", "Stair Modular - F - Step", "Stair Modular - F - End",
                               "Stair Modular - F Stub", "Stair Modular - F Cutout"};
        const uint16_t types[] = {12, 11, 11, 4, 4};
        for (uint16_t i = 0; i < 5; ++i)
            l.objd(qvt::test::kLotGroup, static_cast<uint16_t>(0xA0 + i),
                   qvt::test::ObjdBuilder().name(names[i]).wordCount(80).word(7, types[i]).guid(kGuid + i));
        return l.open();
    }();
    static bool installed = (qvt::placement::installVmServices(lot.vm->services), true);
    (void)installed;
    return *lot.vm;
}

qvt::ModularStairsEntry stairSet() {
    qvt::ModularStairsEntry set;
    set.topStepGuid = kGuid;
    set.stepGuid = kGuid + 1;
    set.bottomStepGuid = kGuid + 2;
    set.landingGuid = kGuid + 3;
    set.placeholderGuid = kGuid + 4;
    set.name = "F";
    set.price = 3;
    return set;
}

// A point near the lot, or now and then one far beyond it or not a number.
float coordinate(uint8_t place, uint32_t size) {
    if (place == 0xFF) return std::numeric_limits<float>::quiet_NaN();
    if (place == 0xFE) return 1e30f;
    if (place == 0xFD) return -std::numeric_limits<float>::infinity();
    return float(place % (uint64_t{size} + 3)) * 0.9f - 1.0f;
}

void step(qvt::LotBuilder& builder, const uint8_t* s) {
    qvt::Lot& lot = builder.lot;
    qvt::vm::VM& vm = builder.vm;
    const uint8_t tool = s[0], place = s[1], extent = s[2], more = s[3];
    const float x = coordinate(place, lot.width), y = coordinate(static_cast<uint8_t>(place * 7 + 3), lot.height);
    const size_t undone = builder.undoCount();
    const qvt::LotArchitecture before = builder.snapshot();
    // A lot with values that are not numbers is never equal to itself: nothing to compare.
    const bool comparable = before == before;
    static const std::vector<uint8_t> brush = [] {
        std::vector<uint8_t> b(1024);
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 37);
        return b;
    }();
    switch (tool % 6) {
        case 0:
            (void)qvt::runTerrainStroke(builder, static_cast<qvt::TerrainMode>(extent % 9), x, y, more % 48, extent >> 5,
                                        brush, (more & 0x80) ? "grass" : "");
            break;
        case 1: {
            const qvt::vm::TilePos top{qvt::vm::tileCoordinate(x), qvt::vm::tileCoordinate(y), 1 + (extent & 3)};
            std::optional<std::pair<float, float>> end;
            if (more & 1) end = std::pair{coordinate(extent, lot.width), coordinate(more, lot.height)};
            (void)builder.previewStairs(top, (more >> 1) & 7, end, more & 0x10);
            (void)builder.placeStairs(stairSet(), top, (more >> 1) & 7, end, more & 0x10);
            break;
        }
        case 2: (void)builder.sellModularStairs(static_cast<int16_t>(extent)); break;
        case 3: (void)builder.setRailing(static_cast<int16_t>(extent), more & 1, more & 2); break;
        case 4: (void)builder.openFloorOverStairs(static_cast<int16_t>(extent)); break;
        default: {
            (void)qvt::modularStairRamps(vm, lot);
            if (vm.walkMap) (void)qvt::vm::padStairRamps(*vm.walkMap, lot, qvt::vm::objectsInWorld(vm));
            (void)builder.collectStairFlight(static_cast<int16_t>(extent));
        }
    }
    if (builder.undoCount() == undone + 1) {
        expect(builder.undo());
        expect(!comparable || builder.snapshot() == before);
        expect(builder.redo());
    }
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)fuzzVm();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 * kSteps) return 0;
    std::optional<qvt::Lot> lot = qvt::fuzz::readLotBytes(data + 4 * kSteps, size - 4 * kSteps);
    if (!lot) return 0;
    qvt::vm::VM& vm = fuzzVm();
    // What an earlier input placed leaves the VM.
    std::vector<int16_t> placed;
    for (const auto& [id, object] : vm.objects)
        if (object) placed.push_back(id);
    for (const int16_t id : placed) vm.removeObject(id);
    vm.lot = &*lot;
    vm.globals[qvt::vm::global::FundsHigh] = 1;
    qvt::LotBuilder builder(vm, *lot, nullptr);
    for (size_t i = 0; i < kSteps; ++i) step(builder, data + 4 * i);
    builder.clearHistory({});
    vm.lot = nullptr;
    return 0;
}
