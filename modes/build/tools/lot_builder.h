// LotBuilder: the architecture tools of build mode over one lot's VM and house model.
// Every tool edits the Lot in place between a snapshot of its architecture and a commit:
// it checks, charges or refunds the household, applies the queued room edits, rebuilds
// the walk map and records one undo step holding the architecture before and after and
// the objects it took off or put on the lot. Undo and redo swap those architectures back
// and move the objects and the money the other way. Tools answer with a BuildEditResult
// whose message is short English text: build mode shows it, scripted build steps log it.
//
// Levels: the tools take a build level counting from 1 (the ground storey); the house
// model's level index is one less, and a roof over build level L stands on index L.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "lot/house/lot.h"
#include "modes/build/tools/chimney.h"
#include "modes/build/tools/markers.h"
#include "modes/rules/build_mode_catalog.h"
#include "vm/records/placement_result.h"
#include "vm/records/walk_map.h"

namespace qvt::vm {
class VM;
}

namespace qvt {

// Every Lot member but width, height, lockedTiles and warnings: what a tool may change.
struct LotArchitecture {
    int32_t firstLevel = 0;
    int32_t levelCount = 0;
    std::vector<float> elevations;
    std::vector<uint16_t> floorQuarters;
    std::vector<uint8_t> quarterVisibility;
    std::vector<uint16_t> quarterRotations;
    std::vector<uint32_t> deckMarkers;
    int32_t deckMarkerFirstLevel = 0;
    std::vector<uint16_t> rooms;
    LotStringMap floorPatternNames;
    LotStringMap wallPatternNames;
    std::vector<LotWall> walls;
    std::vector<WallGraph> wallGraphs;
    std::map<int32_t, std::vector<uint16_t>> roomGrids;
    std::map<uint32_t, WallLayerEntry> extraWallLayerEntries;
    std::vector<FencePost> fencePosts;
    std::vector<LotRoof> roofs;
    std::vector<LotPool> pools;
    std::vector<float> waterLevels;
    std::string terrainPaintBase;
    std::vector<PaintMask> paintMasks;
    uint32_t paintMaskWidth = 0;
    uint32_t paintMaskHeight = 0;
    std::vector<LotObject> objects;

    friend bool operator==(const LotArchitecture&, const LotArchitecture&) = default;
};

// The mode of a terrain stroke; a value above Water moves nothing.
enum class TerrainMode : uint32_t { Raise, Lower, Flatten, Smooth, Paint, ErasePaint, Water };

// The open terrain stroke: what it started from, what it moved and charged so far.
struct TerrainEdit {
    TerrainMode mode = TerrainMode::Raise;
    LotArchitecture before;
    float levelHeight = 0;  // the flatten target: the ground under the stroke's start
    float movedSum = 0;     // |height change| summed over every corner move
    int32_t charged = 0;
    uint32_t changes = 0;  // corner moves and paint weights changed
    std::set<std::pair<int32_t, int32_t>> touched;  // corners a water application visited
};

struct StairPlan;
struct ModularStairsEntry;

// The queued room change of a removed wall, for Lot::recomputeRooms.
using PendingRoomEdit = RoomMerge;

// One object of a history step and where its group stood or stands.
struct HistoryObjectRecord {
    int16_t id = 0;
    int32_t value = 0;  // what selling it credited, 0 otherwise
    vm::PlacementResult placement;
};
using BuildObjectPlacement = HistoryObjectRecord;

// A stair piece's railing state around a step (OBJf function 47).
struct Function47Change {
    int16_t id = 0;
    int32_t before = 0, after = 0;
};
// A fireplace piece's two links around a step (OBJf function 35).
struct Function35Change {
    int16_t id = 0;
    int32_t beforeA = 0, beforeB = 0, afterA = 0, afterB = 0;
};

struct BuildHistoryEntry {
    LotArchitecture before;
    LotArchitecture after;
    int32_t cost = 0;  // charged; negative when it paid back
    std::vector<HistoryObjectRecord> removed;
    std::vector<HistoryObjectRecord> added;
    std::vector<Function47Change> function47Changes;
    std::vector<Function35Change> function35Changes;
};

struct BuildEditResult {
    bool ok = false;
    int32_t cost = 0;   // charged; negative for money paid back
    int32_t count = 0;  // how many things changed
    int32_t errorCode = 0;  // the game's placement or build error, 0 for none
    std::string message;
};

struct BuildSellResult : BuildEditResult {
    std::vector<int16_t> sold;
};

// One side of a wall segment: its id and its pattern slot (0 the right face, 1 the left).
struct WallFace {
    int32_t wall = 0;
    int32_t side = 0;
    friend bool operator==(const WallFace&, const WallFace&) = default;
};

// A unit section between corners: one tile edge or one tile diagonal.
struct RunSegment {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const RunSegment&, const RunSegment&) = default;
};

