// The lot scene's UI binders: composing the frame's overlay from the live UI and the pie
// menu, and the clicks on the lot: the pie menu first, then the live UI, then picking the
// object under the pointer, whose interactions open the pie menu for the selected Tavi.
// Both records lend the scene's locals; they own nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "media/image.h"
#include "scene/object_model.h"
#include "scene/vector_types.h"

namespace qvt {

class BuildMode;
class BuyMode;
class LiveUi;
class TutorialGuide;
class LotCamera;
class OptionsPanel;
class LotTavis;
class PieMenu;
class Renderer;
namespace vm {
class Object;
class VM;
}  // namespace vm

struct LotUiComposer {
    LiveUi* liveUi = nullptr;
    PieMenu* pieMenu = nullptr;
    Renderer* renderer = nullptr;
    const LotTavis* tavis = nullptr;
    vm::VM* vm = nullptr;
    // Its open page lies under the live screen while the live UI's game menu is open; it
    // closes with the menu. Null: none.
    OptionsPanel* optionsPanel = nullptr;
    // Its panel lies over the live screen while it is active. Null: none.
    BuyMode* buyMode = nullptr;
    // Its panel lies over buy mode's while it is active. Null: none.
    BuildMode* buildMode = nullptr;
    // Its panel, grey boxes and arrow lie over the modes' panels, under the pie menu.
    // Null: no tutorial runs.
    TutorialGuide* tutorial = nullptr;
    // The live screen's elements built and drawn, at the last composition; the buy and
    // build panels' likewise.
    size_t windows = 0;
    size_t drawn = 0;
    size_t buyWindows = 0;
    size_t buyDrawn = 0;
    size_t buildWindows = 0;
    size_t buildDrawn = 0;
    uint64_t buildVersion = 0;  // the build panel's layout last composed
    bool dialogShown = false;  // a VM dialog was open at the last composition

    // The options page, the live screen, the buy and build panels, the tutorial and the pie
    // menu drawn into the renderer's overlay; false when there is no live UI or nothing
    // asked for a rebuild (the build panel asks when its layout moved on). While a VM
    // dialog is open, and once after, the pie menu is drawn even without a live UI.
    bool composeLotUi();
};

class LotLevels;
class ResourceIndex;
class TaviActor;
class VmObjectView;
struct GoHereSearch;
struct GoHereTarget;
struct ObjectModel;
struct PickMesh;
struct UiRect;

class TaviBody;
// A Tavi's pick box: the bounds of its posed body in the world, 0.15 larger on every side
// but the bottom, which is 0.05 lower; without posed points a fixed box around where it
// stands. `world` becomes the posed body in the world, the box's live model.
std::pair<simd_float4, simd_float4> taviPickBox(const TaviBody& body, const ObjectModel& posed, ObjectModel& world);

struct LotPicker {
    PieMenu* pieMenu = nullptr;
    LiveUi* liveUi = nullptr;
    const LotCamera* camera = nullptr;
    vm::VM* vm = nullptr;
    const LotTavis* tavis = nullptr;
    bool rightClickHandled = false;
    // The scene's answered dialog, acted on right after the pie menu takes a click.
    std::function<void()> pendingDialog = nullptr;
    // The Tavis out of the levels in view (null: none hidden).
    const LotLevels* levels = nullptr;
    // What the view draws is picked by its model where the view places it (null: only the
    // lot file's targets).
    VmObjectView* objectView = nullptr;
    const ResourceIndex* index = nullptr;
    // What the walkable-floor search reads of the scene this frame; null: no go-here.
    std::function<GoHereSearch()> goHereSearch = nullptr;
    // The frame loop's own UI under a left click (the options panel's); null: none.
    std::function<bool(simd_float2)> uiPointClick = nullptr;
    // Closed when the live UI takes a click and its game menu is then closed; null: none.
    OptionsPanel* optionsPanel = nullptr;
    // While active it takes the left clicks the UI leaves, on its panel and on the lot, and
    // the pointer's drags and releases. Null: none.
    BuyMode* buyMode = nullptr;
    // Likewise, after buy mode. Null: none.
    BuildMode* buildMode = nullptr;
    // A left click goes to it right after an open pie menu; it is told of every element
    // clickElement clicks. Null: no tutorial runs.
    TutorialGuide* tutorial = nullptr;

