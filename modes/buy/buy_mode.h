// Buy mode: the lot's buy tool. The player takes an object from the buy catalog (or picks
// up one on the lot), carries it over the lot with a live placement test and a footprint
// under it, turns it and drops it; buying charges the household, moving is free, and each
// buy, sale, move and restyling goes on an undo list. The VM is paused while it is active.
// The panel (buy_panel.cpp) is the catalog window drawn from the game's UI scripts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/font.h"
#include "media/ui_resources.h"
#include "media/ui_screen.h"
#include "media/ui_script.h"
#include "media/ui_windows.h"
#include "modes/buy/design_tool.h"
#include "modes/buy/money_text.h"
#include "modes/buy/object_catalog.h"
#include "scene/object_model.h"
#include "scene/vector_types.h"
#include "vm/records/placement_result.h"
#include "vm/records/walk_map.h"

namespace qvt {

class LotSimulation;
class Renderer;
class ResourceIndex;
class VmObjectView;
namespace vm {
class Object;
class VM;
}  // namespace vm

inline constexpr uint32_t kBuyCatalogScript = 0x49060004;
inline constexpr uint32_t kBuyFrameScript = 0x4905F85B;
inline constexpr uint32_t kBuyTooltipScript = 0x49063004;

struct BuyUndoEntry {
    int kind = 0;  // 0 bought, 1 sold, 2 moved, 3 restyled
    int objectId = 0;
    vm::PlacementResult where;
    int price = 0;
    MaterialOverrideMap previous, next;
};

// A square in the plane z = 0 over the tile from (inset, inset) to (1 - inset, 1 - inset),
// both faces, unlit, blended with the alpha text, in the colour "r,g,b": buy mode's
// footprint and build mode's marks.
ObjectModel makeTileQuad(const std::string& name, const std::string& colour, const std::string& alpha, float inset);
// A square of the tile (both faces, unlit, half transparent) in the colour "r,g,b".
ObjectModel makeMarkerModel(const std::string& name, const std::string& colour);

class BuyMode {
public:
    struct HitArea {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int kind = 0;
        int value = 0;
    };
    struct ItemSlot {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const ObjectCatalogEntry* entry = nullptr;
    };

    BuyMode(LotSimulation& simulation, VmObjectView& view, Renderer* renderer, ResourceIndex& index,
            const std::filesystem::path& dataFolder);
    ~BuyMode();
    BuyMode(const BuyMode&) = delete;
    BuyMode& operator=(const BuyMode&) = delete;

    std::function<void(const std::string&)> soundHook;
    std::function<int16_t(simd_float2, simd_float3, simd_float3)> pickHook;
    std::function<void()> firstButtonHook, secondButtonHook;
    std::function<bool()> stateHook;
    std::function<bool(simd_float2)> gateHook;
    // After a buy, move, sale, undo or redo changed what stands on the lot: the scene builds
    // its view and light map again.
    std::function<void()> lotChanged;

    void enter();
    void leave();
    bool handleClick(simd_float2 point);
    UiScreen& drawPanel(UiScreen& screen, int width, int height);
    std::optional<UiRect> elementBounds(uint32_t windowId, uint32_t containerId);
    void updateFootprint();
    bool pressOnLot(simd_float2 point, simd_float3 origin, simd_float3 direction,
                    std::optional<simd_float2> anchor = std::nullopt);
    bool clickOnLot(simd_float2 point, simd_float3 origin, simd_float3 direction);
    void dragOnLot(simd_float3 origin, simd_float3 direction);
    bool releaseOnLot();
    void hoverOnLot(simd_float3 origin, simd_float3 direction);
    void hoverPanel(simd_float2 point);
    bool isOverPanel(simd_float2 point);
    bool changeLevel(int delta);
    bool dropHeld();
    bool holdNew(const ObjectCatalogEntry& entry);
    bool placeHeld(int x, int y, int facing);
    bool sellHeld();
    void rotateBy(int steps);
    bool pickUp(int16_t id);
    bool undo();
    bool redo();
    void selectTool(int tool);
    std::vector<const ObjectCatalogEntry*> visibleItems() const;
    void ensurePanel();
    // The floor point under the ray on the tool's level; none off the floor.
    std::optional<simd_float3> floorHit(simd_float3 origin, simd_float3 direction) const;

