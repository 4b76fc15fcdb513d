/*
 * Keeps the build tools' undo history and the VM's walk map in step with the edited lot, and
 * supplies the grid, pricing and wall helpers the tools share. A tool takes a snapshot, edits,
 * calls applyPending and then commitEdit, which stores the states before and after on the undo
 * stack. Undo and redo pass that entry between the two stacks and rebuild the walk map themselves.
 * Objects an edit removes stay in the VM at a position off the lot, so their ids remain usable
 * until the history that refers to them is dropped.
 */
#include "modes/build/tools/lot_builder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

#include "modes/build/tools/stair_flights.h"
#include "modes/rules/off_lot.h"
#include "modes/rules/placement.h"
#include "vm/object.h"
#include "vm/routing/object_walk_marks.h"
#include "vm/routing/walk_map_build.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Compares the two ends only; ramps that differ just in step count or direction count as the same
// one.
bool sameRamp(const vm::WalkMap::Ramp& a, const vm::WalkMap::Ramp& b) {
    return a.bottomX == b.bottomX && a.bottomY == b.bottomY && a.bottomLevel == b.bottomLevel && a.topX == b.topX &&
           a.topY == b.topY && a.topLevel == b.topLevel;
}

int32_t roundCorner(float v) {
    // Written as a negated comparison so that NaN is caught too and becomes INT32_MIN. Larger
    // values saturate, which keeps the cast below in range.
    if (!(std::fabs(v) < 2e9f)) return v > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(std::lround(v));
}

int sign(int64_t v) { return (v > 0) - (v < 0); }

}  // namespace

std::string formatPrice(int32_t amount) { return "\xC2\xA7" + std::to_string(amount); }

std::string pointText(int32_t x, int32_t y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// Works in 64 bits so that differences of far apart corners do not overflow.
std::vector<RunSegment> splitRun(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Lot* lot) {
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    std::vector<RunSegment> out;
    // Unequal non-zero differences are neither along the grid nor at 45 degrees: (0,0) to (3,2)
    // gives nothing, (0,0) to (3,3) gives three diagonals.
    if (dx != 0 && dy != 0 && std::llabs(dx) != std::llabs(dy)) return out;
    const int sx = sign(dx), sy = sign(dy);
    const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    // Reads the lot without a null test, so it may be called only behind the check for lot in the
    // loop.
    auto onGrid = [&](int64_t x, int64_t y) {
        return x >= 0 && y >= 0 && x <= int64_t{lot->width} && y <= int64_t{lot->height};
    };
    int64_t x = x0, y = y0;
    for (int64_t i = 0; i < steps; ++i) {
        // Listed before the test, so the section that leaves the grid is still returned. On a lot
        // 10 wide, a run from (8,0) to (20,0) gives 8-9, 9-10 and 10-11 and stops there.
        out.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + sx),
                       static_cast<int32_t>(y + sy)});
        if (lot && (!onGrid(x, y) || !onGrid(x + sx, y + sy))) break;
        x += sx;
        y += sy;
    }
    return out;
}

bool isRoadPattern(const std::string& name) {
    return (name.size() > 4 && name.starts_with("road_")) || name == "sidewalk";
}

bool sameSegment(const RunSegment& s, const LotWall& wall) {
    // Rounding lets wall ends stored slightly off a corner still match, so 2.98 meets 3.
    const int32_t ax = roundCorner(wall.x1), ay = roundCorner(wall.y1);
    const int32_t bx = roundCorner(wall.x2), by = roundCorner(wall.y2);
    return (ax == s.x0 && ay == s.y0 && bx == s.x1 && by == s.y1) ||
           (ax == s.x1 && ay == s.y1 && bx == s.x0 && by == s.y0);
}

bool isMinorWallKind(uint32_t kind) {
    return kind == 4 || kind == 16 || kind == 23 || kind == 24 || kind == 29;
}

