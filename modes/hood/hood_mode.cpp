/*
 * Turns pointer and key events into neighborhood actions. A click goes to the UI first; only one
 * the UI does not claim reaches the world, where a ray through the pixel finds the lot or the
 * ground. The current tool then decides whether the lot is shown, picked up, asked about or
 * placed. Placing runs over several events: the press fixes the spot, the drag sets the facing and
 * the release commits. The movingLot, preview, dragStart and dragging members carry that state
 * between calls, and cancel clears the pending move and drag.
 */
#include "modes/hood/hood_mode.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

#include "modes/hood/hood_restart.h"
#include "res/load_progress.h"
#include "modes/hood_world/decor_catalog.h"
#include "modes/hood_world/hood_edits.h"
#include "modes/hood_world/lot_catalog.h"
#include "modes/hood_world/site_rules.h"
#include "scene/matrix.h"

namespace qvt {

namespace fs = std::filesystem;

// Keeps the last inverse, so repeated pointer tests under an unmoved camera skip the matrix
// inversion. The returned reference is to the member itself: a later call with other matrices
// overwrites what it refers to.
const simd_float4x4& Unprojection::inverse(const simd_float4x4& projection, const simd_float4x4& view) {
    // Bit for bit: the same matrices give the same inverse.
    if (!valid_ || std::memcmp(&projection, &projection_, sizeof projection) != 0 ||
        std::memcmp(&view, &view_, sizeof view) != 0) {
        projection_ = projection;
        view_ = view;
        inverse_ = Mat4::inverse(m4::multiply(projection, view));
        valid_ = true;
    }
    return inverse_;
}

// Carries the pixel back through projection and view to a point in the world, then aims from the
// eye at it. The cache is optional and changes only the cost, not the result.
std::optional<PointerRay> pointerRay(const LotCamera& camera, float x, float y, float width, float height,
                                     Unprojection* unprojection) {
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes,
    // before the divisions.
    if (!(width > 0) || !(height > 0)) return std::nullopt;
    // Pixels become -1 to 1 with y turned upward: in a view of 800 by 600, pixel (600, 150) gives
    // (0.5, 0.5).
    const float nx = 2 * x / width - 1, ny = 1 - 2 * y / height;
    const simd_float4x4 projection = camera.projection(width / height), view = camera.viewMatrix();
    const simd_float4x4 inverse =
        unprojection ? unprojection->inverse(projection, view) : Mat4::inverse(m4::multiply(projection, view));
    // The depth of 0.5 is only a point to aim at, as the direction is normalised afterwards. The
    // division by w below undoes the perspective.
    const simd_float4 far = m4::apply(inverse, {nx, ny, 0.5f, 1});
    const simd_float3 point = m4::scale(m4::xyz(far), 1 / far.w);
    PointerRay ray;
    ray.eye = m4::xyz(camera.eyePosition());
    ray.direction = m4::normalise(m4::sub(point, ray.eye));
    return ray;
}

// The view has to come first: it loads the neighborhood from which the UI is built and whose
// package path leads to the lot bin. The story callback captures this, so the object must stay at
// its address.
HoodMode::HoodMode(Renderer& renderer, const ResourceIndex& resources, const fs::path& root, const std::string& folder,
                   std::vector<std::string> args)
    : gameRoot(root), hoodFolder(folder), arguments(std::move(args)) {
    const fs::path res = gameRoot / "DVData" / "Res";
    view = std::make_unique<HoodView>(renderer, resources, res, gameRoot / "DVData" / "Sys", hoodFolder);
    ui = std::make_unique<HoodUi>(view->neighborhood, resources, res);
    ui->bins->setDecorations(hood::readDecorCatalog(resources));
    LoadProgress::milestone("hood: ui");
    const fs::path binFolder = hood::lotCatalogPath(view->neighborhood.packagePath.parent_path(), res / "UserData/LotCatalog");
    ui->bins->setBinLots(hood::readLotCatalog(binFolder));
    LoadProgress::milestone("hood: bins");
    ui->onSaveStory = [this](const std::string& text) { saveStory(text); };
}

HoodMode::~HoodMode() = default;

std::unique_ptr<LotCamera> HoodMode::makeCamera() const {
    return view->makeCamera(gameRoot / "DVData/Res/UserData/Cameras/cameras.txt");
}

// Null both without a ray and without a lot under it. The pointer comes from the view, so callers
// copy the lot before acting on it.
const HoodLot* HoodMode::lotAt(const LotCamera& camera, float x, float y, float width, float height) const {
    const auto ray = rayAt(camera, x, y, width, height);
    return ray ? view->pickLot(ray->eye, ray->direction) : nullptr;
}

std::optional<simd_float2> HoodMode::groundPointAt(const LotCamera& camera, float x, float y, float width,
                                                   float height) const {
    const auto ray = rayAt(camera, x, y, width, height);
    if (!ray) return std::nullopt;
    return view->pickTerrain(ray->eye, ray->direction);
}

std::optional<std::array<int32_t, 2>> HoodMode::cellAt(const LotCamera& camera, float x, float y, float width,
                                                       float height) const {
    return cellOnRay(rayAt(camera, x, y, width, height));
}

std::optional<std::array<int32_t, 2>> HoodMode::cellOnRay(const std::optional<PointerRay>& ray) const {
    if (!ray) return std::nullopt;
    const auto point = view->pickTerrain(ray->eye, ray->direction);
    if (!point) return std::nullopt;
    // Cells are 10 units wide. floor keeps those below zero apart: x = -3 falls in cell -1, where
    // a plain cast would give 0 and merge it with x = 3.
    return std::array<int32_t, 2>{static_cast<int32_t>(std::floor(point->x / 10)),
                                  static_cast<int32_t>(std::floor(point->y / 10))};
}

// Moving a lot counts as placing only once a lot has been picked up; until then a click with that
// tool chooses the lot.
bool HoodMode::isPlacing() const {
    const HoodBins::Tool t = tool();
    return t == HoodBins::placeEmptyLot || t == HoodBins::placeBinLot || t == HoodBins::placeDecoration ||
           (t == HoodBins::moveLot && movingLot != 0);
}

bool HoodMode::isPlacingDecoration() const { return tool() == HoodBins::placeDecoration; }

void HoodMode::mouseDown(LotCamera& camera, float x, float y, float width, float height) {
    // The size is stored before the click is tested, so the UI works with the window the pointer
    // position belongs to.
    ui->viewWidth = static_cast<int32_t>(width);
    ui->viewHeight = static_cast<int32_t>(height);
    ui->dirty = true;
    switch (ui->click(x, y)) {
        case 0: {
            // While a lot's window is open, clicks beside it do nothing in the world. Decorations
            // are asked next, ahead of placing and picking lots.
            if (ui->shownLot) break;
            if (decorationClick(camera, x, y, width, height)) break;
            const HoodBins::Tool t = tool();
            if (t == HoodBins::placeEmptyLot || t == HoodBins::placeBinLot || (t == HoodBins::moveLot && movingLot != 0)) {
                updateLotPreview(camera, x, y, width, height);
                // On the ground the press only starts a drag, and mouseUp commits. Off the ground
                // there is no point to drag from, so the placement is committed at once.
                if (const auto ground = groundPointAt(camera, x, y, width, height)) {
                    dragStart = {ground->x, ground->y};
                    dragging = true;
                } else {
                    commitPlacement(preview);
                }
                break;
            }
            if (const HoodLot* lot = lotAt(camera, x, y, width, height)) {
                const HoodLot copy = *lot;
                selectLot(copy);
            }
            break;
        }
        case 2:
            if (ui->shownLot) {
                // A copy, because entering the lot may change what the UI shows, and a reference
                // into shownLot would go with it.
                const HoodLot lot = *ui->shownLot;
                enterLot(lot);
            }
            break;
        case 4:
            camera.zoomBy(1);
            break;
        case 5:
            camera.zoomBy(-1);
            break;
        case 6:
            camera.snapRotation(-1);
            break;
        case 7:
            camera.snapRotation(1);
            break;
        case 8:
            if (onMainMenu) onMainMenu();
            break;
        case 11: {
            const HoodBins::Result result = ui->pendingResult;
            performAction(result);
            break;
        }
        case 15:
            if (ui->shownLot) {
                const HoodLot lot = *ui->shownLot;
                showFriends(lot);
            }
            break;
        default:
            break;
    }
}

void HoodMode::mouseMoved(LotCamera& camera, float x, float y, float width, float height) {
    ui->viewWidth = static_cast<int32_t>(width);
    ui->viewHeight = static_cast<int32_t>(height);
    // One ray for the lot under the pointer and the ground the previews stand on.
    const auto ray = rayAt(camera, x, y, width, height);
    // Over a panel no lot is picked, which also clears the highlight; the previews below still get
    // the ray.
    const HoodLot* lot = ui->isOverPanel(x, y) || !ray ? nullptr : view->pickLot(ray->eye, ray->direction);
    // setHover marks the UI for redraw when the tooltip changes; marking it at every motion
    // would lay the whole UI out again at the next pointer test.
    ui->setHover(lot, x, y);
    view->setHighlight(lot);
    updatePreviews(ray);
}

// Only the facing follows the drag, measured from the pressed point to the present one. Off the
// ground, or when no facing comes out of the drag, the last one stays.
void HoodMode::mouseDragged(LotCamera& camera, float x, float y, float width, float height) {
    if (!dragging || !isPlacing() || tool() == HoodBins::placeDecoration) return;
    const auto ground = groundPointAt(camera, x, y, width, height);
    if (!ground) return;
    if (const auto f = hood::facingFromDrag(dragStart[0], dragStart[1], ground->x, ground->y)) setLotFacing(*f);
}

void HoodMode::mouseUp(LotCamera&, float, float) {
    if (!dragging) return;
    dragging = false;
    // The tool is tested again, since it may have been dropped between press and release; the drag
    // then ends without placing anything.
    if (isPlacing() && tool() != HoodBins::placeDecoration) {
        const LotPlacement placement = preview;
        commitPlacement(placement);
    }
}

// An open story being edited takes the keys before the bins do. Of the bins' results only code 7,
// an accepted lot name, is acted on here.
void HoodMode::textInput(int32_t key, const std::string& text) {
    if (ui->storyIsOpen() && ui->storyIsEditing()) {
        ui->storyKey(key, text);
    } else {
        const HoodBins::Result result = ui->bins->textInput(key, text);
        if (result.code == 7) performAction(result);
    }
    ui->dirty = true;
}

// Steps back one layer per call. With the story open and a tool in hand, the first call closes the
// story, the second drops the tool and the third closes the lot's window; previews of decorations
// and relationships go every time.
void HoodMode::cancel() {
    view->showRelationships(nullptr, {});
    view->showDecorationPreview(nullptr, 0, 0, 0);
    if (ui->storyIsOpen()) {
        ui->storyKey(53, "");
        ui->showStory(false, false);
        return;
    }
    movingLot = 0;
    facing = -1;
    dragging = false;
    view->showLotPlacement(std::nullopt, false, 0);
    if (tool() != HoodBins::noTool) ui->bins->clearTool();
    else ui->showLot(nullptr);
}

// Refreshes first, so the id is looked up in current data; id 0 asks for the refresh alone. The
// panel is toggled only when it is not the open one, so it is not switched off.
void HoodMode::selectFamily(uint32_t id) {
    refresh();
    if (id == 0) return;
    if (ui->bins->openPanel() != HoodBins::familyBin) ui->bins->togglePanel(HoodBins::familyBin);
    ui->bins->selectFamily(id);
}

HoodStatus HoodMode::status(const LotCamera& camera, float x, float y, float width, float height) {
    HoodStatus out;
    // Over the UI the other fields keep their defaults, and no ray is cast.
    if (ui->isOverPanel(x, y) || ui->shownLot || ui->bins->hasDialog()) {
        out.overUi = true;
        return out;
    }
    switch (tool()) {
        case HoodBins::moveIn: out.toolKind = 1; break;
        case HoodBins::moveOut: out.toolKind = 2; break;
        case HoodBins::bulldoze: out.toolKind = 3; break;
        case HoodBins::moveLot: out.toolKind = 4; break;
        case HoodBins::lotToBin: out.toolKind = 5; break;
        case HoodBins::placeDecoration: out.toolKind = 6; break;
        case HoodBins::copyDecoration: out.toolKind = 7; break;
        default: break;
    }
    out.placingLot = isPlacing() && tool() != HoodBins::placeDecoration;
    out.dragging = dragging;
    out.facing = facing;
    // Picking a lot is skipped while placing, so overLot then says nothing about what is under the
    // pointer.
    if (!out.placingLot) out.overLot = lotAt(camera, x, y, width, height) != nullptr;
    return out;
}

// With the move tool the lot is only remembered, and the next click places it. Other tools raise
// their question through the bins; without a tool the lot's window opens.
void HoodMode::selectLot(const HoodLot& lot) {
    view->showRelationships(nullptr, {});
    std::printf("quolvet: lot %u \"%s\" (%s)\n", lot.id, lot.name.c_str(),
                lot.familyName.empty() ? "no family" : lot.familyName.c_str());
    std::fflush(stdout);
    if (tool() == HoodBins::moveLot) {
        movingLot = lot.id;
        std::printf("quolvet: moving lot %u\n", lot.id);
        std::fflush(stdout);
    } else if (tool() != HoodBins::noTool) {
        ui->bins->lotClicked(lot.id);
        ui->dirty = true;
    } else {
        ui->showLot(&lot);
    }
}

void HoodMode::enterLot(const HoodLot& lot) {
    std::printf("quolvet: entering lot %u (%s)\n", lot.id, lot.packagePath.string().c_str());
    std::fflush(stdout);
    if (onEnterLot) {
        onEnterLot(lot);
        return;
    }
    // Without a handler the program starts again with arguments naming this neighborhood and lot.
    // The output was flushed above, before that happens.
    restartProgram(lotRestartArguments(arguments, hoodFolder, lot.id));
}

void HoodMode::refresh() {
    view->refreshLots();
    ui->clearCaches();
}

void HoodMode::saveStory(const std::string& text) {
    const hood::EditResult result =
        hood::setNeighborhoodStory(view->neighborhood.packagePath.parent_path(), text, gameRoot);
    for (const std::string& note : result.notes) std::printf("quolvet: %s\n", note.c_str());
    if (!result.ok) std::printf("quolvet: neighborhood story not saved: %s\n", result.message.c_str());
    std::fflush(stdout);
    // The story in memory changes only after the edit succeeded, so a failed save leaves the
    // former text there.
    if (result.ok) view->neighborhood.storyText = text;
}

}  // namespace qvt