    // The world direction of the pointer's ray from the eye, for a point of the 1280 by
    // 720 UI space.
    simd_float3 screenRay(simd_float2 point) const;
    simd_float3 eye() const;
    // The object's container chain to the first one on a tile (at most 8 links).
    std::pair<vm::Object*, bool> topPlacedObject(int16_t id) const;
    // A household Tavi on a tile becomes the selected one; whether the selection changed.
    bool selectTaviAt(int16_t id);
    // The Tavis' pick boxes and the view's drawn objects' targets, every frame and before
    // each pick.
    void updatePickTargets();
    // A button press: the pie menu, the tutorial, the UI, then the lot under the pointer.
    void pickAndPie(simd_float2 point, bool right, bool pressed, bool ctrl, bool shift);
    // The pointer moved (the left button held while `dragging`): the pie menu and, unless
    // dragging, the live UI hover there; active buy mode drags or hovers with its ray.
    void dragMove(simd_float2 point, bool dragging);
    void dragEnd(simd_float2 point);
    // The walkable tile under the pointer's ray; none without a search.
    GoHereTarget goHereTarget(simd_float3 eye, simd_float3 direction, bool forGoHere) const;
    // The UI-point chains: where a UI element is, and a click at its centre: the live UI's,
    // then buy mode's, then build mode's (the tutorial told first).
    std::optional<UiRect> elementBounds(uint32_t containerId, uint32_t windowId) const;
    bool clickElement(uint32_t containerId, uint32_t windowId);

    // What updatePickTargets keeps between frames: each Tavi's posed body in world space
    // (a box target's live model), the model each drawn object is picked by, and the
    // bounds and mesh of each model name (an empty box: it failed to load).
    std::map<int16_t, ObjectModel> taviPickModels = {};
    std::map<int16_t, std::string> drawnPickModels = {};
    std::map<std::string, std::pair<std::pair<simd_float4, simd_float4>, std::shared_ptr<const PickMesh>>> pickModels = {};

private:
    // The destination the menu shows stays while it shows it.
    void holdWhileShown(int16_t destination);
    void objectClick(int16_t id, simd_float2 point, simd_float3 eye, simd_float3 ray);
    // Whether a walkable tile lay under the ray.
    bool goHere(simd_float2 point, simd_float3 eye, simd_float3 ray);
    void drawnPickTargets();
};

class LotCameraFollow;
class SoundSystem;
class VmObjectView;
class ResourceIndex;
class UiResources;
struct LotObjectPlacement;

// What the live UI and the pie menu are wired to when the scene assembles them.
struct LotUiSetup {
    vm::VM* vm = nullptr;
    LotCamera* camera = nullptr;
    LotCameraFollow* follow = nullptr;
    SoundSystem* sound = nullptr;
    const UiResources* resources = nullptr;
    const ResourceIndex* index = nullptr;
    const LotObjectPlacement* placement = nullptr;
    const LotTavis* tavis = nullptr;
    // The character package of each Tavi drawn.
    const std::map<int16_t, std::filesystem::path>* characterFiles = nullptr;
    std::function<float(int level, float x, float y)> floorHeight;
    // Where what the view draws stands (null: the lot file's placements).
    VmObjectView* objectView = nullptr;
};

// The callbacks, the Tavi selected everywhere (the VM's active Tavi when it is a person,
// else the household's first), the portraits, the pie menu's settings, pick targets and
// hooks. What the view draws is picked where the view places it, the lot file's scenery
// where the lot file put it.
void installLotUi(LiveUi& liveUi, PieMenu& pieMenu, const LotUiSetup& setup);

// The portrait of a Tavi's character package: its first image resource, decoded.
std::optional<RgbaImage> loadTaviPortrait(const std::filesystem::path& characterFile);

}  // namespace qvt