// A subset of the minor kinds: 24 and 29 are minor but not low.
bool isLowWallKind(uint32_t kind) { return kind == 4 || kind == 16 || kind == 23; }

std::vector<RunSegment> levellingEdges(const RunSegment& s) {
    if (s.x0 != s.x1 && s.y0 != s.y1) {
        // The diagonal from (2,4) to (3,3) gives the edges (2,3)-(3,3) and (2,4)-(3,4), which
        // between them touch all four corners of the tile. This relies on the segment being one
        // unit long.
        const int32_t x = std::min(s.x0, s.x1), y = std::min(s.y0, s.y1);
        return {{x, y, x + 1, y}, {x, y + 1, x + 1, y + 1}};
    }
    return {s};
}

int elevationLimitCode(float height) {
    if (height < -28.1251f) return 101;
    if (height > 28.1251f) return 102;
    return 0;
}

LotBuilder::LotBuilder(vm::VM& vm_, Lot& lot_, const BuildModeCatalog* catalog_)
    : vm(vm_), lot(lot_), catalog(catalog_) {
    // Without a catalog, or with a step price of 0, the VM keeps the wall price it already has.
    if (catalog && catalog->railingStepPrice != 0) vm.lotValues.wallPrice = catalog->railingStepPrice;
    const vm::LotInterior interior = vm::lotInterior(lot);
    editableRect = {static_cast<int32_t>(interior.x0), static_cast<int32_t>(interior.y0),
                    static_cast<int32_t>(interior.x1), static_cast<int32_t>(interior.y1)};
    if (vm.walkMap) {
        // Sorts out the ramps of the map the VM came with. Those padStairRamps can produce again
        // are left alone; the rest go into extraRamps, because rebuildWalkMap starts from an empty
        // ramp list and would otherwise lose them.
        const std::vector<vm::WalkMap::Ramp> pads = vm::padStairRamps(*vm.walkMap, lot, vm::objectsInWorld(vm));
        for (const vm::WalkMap::Ramp& ramp : vm.walkMap->ramps()) {
            const bool produced =
                std::any_of(pads.begin(), pads.end(), [&](const vm::WalkMap::Ramp& r) { return sameRamp(r, ramp); });
            if (!produced) extraRamps.push_back(ramp);
        }
    }
}

// Copies member by member. A Lot member that a tool starts to change has to be added here, in
// restore and in LotArchitecture, or undo will leave it as edited.
LotArchitecture LotBuilder::snapshot() const {
    LotArchitecture a;
    a.firstLevel = lot.firstLevel;
    a.levelCount = lot.levelCount;
    a.elevations = lot.elevations;
    a.floorQuarters = lot.floorQuarters;
    a.quarterVisibility = lot.quarterVisibility;
    a.quarterRotations = lot.quarterRotations;
    a.deckMarkers = lot.deckMarkers;
    a.deckMarkerFirstLevel = lot.deckMarkerFirstLevel;
    a.rooms = lot.rooms;
    a.floorPatternNames = lot.floorPatternNames;
    a.wallPatternNames = lot.wallPatternNames;
    a.walls = lot.walls;
    a.wallGraphs = lot.wallGraphs;
    a.roomGrids = lot.roomGrids;
    a.extraWallLayerEntries = lot.extraWallLayerEntries;
    a.fencePosts = lot.fencePosts;
    a.roofs = lot.roofs;
    a.pools = lot.pools;
    a.waterLevels = lot.waterLevels;
    a.terrainPaintBase = lot.terrainPaintBase;
    a.paintMasks = lot.paintMasks;
    a.paintMaskWidth = lot.paintMaskWidth;
    a.paintMaskHeight = lot.paintMaskHeight;
    a.objects = lot.objects;
    return a;
}

