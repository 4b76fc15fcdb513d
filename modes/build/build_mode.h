// Build mode: the build tools of one lot. It owns the build catalog, the catalog of build
// objects (doors, windows, stair objects), its own UI resources and fonts, a design tool
// and the LotBuilder that carries out every architecture tool and keeps their history.
// While entered it pauses the VM; it turns pointer rays into tool calls with snapping,
// sounds and a green or red drag preview, holds and buys build objects, keeps one undo
// history of edits, objects and restylings, and reports each outcome as one status line
// ("quolvet: build mode: ...") with the game's message and the funds. Scripted build steps
// drive the same tools without a pointer. The lot scene owns the lot, the simulation, the
// view and the renderer it is given, and installs the callbacks it uses.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "media/font.h"
#include "media/image.h"
#include "media/ui_resources.h"
#include "media/ui_screen.h"
#include "media/ui_script.h"
#include "media/ui_windows.h"
#include "modes/build/build_panel.h"
#include "modes/build/tools/lot_builder.h"
#include "modes/buy/design_tool.h"
#include "modes/buy/object_catalog.h"
#include "modes/rules/build_mode_catalog.h"
#include "scene/object_model.h"
#include "scene/vector_types.h"
#include "vm/records/placement_result.h"

namespace qvt {

class LotSimulation;
class Renderer;
class ResourceIndex;
class VmObjectView;
namespace vm {
class Object;
class VM;
}  // namespace vm

// The current tool of build mode (BuildTool::Wall and so on, plain ints).
struct BuildTool {
    enum : int {
        None = 0,
        Wall = 1,
        Room = 2,
        Floor = 3,
        WallCovering = 4,
        BuildObject = 5,
        Fence = 6,
        Foundation = 7,
        Terrain = 8,
        Roof = 9,
        Pool = 10,
        Design = 11,
        Stairs = 12,
        Dormer = 13,
        FenceArch = 14,
        Railing = 15,
        Fireplace = 16,
    };
};

// One step of build mode's history. An architecture step stands for the lot builder's
// next step of its own history.
struct BuildUndoEntry {
    enum Kind : int { Architecture = 0, PlacedObject = 1, DesignChange = 2 };
    Kind kind = Architecture;
    int objectId = 0;
    // Where a placed object stood when an undo took it off; none yet: not ok, level 1.
    vm::PlacementResult where = [] {
        vm::PlacementResult none;
        none.level = 1;
        return none;
    }();
    int price = 0;
    std::optional<LotObject> record;  // the house model's record of a placed object
    MaterialOverrideMap previousOverrides, newOverrides;
};

// The unit tile quad (makeTileQuad) of build mode's green and red marks.
ObjectModel makeHighlightQuad(const std::string& name, const std::string& colour);

// The unit square of a highlight quad turned by the angle, `length` along it and `width` to
// its left (moved right by half the width when centred), its origin at (x, y, z).
simd_float4x4 quadTransform(float x, float y, float z, float length, float width, float angle, bool centred);

// A drag from start to end snapped to a run between tile corners along one of eight
// directions: the start corner and the end corner.
struct SnappedRun {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const SnappedRun&, const SnappedRun&) = default;
};
SnappedRun snapRun(simd_float2 start, simd_float2 end);

// The nearest whole number, halves away from zero, limited to +-2^30 as tileCoordinate is
// (NaN gives -2^30): pick points near the horizon land far off the lot.
int32_t roundedCoordinate(float v);

class BuildMode {
public:
    BuildMode(LotSimulation& simulation, VmObjectView& view, Renderer& renderer, ResourceIndex& resources,
              const std::filesystem::path& dataFolder, Lot& lot);
    ~BuildMode();
    BuildMode(const BuildMode&) = delete;
    BuildMode& operator=(const BuildMode&) = delete;

    // --- Callbacks the owner installs; each may stay empty ------------------------------
    std::function<void()> lotChanged;
    std::function<void(const std::string&)> playSound;
    std::function<int(const std::string&)> startLoopSound;
    std::function<void(int)> stopLoopSound;
    std::function<int16_t(simd_float3, simd_float3)> pickObject;
    std::function<void()> panelActionA;
    std::function<void()> panelActionB;
    std::function<bool()> panelActionBState;
    std::function<std::optional<RgbaImage>(const std::vector<std::string>&)> thumbnailSource;
    std::function<bool(simd_float2)> clickAllowed;
    // The clock of terrain strokes in seconds; the steady clock unless a test steps it.
    std::function<double()> clock;

    // --- Mode ----------------------------------------------------------------------------
    void enter();
    void leave();
    void endToolAction();
    // No tool: what the tool held is dropped, as the panel's hand button does.
    void dropTool();
    // A refusal's box leaves the screen at the player's next action; the log keeps it.
    void clearRefusal();
    void setStatus(const std::string& text);
    void reportResult(const BuildEditResult& result);
    BuildEditResult runAutoRoof(int roof);
    void publishLotChange();
    void publishObjectChange();
    static std::string fundsText(int64_t amount);
    std::string fallbackMessage(const BuildEditResult& result) const;
    // The game's message for an error code from STR# 137, or "" when it has none.
    std::string gameMessage(int code) const;

