/*
 * Makes neighborhood data in memory and in its stored byte form, and can load a stored
 * neighborhood back. The free functions and OccupantsBuilder fill hood structures; the append
 * helpers write them field by field, so the order of the calls is the file layout.
 * lotTemplateResources fills one LotObjects state completely before turning it into resources, and
 * puts these after the lot's own blocks. LoadedWorld goes the other way, reading a package from a
 * folder into its members and tying them together in a context.
 */
#include "tests/support/hood_world_builder.h"

#include <algorithm>
#include <cstring>

#include "files/neighborhood_loader.h"
#include "lot/house/read_lot.h"
#include "modes/hood_world/decor_catalog.h"
#include "res/dbpf_package.h"
#include "res/byte_writer.h"
#include "res/resource_writers.h"
#include "tests/support/generated_lot.h"
#include "tests/support/house_block_builder.h"
#include "tests/support/person_block_builder.h"
#include "tests/support/saved_state_builder.h"
#include "vm/state/saved_state.h"

namespace qvt::test {
namespace {

// Writes 29 bytes: the leading byte 2 and seven floats, the position before the bounds.
void appendPlacement(std::vector<uint8_t>& out, const hood::DecorPlacement& p) {
    appendU8(out, 2);
    for (const float f : {p.x, p.y, p.z, p.x0, p.y0, p.x1, p.y1}) appendF32(out, f);
}

// Flora and props share one struct in memory but not one layout: flora store the rotation before
// the guid, props the guid before the rotation. A wrong flag keeps the length at 38 bytes, so the
// swap would show up as odd values rather than a size error.
void appendDecoration(std::vector<uint8_t>& out, const hood::Decoration& item, bool flora) {
    appendPlacement(out, item.placement);
    appendU8(out, 8);
    if (flora) {
        appendF32(out, item.rotation);
        appendU32(out, item.guid);
    } else {
        appendU32(out, item.guid);
        appendF32(out, item.rotation);
    }
}

// The same layout serves plain roads and the road part of a bridge. With four corners and no
// addons it takes 124 bytes, and each addon adds 24; the count must precede them so a reader knows
// where the next record starts.
void appendRoad(std::vector<uint8_t>& out, const hood::Road& road) {
    appendPlacement(out, road.placement);
    appendU8(out, 3);
    for (const hood::RoadCorner& c : road.corners)
        for (const float f : {c.x, c.y, c.z, c.u, c.v}) appendF32(out, f);
    appendU32(out, road.textureId);
    appendU32(out, road.word2);
    appendU8(out, road.flagA);
    appendU8(out, road.flagB);
    appendU32(out, static_cast<uint32_t>(road.addons.size()));
    for (const hood::RoadAddon& a : road.addons) {
        appendU32(out, a.kind);
        appendF32(out, a.x);
        appendF32(out, a.y);
        appendF32(out, a.z);
        appendU32(out, a.word1);
        appendU32(out, a.word2);
    }
}

}  // namespace

uint32_t floatBits(float value) {
    uint32_t bits;
    // Copying the bytes keeps the exact bit pattern without breaking the aliasing rules; 1.0f
    // becomes 0x3F800000, whereas a numeric cast would give 1.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

hood::Terrain flatTerrain(uint32_t cellsX, uint32_t cellsY, float height, float waterLevel, std::string typeName,
                          uint8_t paint) {
    hood::Terrain t;
    t.version = 4;
    t.cellsX = cellsX;
    t.cellsY = cellsY;
    // The water level is a float kept in an integer field, hence the bit copy.
    t.word3 = floatBits(waterLevel);
    t.typeName = std::move(typeName);
    // Heights belong to the corners of cells, so there is one more per direction: 2 by 3 cells
    // need 3 by 4 = 12 heights, and as many paint values.
    t.columns = cellsX + 1;
    t.rows = cellsY + 1;
    t.heights.assign(size_t{t.columns} * t.rows, height);
    t.paint.assign(t.heights.size(), paint);
    return t;
}

void setVertex(hood::Terrain& terrain, uint32_t i, uint32_t j, float height) {
    // Vertices are stored row by row: with 3 columns, vertex (1, 2) is index 7. An index past the
    // whole grid throws std::out_of_range, but i must also be below columns, or it addresses a
    // later row.
    terrain.heights.at(size_t{terrain.columns} * j + i) = height;
}

hood::DecorPlacement placementAt(float x, float y, float z, float half) {
    return {x, y, z, x - half, y - half, x + half, y + half};
}

// Tiles are 10 units wide and may be negative: tile (2, -1) spans x 20 to 30 and y -10 to 0, with
// its centre at (25, -5).
hood::Road roadPiece(int32_t tileX, int32_t tileY, uint8_t connections, float z) {
    hood::Road road;
    const float x0 = static_cast<float>(tileX) * 10, y0 = static_cast<float>(tileY) * 10;
    road.placement = {x0 + 5, y0 + 5, z, x0, y0, x0 + 10, y0 + 10};
    // The corners run round the tile, and the texture coordinates follow them from (0, 0) to (1,
    // 1); changing one order without the other would twist the texture.
    road.corners = {hood::RoadCorner{x0, y0, z, 0, 0}, hood::RoadCorner{x0 + 10, y0, z, 1, 0},
                    hood::RoadCorner{x0 + 10, y0 + 10, z, 1, 1}, hood::RoadCorner{x0, y0 + 10, z, 0, 1}};
    road.flagA = connections;
    return road;
}

OccupantsBuilder& OccupantsBuilder::flora(const hood::DecorPlacement& at, uint32_t guid, float rotation) {
    // The initializer follows the struct's order, placement, rotation, guid, whatever order the
    // bytes take later.
    flora_.push_back({at, rotation, guid});
    return *this;
}

OccupantsBuilder& OccupantsBuilder::prop(const hood::DecorPlacement& at, uint32_t guid, float rotation) {
    props_.push_back({at, rotation, guid});
    return *this;
}

OccupantsBuilder& OccupantsBuilder::road(const hood::Road& road) {
    roads_.push_back(road);
    return *this;
}

OccupantsBuilder& OccupantsBuilder::bridge(const hood::Bridge& bridge, uint8_t version) {
    bridges_.emplace_back(bridge, version);
    return *this;
}

OccupantsBuilder& OccupantsBuilder::roadAlongX(int32_t x0, int32_t x1, int32_t tileY, float z) {
    // 0x5 sets bits 0 and 2, the two ends of a piece along x. The end is exclusive: from 2 to 5
    // gives tiles 2, 3 and 4, and x0 equal to or above x1 adds nothing.
    for (int32_t x = x0; x < x1; ++x) road(roadPiece(x, tileY, 0x5, z));
    return *this;
}

OccupantsBuilder& OccupantsBuilder::roadAlongY(int32_t tileX, int32_t y0, int32_t y1, float z) {
    // 0xA sets bits 1 and 3, the other pair of sides. Crossing a row along x adds a second piece
    // on the shared tile; a junction needs its own 0xF piece.
    for (int32_t y = y0; y < y1; ++y) road(roadPiece(tileX, y, 0xA, z));
    return *this;
}

// The section order is fixed: flora, roads, bridges, props, each with a 16-bit number and a 32-bit
// count before its records. An empty section still writes both, so a builder with nothing added
// gives 4 + 4 * 6 = 28 bytes. The builder is left unchanged and can be extended and written again.
std::vector<uint8_t> OccupantsBuilder::bytes() const {
    std::vector<uint8_t> out;
    appendU32(out, 108);
    appendU16(out, 8);
    appendU32(out, static_cast<uint32_t>(flora_.size()));
    for (const hood::Decoration& item : flora_) appendDecoration(out, item, true);
    appendU16(out, 3);
    appendU32(out, static_cast<uint32_t>(roads_.size()));
    for (const hood::Road& road : roads_) appendRoad(out, road);
    appendU16(out, 3);
    appendU32(out, static_cast<uint32_t>(bridges_.size()));
    for (const auto& [bridge, version] : bridges_) {
        // A bridge starts with a full road record; its own version byte and floats follow
        // directly.
        appendRoad(out, bridge);
        appendU8(out, version);
        for (const float f : bridge.offset) appendF32(out, f);
        for (const float f : bridge.rotation) appendF32(out, f);
        for (const float f : bridge.offset2) appendF32(out, f);
    }
    appendU16(out, 7);
    appendU32(out, static_cast<uint32_t>(props_.size()));
    for (const hood::Decoration& item : props_) appendDecoration(out, item, false);
    return out;
}

std::vector<uint8_t> savedCameraBytes(float zoom, float yaw, uint32_t word, std::array<float, 3> pivot) {
    // The fields sit at fixed offsets, reached by padding with zeros before appending: zoom at 72,
    // yaw at 81, the word at 85 and the pivot at 89 to 100. Yaw is not aligned to four bytes, so
    // the vector must not be rounded up.
    std::vector<uint8_t> out(72, 0);
    appendF32(out, zoom);
    out.resize(81, 0);
    appendF32(out, yaw);
    appendU32(out, word);
    for (const float f : pivot) appendF32(out, f);
    out.resize(104, 0);
    return out;
}

PackageResource decorationResource(const DecorationSpec& spec, uint32_t instance) {
    // All values are text, with numbers in decimal: a guid of 0x10 is written as "16". The two
    // booleans become "1" or "0", while the three placement rules are passed through as the
    // strings in the spec.
    const PropertySet set{{"guid", std::to_string(spec.guid)},
                          {"name", spec.name},
                          {"modelname", spec.modelname},
                          {"sort", spec.sort},
                          {"showincatalog", spec.inCatalog ? "1" : "0"},
                          {"deprecated", spec.deprecated ? "1" : "0"},
                          {"allowedinlot", spec.allowedInLot},
                          {"allowedonroad", spec.allowedOnRoad},
                          {"removeonlotplop", spec.removeOnLotPlop},
                          {"placementsurface", std::to_string(spec.placementSurface)},
                          {"thumbnailgroupid", std::to_string(spec.thumbnailGroupId)},
                          {"thumbnailinstanceid", std::to_string(spec.thumbnailInstanceId)}};
    return {{hood::kDecorationType, 0x7F000000, instance, 0}, writePropertySetXml(set)};
}

std::vector<PackageResource> lotTemplateResources(uint32_t tilesX, uint32_t tilesY, const LotWorth& worth,
                                                  const TemplateContents& contents) {
    // A level count of zero or less is raised to 1, so there is always the ground.
    Lot lot = plainLot(tilesX, tilesY, std::max(contents.levels, 1));
    lot.floorQuarters.assign(lot.floorQuarters.size(), 0);
    const std::vector<TemplateObject>& objects = contents.objects;
    std::vector<PackageResource> out = lotPackageResources(lot);
    if (!contents.terrainPaint.empty())
        out.push_back(houseResource(house::kTerrainPaintType, 0, terrainPaintBlock(contents.terrainPaint, {})));
    for (const TemplateObject& object : objects) {
        ObjectBlockSpec spec;
        spec.classes = objectClasses(17);
        // The block gets the position with an identity rotation; the facing goes into the saved
        // record alone.
        spec.placement = {{object.x, object.y, 0.0f}, {0, 0, 0, 1}};
        spec.transforms = {{object.name + "_objt", {}}};
        spec.headerText = object.model;
        // Going through uint16_t keeps a negative id within 16 bits: -1 becomes 0xFFFF, not
        // 0xFFFFFFFF. The saved record further down uses the same conversion, which lets the two
        // be matched by instance.
        out.push_back(houseResource(kObjectBlockType, static_cast<uint16_t>(object.id), objectBlock(spec)));
    }

    constexpr uint32_t kStateVersion = 215, kSimulatorVersion = 203;
    LotObjects state;
    state.stateVersion = kStateVersion;
    state.moduleRead = true;
    state.groupsRead = true;
    state.simulatorRead = true;
    state.simulatorVersion = kSimulatorVersion;
    state.globals.assign(simulatorGlobalsCount(kSimulatorVersion), 0);
    state.globals[0] = 8;  // the hour a new lot starts at
    // The sense is inverted: a clear global 21 means that the price applies.
    state.globals[21] = worth.priceApplies ? 0 : 1;
    state.globals[22] = worth.built ? 1 : 0;
    state.lotValue = worth.lotValue;
    state.furnishingsValue = worth.furnishingsValue;
    state.fixturesValue = worth.fixturesValue;
    state.extraValue = worth.extraValue;
    // Six records: the first is of kind 1 with eight words, the other five of kind 0 with seven.
    // The word count depends on the kind, so change them together.
    for (uint32_t i = 0; i < 6; ++i) {
        SimulatorRecord record{i == 0 ? 1u : 0u, {}};
        record.words.assign(record.kind == 1 ? 8 : 7, 0);
        state.simulatorRecords.push_back(record);
    }
    // The prefix comes to 76 bytes: 64 zeros and three 32-bit words.
    state.saveTypePrefix.assign(64, 0);
    appendU32(state.saveTypePrefix, saved::kSaveTypeTableType);
    appendU32(state.saveTypePrefix, 80);
    appendU32(state.saveTypePrefix, 0);
    int16_t index = 0;
    for (const TemplateObject& object : objects) {
        // Save types are numbered from 1 in the order of the objects. Each object gets its own,
        // even when two share a guid, so the table, its order, the pairs and the lookup by object
        // id stay in step.
        ++index;
        SaveType type;
        type.guid = object.guid;
        type.name = object.name;
        state.saveTypes[index] = type;
        state.saveTypeOrder.push_back(index);
        state.saveTypeOfObject[object.id] = index;
        state.pairs.push_back({static_cast<uint32_t>(object.id), static_cast<uint32_t>(index)});
        ObjectSavedState record = plainObjectState(object.id, 0, object.x, object.y, kStateVersion);
        // Must be set before the record is moved into the state on the next line.
        record.objectData[1] = static_cast<uint16_t>(object.facing);
        state.objects.push_back(std::move(record));
    }
    const auto add = [&](uint32_t type, uint32_t instance, std::vector<uint8_t> bytes) {
        out.push_back({{type, 0x1D000000, instance, 0}, std::move(bytes)});
    };
    add(saved::kObjectModuleType, 1, state.objectModuleBytes());
    add(saved::kObjectModuleType, 2, state.objectGroupsBytes());
    add(saved::kSimulatorType, 1, state.simulatorStateBytes());
    add(saved::kSaveTypeTableType, 0x80, state.saveTypeTableBytes());
    // The resource type comes from the record's kind, and the bytes are written for the same state
    // version that made the record.
    for (const ObjectSavedState& record : state.objects)
        add(objectRecordTag(record.kind), static_cast<uint16_t>(record.id), objectStateBytes(record, kStateVersion));
    return out;
}

// The neighborhood is loaded first because its package path is needed to open the package for the
// remaining reads.
LoadedWorld::LoadedWorld(const std::filesystem::path& folder, const std::map<uint32_t, hood::DecorFlags>& flags)
    : hood(hood::loadNeighborhoodPackage(folder, false)) {
    DbpfPackage package(hood.packagePath);
    // The flags make the first resource of each type win, and later ones are not read at all. If a
    // type is missing, its member stays default-constructed.
    bool terrainRead = false, occupantsRead = false;
    for (const DbpfEntry& entry : package.entries()) {
        if (entry.type == hood::kTerrainType && !terrainRead) {
            terrain = hood::readTerrain(package.read(entry));
            terrainRead = true;
        }
        if (entry.type == hood::kOccupantsType && !occupantsRead) {
            occupants = hood::readOccupants(package.read(entry));
            occupantsRead = true;
        }
    }
    // The context holds addresses of this object's own members, so it is valid no longer than the
    // object itself.
    context.neighborhood = &hood;
    context.terrain = &terrain;
    context.occupants = &occupants;
    // Comes last, once the context points at the occupants that were read.
    hood::setDecorFlags(context, flags);
}

}  // namespace qvt::test