// Touches the lot alone: objects in the VM, money and the walk map are left to the caller. The
// record is copied rather than moved, since a history entry is restored again on later undos and
// redos.
void LotBuilder::restore(const LotArchitecture& a) {
    // Queued edits belong to the walls being thrown away, and must not reach the next
    // recomputeRooms.
    pendingRoomEdits.clear();
    lot.firstLevel = a.firstLevel;
    lot.levelCount = a.levelCount;
    lot.elevations = a.elevations;
    lot.floorQuarters = a.floorQuarters;
    lot.quarterVisibility = a.quarterVisibility;
    lot.quarterRotations = a.quarterRotations;
    lot.deckMarkers = a.deckMarkers;
    lot.deckMarkerFirstLevel = a.deckMarkerFirstLevel;
    lot.rooms = a.rooms;
    lot.floorPatternNames = a.floorPatternNames;
    lot.wallPatternNames = a.wallPatternNames;
    lot.walls = a.walls;
    lot.wallGraphs = a.wallGraphs;
    lot.roomGrids = a.roomGrids;
    lot.extraWallLayerEntries = a.extraWallLayerEntries;
    lot.fencePosts = a.fencePosts;
    lot.roofs = a.roofs;
    lot.pools = a.pools;
    lot.waterLevels = a.waterLevels;
    lot.terrainPaintBase = a.terrainPaintBase;
    lot.paintMasks = a.paintMasks;
    lot.paintMaskWidth = a.paintMaskWidth;
    lot.paintMaskHeight = a.paintMaskHeight;
    lot.objects = a.objects;
}

void LotBuilder::applyPending() {
    // Rooms come first, because the walk map is built from the lot and its room numbers are
    // compared with the old map's.
    if (!pendingRoomEdits.empty()) lot.recomputeRooms(pendingRoomEdits);
    pendingRoomEdits.clear();
    rebuildWalkMap();
}

void LotBuilder::commitEdit(LotArchitecture before, int32_t cost, std::vector<HistoryObjectRecord> removed,
                            std::vector<HistoryObjectRecord> added) {
    BuildHistoryEntry entry;
    entry.before = std::move(before);
    // Whatever is not in the lot by now is missing from redo.
    entry.after = snapshot();
    entry.cost = cost;
    entry.removed = std::move(removed);
    entry.added = std::move(added);
    undoStack.push_back(std::move(entry));
    // A new edit starts from a different lot, so the steps undone earlier can no longer follow it.
    discardRedo();
}

// Architecture goes back first, then objects, then their states, then money. The walk map comes
// last because it reads where the objects stand.
bool LotBuilder::undo() {
    if (undoStack.empty()) return false;
    BuildHistoryEntry entry = std::move(undoStack.back());
    undoStack.pop_back();
    restore(entry.before);
    // The id is looked up first, since an object may have left the VM since the edit.
    for (const HistoryObjectRecord& r : entry.removed)
        if (vm.objectById(r.id)) placement::applyPlacement(vm, r.id, r.placement);
    for (const HistoryObjectRecord& r : entry.added)
        if (vm.objectById(r.id)) placement::moveOffLot(vm, r.id);
    for (const Function47Change& c : entry.function47Changes)
        placement::runFunction47(vm, c.id, static_cast<int16_t>(c.before));
    // The state is applied to every part of the fireplace's group, not just the recorded piece.
    for (const Function35Change& c : entry.function35Changes)
        for (const int16_t part : placement::groupParts(vm, c.id))
            placement::runFunction35(vm, part, static_cast<int16_t>(c.beforeA), static_cast<int16_t>(c.beforeB));
    // The opposite of the tool's charge: a cost of 300 comes back as 300, and a cost of -38, a
    // refund, is taken away again.
    vm.adjustFunds(entry.cost);
    rebuildWalkMap();
    redoStack.push_back(std::move(entry));
    return true;
}

