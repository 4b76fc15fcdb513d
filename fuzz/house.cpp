// Reads arbitrary bytes as a lot package through the in-memory file layer, writes what it
// read with writeHouseBlocks and reads that back as the same house, then edits the house
// the way the build tools do, as the input's first bytes choose, and builds its roofs. Any
// exception but the readers' own, a house that does not read back, or a mesh index out
// of range, is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "fuzz/lot_bytes.h"
#include "lot/house/house_blocks.h"
#include "lot/house/read_lot.h"
#include "lot/house/roof_mesh.h"
#include "platform/file_access.h"
#include "res/byte_reader.h"
#include "res/dbpf_package.h"
#include "res/dbpf_writer.h"
#include "res/qfs.h"

namespace {

// The edit script before the package: kEdits pairs of (edit, place) bytes.
constexpr size_t kEdits = 8;

void expect(bool condition) {
    if (!condition) __builtin_trap();
}

template <typename T>
void expectGrid(const qvt::Lot& lot, const std::vector<T>& grid, uint64_t perTile) {
    const uint64_t level = uint64_t{lot.width} * lot.height * perTile;
    expect(grid.empty() || grid.size() == level * static_cast<uint64_t>(lot.levelCount));
}

void edit(qvt::Lot& lot, uint8_t op, uint8_t place, std::vector<qvt::RoomMerge>& merges) {
    // A corner or tile near the lot (one beyond each edge), a level near its own and a quarter.
    const auto x = static_cast<int32_t>(place % (uint64_t{lot.width} + 3)) - 1;
    const auto y = static_cast<int32_t>((place / 7) % (uint64_t{lot.height} + 3)) - 1;
    const auto level = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{lot.firstLevel} + (place >> 6) - 1, INT32_MIN, INT32_MAX));
    const int quarter = place & 3;
    const int32_t dx = op & 0x10 ? 1 : 0, dy = op & 0x20 ? 1 : (op & 0x40 ? -1 : 0);
    switch (op % 10) {
        case 0: lot.addWall(level, x, y, x + dx, y + dy, op & 0x80 ? 4u : 1u, place); break;
        case 1: lot.removeWall(level, x, y, x + dx, y + dy, &merges); break;
        case 2: lot.recomputeRooms(merges); break;
        case 3: lot.setFloorQuarter(level, x, y, quarter, static_cast<uint16_t>(op >> 4)); break;
        case 4: lot.setFloorQuarterTurn(level, x, y, quarter, static_cast<uint16_t>(1u << (op >> 6))); break;
        case 5: lot.setTileQuarterValue(level, x, y, quarter, op & 0x80 ? 1 : 0); break;
        case 6: lot.addTopLevel(); break;
        case 7: lot.addBottomLevel(); break;
        case 8: lot.setFoundationMarker(level, x, y, static_cast<uint32_t>(quarter), op); break;
        default:
            if (op & 0x80) lot.removeArch(level, x, y, x + dx, y + dy);
            else lot.addArch(level, x, y, x + dx, y + dy);
            break;
    }
}

void check(qvt::Lot lot, const uint8_t* script) {
    lot.recomputeRooms({});
    std::vector<qvt::RoomMerge> merges;
    for (size_t i = 0; i < kEdits; ++i) edit(lot, script[2 * i], script[2 * i + 1], merges);
    expectGrid(lot, lot.floorQuarters, 4);
    expectGrid(lot, lot.quarterVisibility, 4);
    expectGrid(lot, lot.quarterRotations, 1);
    expectGrid(lot, lot.rooms, 4);
    for (const auto& [key, grid] : lot.roomGrids) expectGrid(lot, grid, 4);
    (void)lot.archSegments();

    const qvt::RoofMesh roofs = qvt::buildRoofMesh(lot);
    (void)roofs.roofTopAt(0.5f, 0.5f, lot.firstLevel, 0, 0);
    const qvt::RoofLayers layers = qvt::buildRoofLayers(roofs);
    for (const qvt::MeshData& layer : layers.layers) {
        expect(layer.normals.size() == layer.positions.size() && layer.uvs.size() == layer.positions.size());
        expect(layer.indices.size() % 3 == 0);
        for (const uint32_t index : layer.indices) expect(index < layer.positions.size());
    }
}

// The blocks of the house as a package, read again. Only a lot equal to itself (a value
// that is not a number never is) whose wall graphs all carry its first level can compare:
// the reader takes the first level from the last graph it reads.
void roundTrip(const qvt::Lot& lot) {
    if (!(lot == lot)) return;
    for (const qvt::WallGraph& graph : lot.wallGraphs)
        if (graph.header[qvt::WallGraph::kFirstLevel] != lot.firstLevel) return;
    if (lot.wallGraphs.empty() && lot.firstLevel != 0) return;
    qvt::DbpfWriter writer;
    for (qvt::HouseBlock& block : qvt::writeHouseBlocks(lot))
        writer.add({block.type, 0, block.instance, 0}, std::move(block.bytes), false);
    const std::vector<uint8_t> bytes = writer.serialize();
    const std::optional<qvt::Lot> again = qvt::fuzz::readLotBytes(bytes.data(), bytes.size());
    expect(again.has_value());
    expect(qvt::sameHouse(lot, *again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 * kEdits) return 0;
    std::optional<qvt::Lot> lot = qvt::fuzz::readLotBytes(data + 2 * kEdits, size - 2 * kEdits);
    if (!lot) return 0;
    roundTrip(*lot);
    check(std::move(*lot), data);
    return 0;
}
