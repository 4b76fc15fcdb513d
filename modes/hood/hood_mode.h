// HoodMode: the neighborhood scene's central object. It owns the 3D view (HoodView) and
// the interface (HoodUi, which owns the bins); the scene hands it every pointer and key
// event, installs its five callbacks and draws HoodUi::screen over the view. It turns
// presses into UI actions, lot selection, the lot panel and entering a lot; keeps the
// previews of lots and decorations while a placing tool is armed and hands placements to
// the neighborhood's edits; carries out what the bins and dialogs answer; and leaves only
// through the callbacks or the window's quit.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lot/view/lot_camera.h"
#include "modes/hood/hood_ui.h"
#include "modes/hood/hood_view.h"

namespace qvt {

class Renderer;
class ResourceIndex;

struct LotPlacement {
    bool valid = false;
    bool ok = false;
    std::array<int32_t, 4> rect{};
    std::array<int32_t, 2> corner{};
    int32_t facing = 0;
    float height = 0;
    std::string reason;
};

// One decoration edit of the undo and redo stacks.
struct DecorEdit {
    bool placed = false;  // the edit placed it (else it took it away)
    hood::DecorProduct product;
    hood::DecorPlacement placement;
    float angle = 0;
};

// What the pointer is over, for the cursor.
struct HoodStatus {
    int32_t mode = 4;
    bool overUi = false;
    int32_t toolKind = 0;  // 1 move in, 2 move out, 3 bulldoze, 4 move a lot, 5 lot to bin, 6 place a decoration, 7 copy
    bool placingLot = false;
    bool dragging = false;
    int32_t facing = -1;
    bool overLot = false;
};

struct PointerRay {
    simd_float3 eye{};
    simd_float3 direction{};
};
// The inverse of a camera's projection times its view, kept for the matrices it was made
// of: the pointer moves far more often than the camera.
class Unprojection {
public:
    const simd_float4x4& inverse(const simd_float4x4& projection, const simd_float4x4& view);

private:
    simd_float4x4 projection_, view_, inverse_;
    bool valid_ = false;
};

// The ray under a pointer of a view of that size; none when the size is not positive.
std::optional<PointerRay> pointerRay(const LotCamera& camera, float x, float y, float width, float height,
                                     Unprojection* unprojection = nullptr);

class HoodMode {
public:
    // Builds the view over the game's "DVData/Res" and "DVData/Sys", then the UI; reads the
    // decoration catalog and the Lots & Houses bin. Failures propagate.
    HoodMode(Renderer& renderer, const ResourceIndex& resources, const std::filesystem::path& gameRoot,
             const std::string& hoodFolder, std::vector<std::string> arguments);
    HoodMode(const HoodMode&) = delete;
    HoodMode& operator=(const HoodMode&) = delete;
    ~HoodMode();

    // The view's camera over the user's cameras file (DVData/Res/UserData/Cameras).
    std::unique_ptr<LotCamera> makeCamera() const;

    void showPreview();

    void mouseDown(LotCamera& camera, float x, float y, float width, float height);
    void mouseMoved(LotCamera& camera, float x, float y, float width, float height);
    void mouseDragged(LotCamera& camera, float x, float y, float width, float height);
    void mouseUp(LotCamera& camera, float x, float y);
    void textInput(int32_t key, const std::string& text);
    void turnPlacement(int direction);
    void undoOrRedo(bool redo);
    void cancel();
    void selectFamily(uint32_t id);
    bool isPlacing() const;
    bool isPlacingDecoration() const;
    // The scripted neighborhood switches of a headless run, in their fixed order. A
    // malformed number throws the standard conversion error; a lot id that names no lot
    // "<switch>: no lot <value>".
    void applyScriptSwitches(LotCamera& camera, float width, float height);
    std::optional<std::string> switchValue(const std::string& name) const;
    const HoodLot* lotArgument(const std::string& name) const;
    void setLotFacingFromDrag(float dx, float dy);

    // Placement.
    LotPlacement previewPlacement(int32_t x, int32_t y) const;
    void updateLotPreview(const LotCamera& camera, float x, float y, float width, float height);
    // The lot and decoration previews under the pointer's ray.
    void updatePreviews(const std::optional<PointerRay>& ray);
    void setLotFacing(int32_t facing);
    bool commitPlacement(const LotPlacement& placement);
    bool placeLot(const LotPlacement& placement, const std::string& name, bool community);
    void updateDecorationPreview(const LotCamera& camera, float x, float y, float width, float height);
    void updateDecorationPreview(const std::optional<PointerRay>& ray);
    bool decorationClick(const LotCamera& camera, float x, float y, float width, float height);
    bool placeDecoration(const hood::DecorProduct& product, float x, float y, float angle, bool record,
                         std::optional<std::array<float, 2>> point);
    const hood::DecorProduct* decorationById(uint32_t guid) const;

    // Actions of the bins and dialogs.
    void performAction(const HoodBins::Result& result);
    void lotsChanged();
    std::vector<const HoodLot*> friendsOf(const HoodLot& lot) const;
    void showFriends(const HoodLot& lot);
    std::filesystem::path neighborhoodFolder() const;
    HoodStatus status(const LotCamera& camera, float x, float y, float width, float height);

    const HoodLot* lotAt(const LotCamera& camera, float x, float y, float width, float height) const;
    std::optional<simd_float2> groundPointAt(const LotCamera& camera, float x, float y, float width, float height) const;
    std::optional<std::array<int32_t, 2>> cellAt(const LotCamera& camera, float x, float y, float width, float height) const;
    std::optional<std::array<int32_t, 2>> cellOnRay(const std::optional<PointerRay>& ray) const;
    std::optional<PointerRay> rayAt(const LotCamera& camera, float x, float y, float width, float height) const {
        return pointerRay(camera, x, y, width, height, &unprojection);
    }

    void selectLot(const HoodLot& lot);
    void enterLot(const HoodLot& lot);
    void refresh();
    void saveStory(const std::string& text);

    HoodBins::Tool tool() const { return ui->bins->tool(); }
    const std::optional<HoodLot>& shownLot() const { return ui->shownLotRecord(); }

    std::function<void(const HoodLot&)> onEnterLot;
    std::function<void()> onMainMenu;
    std::function<void()> onQuit;
    std::function<void(const std::filesystem::path&)> onCreateFamily;
    std::function<void()> onReload;
    LotPlacement preview;
    uint32_t movingLot = 0;
    int32_t facing = -1;
    LotPlacement pendingLot;
    std::array<int32_t, 2> previewCorner{};
    bool hasPreviewCorner = false;
    std::array<float, 2> dragStart{};
    bool dragging = false;
    float decorAngle = 0;
    std::array<float, 2> decorPreview{};
    bool hasDecorPreview = false;
    std::vector<DecorEdit> undo, redo;
    std::filesystem::path gameRoot;
    std::string hoodFolder;
    std::vector<std::string> arguments;
    std::unique_ptr<HoodView> view;
    std::unique_ptr<HoodUi> ui;
    mutable Unprojection unprojection;
};

}  // namespace qvt