// Mirrors undo with the roles of removed and added swapped. The entry is pushed straight back
// instead of through commitEdit, which would discard the remaining redo steps.
bool LotBuilder::redo() {
    if (redoStack.empty()) return false;
    BuildHistoryEntry entry = std::move(redoStack.back());
    redoStack.pop_back();
    restore(entry.after);
    for (const HistoryObjectRecord& r : entry.removed)
        if (vm.objectById(r.id)) placement::moveOffLot(vm, r.id);
    for (const HistoryObjectRecord& r : entry.added)
        if (vm.objectById(r.id)) placement::applyPlacement(vm, r.id, r.placement);
    for (const Function47Change& c : entry.function47Changes)
        placement::runFunction47(vm, c.id, static_cast<int16_t>(c.after));
    for (const Function35Change& c : entry.function35Changes)
        for (const int16_t part : placement::groupParts(vm, c.id))
            placement::runFunction35(vm, part, static_cast<int16_t>(c.afterA), static_cast<int16_t>(c.afterB));
    // A charge the undo paid back is taken again; saturating keeps a refund of INT32_MIN sane.
    vm.adjustFunds(entry.cost == INT32_MIN ? INT32_MAX : -entry.cost);
    rebuildWalkMap();
    undoStack.push_back(std::move(entry));
    return true;
}

void LotBuilder::deleteForGood(const std::vector<HistoryObjectRecord>& records,
                               const std::function<void(int16_t)>& deleted) {
    for (const HistoryObjectRecord& r : records) {
        const vm::Object* object = vm.objectById(r.id);
        // Objects moved off the lot have a negative coordinate here. One that stands on the lot is
        // in use again, so it is kept even though a record names it.
        if (!object || (object->x >= 0 && object->y >= 0)) continue;
        // The parts are reported before the lift, while the group can still be listed.
        if (deleted)
            for (const int16_t part : placement::groupParts(vm, r.id)) deleted(part);
        placement::liftObject(vm, r.id);
    }
}

void LotBuilder::discardRedo() {
    // After an undo, the objects that edit added are the ones off the lot, while those it removed
    // are standing again. So only the added lists are deleted.
    for (const BuildHistoryEntry& entry : redoStack) deleteForGood(entry.added, onObjectDeleted);
    redoStack.clear();
}

void LotBuilder::clearHistory(const std::function<void(int16_t)>& deleted) {
    // For steps still in force it is the other way round: their removed objects are the ones kept
    // off the lot.
    for (const BuildHistoryEntry& entry : undoStack) deleteForGood(entry.removed, deleted);
    for (const BuildHistoryEntry& entry : redoStack) deleteForGood(entry.added, deleted);
    undoStack.clear();
    redoStack.clear();
}

