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
#include <optional>
#include <utility>

#include "media/image.h"
#include "scene/vector_types.h"

namespace qvt {

class LiveUi;
class LotCamera;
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
    // The live screen's elements built and drawn, at the last composition.
    size_t windows = 0;
    size_t drawn = 0;
    bool dialogShown = false;  // a VM dialog was open at the last composition

    // The live screen and the pie menu drawn into the renderer's overlay; false when
    // there is no live UI or nothing asked for a rebuild. While a VM dialog is open, and
    // once after, the pie menu is drawn even without a live UI.
    bool composeLotUi();
};

struct LotPicker {
    PieMenu* pieMenu = nullptr;
    LiveUi* liveUi = nullptr;
    const LotCamera* camera = nullptr;
    vm::VM* vm = nullptr;
    const LotTavis* tavis = nullptr;
    bool rightClickHandled = false;
    // The scene's answered dialog, acted on right after the pie menu takes a click.
    std::function<void()> pendingDialog = nullptr;

    // The world direction of the pointer's ray from the eye, for a point of the 1280 by
    // 720 UI space.
    simd_float3 screenRay(simd_float2 point) const;
    // The object's container chain to the first one on a tile (at most 8 links).
    std::pair<vm::Object*, bool> topPlacedObject(int16_t id) const;
    // A household Tavi on a tile becomes the selected one; whether the selection changed.
    bool selectTaviAt(int16_t id);
    // The Tavis' pick boxes, every frame and before each pick.
    void updatePickTargets();
    void pickAndPie(simd_float2 point, bool right, bool pressed, bool ctrl, bool shift);
    // The pointer moved (the left button held while `dragging`): the pie menu and, unless
    // dragging, the live UI hover there. Buy and build mode are absent.
    void dragMove(simd_float2 point, bool dragging);
    void dragEnd(simd_float2 point);
};

class LotCameraFollow;
class SoundSystem;
class ResourceIndex;
class UiResources;
struct LotPlacement;

// What the live UI and the pie menu are wired to when the scene assembles them.
struct LotUiSetup {
    vm::VM* vm = nullptr;
    LotCamera* camera = nullptr;
    LotCameraFollow* follow = nullptr;
    SoundSystem* sound = nullptr;
    const UiResources* resources = nullptr;
    const ResourceIndex* index = nullptr;
    const LotPlacement* placement = nullptr;
    const LotTavis* tavis = nullptr;
    // The character package of each Tavi drawn.
    const std::map<int16_t, std::filesystem::path>* characterFiles = nullptr;
    std::function<float(int level, float x, float y)> floorHeight;
};

// The callbacks, the Tavi selected everywhere (the VM's active Tavi when it is a person,
// else the household's first), the portraits, the pie menu's settings, pick targets and
// hooks. A VM object that the placement does not draw is picked by its definition's model,
// following the VM.
void installLotUi(LiveUi& liveUi, PieMenu& pieMenu, const LotUiSetup& setup);

// Where a world point lands in the 1280 by 720 UI space; none behind the eye.
std::optional<simd_float2> lotScreenPoint(const LotCamera& camera, const simd_float3& point);

// The portrait of a Tavi's character package: its first image resource, decoded.
std::optional<RgbaImage> loadTaviPortrait(const std::filesystem::path& characterFile);

}  // namespace qvt
