// A lot read from the input's house blocks, then build tools, undo and redo as the input's
// first bytes choose: kSteps steps of four bytes (the tool and three coordinates). Any
// exception but the readers' own is a finding, and so is an undo that does not give back
// the architecture before its step, or a refused tool that leaves the lot changed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz/lot_bytes.h"
#include "modes/build/tools/lot_builder.h"
#include "tests/support/test_lot.h"
#include "vm/routing/walk_map_build.h"
#include "vm/vm.h"

namespace {

using namespace qvt;

constexpr size_t kSteps = 12;
// Lots bigger than this are read but not edited: every step rebuilds the walk map.
constexpr uint64_t kMaxEditedTiles = 4096;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

BuildModeCatalog fuzzCatalog() {
    BuildModeCatalog catalog;
    catalog.floors.push_back({0xF1, true, "Floor", "", "floor", "", 10});
    catalog.walls.push_back({0xA1, false, "Paint", "", "paint", "", 12});
    catalog.fences.push_back({300, "Fence", "", "rail", "", "post", 45, false});
    catalog.fenceArches.push_back({7, "c", "e", "w", "p", "Arch", "", 100});
    return catalog;
}

struct World {
    test::LotVm l = test::TestLot().open();
    const BuildModeCatalog catalog = fuzzCatalog();
};

World& world() {
    static World w;
    return w;
}

void edit(Lot& lot, const uint8_t* script) {
    const BuildModeCatalog& catalog = world().catalog;
    vm::VM& vm = *world().l.vm;
    vm.walkMap.reset();
    vm.lot = &lot;
    vm.setWalkMap(vm::buildWalkMap(lot, {}, {}));
    LotBuilder builder(vm, lot, &catalog);
    std::vector<LotArchitecture> befores, redoBefores;
    // A lot read with values that are not numbers is never equal to itself: its steps are
    // run, their comparisons mean nothing.
    const bool comparable = builder.snapshot() == builder.snapshot();
    const auto same = [&](const LotArchitecture& a, const LotArchitecture& b) { return !comparable || a == b; };
    const int32_t w = static_cast<int32_t>(lot.width), h = static_cast<int32_t>(lot.height);
    for (size_t s = 0; s < kSteps; ++s) {
        const uint8_t* b = script + 4 * s;
        // Corners a little beyond the lot on every side, levels around the lot's.
        auto cx = [&](uint8_t v) { return static_cast<int32_t>(v % (w + 3)) - 1; };
        auto cy = [&](uint8_t v) { return static_cast<int32_t>(v % (h + 3)) - 1; };
        const int32_t x0 = cx(b[1]), y0 = cy(b[2]), x1 = cx(b[3] ^ b[1]), y1 = cy(b[3] ^ b[2]);
        const int32_t level = lot.firstLevel + 1 + (b[3] >> 6) - 1;
        const LotArchitecture before = builder.snapshot();
        const size_t steps = builder.undoCount();
        const int tool = b[0] % 16;
        if (tool == 14) {
            if (builder.undo()) {
                expect(same(builder.snapshot(), befores.back()));
                redoBefores.push_back(std::move(befores.back()));
                befores.pop_back();
            }
            continue;
        }
        if (tool == 15) {
            if (builder.redo()) {
                befores.push_back(std::move(redoBefores.back()));
                redoBefores.pop_back();
                expect(same(befores.back(), before));
            }
            continue;
        }
        switch (tool) {
            case 0: builder.drawWall(level, x0, y0, x1, y1); break;
            case 1: builder.drawFence(level, x0, y0, x1, y1, catalog.fences[0]); break;
            case 2: builder.deleteWallRun(level, x0, y0, x1, y1, b[3] & 1); break;
            case 3: builder.buildRoom(level, x0, y0, x1, y1); break;
            case 4: builder.placeRoof(level, x0, y0, x1, y1, b[3] % 16); break;
            case 5: builder.deleteRoof(level, float(x0) + 0.5f, float(y0) + 0.5f); break;
            case 6: builder.autoRoof(1 + b[1] % 5, b[2] & 1); break;
            case 7: builder.placeArch(level, x0, y0, x0 + (b[3] & 1), y0 + !(b[3] & 1), catalog.fenceArches[0]); break;
            case 8: builder.deleteArch(level, x0, y0, x0 + (b[3] & 1), y0 + !(b[3] & 1), &catalog.fenceArches[0]); break;
            case 9: builder.placeDormer(5 + b[3] % 8, level, x0, y0, 2 * (b[3] % 4)); break;
            case 10: builder.paintFloor(level, x0, y0, x1, y1, b[3] & 1 ? &catalog.floors[0] : nullptr, b[3] % 16, 1 << (b[3] % 4)); break;
            case 11: builder.coverRoomWalls(level, x0, y0, b[3] & 1 ? &catalog.walls[0] : nullptr); break;
            case 12: builder.paintWallRun(level, x0, y0, x1, y1, int32_t(b[3] % 3) - 1, &catalog.walls[0]); break;
            default: b[3] & 1 ? builder.removeAllRoofs() : builder.setRoofPattern(b[3]); break;
        }
        expect(builder.pendingRoomEdits.empty());
        if (builder.undoCount() == steps + 1) {
            befores.push_back(before);
            redoBefores.clear();
        } else {
            expect(builder.undoCount() == steps && same(builder.snapshot(), before));
        }
    }
    vm.lot = nullptr;
}

}  // namespace

// What every input shares is built before the first, so that no unit waits on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)world();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 * kSteps) return 0;
    std::optional<Lot> lot = fuzz::readLotBytes(data + 4 * kSteps, size - 4 * kSteps);
    if (!lot) return 0;
    const uint64_t tiles = uint64_t(lot->width) * lot->height * uint64_t(std::max(lot->levelCount, 0));
    if (tiles == 0 || tiles > kMaxEditedTiles || lot->levelCount > 4 || lot->width > 64 || lot->height > 64) return 0;
    edit(*lot, data);
    return 0;
}