    bool uiReady() const { return uiReady_; }
    // What buy mode holds or has put down in this visit: its rules placed it, so the view
    // draws it where it stands.
    bool placesObject(int16_t id) const;
    bool active() const { return active_; }
    int tool() const { return tool_; }
    int16_t heldId() const { return heldId_; }
    bool heldIsNew() const { return heldIsNew_; }
    int16_t twinId() const { return twinId_; }
    bool pressHolding() const { return pressHolding_; }
    bool pressPicked() const { return pressPicked_; }
    bool rotated() const { return rotated_; }
    bool hoverPickable() const { return hoverPickable_; }
    int level() const { return level_; }
    int facing() const { return facing_; }
    const vm::PlacementResult& lastTest() const { return lastTest_; }
    const std::string& lastMessage() const { return lastMessage_; }
    const std::vector<BuyUndoEntry>& undoList() const { return undo_; }
    const std::vector<BuyUndoEntry>& redoList() const { return redo_; }
    ObjectCatalog& catalog() { return catalog_; }
    DesignTool& designTool() { return *design_; }
    const std::vector<HitArea>& hitAreas() const { return hitAreas_; }
    const std::vector<ItemSlot>& itemSlots() const { return itemSlots_; }
    const ObjectCatalogEntry* hoveredEntry() const { return hoveredEntry_; }
    const ObjectCatalogEntry* heldEntry() const { return heldEntry_; }
    bool markersFromIcons() const { return fromIcons_; }
    // Something the panel shows changed since the scene last drew it (ensurePanel's own
    // drawing, for the hit areas alone, leaves this set).
    bool panelDirty() const { return shownDirty_; }
    void panelShown() { shownDirty_ = false; }
    const std::vector<int>& markerInstances() const { return markerInstances_; }

    // Panel state.
    int sortMode = 0;  // 0 by function, 1 by room
    int functionCategory = -1;
    int functionMask = 0;
    int roomCategory = -1;
    int roomMask = 0;
    uint64_t page = 0;
    bool expanded = false;
    int screenWidth = 1280, screenHeight = 720;

private:
    void log(const std::string& text);
    void markDirty() {
        dirty_ = true;
        shownDirty_ = true;
    }
    void changed() {
        if (lotChanged) lotChanged();
    }
    void playSound(const std::string& name) {
        if (soundHook) soundHook(name);
    }
    std::string placeSound(int16_t id) const;
    vm::PlacementResult placementOf(int16_t id) const;
    const ObjectCatalogEntry* catalogEntryOf(const vm::Object& object) const;
    std::string errorText(const vm::PlacementResult& result) const;
    bool pickable(int16_t id) const;
    std::optional<vm::TilePos> groundTile(simd_float3 origin, simd_float3 direction) const;
    // The highest corner of the tool's level, kept per level while the mode is active.
    float highestFloor() const;
    int16_t pickObject(simd_float2 point, simd_float3 origin, simd_float3 direction,
                       const std::optional<vm::TilePos>& tile) const;
    void testAt(int x, int y, int facing, bool snap);
    void previewMove(const vm::PlacementResult& result);
    void rotateTowards(simd_float3 point);
    void forgetGroup(int16_t id);
    void takeOut(int16_t id);
    void dropTwin();
    void purgeHistory();
    void clearRedo();
    bool eyedropper(int16_t id);
    bool design(int16_t id, std::optional<simd_float2> anchor);
    void recordDesignChange(const DesignTool::Change& change);
    int16_t leadOf(int16_t id) const;
    bool offLot(int id) const;
    // The panel's parts.
    void drawItemGrid(UiScreen& screen, float x, float y, const std::vector<const ObjectCatalogEntry*>& items,
                      size_t first, size_t perPage);
    void drawLabel(UiScreen& screen, const std::string& text, float x, float y, float w, float h,
                   const std::string& align, const std::string& colour);
    std::string ratingsLine(const ObjectCatalogEntry& entry) const;
    void panelAction(const HitArea& area);

    LotSimulation& simulation_;
    vm::VM& vm_;
    VmObjectView& view_;
    Renderer* renderer_;
    ResourceIndex& index_;
    UiResources resources_;
    FontLibrary fonts_;
    ObjectCatalog catalog_;
    std::unique_ptr<DesignTool> design_;
    std::optional<UiScriptTree> catalogScript_, frameScript_, tooltipScript_;
    bool uiReady_ = false;
    int tool_ = 0;
    bool active_ = false;
    int16_t savedPause_ = 0;
    const ObjectCatalogEntry* heldEntry_ = nullptr;
    const ObjectCatalogEntry* hoveredEntry_ = nullptr;
    int16_t heldId_ = 0;
    bool heldIsNew_ = false;
    int16_t twinId_ = 0;
    vm::PlacementResult origin_, lastTest_;
    int facing_ = 2;
    bool pressHolding_ = false, rotated_ = false, pressPicked_ = false, moved_ = false, hoverPickable_ = false;
    int pressX_ = 0, pressY_ = 0, pressLevel_ = 0;
    int level_ = 1;
    std::vector<BuyUndoEntry> undo_, redo_;
    std::string lastMessage_;
    int goodModel_ = -1, badModel_ = -1;
    bool fromIcons_ = false;
    std::vector<int> markerInstances_;
    std::vector<HitArea> hitAreas_;
    std::vector<UiHitArea> elementRects_;
    std::vector<UiRect> panelRects_;
    std::vector<ItemSlot> itemSlots_;
    simd_float2 pointer_{};
    bool hasPointer_ = false;
    bool dirty_ = true;
    bool shownDirty_ = true;
    mutable std::map<int, float> highestFloor_;
    int builtWidth_ = 0, builtHeight_ = 0;
};

}  // namespace qvt
