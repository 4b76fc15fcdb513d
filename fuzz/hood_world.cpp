// One target over the neighborhood world's readers and the rules over what they read: the
// first byte picks the input. Readers may throw FormatError and the mesh builders their
// std::runtime_error; anything else (a crash, a hang, a sanitizer report, a terrain that
// does not write back what it read, an edit whose bytes do not read again, a mesh index
// past its vertices) is a finding.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "files/neighborhood.h"
#include "modes/hood_world/conform.h"
#include "modes/hood_world/light_map.h"
#include "modes/hood_world/lot_imposter.h"
#include "modes/hood_world/road_model.h"
#include "modes/hood_world/terrain_model.h"
#include "modes/hood_world/occupants.h"
#include "modes/hood_world/site_rules.h"
#include "modes/hood_world/terrain.h"
#include "modes/hood_world/terrain_config.h"
#include "res/byte_reader.h"
#include "tools/seeds/hood_world_selector.h"

namespace {

namespace hood = qvt::hood;
using qvt::seeds::HoodWorldSelector;

// A failed check traps instead of throwing, so the catch blocks for the readers' errors cannot
// swallow it, and it holds in builds that drop assert.
void expect(bool condition) {
    if (!condition) __builtin_trap();
}

hood::Terrain terrainRoundTrip(std::span<const uint8_t> bytes) {
    const hood::Terrain terrain = hood::readTerrain(bytes);
    const std::vector<uint8_t> once = terrain.serialize();
    // The second writing is compared with the first, not with the input, so input bytes the reader
    // normalizes are no failure. Comparing bytes instead of values also keeps a NaN from counting
    // as a difference.
    expect(hood::readTerrain(once).serialize() == once);
    return terrain;
}

// Each edit starts again from the original bytes and their first reading, never from an earlier
// edit's result, so every count below is measured against read.
hood::Occupants occupantEdits(std::span<const uint8_t> bytes) {
    const hood::Occupants read = hood::readOccupants(bytes);
    const hood::DecorPlacement at{1, 2, 3, 0, 1, 4, 5};
    for (const bool flora : {true, false}) {
        const hood::Occupants more = hood::readOccupants(hood::insertDecorationBytes(bytes, read, flora, at, 7, 45));
        expect(more.flora.size() == read.flora.size() + (flora ? 1 : 0));
        expect(more.props.size() == read.props.size() + (flora ? 0 : 1));
    }
    // The lists repeat 0 and name entries such as 99 that a small input does not have. How many
    // entries go therefore depends on the input, and the check is only that neither list grows.
    const hood::Occupants fewer = hood::readOccupants(hood::eraseDecorationBytes(bytes, read, {0, 0, 2}, {1, 99}));
    expect(fewer.flora.size() <= read.flora.size() && fewer.props.size() <= read.props.size());
    // The patch names road 0, which exists only when the list is not empty. Its third corner must
    // read back as exactly 3, a value a float holds without rounding.
    if (!read.roads.empty()) {
        const hood::Occupants patched = hood::readOccupants(hood::patchRoadCorners(bytes, read, {{0, {1, 2, 3, 4}}}));
        expect(patched.roads.size() == read.roads.size() && patched.roads[0].corners[2].z == 3);
    }
    return read;
}

void terrainConfig(std::span<const uint8_t> bytes) {
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string_view texts[3];
    size_t at = 0;
    // Splits the input at NUL bytes into up to three texts, and a text that is not there stays
    // empty. For "a", NUL, "b" (size 3) the first ends at 1, the second runs from 2 to 3, and at
    // becomes 4, which stops the loop. Without that stop, substr would throw for a start past the
    // end. Whatever follows a third NUL is ignored.
    for (std::string_view& text : texts) {
        if (at > all.size()) break;
        const size_t end = std::min(all.find('\0', at), all.size());
        text = all.substr(at, end - at);
        at = end + 1;
    }
    const hood::TerrainConfig config = hood::parseTerrainConfig(texts[0], texts[1], texts[2]);
    for (const auto& [id, paint] : config.paints) (void)paint.textureName(paint.variantCount);
    for (const float x : {-1.0f, 0.0f, 3.5f, 1e9f}) (void)hood::evalCurve(config.alphaVsDepthCurve, x);
    hood::SiteContext context;
    hood::setSiteTunables(context, config);
    // A flat terrain of 4 by 4 cells has 5 by 5 = 25 corners. Index 12 is 2 * 5 + 2, the middle
    // one, so smoothing has a single spike to work on under the tunables from the text.
    hood::Terrain terrain;
    terrain.cellsX = terrain.cellsY = 4;
    terrain.columns = terrain.rows = 5;
    terrain.heights.assign(25, 0);
    terrain.heights[12] = 30;
    context.terrain = &terrain;
    (void)terrain.smoothUnderLot(context, {0, 0, 4, 4}, 0);
}

void expectIndicesWithin(const qvt::ObjectModel& model) {
    for (const qvt::ObjectModel::Part& part : model.parts)
        for (const uint32_t i : part.mesh.indices) expect(i < part.mesh.positions.size());
}

// Takes four bytes as they lie, at any alignment, through memcpy. Past the end it gives 0, so
// callers may use fixed offsets on short input. The result can be any float, NaN and infinity
// included.
float floatAt(std::span<const uint8_t> bytes, size_t at) {
    float v = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The neighborhood's meshes over what was read: the terrain with its paints (its errors are
// std::runtime_error), roads, water, the light map, an imposter terrain over a mesh made of
// the bytes, and an arch between two of their points.
void sceneBuilders(const hood::Terrain& terrain, const hood::Occupants& occupants, std::span<const uint8_t> bytes) {
    hood::TerrainConfig config;
    // Keyed by the type name just read, so the lookup finds a table whatever name the input holds.
    config.paintMapTables[terrain.typeName] = {{1, 16}, {17, 1, 16}};
    config.paints[1].textureBase = "grass";
    config.paints[1].variantCount = 2;
    // The second point's first value comes from the input, so the curve may run backwards or hold
    // a NaN.
    config.paints[1].pairs = {{0, 1}, {floatAt(bytes, 0), 0}};
    config.paints[17].textureBase = "beach";
    config.paints[17].pairs = {{0, 1}, {25, 0}};
    config.maxRoadProximityValue = floatAt(bytes, 4);
    config.textureVariantGridSize = floatAt(bytes, 8);
    try {
        const hood::VariantMap variants(terrain, config, 7);
        std::vector<std::string> messages;
        // One byte per cell, counted in 64 bits so that two large 32-bit sides cannot wrap, and
        // capped at 1 << 20 to bound the memory. Cells beyond the input's bytes stay 0.
        std::vector<uint8_t> hidden(std::min<uint64_t>(uint64_t{terrain.cellsX} * terrain.cellsY, 1 << 20), 0);
        for (size_t i = 0; i < hidden.size() && i < bytes.size(); ++i) hidden[i] = bytes[i] & 1;
        const qvt::ObjectModel model = hood::buildTerrainModel(terrain, occupants, config, variants, &messages, &hidden);
        expectIndicesWithin(model);
        qvt::MeshData mesh;
        // Points start at byte 12, after the three floats the configuration used, and take 12
        // bytes each, up to 64. The first needs an input of at least 24 bytes.
        for (size_t at = 12; at + 12 <= bytes.size() && mesh.positions.size() < 64; at += 12)
            mesh.positions.push_back({floatAt(bytes, at), floatAt(bytes, at + 4), floatAt(bytes, at + 8)});
        // The modulo keeps each index inside the mesh, and the test for empty positions keeps it
        // from dividing by zero. 192 indices make at most 64 triangles.
        for (size_t i = 0; i < bytes.size() && !mesh.positions.empty() && i < 192; ++i)
            mesh.indices.push_back(bytes[i] % mesh.positions.size());
        // Drops a trailing partial triangle: 50 indices become 48.
        mesh.indices.resize(mesh.indices.size() / 3 * 3);
        const qvt::ObjectModel lot = hood::buildImposterTerrain(model, terrain, mesh, variants);
        expectIndicesWithin(lot);
        // A negative index is skipped before the cast, which would turn it into a huge unsigned
        // number.
        for (const qvt::ObjectModel::Part& part : lot.parts)
            if (part.maskIndex >= 0) expect(static_cast<size_t>(part.maskIndex) < lot.masks.size());
    } catch (const std::runtime_error&) {
    }
    // From here on the builders are outside the try block. The entry point catches only
    // FormatError, so a plain std::runtime_error from them ends the run as a finding.
    expectIndicesWithin(hood::buildRoadModel(terrain, occupants));
    expectIndicesWithin(hood::buildWaterModel(terrain));
    hood::LightMapShadows shadows;
    shadows.blobMargin = floatAt(bytes, 16);
    if (const auto blob = hood::shadowBlobForLot({floatAt(bytes, 20), floatAt(bytes, 24), floatAt(bytes, 28),
                                                  floatAt(bytes, 32)}, floatAt(bytes, 36)))
        shadows.blobs.push_back(*blob);
    qvt::LightingState state;
    state.lights.push_back({"sun", {floatAt(bytes, 40), floatAt(bytes, 44), floatAt(bytes, 48)}, {1, 1, 1}, 1});
    const qvt::RgbaImage directions{2, 2, std::vector<uint8_t>(16, 200)};
    const qvt::RgbaImage map = hood::computeLightMap(terrain, state, directions, {}, shadows);
    // An empty map is accepted. Otherwise there are four bytes per pixel, with the sides widened
    // before multiplying so that the product cannot overflow an int.
    expect(map.empty() || map.pixels.size() == static_cast<size_t>(map.width) * static_cast<size_t>(map.height) * 4);
    (void)hood::terrainLightAt(terrain, map, directions, floatAt(bytes, 52), floatAt(bytes, 56));
    // Rings run from 0 to 39 and sides from 0 to 19, so counts too small to form a surface reach
    // the builder too.
    const int rings = bytes.empty() ? 2 : bytes[0] % 40, sides = bytes.size() < 2 ? 3 : bytes[1] % 20;
    const qvt::MeshData arch = hood::makeArchMesh({floatAt(bytes, 60), floatAt(bytes, 64), floatAt(bytes, 68)},
                                                  {floatAt(bytes, 72), floatAt(bytes, 76), floatAt(bytes, 80)}, 1,
                                                  floatAt(bytes, 84), rings, sides);
    for (const uint32_t i : arch.indices) expect(i < arch.positions.size());
}

// Returns a view into the reader's bytes, not a copy, and moves the offset past it by hand. With a
// length of 10 at offset 0, the view covers bytes 4 to 13 and the next read starts at 14.
std::span<const uint8_t> lengthPrefixed(qvt::ByteReader& reader) {
    const uint32_t length = reader.readU32();
    reader.require(length);
    const std::span<const uint8_t> part = reader.slice(reader.offset, length);
    reader.offset += length;
    return part;
}

// The input is a length-prefixed terrain, then length-prefixed occupants, then a rest that serves
// twice: as lot descriptions here and as raw floats in sceneBuilders. A FormatError in either part
// ends the input.
void siteRules(std::span<const uint8_t> bytes) {
    qvt::ByteReader reader(bytes.data(), bytes.size());
    hood::Terrain terrain = terrainRoundTrip(lengthPrefixed(reader));
    const hood::Occupants occupants = occupantEdits(lengthPrefixed(reader));
    const std::span<const uint8_t> rest = reader.slice(reader.offset);

    hood::Neighborhood neighborhood;
    struct Placed {
        int32_t x, y;
        hood::LotSize size;
        int facing;
    };
    std::vector<Placed> lots;
    for (size_t i = 0; i + 5 <= rest.size() && lots.size() < 4; i += 5) {
        // Five bytes make a lot: positions from -2 to 37, sides from 0 to 6, facing from 0 to 3.
        // Bytes 41, 0, 3, 2, 6 give x -1, y -2, size 3 by 2 and facing 2.
        lots.push_back({rest[i] % 40 - 2, rest[i + 1] % 40 - 2, {rest[i + 2] % 7, rest[i + 3] % 7}, rest[i + 4] & 3});
    }
    // Guarantees an element for lots.front() below when the rest is shorter than five bytes.
    if (lots.empty()) lots.push_back({1, 1, {3, 3}, 3});
    // Entry 0 is the lot to be placed, so only the later ones become neighbors, with ids from 1.
    for (size_t i = 1; i < lots.size(); ++i) {
        hood::Lot& lot = neighborhood.lots.emplace_back();
        lot.id = static_cast<uint32_t>(i);
        const hood::TileRect rect = hood::lotRectWithRoad(lots[i].size, lots[i].x, lots[i].y, lots[i].facing);
        // The fields are unsigned, so a negative corner is raised to 0. The width still comes from
        // the unclamped rectangle, so the lot is shifted, not cropped: -1 to 2 becomes x 0, width
        // 3.
        lot.info.x = static_cast<uint32_t>(std::max(rect.x0, 0));
        lot.info.y = static_cast<uint32_t>(std::max(rect.y0, 0));
        lot.info.width = static_cast<uint32_t>(rect.x1 - rect.x0);
        lot.info.depth = static_cast<uint32_t>(rect.y1 - rect.y0);
        lot.info.orientation = lot.info.facing = static_cast<uint8_t>(lots[i].facing);
        lot.info.roadEdges = static_cast<uint8_t>(1 << lots[i].facing);
        lot.info.kind = i == 3 ? hood::kBeachLotBit : 0;
        // Heights belong to corners, one more than the tiles each way: 3 by 2 tiles need 4 * 3 =
        // 12.
        lot.info.heights.assign((lot.info.width + 1) * (lot.info.depth + 1), 0);
    }

    hood::SiteContext context;
    context.neighborhood = &neighborhood;
    context.terrain = &terrain;
    context.occupants = &occupants;
    // The flags come from GUID bits, so items that share a GUID always agree on them.
    for (const hood::Decoration& item : occupants.flora) context.allowedInLot[item.guid] = item.guid & 1;
    for (const hood::Decoration& item : occupants.props) context.removeOnLotPlop[item.guid] = item.guid & 2;

    const Placed& placed = lots.front();
    for (int facing = 0; facing < 4; ++facing) (void)hood::checkNewLotSite(context, placed.size, placed.x, placed.y, facing);
    const hood::TileRect rect = hood::lotRectWithRoad(placed.size, placed.x, placed.y, placed.facing);
    const hood::SiteCheck check = hood::checkNewLotSite(context, placed.size, placed.x, placed.y, placed.facing);
    for (const hood::Lot& lot : neighborhood.lots) {
        (void)hood::checkLotMove(context, lot.info, lot.id, placed.x, placed.y, placed.facing);
        (void)hood::findLotFacing(context, lot.info, placed.x, placed.y, lot.id, -1);
    }
    // The plan is made even for a refused site, with the lot's own facing in place of the front
    // edge, so conforming is also tried where the rules said no.
    const hood::ConformPlan plan =
        hood::conformToLot(context, rect, check.fits ? check.frontEdge : placed.facing, check.frontHeight);
    for (const uint32_t road : plan.changedRoads) expect(road < occupants.roads.size());
    (void)hood::decorationsRemovedBy(context, occupants, rect);
    hood::DecorProduct product;
    for (const hood::Decoration& item : occupants.flora) {
        product.placementSurface = item.guid % 3;
        (void)hood::decorationSiteCode(context, product, item.placement);
    }
    (void)terrain.smoothUnderLot(context, rect, 0);
    (void)terrain.flattenUnderLots(neighborhood.lots, occupants);
    (void)terrain.heightAt(static_cast<float>(placed.x) * 10, static_cast<float>(placed.y) * 10);
    // Runs last, so the meshes are built on the terrain as the smoothing and flattening calls left
    // it.
    sceneBuilders(terrain, occupants, rest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The modulo maps every first byte to a selector, so no input is turned away for its choice.
    const auto selector = static_cast<HoodWorldSelector>(data[0] % qvt::seeds::kHoodWorldSelectorCount);
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    try {
        switch (selector) {
            case HoodWorldSelector::Terrain: {
                hood::Terrain terrain = terrainRoundTrip(bytes);
                (void)terrain.heightAt(5, 5);
                (void)terrain.flattenUnderLots({}, {});
                sceneBuilders(terrain, {}, bytes);
                break;
            }
            case HoodWorldSelector::Occupants: (void)occupantEdits(bytes); break;
            case HoodWorldSelector::SavedCamera: {
                hood::SavedCamera camera;
                (void)hood::readSavedCamera(bytes, camera);
                break;
            }
            case HoodWorldSelector::TerrainConfig: terrainConfig(bytes); break;
            case HoodWorldSelector::SiteRules: siteRules(bytes); break;
        }
    } catch (const qvt::FormatError&) {
    }
    // A refused input also returns 0, which lets libFuzzer keep it in the corpus if it reached new
    // code.
    return 0;
}
