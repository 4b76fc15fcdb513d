/*
 * Decodes a lot package into a Lot, resource by resource, with LotReader filling one Lot that is
 * moved out at the end. The order carries data: the wall graphs give the first level, the
 * elevations check it and set the lot's size, and the arrays after them are compared with that
 * size. A wall graph, object, roof, pool, fence post or water resource that does not decode
 * becomes a warning; a decoding failure in the elevations, tile arrays, string maps, wall layer or
 * terrain paint leaves readLot as an exception.
 */
#include "lot/house/read_lot.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "res/byte_reader.h"
#include "res/hex_string.h"
#include "res/object_block.h"

namespace qvt {
namespace {

using namespace house;

// A linear scan; of several entries with the same type and instance the first is taken.
const DbpfEntry* findEntry(const DbpfPackage& package, uint32_t type, uint32_t instance) {
    for (const DbpfEntry& entry : package.entries())
        if (entry.type == type && entry.instance == instance) return &entry;
    return nullptr;
}

// The block header; returns the block version. An empty name means the block has none.
uint32_t readBlockHeader(ByteReader& reader, uint32_t type, std::string_view name) {
    reader.skip(64);
    const uint32_t id = reader.readU32();
    if (id != type) throw FormatError("block id " + hexString(id) + ", expected " + hexString(type));
    const uint32_t version = reader.readU32();
    if (!name.empty()) {
        const std::string found = reader.readVarString();
        if (found != name)
            throw FormatError("block name \"" + found + "\", expected \"" + std::string(name) + "\"");
    }
    return version;
}

template <typename T>
T readValue(ByteReader& reader) {
    // float is tested first because it is 4 bytes too: the next branch would turn the bits of 1.0
    // into the number 1065353216.
    if constexpr (std::is_same_v<T, float>) return reader.readF32();
    else if constexpr (sizeof(T) == 4) return static_cast<T>(reader.readU32());
    else if constexpr (sizeof(T) == 2) return static_cast<T>(reader.readU16());
    else return static_cast<T>(reader.readU8());
}

// count × perElement values, checked against the bytes left before anything is reserved;
// skipped without decoding when out is null.
template <typename T>
void readValues(ByteReader& reader, uint64_t count, uint64_t perElement, std::vector<T>* out) {
    reader.requireArray(count, perElement * sizeof(T));
    const uint64_t values = count * perElement;
    if (!out) {
        reader.skip(values * sizeof(T));
        return;
    }
    // Filled aside and moved in last, so a failed read leaves out unchanged.
    std::vector<T> result;
    result.reserve(values);
    for (uint64_t i = 0; i < values; ++i) result.push_back(readValue<T>(reader));
    *out = std::move(result);
}

struct Dims3 {
    uint32_t d0 = 0, d1 = 0, d2 = 0;
    // Widened before multiplying: 65536 by 65536 would be 0 in 32 bits.
    uint64_t cells() const { return uint64_t{d0} * d1; }
};

Dims3 readDims3(ByteReader& reader) {
    Dims3 d;
    d.d0 = reader.readU32();
    d.d1 = reader.readU32();
    d.d2 = reader.readU32();
    return d;
}

class LotReader {
public:
    explicit LotReader(DbpfPackage& package) : package_(package) {}

    // Can be called once per reader, as the finished lot is moved out. The steps that compare
    // sizes have to follow readElevations, and buildWalls needs the graphs kept by readWallGraphs.
    Lot read() {
        readWallGraphs();
        std::stable_sort(lot_.wallGraphs.begin(), lot_.wallGraphs.end(),
                         [](const WallGraph& a, const WallGraph& b) { return a.instance < b.instance; });
        readElevations();
        readTileArrays();
        readStringMap(kFloorPatternMap, lot_.floorPatternNames);
        readStringMap(kWallPatternMap, lot_.wallPatternNames);
        // Without a readable graph the wall layer is not read either, so its entries do not reach
        // extraWallLayerEntries.
        if (!graphsRead_.empty()) buildWalls();
        readTerrainPaint();
        guarded(kFencePostType, kFencePostInstance, "fence posts: ", [&](ByteReader& r) { readFencePosts(r); });
        guarded(kRoofType, 0, "roofs: ", [&](ByteReader& r) { readRoofs(r); });
        guarded(kPoolType, 0, "pools: ", [&](ByteReader& r) { readPools(r); });
        guarded(kArray2Type, kWaterLevelArray, "water levels: ", [&](ByteReader& r) { readWaterLevels(r); });
        readObjects();
        return std::move(lot_);
    }

private:
    // Keeps the vertices by id beside the graph so that buildWalls can resolve an item's ends
    // without scanning.
    struct ReadGraph {
        WallGraph graph;
        std::unordered_map<uint32_t, WallGraph::Vertex> vertices;
    };