// The part of the lot the tools may change, x1 and y1 exclusive.
struct EditableRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The rules checkCornerMove applies.
enum CornerRules : uint32_t {
    EditableTiles = 0x1,
    HeightLimits = 0x2,
    NoFloor = 0x4,
    StoreyAbove = 0x10,
    StoreyBelow = 0x20,
    Objects = 0x80,
    Walls = 0x100,
    NoPool = 0x200,
    FenceSlope = 0x800,
};
inline constexpr uint32_t kStandardCornerRules = 0x2BB7;
inline constexpr uint32_t kDiggingCornerRules = 0x29B7;

// "§" and the amount in decimal.
std::string formatPrice(int32_t amount);
// "(x,y)".
std::string pointText(int32_t x, int32_t y);
// The unit sections of a run along the grid or at 45 degrees, from its start; none for any
// other run or one of length 0. The run stops at the first section that leaves the corner
// grid of a width × height lot (0..width, 0..height) when the lot is given, so that a run
// costs at most the lot's span: that section is the last one listed, for the tool to refuse.
std::vector<RunSegment> splitRun(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Lot* lot = nullptr);
// Longer than four characters beginning "road_", or "sidewalk".
bool isRoadPattern(const std::string& name);
// The wall's end points, rounded, are the segment's either way round.
bool sameSegment(const RunSegment& segment, const LotWall& wall);
bool isMinorWallKind(uint32_t kind);
bool isLowWallKind(uint32_t kind);
// For a diagonal, the two edges along x of the tile it crosses; else the segment itself.
std::vector<RunSegment> levellingEdges(const RunSegment& segment);
// -28.1251..28.1251: 0, 101 below, 102 above.
int elevationLimitCode(float height);

class LotBuilder {
public:
    LotBuilder(vm::VM& vm, Lot& lot, const BuildModeCatalog* catalog);

    std::function<void(int16_t)> onObjectDeleted;
    vm::VM& vm;
    Lot& lot;
    const BuildModeCatalog* catalog = nullptr;
    std::vector<BuildHistoryEntry> undoStack;  // the last is undone first
    std::vector<BuildHistoryEntry> redoStack;
    std::set<uint32_t> autoRoofIds;
    std::vector<PendingRoomEdit> pendingRoomEdits;
    std::map<std::string, int32_t> patternCosts;
    std::vector<vm::WalkMap::Ramp> extraRamps;
    int32_t architectureSerial = 0;
    EditableRect editableRect;

    // --- History ------------------------------------------------------------------------
    LotArchitecture snapshot() const;
    // Empties the pending room edits and writes the record back into the lot.
    void restore(const LotArchitecture& architecture);
    // The pending room edits into the lot, then the walk map rebuilt.
    void applyPending();
    // Records the finished edit: the lot was changed, charged and applyPending'd already.
    void commitEdit(LotArchitecture before, int32_t cost, std::vector<HistoryObjectRecord> removed,
                    std::vector<HistoryObjectRecord> added);
    bool undo();
    bool redo();
    size_t undoCount() const { return undoStack.size(); }
    // Deletes the objects only the redo stack would bring back, then empties it.
    void discardRedo();
    // Deletes the objects only the history keeps, telling the callback each part, then
    // empties both stacks.
    void clearHistory(const std::function<void(int16_t)>& deleted);
    // The walk map, portals and the objects' rooms from the edited lot.
    void rebuildWalkMap();

    // --- Common operations ------------------------------------------------------------------
    // On the lot and not locked on the level index.
    bool isEditable(int32_t x, int32_t y, int32_t levelIndex) const;
    bool isLocked(int32_t levelIndex, int64_t x, int64_t y) const;
    // The quarters of the tile on the point's side of a diagonal wall, else 15.
    int halfTileQuarters(int32_t level, float x, float y) const;
    // kind 0 a wall pattern, 1 a floor pattern.
    int32_t patternCost(const std::string& name, int kind) const;
    // A pool of level index 0 holds the tile.
    bool isPoolTile(int32_t x, int32_t y) const;