    // The tile under p, the build level, a side (0, 2, 4 or 6: toward -x, +y, +x, -y) and q
    // when q lies in another tile.
    struct Cell {
        int32_t x = 0, y = 0, level = 1;
        int side = 0;
        std::optional<std::pair<float, float>> other;
    };
    Cell cellUnderPoint(simd_float2 p, simd_float2 q) const;
    int scriptIntArg(const std::vector<std::string>& fields, size_t index) const;
    const BuildCatalogEntry* scriptPattern(const std::string& switchName, const std::string& field, bool floors) const;
    void rotate(int step);

    // --- History -------------------------------------------------------------------------
    bool undo();
    bool redo();
    void syncHistory();
    void clearRedo();
    void flushHistory();
    void recordDesignChange(const DesignTool::Change& change);

    // --- Build objects -------------------------------------------------------------------
    void movePreview(int32_t x, int32_t y, int facing, bool tryTwin);
    bool placeHeldObject(int32_t x, int32_t y, int facing, bool tryTwin);
    bool placeHeldFireplace(int32_t x, int32_t y, int facing);
    void swapTwin();
    bool applyDesign(int16_t id, simd_float2 click);
    const ObjectCatalogEntry* heldCatalogEntry() const;
    // The house model's record of a placed object.
    LotObject objectRecord(const vm::Object& object, const ObjectCatalogEntry& entry) const;

    // --- Tool selection ------------------------------------------------------------------
    void selectWallTool(bool room);
    void selectCovering(const BuildCatalogEntry& covering);
    void selectFence(const FenceCatalogEntry& fence);
    void selectFoundation(int kind);
    void selectTerrainTool(int mode, const TextureCatalogEntry* paint);
    void selectRoofTool(int style);
    void selectPoolTool();
    void selectDesignTool();
    void selectStairs(const ModularStairsEntry& stairs);
    void selectDormer(const RoofCatalogEntry& roof);
    void selectRailingTool();
    void holdFireplace(const FireplaceEntry& fireplace);
    bool holdBuildObject(const ObjectCatalogEntry& entry);
    // The panel's category: page 0, the panel drawn again.
    void selectCategory(int category, int subsort);
    int32_t railingPrice() const;

    // --- Pointer -------------------------------------------------------------------------
    bool pointerDown(simd_float3 origin, simd_float3 direction, bool ctrl, bool shift);
    void pointerDrag(simd_float3 origin, simd_float3 direction);
    void pointerHover(simd_float3 origin, simd_float3 direction);
    bool applyTool(simd_float3 origin, simd_float3 direction);
    void stepTerrainStroke(bool force);
    void toolPressSound(int kind, bool erase);
    void toolReleaseSound(int kind, bool erase, const BuildEditResult& result);
    void stopToolLoop();
    std::string plopSoundFor(int16_t id) const;
    std::optional<simd_float2> pickGround(simd_float3 origin, simd_float3 direction) const;
    int toolLevel() const;
    float surfaceHeight(simd_float2 point) const;
    struct WallEdge {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int side = 0;
        friend bool operator==(const WallEdge&, const WallEdge&) = default;
    };
    std::optional<WallEdge> nearestWallEdge(simd_float2 point) const;

    // --- Preview and steps ---------------------------------------------------------------
    void updatePreview();
    void placePreviewQuad(bool ok, const simd_float4x4& transform);
    // The edge of the area the tools may change, drawn as a thin band just inside it while
    // build mode is on: the lot's sides are drawn in the ground's material and look like
    // more ground. The outer corners never move, so it is laid once a visit.
    void showLotBorder(bool shown);
    void runBuildSteps(const std::vector<std::string>& args);

    // --- Panel (build_panel.cpp, panel_items.cpp) ----------------------------------------
    // The panel drawn at that size; the draw lays out its hit regions, opaque rectangles and
    // hit areas. Empty unless the panel is ready and shown.
    UiScreen screen(int width, int height);
    // Lays the panel out at layoutSize unless it already is, unchanged.
    void ensureLayout();
    void hoverPanel(simd_float2 p);
    // Where a window was drawn; 0x502BBF02 and 0x502BBF03 in container 3 name the room
    // tool's and the first deck's cells.
    std::optional<UiRect> elementBounds(uint32_t window, int container);
    bool isOverPanel(simd_float2 p);
    // Whether the panel took the click.
    bool handleClick(simd_float2 p);
    void drawLabel(UiScreen& screen, const std::string& text, float x, float y, float width, float height,
                   const std::string& align, const std::string& colour) const;
    // The cells of the open category and subsort.
    std::vector<BuildPanelItem> catalogItems();
    // Pictures, each made once and kept under its key (a failure too).
    const RgbaImage* materialThumbnail(uint32_t key, const std::string& material);
    const RgbaImage* textureThumbnail(uint32_t key, const std::string& texture);
    const RgbaImage* coveringThumbnail(const BuildCatalogEntry& covering);
    const RgbaImage* fenceThumbnail(const FenceCatalogEntry& fence);
    const RgbaImage* stairsThumbnail(const ModularStairsEntry& stairs);
    const RgbaImage* dormerThumbnail(const RoofCatalogEntry& roof);
    // The model name of the object's definition, "" without one.
    std::string objectModelName(uint32_t guid);