    std::vector<uint8_t> bytesOf(const DbpfEntry& entry) { return package_.read(entry); }

    void warn(std::string text) { lot_.warnings.push_back(std::move(text)); }

    // Runs read over the resource when present; a failure becomes prefix + its message.
    template <typename Read>
    void guarded(uint32_t type, uint32_t instance, const char* prefix, Read&& read) {
        const DbpfEntry* entry = findEntry(package_, type, instance);
        if (!entry) return;
        // Fetched outside the try: an exception from the package itself is not turned into a
        // warning here, only one from decoding.
        const std::vector<uint8_t> bytes = bytesOf(*entry);
        try {
            ByteReader reader(bytes);
            read(reader);
        } catch (const std::exception& e) {
            warn(prefix + std::string(e.what()));
        }
    }

    void readWallGraphs() {
        for (const DbpfEntry& entry : package_.entries()) {
            if (entry.type != kWallGraphType) continue;
            const std::vector<uint8_t> bytes = bytesOf(entry);
            try {
                ReadGraph read{readWallGraph(bytes), {}};
                read.graph.instance = entry.instance;
                // Of vertices with the same id the last one stays.
                for (const WallGraph::Vertex& v : read.graph.vertices) read.vertices[v.id] = v;
                // Stored unchecked here and range-checked in readElevations. With several graphs
                // the last one decoded sets it.
                lot_.firstLevel = read.graph.header[2];
                graphsRead_.push_back(std::move(read));
            } catch (const std::exception& e) {
                warn("wall graph " + hexString(entry.instance) + ": " + e.what());
            }
        }
        for (const ReadGraph& read : graphsRead_) lot_.wallGraphs.push_back(read.graph);
    }

    static WallGraph readWallGraph(std::span<const uint8_t> bytes) {
        ByteReader r(bytes.data(), bytes.size());
        WallGraph g;
        g.version = readBlockHeader(r, kWallGraphType, "cWallGraph");
        for (int32_t& h : g.header) h = r.readI32();
        // 16 is the record's size, four fields of 4 bytes. The braces matter: in a braced list the
        // reads run left to right, which function call arguments would not promise.
        g.vertices = r.readRecords(r.readU32(), 16, [](ByteReader& r) {
            return WallGraph::Vertex{r.readU32(), r.readF32(), r.readF32(), r.readI32()};
        });
        g.values = r.readRecords(r.readU32(), 4, [](ByteReader& r) { return r.readI32(); });
        g.items = r.readRecords(r.readU32(), 20, [](ByteReader& r) {
            return WallGraph::Item{r.readU32(), r.readU32(), r.readI32(), r.readU32(), r.readI32()};
        });
        return g;
    }