// Builds a new map, works out which objects changed room while the old map is still there, then
// installs the new one and updates the VM's room data. Objects are carried between these stages by
// id, not by pointer, and looked up again each time.
void LotBuilder::rebuildWalkMap() {
    // The map is built without the lot's object blocks (the VM's objects stand for them):
    // they are set aside for the build rather than the whole lot copied.
    const vm::CatalogRoutingTables& tables = vm::catalogRoutingTables(vm);
    // The destructor puts the objects back when the block ends, also when buildWalkMap throws.
    // Without that the lot would lose them.
    struct ObjectsAside {
        Lot& lot;
        std::vector<LotObject> kept;
        explicit ObjectsAside(Lot& l) : lot(l), kept(std::move(l.objects)) { lot.objects.clear(); }
        ~ObjectsAside() { lot.objects = std::move(kept); }
    };
    std::optional<vm::WalkMap> built;
    {
        ObjectsAside aside(lot);
        built = vm::buildWalkMap(lot, tables.floorRoutingCosts, tables.walkOverGuids);
    }
    vm::WalkMap map = std::move(*built);

    const std::vector<const vm::Object*> inWorld = vm::objectsInWorld(vm);
    std::vector<vm::WalkMap::Ramp> ramps;
    // The sources below can yield the same ramp; the first one found is kept.
    auto addOnce = [&](const vm::WalkMap::Ramp& ramp) {
        if (std::none_of(ramps.begin(), ramps.end(), [&](const vm::WalkMap::Ramp& r) { return sameRamp(r, ramp); }))
            ramps.push_back(ramp);
    };
    for (const vm::WalkMap::Ramp& ramp : extraRamps) {
        // Steps are a quarter tile apart, so a ramp of 5 steps starting at x 2 with dirX 1 has its
        // top at 2 + 4 * 0.25 = 3.
        const float topX = ramp.startX + float(ramp.steps - 1) * 0.25f * ramp.dirX;
        const float topY = ramp.startY + float(ramp.steps - 1) * 0.25f * ramp.dirY;
        // A carried-over ramp is used only while its stair's portal object stands at the top,
        // within 0.05. The ramp stays in extraRamps either way, so undoing the sale of the stairs
        // brings it back.
        const bool stands = std::any_of(inWorld.begin(), inWorld.end(), [&](const vm::Object* o) {
            const std::string name = o->name();
            return name.starts_with("Stair Modular - ") && name.find(" - Portal - A") != std::string::npos &&
                   std::fabs(o->x - topX) <= 0.05f && std::fabs(o->y - topY) <= 0.05f;
        });
        if (stands) addOnce(ramp);
    }
    for (const vm::WalkMap::Ramp& ramp : modularStairRamps(vm, lot)) addOnce(ramp);
    for (const vm::WalkMap::Ramp& ramp : vm::padStairRamps(map, lot, inWorld)) addOnce(ramp);
    for (const vm::WalkMap::Ramp& ramp : ramps) map.addRamp(ramp);
    vm::blockDoorTiles(map, inWorld);

    std::vector<std::pair<int16_t, uint16_t>> moved;
    if (vm.walkMap) {
        const vm::WalkMap& old = *vm.walkMap;
        std::set<uint16_t> changed;
        for (int l = 0; l < map.levelCount(); ++l) {
            const int level = map.baseLevel() + l;
            for (uint32_t x = 0; x < map.width(); ++x)
                for (uint32_t y = 0; y < map.height(); ++y) {
                    const vm::TilePos tile{static_cast<int32_t>(x), static_cast<int32_t>(y), level};
                    // Tiles of a level the old map did not have offer no room to compare with.
                    if (!old.contains(tile)) continue;
                    const uint16_t before = old.roomAt(tile), after = map.roomAt(tile);
                    if (before != after) {
                        // Both numbers are noted. If a wall splits room 3 and part of it becomes
                        // 5, objects in either half are refreshed, including those whose own tile
                        // still says 3.
                        changed.insert(before);
                        changed.insert(after);
                    }
                }
        }
        if (!changed.empty()) {
            for (const vm::Object* o : inWorld) {
                // Objects inside a container are not listed themselves; refreshWithContents is
                // called for the listed ones.
                if (o->data[vm::data::Container] != 0) continue;
                const vm::TilePos tile = vm::tileAt(o->x, o->y, o->level);
                if (!map.contains(tile)) continue;
                const uint16_t room = map.roomAt(tile);
                if (changed.count(room)) moved.emplace_back(o->id, room);
            }
        }
    }
    // The old map is moved out before setWalkMap replaces it, because refreshWallAdjacency needs
    // it at the end.
    std::optional<vm::WalkMap> old;
    if (vm.walkMap) old = std::move(*vm.walkMap);
    vm.setWalkMap(std::move(map));
    vm.rebuildObjectPortals();
    vm.computeRooms(lot);
    // Written after computeRooms, and for all moved objects before the first refresh, so that no
    // refresh sees a neighbour with an outdated room number.
    for (const auto& [id, room] : moved)
        if (vm::Object* o = vm.objectById(id)) o->data[vm::data::RoomNumber] = static_cast<int16_t>(room);
    // Rebuilt from the objects' container fields rather than patched, and ready before the
    // refreshes below.
    vm.containedObjects.clear();
    for (const auto& [id, object] : vm.objects)
        if (object && object->data[vm::data::Container] != 0) vm.containedObjects.insert(id);
    for (const auto& [id, room] : moved)
        if (vm.objectById(id)) vm.refreshWithContents(id);
    if (old) vm.refreshWallAdjacency(*old);
    // Goes up with every rebuild, undo and redo included, so a remembered value shows whether the
    // architecture has been rebuilt since.
    ++architectureSerial;
}