    // --- Foundations, decks and pools (markers, areas, skirts, foundations, pools) --------
    // House levels throughout: platform markers on 0, pool markers on -1.
    bool isFoundationTile(int32_t x, int32_t y) const;
    float foundationHeight(int32_t cx, int32_t cy, bool groundOnly) const;
    int32_t markerCost(int32_t level, int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, int kind) const;
    void setMarkers(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t value);
    void ensureMarkers();
    void levelArea(int32_t levelIndex, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float height, bool dig,
                   bool absolute);
    int checkAreaLevel(int32_t levelIndex, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float height) const;
    void rebuildSkirtWalls(int kind, const std::set<std::pair<int32_t, int32_t>>& tiles, bool build);
    void rebuildPoolWalls();
    BuildEditResult buildFoundation(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int kind);
    BuildEditResult deleteFoundation(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    int checkPoolRegion(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::string* message = nullptr,
                        int32_t* count = nullptr) const;
    BuildEditResult digPool(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    BuildEditResult erasePool(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    BuildEditResult deletePool(int32_t x, int32_t y);
    // Fireplaces (chimney.cpp, fireplaces.cpp); storeys are VM levels.
    // The quarter bit of the tile a point lies in: 1 low x, 2 high y, 4 high x, 8 low y.
    static int quarterOfPoint(float x, float y);
    ChimneyPlan planChimney(int16_t mantle, ChimneyPoint point, int facing) const;
    float storeyFloorHeight(int32_t storey, float x, float y) const;
    BuildEditResult placeFireplace(const FireplaceEntry& entry, int16_t mantle, vm::TilePos tile, int facing,
                                   std::vector<int16_t>* placed = nullptr);
    BuildEditResult sellFireplace(int16_t id);

    // --- Support -----------------------------------------------------------------------
    bool supportBelow(int32_t level, int32_t x, int32_t y, int mask, int16_t ignored) const;
    bool wallSupport(int32_t level, int32_t x, int32_t y, int mask) const;
    bool flatRoofSupport(int32_t level, int32_t x, int32_t y) const;
    bool hasSupport(int32_t level, int32_t x, int32_t y, int mask, int16_t ignored) const;
    bool floorIsSupported(int32_t level, int32_t x, int32_t y) const;

    // --- Corners -----------------------------------------------------------------------
    int checkCornerMove(int32_t levelIndex, int32_t x, int32_t y, float height, uint32_t rules) const;
    int checkCornerObjects(int32_t levelIndex, int32_t x, int32_t y, float height) const;
    float floorHeightWithCorner(int32_t levelIndex, int32_t x, int32_t y, float height, float px, float py) const;
    void shiftCornerColumn(int32_t levelIndex, int32_t x, int32_t y, float height);
    void setGroundCorner(int32_t x, int32_t y, float height);
    bool levelWallCorners(int32_t levelIndex, const std::vector<std::pair<int32_t, int32_t>>& corners, float height,
                          bool alsoAbove, int& code);

    // --- Edges -------------------------------------------------------------------------
    // mode 0 a wall, 1 a fence, 2 a fence arch; 0 when the edge is free.
    int testEdge(int32_t levelIndex, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int mode) const;
    // Empty when the section may take the wall or fence; the code is written on a failure.
    std::string checkEdge(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int* code, bool fence,
                          bool skipFlatGround) const;

    // --- Walls and fences ------------------------------------------------------------------
    BuildEditResult drawWall(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    BuildEditResult drawFence(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                              const FenceCatalogEntry& fence);
    BuildEditResult deleteWalls(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    BuildEditResult deleteFences(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    BuildEditResult deleteWallRun(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool fencesOnly);
    std::vector<int16_t> objectsOnWallSection(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                              bool* inUse = nullptr) const;
    BuildEditResult buildRoom(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

    // --- Roofs -------------------------------------------------------------------------
    int testRoof(const LotRoof& roof) const;
    std::vector<RunSegment> roofWallEdges(int32_t levelIndex) const;
    void syncGableWalls(int32_t levelIndex, const std::vector<RunSegment>& old);
    BuildEditResult placeRoof(int32_t levelIndex, int32_t xA, int32_t yA, int32_t xB, int32_t yB, int32_t type);
    BuildEditResult deleteRoof(int32_t levelIndex, float x, float y);
    BuildEditResult autoRoof(int tool, bool keep);
    BuildEditResult removeAllRoofs();
    BuildEditResult setRoofPattern(uint32_t pattern);

    // --- Arches and dormers ------------------------------------------------------------------
    int testArchClearance(int32_t levelIndex, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    BuildEditResult placeArch(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                              const FenceArchEntry& arch);
    BuildEditResult deleteArch(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               const FenceArchEntry* arch);
    BuildEditResult placeDormer(int kind, int32_t level, int32_t x, int32_t y, int direction);

    // --- Coverings ---------------------------------------------------------------------
    BuildEditResult coverWallFaces(std::vector<WallFace> faces, const BuildCatalogEntry* pattern,
                                   const std::string& text);
    BuildEditResult coverWallsRoundRoom(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                        int32_t sideSign, const BuildCatalogEntry* pattern);
    BuildEditResult coverRoomWalls(int32_t level, int32_t x, int32_t y, const BuildCatalogEntry* pattern);
    BuildEditResult paintWallRun(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t selector,
                                 const BuildCatalogEntry* pattern);
    BuildEditResult paintFloor(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               const BuildCatalogEntry* pattern, int mask, int rotation);
    int stairStoreyError(const vm::PlacementResult& placement) const;

    // --- Terrain (terrain_tool.cpp) ------------------------------------------------------
    std::optional<TerrainEdit> terrainEdit;
    // Opens a stroke at the point, replacing an open one (which leaves no history entry).
    void beginTerrainStroke(TerrainMode mode, float x, float y);
    // One application of the 32 × 32 brush centred on the point; opens a Raise stroke first
    // when none is open.
    BuildEditResult applyTerrainBrush(float x, float y, int sizeIndex, std::span<const uint8_t> brush,
                                      const std::string& paint);
    // Closes the stroke and commits what it changed as one step.
    BuildEditResult endTerrainStroke();
    // A ground corner of bare terrain: no floor, platform or wall end around it.
    bool isExposedCorner(int32_t x, int32_t y) const;
    void settleTouchedWater(const std::set<std::pair<int32_t, int32_t>>& touched);

    // --- Stairs (stair_plan.cpp, stairs.cpp, railings.cpp) ----------------------------------
    // 0 when a straight flight fits down from the top tile (a walk-map level), else the build
    // error; only the plan changes.
    int planStairs(StairPlan& plan, vm::TilePos top, int direction, std::optional<std::pair<float, float>> endPoint,
                   bool whole) const;
    // The step count of the plan, 0 when it fails (its code through the pointer).
    int previewStairs(vm::TilePos top, int direction, std::optional<std::pair<float, float>> endPoint, bool whole,
                      int* code = nullptr) const;
    BuildEditResult placeStairs(const ModularStairsEntry& set, vm::TilePos top, int direction,
                                std::optional<std::pair<float, float>> endPoint, bool whole);
    // The piece placed at the point with its value, its record appended; 0 when it does not go.
    int16_t placeStairPiece(uint32_t guid, float x, float y, int32_t level, int facing, std::optional<float> altitude,
                            int16_t value, std::vector<HistoryObjectRecord>& added);
    // The modular flight of the piece: its steps top to bottom, then landings and placeholders.
    std::vector<int16_t> collectStairFlight(int16_t id) const;
    BuildEditResult sellModularStairs(int16_t id);
    // side 0 or 1.
    BuildEditResult setRailing(int16_t id, int side, bool takeOff);
    // Clears the floor of the storey above the low parts of a catalog stair object.
    BuildEditResult openFloorOverStairs(int16_t id);

private:
    // The "blank" wall pattern on both faces.
    uint32_t blankPatternPair();
    void deleteForGood(const std::vector<HistoryObjectRecord>& records, const std::function<void(int16_t)>& deleted);
    bool hasLevel(int32_t levelIndex) const {
        return levelIndex >= lot.firstLevel && int64_t{levelIndex} < int64_t{lot.firstLevel} + lot.levelCount;
    }
};

// The floor height of the build level at the point, clamped to the lot; on the ground over
// a basement, inside a pool, the pool's floor (with pools) or the basement's.
float surfaceHeight(const Lot& lot, int32_t level, float x, float y, bool pools);
// Where the ray meets the build level's floor surface.
std::optional<std::pair<float, float>> rayHitFloor(const Lot& lot, int32_t level, const float origin[3],
                                                   const float direction[3], bool pools);

// The marked cells of a row-major grid cut into rectangles (x0, y0, x1, y1, ends exclusive),
// longer ones than the ratio kept only where nothing else covers them.
struct CoverRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend auto operator<=>(const CoverRect&, const CoverRect&) = default;
};
std::vector<CoverRect> coverWithRectangles(const std::vector<uint8_t>& grid, int32_t width, int32_t height,
                                           double ratio);

}  // namespace qvt