    void readElevations() {
        const DbpfEntry* entry = findEntry(package_, kArray3Type, kElevationArray);
        // Fatal, unlike other absent resources, because the lot's size comes from here.
        if (!entry) throw FormatError("no elevation array (3ARY 0x01): not a lot package?");
        const std::vector<uint8_t> bytes = bytesOf(*entry);
        ByteReader r(bytes);
        readBlockHeader(r, kArray3Type, "c3DArray");
        const Dims3 d = readDims3(r);
        // The array holds corners, one more than tiles in each direction. Fewer than 2 leaves no
        // tile, and 0 - 1 would wrap to 4294967295 below.
        if (d.d0 < 2 || d.d1 < 2)
            throw FormatError("elevation array " + std::to_string(d.d0) + "x" + std::to_string(d.d1));
        // Without a level the array holds no corner, and its width and height rest on nothing
        // the package holds: any size could be claimed for the grids and meshes built from it.
        if (d.d2 == 0)
            throw FormatError("elevation array " + std::to_string(d.d0) + "x" + std::to_string(d.d1) + "x0");
        // Refused before its heights are read: every grid, mesh and map is sized from these.
        if (!lotSizeFits(d.d0 - 1, d.d1 - 1, d.d2)) {
            throw FormatError("lot of " + std::to_string(d.d0 - 1) + " by " + std::to_string(d.d1 - 1) +
                              " tiles on " + std::to_string(d.d2) + (d.d2 == 1 ? " level" : " levels") +
                              " is too large");
        }
        // The value comes from a wall graph's header, or is still the lot's default when no graph
        // decoded; later code subtracts it from levels.
        if (lot_.firstLevel < -kMaxLotFirstLevel || lot_.firstLevel > kMaxLotFirstLevel)
            throw FormatError("first level " + std::to_string(lot_.firstLevel) + " out of range");
        readValues<float>(r, d.cells(), d.d2, &lot_.elevations);
        lot_.width = d.d0 - 1;
        lot_.height = d.d1 - 1;
        lot_.levelCount = static_cast<int32_t>(d.d2);
    }

    // A c3DArray of the lot's tile size, kept whole in member when its dimensions match
    // (with levelsMayBeFewer, at most levelCount levels); returns whether it was kept.
    template <typename T>
    bool readTileArray(uint32_t instance, uint64_t perTile, std::vector<T>& member, const char* mismatch,
                       bool levelsMayBeFewer = false) {
        const DbpfEntry* entry = findEntry(package_, kArray3Type, instance);
        if (!entry) return false;
        const std::vector<uint8_t> bytes = bytesOf(*entry);
        ByteReader r(bytes);
        readBlockHeader(r, kArray3Type, "c3DArray");
        const Dims3 d = readDims3(r);
        const int64_t levels = d.d2;
        // Fewer levels are workable for the deck markers because deckMarker works out the number
        // of layers from the array's length.
        const bool matches = d.d0 == lot_.width && d.d1 == lot_.height &&
                             (levelsMayBeFewer ? levels <= lot_.levelCount : levels == lot_.levelCount);
        // A mismatched array is still measured and passed over with a null target, so one that
        // claims more than its bytes hold fails here instead of giving the mismatch warning.
        readValues<T>(r, d.cells(), d.d2 * perTile, matches ? &member : nullptr);
        if (!matches && mismatch) warn(mismatch);
        return matches;
    }

    void readTileArrays() {
        // Four values per tile and level, one for each quarter; arrays with 1 hold a single value
        // per tile. A null message means a mismatch is dropped without a warning.
        readTileArray(kFloorArray, 4, lot_.floorQuarters, "floor array size does not match the elevations");
        readTileArray(kVisibilityArray, 4, lot_.quarterVisibility, nullptr);
        readTileArray(kRotationArray, 1, lot_.quarterRotations, nullptr);
        readTileArray(kLockedTileArray, 1, lot_.lockedTiles,
                      "locked tile array size does not match the elevations");
        if (readTileArray(kDeckMarkerArray, 4, lot_.deckMarkers,
                          "deck/foundation marker array size does not match the elevations", true)) {
            // Set only with an array kept; layer 0 of the markers is then the lot's first level.
            lot_.deckMarkerFirstLevel = lot_.firstLevel;
        }
        readTileArray(kRoomArray, 4, lot_.rooms, "room array size does not match the elevations");
        // The keys 10 and 11 are the ones roomArrayForGraph looks under for kinds 6 and 7. A grid
        // of the wrong size gets no entry, so a key present means a matching size.
        for (const auto& [instance, key] : {std::pair{kRoomGridArray10, 10}, std::pair{kRoomGridArray11, 11}}) {
            std::vector<uint16_t> grid;
            if (readTileArray(instance, 4, grid, nullptr)) lot_.roomGrids[key] = std::move(grid);
        }
    }

    // Reads name, 16-bit id and 4 undecoded bytes per entry; an id that occurs twice keeps the
    // later name.
    void readStringMap(uint32_t instance, LotStringMap& names) {
        const DbpfEntry* entry = findEntry(package_, kStringMapType, instance);
        if (!entry) return;
        const std::vector<uint8_t> bytes = bytesOf(*entry);
        ByteReader r(bytes);
        readBlockHeader(r, kStringMapType, "cStringMap");
        const uint32_t count = r.readU32();
        for (uint32_t i = 0; i < count; ++i) {
            std::string name = r.readVarString();
            const uint16_t id = r.readU16();
            r.skip(4);
            names[id] = std::move(name);
        }
    }

