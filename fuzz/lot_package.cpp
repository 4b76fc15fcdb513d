// Opens arbitrary bytes as a lot package through the in-memory file layer and reads its
// house blocks, its saved state and its UI state. FormatError and the package's own errors may escape
// the readers; anything else, or a result that breaks the readers' promises, is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "lot/house/read_lot.h"
#include "lot/save/lot_package_writer.h"
#include "platform/file_access.h"
#include "res/dbpf_package.h"
#include "res/qfs.h"
#include "vm/state/saved_state.h"

namespace {

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

template <typename Read>
void attempt(Read&& read) {
    try {
        read();
    } catch (const qvt::FormatError&) {
    } catch (const qvt::DbpfError&) {
    } catch (const qvt::QfsError&) {
    }
}

// Each tile grid is empty or holds perTile entries a tile on each of its levels.
template <typename T>
void expectGrid(const qvt::Lot& lot, const std::vector<T>& grid, uint64_t perTile) {
    const uint64_t level = uint64_t{lot.width} * lot.height * perTile;
    expect(grid.empty() || grid.size() == level * static_cast<uint64_t>(lot.levelCount));
}

void checkLot(const qvt::Lot& lot) {
    expect(lot.elevations.size() ==
           (uint64_t{lot.width} + 1) * (uint64_t{lot.height} + 1) * static_cast<uint64_t>(lot.levelCount));
    expectGrid(lot, lot.floorQuarters, 4);
    expectGrid(lot, lot.quarterVisibility, 4);
    expectGrid(lot, lot.quarterRotations, 1);
    expectGrid(lot, lot.lockedTiles, 1);
    expectGrid(lot, lot.rooms, 4);
    for (const auto& [key, grid] : lot.roomGrids) expectGrid(lot, grid, 4);
    expect(lot.deckMarkers.size() <= uint64_t{lot.width} * lot.height * 4 * static_cast<uint64_t>(lot.levelCount));
    for (const qvt::PaintMask& mask : lot.paintMasks)
        expect(mask.cells.size() == uint64_t{lot.paintMaskWidth} * lot.paintMaskHeight);
    expect(std::is_sorted(lot.objects.begin(), lot.objects.end(),
                          [](const qvt::LotObject& a, const qvt::LotObject& b) { return a.instance < b.instance; }));
    (void)lot.heightAt(lot.firstLevel, 0.5f, 0.5f);
    (void)lot.tileQuarters(lot.firstLevel, 0, 0);
    (void)lot.waterLevel(0, 0);
}

void checkState(const qvt::LotObjects& state) {
    expect(std::adjacent_find(state.objects.begin(), state.objects.end(),
                              [](const qvt::ObjectSavedState& a, const qvt::ObjectSavedState& b) {
                                  return a.id >= b.id;
                              }) == state.objects.end());
    for (const qvt::ObjectSavedState& object : state.objects) expect(state.find(object.id) == &object);
    (void)state.objectModuleBytes();
    (void)state.objectGroupsBytes();
    (void)state.simulatorStateBytes();
    (void)state.saveTypeTableBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto files = std::make_shared<qvt::MemoryFiles>();
    files->put("lot.package", std::vector<uint8_t>(data, data + size));
    std::optional<qvt::DbpfPackage> package;
    try {
        package.emplace("lot.package", files);
    } catch (const qvt::DbpfError&) {
        return 0;
    }
    attempt([&] { checkLot(qvt::readLot(*package)); });
    attempt([&] { checkState(qvt::readLotObjectStates(*package)); });
    // The lot's UI state reads or is none; what reads, written again (in the writer's own
    // layout), reads back the same values.
    if (const std::optional<qvt::LotUiState> ui = qvt::readLotUiState(*package)) {
        const std::optional<qvt::LotUiState> again = qvt::parseLotUiState(qvt::lotUiStateBytes(*ui, "lot"));
        expect(again && again->flag == ui->flag && again->firstValue == ui->firstValue &&
               again->secondValue == ui->secondValue);
    }
    return 0;
}