    // --- Members -------------------------------------------------------------------------
    bool preserveRoofs = false;
    std::vector<BuildUndoEntry> undoList;  // oldest first
    std::vector<BuildUndoEntry> redoList;  // the next to redo last
    size_t mirroredSteps = 0;
    LotSimulation& simulation;
    vm::VM& vm;
    VmObjectView& view;
    Renderer& renderer;
    ResourceIndex& resources;
    Lot& lot;
    std::unique_ptr<UiResources> ui;
    std::unique_ptr<FontLibrary> fonts;
    BuildModeCatalog catalog;
    ObjectCatalog objects;
    std::unique_ptr<LotBuilder> builder;
    std::unique_ptr<DesignTool> designTool;
    UiScriptTree panelScript, catalogScript, optionsScript;
    bool panelReady = false;
    bool panelShown = false;
    int16_t savedPaused = 0;

    // Tool state.
    int currentTool = BuildTool::None;
    const BuildCatalogEntry* selectedCovering = nullptr;
    const ObjectCatalogEntry* selectedObject = nullptr;
    const FenceCatalogEntry* selectedFence = nullptr;
    const TextureCatalogEntry* selectedPaint = nullptr;
    int terrainMode = 0;
    int brushSize = 1;
    int roofStyle = 0;
    int foundationKind = 0;
    const ModularStairsEntry* selectedStairs = nullptr;
    const RoofCatalogEntry* selectedDormer = nullptr;
    const FenceArchEntry* selectedFenceArch = nullptr;
    const FireplaceEntry* selectedFireplace = nullptr;
    int loopSoundHandle = 0;
    bool lastPlacementOk = false;
    int floorRotation = 1;  // one-hot: 1, 2, 4 or 8
    int level = 1;

    // Panel state the panel draws from.
    int32_t category = 0;
    int32_t subsort = 0;
    uint64_t page = 0;
    bool panelChanged = true;
    struct {
        int32_t width = 0, height = 0;
    } layoutSize;
    std::optional<simd_float2> pointer;  // the last pointer position the panel was told

    // Drag state.
    bool ctrlHeld = false;
    bool shiftHeld = false;
    simd_float2 dragStart{};
    bool dragStarted = false;
    simd_float2 cursorPoint{};
    bool cursorValid = false;
    bool terrainStrokeActive = false;
    double lastTerrainStepTime = 0;
    double lastPublishTime = 0;

    // Held objects.
    int16_t heldId = 0;
    int16_t twinId = 0;
    ObjectCatalogEntry twinEntry;
    bool holdingTwin = false;
    vm::PlacementResult heldPlacement;
    int facing = 2;
    std::string statusMessage;

    // Preview.
    int okQuadModel = -1, noQuadModel = -1, edgeQuadModel = -1;
    std::vector<int> previewInstances;
    std::vector<int> borderInstances;
    size_t previewUsed = 0;
    int32_t lastSectionCount = 0;
    std::optional<WallEdge> lastCoveringEdge;

    // Panel layout and pictures.
    std::optional<BuildPanelItem> hoveredItem;
    std::map<uint32_t, std::shared_ptr<RgbaImage>> thumbnailCache;  // null: no picture
    std::vector<PanelHitRegion> hitRegions;
    std::vector<UiHitArea> hitAreas;
    std::vector<UiRect> opaqueRects;
    int32_t lastLayoutWidth = 0, lastLayoutHeight = 0;
    // Counts the draws that laid out a changed panel: the scene composes the panel again
    // when it moved on.
    uint64_t panelVersion = 0;

private:
    static constexpr uint32_t kNoEntry = 0xFFFFFFFF;
    void applyCellText(BuildPanelItem& item, uint32_t table, uint32_t priceEntry, uint32_t nameEntry,
                       uint32_t descriptionEntry) const;
    const RgbaImage* toolPicture(uint32_t instance) const;
    const RgbaImage* cachedThumbnail(uint32_t key, bool* found) const;
    const RgbaImage* storeThumbnail(uint32_t key, std::shared_ptr<RgbaImage> image);
    std::shared_ptr<RgbaImage> loadThumbnailTexture(const std::string& texture) const;
    const RgbaImage* cellPicture(const BuildPanelItem& item);
    bool isCurrentItem(const BuildPanelItem& item) const;
    void pickItem(const BuildPanelItem& item);
    void reportStep(const std::string& name, const std::string& value, const BuildEditResult& result);
    BuildEditResult runTerrainStep(const std::string& name, const std::vector<std::string>& fields);
    void deleteGroupForGood(int16_t id);
    void clearSelections(bool paint);
};

}  // namespace qvt