    std::map<uint32_t, WallLayerEntry> readWallLayer() {
        std::map<uint32_t, WallLayerEntry> layer;
        const DbpfEntry* entry = findEntry(package_, kWallLayerType, kWallLayerInstance);
        if (!entry) return layer;
        const std::vector<uint8_t> bytes = bytesOf(*entry);
        ByteReader r(bytes);
        readBlockHeader(r, kWallLayerType, "cWallLayer");
        const uint32_t count = r.readU32();
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t id = r.readU32();
            WallLayerEntry e;
            e.type = r.readU32();
            e.pattern1 = r.readU16();
            e.pattern2 = r.readU16();
            layer[id] = e;
        }
        return layer;
    }

    // Builds the walls from a single graph, the best of those read, by joining each item with its
    // two vertices and its wall layer entry.
    void buildWalls() {
        const std::map<uint32_t, WallLayerEntry> layer = readWallLayer();
        const auto inLayer = [&](const WallGraph& g) {
            return std::count_if(g.items.begin(), g.items.end(),
                                 [&](const WallGraph::Item& item) { return layer.contains(item.id); });
        };
        // The most items, then the most items the layer knows, then the lower instance (not
        // the package's order, which a save does not keep), then the earlier graph.
        const ReadGraph* chosen = &graphsRead_.front();
        for (const ReadGraph& candidate : graphsRead_) {
            const size_t items = candidate.graph.items.size();
            const size_t best = chosen->graph.items.size();
            // The item count decides alone unless it ties. Graphs with 40, 60 and 60 items, the
            // last two with 50 and 55 known to the layer, leave the third chosen.
            if (items != best) {
                if (items > best) chosen = &candidate;
                continue;
            }
            // Counted only on a tie, since it looks up every item of both graphs in the layer.
            const size_t known = inLayer(candidate.graph), bestKnown = inLayer(chosen->graph);
            if (known > bestKnown || (known == bestKnown && candidate.graph.instance < chosen->graph.instance))
                chosen = &candidate;
        }
        size_t unknown = 0;
        for (const WallGraph::Item& item : chosen->graph.items) {
            const auto first = chosen->vertices.find(item.firstVertex);
            const auto second = chosen->vertices.find(item.secondVertex);
            // A wall with a missing end is left out; the loss is reported once as a total, not per
            // wall.
            if (first == chosen->vertices.end() || second == chosen->vertices.end()) {
                ++unknown;
                continue;
            }
            LotWall wall;
            wall.id = item.id;
            wall.x1 = first->second.x;
            wall.y1 = first->second.y;
            wall.level1 = first->second.level;
            wall.x2 = second->second.x;
            wall.y2 = second->second.y;
            wall.level2 = second->second.level;
            wall.room1 = item.firstValue;
            wall.room2 = item.secondValue;
            if (const auto e = layer.find(item.id); e != layer.end()) {
                wall.type = e->second.type;
                wall.pattern1 = e->second.pattern1;
                wall.pattern2 = e->second.pattern2;
            } else {
                // Type and patterns keep their defaults; the flag tells such a wall from one whose
                // layer entry holds the same values.
                wall.inLayer = false;
            }
            lot_.walls.push_back(wall);
        }
        if (unknown > 0) warn(std::to_string(unknown) + " walls with unknown vertices");
        // Layer entries that match no wall built above are kept apart, those of walls dropped for
        // a missing vertex included. The ids are sorted because binary_search requires it.
        std::vector<uint32_t> wallIds;
        wallIds.reserve(lot_.walls.size());
        for (const LotWall& wall : lot_.walls) wallIds.push_back(wall.id);
        std::sort(wallIds.begin(), wallIds.end());
        for (const auto& [id, e] : layer)
            if (!std::binary_search(wallIds.begin(), wallIds.end(), id)) lot_.extraWallLayerEntries[id] = e;
    }