bool LotBuilder::isLocked(int32_t levelIndex, int64_t x, int64_t y) const {
    // Negative bounds become 0 before the cast; -1 would otherwise turn into 4294967295.
    const vm::LotInterior interior{static_cast<uint32_t>(std::max(0, editableRect.x0)),
                                   static_cast<uint32_t>(std::max(0, editableRect.y0)),
                                   static_cast<uint32_t>(std::max(0, editableRect.x1)),
                                   static_cast<uint32_t>(std::max(0, editableRect.y1))};
    return vm::isLockedTile(lot, interior, levelIndex, x, y);
}

bool LotBuilder::isEditable(int32_t x, int32_t y, int32_t levelIndex) const {
    // The range tests come first, so isLocked is asked only about tiles on the lot.
    return x >= 0 && y >= 0 && int64_t{x} < lot.width && int64_t{y} < lot.height && !isLocked(levelIndex, x, y);
}

int LotBuilder::halfTileQuarters(int32_t level, float x, float y) const {
    const float fx = std::floor(x), fy = std::floor(y);
    // NaN and huge coordinates get the whole tile, before a cast to int that could not hold them.
    if (!(std::fabs(fx) < 1e9f) || !(std::fabs(fy) < 1e9f)) return 15;
    const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    const int32_t li = level - 1;
    // For a wall from the low corner to the high one, the point (2.2,5.7) has 0.7 > 0.2 and gets
    // 3, the low x and high y quarters; the other side is 12. Along the other diagonal the
    // fractions are summed: (2.8,5.7) gives 1.5 > 1 and so 6, else 9.
    if (lot.findWallSegment(li, ix, iy, ix + 1, iy + 1)) return (y - fy) > (x - fx) ? 3 : 12;
    if (lot.findWallSegment(li, ix + 1, iy, ix, iy + 1)) return (y - fy) + (x - fx) > 1 ? 6 : 9;
    return 15;
}

int32_t LotBuilder::patternCost(const std::string& name, int kind) const {
    // Prices set in patternCosts win over the catalog and are returned without looking at kind.
    if (const auto it = patternCosts.find(name); it != patternCosts.end()) return it->second;
    if (!catalog || name.empty()) return 0;
    // strtoull sets errno on overflow but does not clear it, so an old error would look like a new
    // one.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(name.c_str(), &end, 16);
    // A leading minus is refused because strtoull accepts it and wraps the value round.
    if (end == name.c_str() || errno == ERANGE || value > 0xFFFFFFFFull || name[0] == '-') return 0;
    const BuildCatalogEntry* entry = catalog->patternByGuid(static_cast<uint32_t>(value));
    // A floor pattern asked for as a wall pattern, or the reverse, costs 0.
    if (!entry || int(entry->isFloor) != kind) return 0;
    return entry->cost;
}

bool LotBuilder::isPoolTile(int32_t x, int32_t y) const {
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    for (const LotPool& pool : lot.pools) {
        if (pool.level != 0) continue;
        // The slack of 0.01 absorbs small errors in the stored position: a pool at 3.005 of size 2
        // still holds tiles 3 and 4, and not 5.
        if (fx >= pool.x - 0.01f && fx < pool.x + float(pool.sizeX) - 0.01f && fy >= pool.y - 0.01f &&
            fy < pool.y + float(pool.sizeY) - 0.01f)
            return true;
    }
    return false;
}

uint32_t LotBuilder::blankPatternPair() {
    const uint32_t blank = lot.wallPatternNames.idOf("blank", 0);
    // One id in each 16-bit half, so an id of 5 gives 0x00050005.
    return blank | (blank << 16);
}

}  // namespace qvt