    // The paint names come as one list, and the mask of the i-th name has instance kPaintMaskBase
    // + i, so a missing mask does not shift the ones after it.
    void readTerrainPaint() {
        const DbpfEntry* entry = findEntry(package_, kTerrainPaintType, 0);
        if (!entry) return;
        const std::vector<uint8_t> bytes = bytesOf(*entry);
        ByteReader r(bytes);
        readBlockHeader(r, kTerrainPaintType, {});
        r.skip(8);
        lot_.terrainPaintBase = r.readVarString();
        const uint32_t count = r.readU32();
        std::vector<std::string> names;
        for (uint32_t i = 0; i < count; ++i) names.push_back(r.readVarString());
        for (uint32_t i = 0; i < names.size(); ++i) readPaintMask(kPaintMaskBase + i, names[i]);
    }

    // The first c2DArray of the instance. The package's c2DArrays are indexed once, as the
    // paint resource may name as many paints as its bytes allow and a scan of the index for
    // each would take the square of the file's size.
    const DbpfEntry* paintMaskEntry(uint32_t instance) {
        // try_emplace leaves an existing key alone, which keeps the first entry as findEntry
        // would. The stored pointers lead into the package's entries, so these must not change
        // while the reader works.
        if (!arrays2Indexed_) {
            for (const DbpfEntry& entry : package_.entries())
                if (entry.type == kArray2Type) arrays2_.try_emplace(entry.instance, &entry);
            arrays2Indexed_ = true;
        }
        const auto found = arrays2_.find(instance);
        return found == arrays2_.end() ? nullptr : found->second;
    }

    void readPaintMask(uint32_t instance, const std::string& name) {
        const DbpfEntry* entry = paintMaskEntry(instance);
        if (!entry) {
            warn("no mask for terrain paint " + name);
            return;
        }
        const std::vector<uint8_t> bytes = bytesOf(*entry);
        ByteReader r(bytes);
        readBlockHeader(r, kArray2Type, "c2DArray");
        const uint32_t d0 = r.readU32();
        const uint32_t d1 = r.readU32();
        // The first mask read sets the size, an empty one too: a width of 0 is no sign of
        // "no mask yet".
        if (!lot_.paintMasks.empty() && (d0 != lot_.paintMaskWidth || d1 != lot_.paintMaskHeight)) {
            // A mask of another size is dropped with a warning, as all masks share one width and
            // height.
            warn("paint mask " + name + " has a different size");
            return;
        }
        PaintMask mask;
        mask.name = name;
        readValues<uint8_t>(r, uint64_t{d0} * d1, 1, &mask.cells);
        // Set after the values were read, so a failure leaves size and masks in step.
        lot_.paintMaskWidth = d0;
        lot_.paintMaskHeight = d1;
        lot_.paintMasks.push_back(std::move(mask));
    }

    void readFencePosts(ByteReader& r) {
        readBlockHeader(r, kFencePostType, "cFencePostLayer");
        const uint32_t count = r.readU32();
        // Posts go straight into the lot, so those read before a failure stay; roofs and pools
        // behave the same way.
        for (uint32_t i = 0; i < count; ++i)
            lot_.fencePosts.push_back(FencePost{r.readI32(), r.readF32(), r.readF32(), r.readU32()});
    }

    void readRoofs(ByteReader& r) {
        const uint32_t version = readBlockHeader(r, kRoofType, {});
        const uint32_t count = r.readU32();
        for (uint32_t i = 0; i < count; ++i) {
            LotRoof roof;
            roof.id = r.readU32();
            roof.x1 = r.readF32();
            roof.y1 = r.readF32();
            roof.level = r.readI32();
            roof.x2 = r.readF32();
            roof.y2 = r.readF32();
            roof.extra1 = r.readU32();
            roof.type = r.readU32();
            roof.pattern = r.readU32();
            // The record grows with the version: 36 bytes before version 2, 40 in version 2 and 44
            // from version 3. Misjudging it would shift the roofs that follow.
            roof.shapeParameter = version >= 2 ? r.readF32() : 0.5f;
            roof.extra2 = version >= 3 ? r.readU32() : 0;
            lot_.roofs.push_back(roof);
        }
    }

    // Nine 4-byte fields per pool, whatever the block version.
    void readPools(ByteReader& r) {
        readBlockHeader(r, kPoolType, {});
        const uint32_t count = r.readU32();
        for (uint32_t i = 0; i < count; ++i) {
            LotPool pool;
            pool.id = r.readU32();
            pool.x = r.readF32();
            pool.y = r.readF32();
            pool.level = r.readI32();
            pool.sizeX = r.readI32();
            pool.sizeY = r.readI32();
            pool.extra1 = r.readI32();
            pool.depth = r.readF32();
            pool.extra2 = r.readU32();
            lot_.pools.push_back(pool);
        }
    }

    void readWaterLevels(ByteReader& r) {
        readBlockHeader(r, kArray2Type, "c2DArray");
        const uint32_t d0 = r.readU32();
        const uint32_t d1 = r.readU32();
        // Water is given per corner like the elevations, so a lot of 20 by 30 tiles needs 21 by
        // 31. Widening before adding 1 prevents a wrap to 0. The exception becomes a warning in
        // guarded, and waterLevels stays as it was.
        if (uint64_t{d0} != uint64_t{lot_.width} + 1 || uint64_t{d1} != uint64_t{lot_.height} + 1)
            throw FormatError("size " + std::to_string(d0) + "x" + std::to_string(d1));
        readValues<float>(r, uint64_t{d0} * d1, 1, &lot_.waterLevels);
    }

    void readObjects() {
        for (const DbpfEntry& entry : package_.entries()) {
            if (entry.type != kObjectBlockType) continue;
            const std::vector<uint8_t> bytes = bytesOf(entry);
            // One bad object costs a warning; the others are still read.
            try {
                lot_.objects.push_back(readObject(bytes, entry.instance));
            } catch (const std::exception& e) {
                warn("object " + hexString(entry.instance) + ": " + e.what());
            }
        }
        // Sorted by instance so the result does not follow the package's order; objects with the
        // same instance keep their reading order.
        std::stable_sort(lot_.objects.begin(), lot_.objects.end(),
                         [](const LotObject& a, const LotObject& b) { return a.instance < b.instance; });
    }

    static LotObject readObject(std::span<const uint8_t> bytes, uint32_t instance) {
        ByteReader r(bytes.data(), bytes.size());
        r.skip(64);
        const ClassChain chain = readClassChain(r);
        if (!chain.complete) throw FormatError("no cObject block");
        LotObject object;
        object.instance = instance;
        // A person is recognised by cPerson occurring anywhere in the class chain.
        object.isPerson = std::any_of(chain.headers.begin(), chain.headers.end(),
                                      [](const ClassHeader& h) { return h.name == "cPerson"; });
        // The last header's version decides how the body is read, and the reader has to stand
        // right behind the chain.
        ObjectBody body = readObjectBody(r, chain.headers.back().version);
        object.headerText = std::move(body.headerText);
        for (ObjectProperty& p : body.properties) object.properties[std::move(p.key)] = std::move(p.value);
        if (body.placement) {
            const Transform28& t = *body.placement;
            object.position = {t.translation[0], t.translation[1], t.translation[2]};
            object.rotation = {t.rotation[0], t.rotation[1], t.rotation[2], t.rotation[3]};
        }
        // The first named transform supplies just the object's name; its own rotation and
        // translation are not stored. Later ones are kept in order with their names.
        for (size_t i = 0; i < body.transforms.size(); ++i) {
            NamedTransform& named = body.transforms[i];
            if (i == 0) {
                object.name = std::move(named.name);
                continue;
            }
            const Transform28& t = named.transform;
            Xform xform;
            xform.rotation = {t.rotation[0], t.rotation[1], t.rotation[2], t.rotation[3]};
            xform.translation = {t.translation[0], t.translation[1], t.translation[2]};
            object.transforms.emplace_back(std::move(named.name), xform);
        }
        return object;
    }

    // Held by reference, so the package has to outlive the reader.
    DbpfPackage& package_;
    Lot lot_;
    std::vector<ReadGraph> graphsRead_;  // in reading order
    std::unordered_map<uint32_t, const DbpfEntry*> arrays2_;  // by instance, the first of each
    bool arrays2Indexed_ = false;
};

}  // namespace

Lot readLot(DbpfPackage& package) { return LotReader(package).read(); }

}  // namespace qvt
