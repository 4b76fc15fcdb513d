/*
 * Composes the lot's overlay and turns pointer input into selections, pie menus and tool actions.
 * composeLotUi asks the layers whether something changed, joins them into one screen and hands its
 * image to the renderer. LotPicker offers a click to the open menu, the tutorial and the panels
 * before it casts a ray from the camera at the pick targets, which it brings up to date just
 * before. installLotUi ties the live UI and the pie menu to the VM, the camera and the sound
 * through hooks that borrow those objects.
 */
#include "app/lot/lot_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "app/lot/frame_step.h"
#include "app/lot/go_here.h"
#include "app/lot/lot_levels.h"
#include "app/lot/lot_tavis.h"
#include "app/lot/object_placement.h"
#include "media/audio/sound_system.h"
#include "modes/build/build_mode.h"
#include "modes/buy/buy_mode.h"
#include "media/ui_resources.h"
#include "lot/view/lot_camera.h"
#include "lot/view/vm_object_view.h"
#include "media/ui_screen.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/resource_key.h"
#include "res/object_definition.h"
#include "res/string_table.h"
#include "scene/matrix.h"
#include "scene/object_model.h"
#include "ui/pick/pick_mesh_builder.h"
#include "ui/front/options_panel.h"
#include "ui/live/live_ui.h"
#include "ui/pie/pie_menu.h"
#include "ui/tutorial/tutorial_guide.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// The one size in which the layers are laid out. Click points and element bounds are in these
// units too, so layout, hit tests and screenRay must go on using the same pair.
constexpr int kUiWidth = 1280;
constexpr int kUiHeight = 720;

// The pie menu, the live UI and the VM's active Tavi name one Tavi.
void selectEverywhere(LiveUi* liveUi, PieMenu* pieMenu, vm::VM* vm, int16_t id) {
    if (pieMenu) pieMenu->setControlledTavi(id);
    if (liveUi) liveUi->selectTavi(id);
    if (vm) vm->globals[vm::global::ActiveTavi] = id;
}

}  // namespace

// Returns true when a new overlay was composed and false when the last one still holds. The tests
// for changes come first, because drawing all layers and rendering them to an image on every call
// would be wasted work.
bool LotUiComposer::composeLotUi() {
    // The drag's marks and a held terrain stroke follow the pointer every frame.
    if (buildMode && buildMode->panelShown) buildMode->updatePreview();
    // While a VM dialog is open (and once after it closed) the pie layer, which shows it, is
    // composed every frame: the dialog appears, its caret blinks, and it goes again.
    const bool dialogOpen = pieMenu && pieMenu->findOpenDialog();
    // dialogShown still holds the previous call's answer here. A dialog open in calls 1 and 2
    // gives dialog frames in 1, 2 and 3; the third draws the overlay without it, and call 4 is
    // quiet again.
    const bool dialogFrame = dialogOpen || dialogShown;
    dialogShown = dialogOpen;
    if (!liveUi || !liveUi->loaded()) {
        // Without a loaded live UI only a dialog causes a drawing, and the pie layer alone makes
        // up the overlay.
        if (!dialogFrame) return false;
        UiScreen menu = pieMenu->draw(kUiWidth, kUiHeight);
        pieMenu->dirty = false;
        if (renderer) renderer->setOverlayImage(renderUiScreen(menu), 0, 0, kUiWidth, kUiHeight);
        return true;
    }
    // The pie menu's and the options page's own changes count too, or they would never be
    // drawn.
    const bool optionsChanged = optionsPanel && optionsPanel->rebuild && optionsPanel->isOpen();
    // The footprint follows what buy mode holds every frame, the panel only when it changed.
    if (buyMode && buyMode->active()) buyMode->updateFootprint();
    const bool buyChanged = buyMode && buyMode->active() && buyMode->panelDirty();
    const bool building = buildMode && buildMode->panelShown;
    // Two signs of change: the flag that build mode raises, and a panel version other than the one
    // stored when the panel was last composed here.
    const bool buildChanged = building && (buildMode->panelChanged || buildMode->panelVersion != buildVersion);
    if (!liveUi->rebuildPending() && !(pieMenu && pieMenu->dirty) && !dialogFrame && !optionsChanged && !buyChanged &&
        !buildChanged)
        return false;
    // With nobody selected the first actor of the map is taken, the one with the lowest id, and
    // then made the selection everywhere, so the panels drawn below speak of the same Tavi.
    int16_t tavi = pieMenu ? pieMenu->selectedTavi() : 0;
    if (tavi == 0 && tavis && !tavis->actors().empty()) tavi = tavis->actors().begin()->first;
    if (tavi != 0) selectEverywhere(liveUi, pieMenu, vm, tavi);

    UiScreen live = liveUi->screen(kUiWidth, kUiHeight);
    windows = live.windows;
    drawn = live.drawn;
    // The options page belongs to the game menu: it closes with it, and lies under it.
    if (optionsPanel && optionsPanel->isOpen() && !liveUi->optionsOpen()) optionsPanel->closePage();
    // The layers are appended in drawing order, the later above the earlier: options page, live
    // UI, buy or build panel, tutorial, pie menu. Moving a block changes what covers what.
    UiScreen screen;
    if (optionsPanel && optionsPanel->isOpen()) {
        optionsPanel->requestedWidth = kUiWidth;
        optionsPanel->requestedHeight = kUiHeight;
        screen = optionsPanel->screen(kUiWidth, kUiHeight);
    }
    // Size, windows and drawn elements come from the live UI even when the options page has filled
    // the screen; only the page's items, images and text count are kept beneath.
    screen.width = live.width;
    screen.height = live.height;
    screen.windows = live.windows;
    screen.drawn = live.drawn;
    screen.items.insert(screen.items.end(), live.items.begin(), live.items.end());
    screen.images.insert(screen.images.end(), live.images.begin(), live.images.end());
    screen.textImages += live.textImages;
    if (buyMode && buyMode->active()) {
        UiScreen buy;
        buyMode->drawPanel(buy, kUiWidth, kUiHeight);
        buyMode->panelShown();
        // Kept apart from the live UI's windows, since the joined screen takes over only the
        // panel's items, images and text count.
        buyWindows = buy.windows;
        buyDrawn = buy.drawn;
        screen.items.insert(screen.items.end(), buy.items.begin(), buy.items.end());
        screen.images.insert(screen.images.end(), buy.images.begin(), buy.images.end());
        screen.textImages += buy.textImages;
    }
    if (building) {
        UiScreen build = buildMode->screen(kUiWidth, kUiHeight);
        // Stored once the panel is composed, so that the next call compares against what is on the
        // screen.
        buildVersion = buildMode->panelVersion;
        buildWindows = build.windows;
        buildDrawn = build.drawn;
        screen.items.insert(screen.items.end(), build.items.begin(), build.items.end());
        screen.images.insert(screen.images.end(), build.images.begin(), build.images.end());
        screen.textImages += build.textImages;
    }
    if (tutorial) {
        tutorial->setViewSize(kUiWidth, kUiHeight);
        const UiScreen guide = tutorial->screen(kUiWidth, kUiHeight);
        screen.items.insert(screen.items.end(), guide.items.begin(), guide.items.end());
        screen.images.insert(screen.images.end(), guide.images.begin(), guide.images.end());
        screen.textImages += guide.textImages;
    }
    if (pieMenu) {
        UiScreen menu = pieMenu->draw(kUiWidth, kUiHeight);
        screen.items.insert(screen.items.end(), menu.items.begin(), menu.items.end());
        screen.images.insert(screen.images.end(), menu.images.begin(), menu.images.end());
        screen.textImages += menu.textImages;
        // Cleared only after the menu has been drawn; otherwise every later call would compose the
        // whole overlay again.
        pieMenu->dirty = false;
    }
    if (renderer) renderer->setOverlayImage(renderUiScreen(screen), 0, 0, kUiWidth, kUiHeight);
    return true;
}

simd_float3 LotPicker::eye() const {
    const simd_float4 at = camera->eyePosition();
    return {at.x, at.y, at.z};
}

// Takes the point back through the inverse of the view and projection to a point in the world, and
// returns the unit direction from the eye to it. It reads the camera without a test, so callers
// check `camera` first.
simd_float3 LotPicker::screenRay(simd_float2 point) const {
    // Pixels become clip coordinates with y turned over: (0, 0) gives (-1, 1), (640, 360) gives
    // (0, 0) and (1280, 720) gives (1, -1). The depth 0.5 just picks some point along the ray.
    const float x = point.x * 2 / kUiWidth - 1, y = 1 - point.y * 2 / kUiHeight;
    const simd_float4 p = m4::apply(Mat4::inverse(lotViewProjection(*camera)), {x, y, 0.5f, 1});
    const simd_float4 eye = camera->eyePosition();
    // Guards the division; the perspective divide has to come before the eye is subtracted.
    const float w = p.w != 0 ? p.w : 1;
    return m4::normalise({p.x / w - eye.x, p.y / w - eye.y, p.z / w - eye.z});
}

std::pair<vm::Object*, bool> LotPicker::topPlacedObject(int16_t id) const {
    // The qvt:: is needed, as the member of the same name hides the free function. The object
    // found is looked up again by its id in the VM, and the second value tells whether a place was
    // found.
    const PlacedObject placed = qvt::topPlacedObject(*vm, id);
    return {placed.object ? vm->objectById(placed.object->id) : nullptr, placed.found};
}

// True only when the selection changed. Id 0, the Tavi already selected, one outside the household
// and one without a place on the lot are all refused, so a caller may pass whatever the ray hit.
bool LotPicker::selectTaviAt(int16_t id) {
    if (!liveUi || id == 0 || id == liveUi->selectedTavi()) return false;
    const std::vector<int16_t> household = liveUi->householdTavis();
    if (std::find(household.begin(), household.end(), id) == household.end()) return false;
    if (!topPlacedObject(id).second) return false;
    std::printf("quolvet: select Tavi %d\n", id);
    // The hook set by installLotUi covers the pie menu and the VM; selectEverywhere repeats those
    // two, which does no harm, and adds the live UI.
    if (liveUi->onSelectTavi) liveUi->onSelectTavi(id);
    selectEverywhere(liveUi, pieMenu, vm, id);
    return true;
}

GoHereTarget LotPicker::goHereTarget(simd_float3 eye, simd_float3 direction, bool forGoHere) const {
    // Without a search the default target is returned, which callers test through `found`.
    if (!goHereSearch) return {};
    return qvt::goHereTarget(goHereSearch(), eye, direction, forGoHere);
}

// Fills `world` with the posed mesh in world space and returns a box around it. The caller keeps
// `world` from call to call, so names and indices are copied only when a part changed, while the
// positions are worked out each time.
std::pair<simd_float4, simd_float4> taviPickBox(const TaviBody& body, const ObjectModel& posed, ObjectModel& world) {
    const simd_float4x4 at = body.placementMatrix();
    // Another number of parts means another body, so all the copies start afresh.
    if (world.parts.size() != posed.parts.size()) world.parts.assign(posed.parts.size(), {});
    bool any = false;
    simd_float3 low{}, high{};
    for (size_t i = 0; i < posed.parts.size(); ++i) {
        const ObjectModel::Part& from = posed.parts[i];
        ObjectModel::Part& to = world.parts[i];
        // The index count and the subset name serve as a quick sign that the part is still the
        // same; comparing all indices would cost as much as copying them.
        if (to.mesh.indices.size() != from.mesh.indices.size() || to.subsetName != from.subsetName) {
            to.partName = from.partName;
            to.subsetName = from.subsetName;
            to.materialName = from.materialName;
            to.mesh.name = from.mesh.name;
            to.mesh.indices = from.mesh.indices;
        }
        to.mesh.positions.resize(from.mesh.positions.size());
        for (size_t v = 0; v < from.mesh.positions.size(); ++v) {
            const simd_float3 p = m4::point(at, from.mesh.positions[v]);
            to.mesh.positions[v] = p;
            // The first vertex sets both ends. Starting from zero would stretch the box to the
            // world's origin.
            if (!any) {
                low = high = p;
                any = true;
            }
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    }
    // A body without vertices gets a fixed box, 0.6 wide and 1.9 high. At (10, 10, 0) it runs from
    // (9.7, 9.7, -0.05) to (10.3, 10.3, 1.85), so the Tavi can still be hit.
    if (!any)
        return {{body.x - 0.3f, body.y - 0.3f, body.z - 0.05f, 0}, {body.x + 0.3f, body.y + 0.3f, body.z + 1.85f, 0}};
    // The box is widened at the sides and the top and only a little below: vertices from x 10.0 to
    // 10.4 and z 0 to 1.7 give x 9.85 to 10.55 and z -0.05 to 1.85.
    constexpr float kMargin = 0.15f, kBelow = 0.05f;
    return {{low.x - kMargin, low.y - kMargin, low.z - kBelow, 0}, {high.x + kMargin, high.y + kMargin, high.z + kMargin, 0}};
}

// Brings the pie menu's targets into line with what the view draws: it adds new objects, replaces
// those whose model changed and removes those no longer drawn. drawnPickModels records which model
// each id was registered with.
void LotPicker::drawnPickTargets() {
    std::set<int16_t> seen;
    objectView->forEachDrawn([&](int16_t id, int, TaviActor*) {
        // Tavis with an actor are left out, since updatePickTargets gives them a box that follows
        // their pose.
        if (tavis && tavis->actors().count(id) != 0) return;
        // Marked before the early return below; otherwise the sweep at the end would remove every
        // object that had not changed.
        seen.insert(id);
        const std::string model = objectView->modelName(id);
        const auto registered = drawnPickModels.find(id);
        if (registered != drawnPickModels.end() && registered->second == model) return;
        // A new object, or one the VM gave another model: the lot file's target, if any,
        // gives way to the view's.
        pieMenu->removePickTargets(id);
        drawnPickModels[id] = model;
        // Loaded models are shared by name between objects. A model that fails to load, or an
        // empty name, is stored as an empty entry, so it is not loaded again on each click.
        auto found = pickModels.find(model);
        if (found == pickModels.end()) {
            std::pair<std::pair<simd_float4, simd_float4>, std::shared_ptr<const PickMesh>> entry;
            if (index && !model.empty()) {
                try {
                    const ObjectModel loaded = loadObjectModel(*index, model);
                    entry = {modelBounds(loaded), buildPickMesh(loaded, index)};
                } catch (const std::exception&) {
                    entry = {};  // the view reports it; the object is not picked
                }
            }
            found = pickModels.emplace(model, std::move(entry)).first;
        }
        const auto& [bounds, mesh] = found->second;
        pieMenu->addPickTarget(id, bounds.first, bounds.second, mesh);
    });
    // erase returns the next iterator, so the loop steps forward by itself only for the ids it
    // keeps.
    for (auto it = drawnPickModels.begin(); it != drawnPickModels.end();) {
        if (seen.count(it->first) != 0) {
            ++it;
            continue;
        }
        pieMenu->removePickTargets(it->first);
        it = drawnPickModels.erase(it);
    }
}

// Called just before a ray is cast, since Tavis move and objects come and go between clicks. Tavis
// without a place or hidden by the level view get an empty box, so they cannot be hit where they
// are not seen.
void LotPicker::updatePickTargets() {
    if (!pieMenu) return;
    if (tavis) {
        for (const auto& [id, actor] : tavis->actors()) {
            if (topPlacedObject(id).second && !(levels && levels->isHidden(id))) {
                // The pie menu is given a pointer to this copy. A std::map leaves its elements in
                // place when others are added or removed, so the pointer holds until this id's own
                // entry is erased.
                ObjectModel& world = taviPickModels[id];
                const auto [low, high] = taviPickBox(actor->body, actor->posedModel(), world);
                const bool posed = std::any_of(world.parts.begin(), world.parts.end(),
                                               [](const ObjectModel::Part& part) { return !part.mesh.positions.empty(); });
                pieMenu->setPickBox(id, low, high, posed ? &world : nullptr);
            } else {
                pieMenu->setPickBox(id, {}, {}, nullptr);
            }
        }
        // A Tavi gone from the lot takes its box along, or the box would keep its model.
        for (auto it = taviPickModels.begin(); it != taviPickModels.end();) {
            if (tavis->actors().count(it->first) != 0) {
                ++it;
                continue;
            }
            // The box lets go of the model first and the erase destroys it after; the other way
            // round the pointer would dangle.
            pieMenu->setPickBox(it->first, {}, {}, nullptr);
            it = taviPickModels.erase(it);
        }
    }
    if (objectView) drawnPickTargets();
}

void LotPicker::holdWhileShown(int16_t destination) {
    // The VM sweeps away, every tick, a destination that no queue names; the menu's
    // release settles it again.
    if (vm::Object* object = vm->objectById(destination)) object->holdFlag = true;
}

// Opens the pie menu for the object hit. For a destination object a new destination is made at the
// tile under the pointer and the menu opens for that one. Nothing happens while no Tavi is
// selected.
void LotPicker::objectClick(int16_t id, simd_float2 point, simd_float3 eye, simd_float3 ray) {
    const int16_t tavi = pieMenu->selectedTavi();
    if (tavi == 0) return;
    const vm::Object* object = vm->objectById(id);
    if (object && object->destinationFlag) {
        // Ground that stands for a place: the Tavi is sent to the tile under the pointer.
        const GoHereTarget tile = goHereTarget(eye, ray, true);
        if (!tile.found) return;
        const int16_t destination = vm->createObjectAt(tavi, tile.x, tile.y, tile.level);
        // An id of 0 means that no destination was created.
        if (destination == 0) return;
        if (pieMenu->openForClick(destination, point, 0)) {
            holdWhileShown(destination);
            std::printf("quolvet: go here: destination %d at (%.2f, %.2f, %d)\n", destination, tile.x, tile.y,
                        tile.level);
        } else if (destination != id) {
            // No menu came up for the new destination, so it is settled at once, since no menu
            // will release it. If the VM handed back the very object that was clicked, that one is
            // left alone.
            vm->settleObject(destination);
        }
        return;
    }
    if (!pieMenu->openForClick(id, point, 0)) std::printf("quolvet: object %d: no interactions available\n", id);
}

// False only when the ray meets no tile to walk to, which makes pickAndPie report that there is
// nothing to do. With no Tavi selected, no destination created or no menu opened the click still
// counts as dealt with.
bool LotPicker::goHere(simd_float2 point, simd_float3 eye, simd_float3 ray) {
    const int16_t tavi = pieMenu->selectedTavi();
    if (tavi == 0) return true;
    const GoHereTarget tile = goHereTarget(eye, ray, true);
    if (!tile.found) return false;
    const int16_t destination = vm->createObjectAt(tavi, tile.x, tile.y, tile.level);
    if (destination == 0) return true;
    if (pieMenu->openForClick(destination, point, 0)) {
        holdWhileShown(destination);
        std::printf("quolvet: go here: destination %d at (%.2f, %.2f, %d)\n", destination, tile.x, tile.y, tile.level);
    } else {
        vm->settleObject(destination);
    }
    return true;
}

// Passes the click down a fixed order, and the first taker ends it: open menu or dialog, tutorial,
// UI panels, the tool of buy or build mode, then the lot itself. A changed order would let clicks
// fall through a panel onto what lies behind it.
void LotPicker::pickAndPie(simd_float2 point, bool right, bool pressed, bool ctrl, bool shift) {
    // A right click that something takes is no camera gesture; only one on empty ground is.
    if (right) rightClickHandled = true;
    // An open menu or VM dialog takes every click, the menu's own area and all; the scene's
    // answered dialog is acted on at once.
    if (pieMenu && (pieMenu->isOpen() || pieMenu->findOpenDialog()) && pieMenu->click(point, false)) {
        if (pendingDialog) pendingDialog();
        return;
    }
    if (!right && tutorial) {
        // The guide and the live UI learn the size in which `point` is measured before the guide
        // tests the click.
        tutorial->setViewSize(kUiWidth, kUiHeight);
        if (liveUi) {
            liveUi->setRequestedSize(kUiWidth, kUiHeight);
            liveUi->requestRebuild();
        }
        if (tutorial->handleClick(point.x, point.y)) return;
    }
    if (!right && uiPointClick && uiPointClick(point)) return;
    // While a subpanel is open the live UI is asked even about points outside it, and before buy
    // and build mode.
    if (!right && liveUi &&
        ((liveUi->isOverUi(point) || liveUi->subpanel() != 0) && liveUi->handleClick(point, right)))
        return;
    const bool buying = buyMode && buyMode->active();
    const bool building = !buying && buildMode && buildMode->panelShown;
    // An open subpanel of the live UI also keeps the click from the buy and build panels.
    if (!right && buying && !(liveUi && liveUi->subpanel() != 0) && buyMode->handleClick(point)) return;
    if (!right && building && !(liveUi && liveUi->subpanel() != 0) && buildMode->handleClick(point)) return;
    // Second offer to the live UI, now for right clicks and for left clicks that its first test
    // did not cover.
    if (liveUi && liveUi->handleClick(point, right)) {
        if (optionsPanel && !liveUi->optionsOpen()) optionsPanel->closePage();
        return;
    }
    if (!camera) return;
    const simd_float3 eye = this->eye();
    const simd_float3 ray = screenRay(point);
    if (!right && buying) {
        if (pressed)
            buyMode->pressOnLot(point, eye, ray);
        else
            buyMode->clickOnLot(point, eye, ray);
        // In buy mode a left click ends here whether or not something was hit, so no pie menu
        // opens while buying.
        return;
    }
    // A press starts the tool's drag; the release applies it (dragEnd).
    if (!right && building) {
        buildMode->pointerDown(eye, ray, ctrl, shift);
        return;
    }
    if (!pieMenu) return;
    if (right) {
        if (buying || building) {
            rightClickHandled = false;  // no Tavi is selected while buying or building; a drag still pans
            return;
        }
        updatePickTargets();
        const auto id = static_cast<int16_t>(pieMenu->pickRay(eye, ray));
        // Any hit counts as taken, even an object or a Tavi that selectTaviAt then refuses; id 0
        // leaves the click to the camera.
        rightClickHandled = id != 0;
        selectTaviAt(id);
        return;
    }
    updatePickTargets();
    const auto id = static_cast<int16_t>(pieMenu->pickRay(eye, ray));
    if (id != 0) {
        const vm::Object* object = vm->objectById(id);
        const std::string name = object ? object->name() : "";
        std::printf("quolvet: click (%g, %g) picked object %d (%s)\n", point.x, point.y, id,
                    name.empty() ? "-" : name.c_str());
        objectClick(id, point, eye, ray);
    } else if (!goHere(point, eye, ray)) {
        // Water, a wall's top, the sky: no object and no floor to walk to.
        std::printf("quolvet: click (%g, %g): nothing to do there\n", point.x, point.y);
    }
    // Lists the menu that the click has just opened; with no entries nothing is printed.
    for (size_t i = 0; i < pieMenu->entries().size(); ++i)
        std::printf("quolvet: pie [%zu] %s\n", i, pieMenu->entries()[i].text.c_str());
    std::fflush(stdout);
}

// Follows the pointer. During a drag the live UI and the mode panels get no hover, and the active
// tool gets the ray instead. Without a drag the lot under a mode's panel is not hovered, so no
// preview appears behind it.
void LotPicker::dragMove(simd_float2 point, bool dragging) {
    if (pieMenu) pieMenu->hover(point);
    if (liveUi && !dragging) liveUi->setMousePoint(point);
    if (buyMode && buyMode->active() && camera) {
        const simd_float3 ray = screenRay(point);
        if (dragging) {
            buyMode->dragOnLot(eye(), ray);
        } else {
            buyMode->hoverPanel(point);
            if (!buyMode->isOverPanel(point)) buyMode->hoverOnLot(eye(), ray);
        }
    } else if (buildMode && buildMode->panelShown && camera) {
        const simd_float3 ray = screenRay(point);
        if (dragging) {
            buildMode->pointerDrag(eye(), ray);
        } else {
            buildMode->hoverPanel(point);
            if (!buildMode->isOverPanel(point)) buildMode->pointerHover(eye(), ray);
        }
    }
}

// Ends the press that pickAndPie began: build mode applies the stroke started by pointerDown, and
// buy mode lets go of what pressOnLot took hold of.
void LotPicker::dragEnd(simd_float2 point) {
    // An open menu takes the release, the end of the press that opened it; nothing else
    // does.
    if (pieMenu && pieMenu->isOpen()) {
        pieMenu->menuClick(point, false);
        return;
    }
    if (buildMode && buildMode->panelShown && camera) buildMode->applyTool(eye(), screenRay(point));
    if (buyMode && buyMode->active()) buyMode->releaseOnLot();
}

// The first owner that knows the element answers. This one container is asked of the live UI
// before the modes; for all others the modes go first and the live UI is the last resort.
std::optional<UiRect> LotPicker::elementBounds(uint32_t containerId, uint32_t windowId) const {
    if (liveUi && containerId == 0x480E8304)
        if (std::optional<UiRect> bounds = liveUi->elementBounds(containerId, windowId)) return bounds;
    // The modes take the window id first and the container second, the reverse of the live UI.
    if (buyMode)
        if (std::optional<UiRect> bounds = buyMode->elementBounds(windowId, containerId)) return bounds;
    if (buildMode)
        if (std::optional<UiRect> bounds = buildMode->elementBounds(windowId, static_cast<int>(containerId))) return bounds;
    if (!liveUi) return std::nullopt;
    return liveUi->elementBounds(containerId, windowId);
}

// Acts as a left click at the middle of the element: bounds from (100, 600) to (140, 620) give
// (120, 610). False when the element has no bounds or nobody takes the click.
bool LotPicker::clickElement(uint32_t containerId, uint32_t windowId) {
    const std::optional<UiRect> bounds = elementBounds(containerId, windowId);
    if (!bounds) return false;
    const simd_float2 centre{(bounds->x0 + bounds->x1) / 2, (bounds->y0 + bounds->y1) / 2};
    // The tutorial is told first and its answer is not used, so the element still gets the click.
    if (tutorial) tutorial->clickAt(centre.x, centre.y);
    if (liveUi && liveUi->isOverUi(centre) && liveUi->handleClick(centre, false)) return true;
    if (buyMode && buyMode->handleClick(centre)) return true;
    if (buildMode && buildMode->handleClick(centre)) return true;
    // A last try for elements that isOverUi does not count as part of the UI.
    return liveUi && liveUi->handleClick(centre, false);
}

// The hooks hold the live objects by pointer or reference, so the VM, pie menu, camera, sound,
// follower and view must outlive them; `setup` itself need not, as its members are copied. The
// order matters inside: the selection and the portraits must be in place before the pie menu's
// portrait is rounded.
void installLotUi(LiveUi& liveUi, PieMenu& pieMenu, const LotUiSetup& setup) {
    vm::VM& vm = *setup.vm;
    LiveUi* live = &liveUi;
    PieMenu* pie = &pieMenu;
    liveUi.setRequestedSize(kUiWidth, kUiHeight);
    liveUi.onSelectTavi = [pie, &vm](int16_t id) {
        pie->setControlledTavi(id);
        vm.globals[vm::global::ActiveTavi] = id;
    };
    if (setup.camera) {
        LotCamera* camera = setup.camera;
        // The floor function is copied into the hook. Without one the camera aims at height 0, and
        // an id without an object moves nothing.
        liveUi.onCentreTavi = [camera, &vm, floor = setup.floorHeight](int16_t id) {
            if (const vm::Object* tavi = vm.objectById(id))
                camera->queueMove({tavi->x, tavi->y, floor ? floor(tavi->level, tavi->x, tavi->y) : 0, 1});
        };
        liveUi.onZoomStep = [camera](int steps) { camera->zoomBy(steps); };
        liveUi.onRotationStep = [camera](int steps) { camera->snapRotation(steps); };
    }
    if (setup.follow)
        liveUi.onFollowTavi = [follow = setup.follow, &vm](int16_t id) { follow->followSubject(vm, id); };
    if (setup.sound) {
        SoundSystem* sound = setup.sound;
        liveUi.playUiSound = [sound](const std::string& name) { sound->playUiSound(name); };
        pieMenu.soundHook = [sound](const std::string& name) { sound->playUiSound(name); };
    }

    // The VM's active Tavi when it names a person, else the household's first.
    int16_t selected = vm.globals[vm::global::ActiveTavi];
    const vm::Object* active = vm.objectById(selected);
    if (!active || !active->isPerson()) {
        const std::vector<int16_t> household = liveUi.householdTavis();
        // An empty household leaves 0, and then nobody is selected here.
        selected = household.empty() ? 0 : household.front();
    }
    if (selected != 0) selectEverywhere(live, pie, &vm, selected);

    if (setup.characterFiles)
        for (const auto& [id, file] : *setup.characterFiles)
            if (std::optional<RgbaImage> image = loadTaviPortrait(file)) liveUi.setPortrait(id, std::move(*image));
    liveUi.portraitLoader = nullptr;

    pieMenu.screenWidth = kUiWidth;
    pieMenu.screenHeight = kUiHeight;
    bool settings = false;
    if (setup.resources) {
        // The settings script's group and instance are read both ways round.
        for (const auto& [group, instance] : {std::pair<uint32_t, uint32_t>{0xA99D8A11, 0x090617B7}, {0x090617B7, 0xA99D8A11}}) {
            std::optional<UiScriptTree> script;
            // The try stands inside the loop, so an error with one order of the two numbers still
            // lets the other be tried.
            try {
                script = setup.resources->script(group, instance);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "quolvet: pie menu: settings: %s\n", error.what());
            }
            if (!script) continue;
            pieMenu.settings = PieMenu::loadSettings(script->constantsTable("Constants Table"));
            settings = true;
            break;
        }
    }
    if (!settings) std::fprintf(stderr, "quolvet: pie menu: no settings script; defaults\n");
    // Needs the portraits set above; a Tavi without one leaves the pie menu as it is.
    if (selected != 0)
        if (const RgbaImage* portrait = liveUi.portrait(selected)) pieMenu.roundPortrait(*portrait);

    if (setup.placement) {
        for (const LotPickTarget& target : setup.placement->pickTargets) {
            const auto model = setup.placement->models.find(target.modelKey);
            // A target whose model was not loaded has no bounds to test against and is left out.
            if (model == setup.placement->models.end()) continue;
            const LotModelEntry& entry = model->second;
            if (target.atOrigin)
                pieMenu.addPickTarget(target.objectId, entry.boundsMin, entry.boundsMax, entry.pickMesh);
            else
                pieMenu.addPickTargetAt(target.objectId, entry.boundsMin, entry.boundsMax, target.placement, entry.pickMesh);
        }
    }
    // What the view draws stands where the view places it; the lot file's scenery where
    // the lot file put it.
    if (VmObjectView* view = setup.objectView) {
        pieMenu.transformHook = [view](int16_t id) -> std::optional<simd_float4x4> {
            // An empty answer means that the view has no place for the id, and the target's own
            // placement then applies.
            if (!view->drawn(id)) return std::nullopt;
            const std::optional<Xform> at = view->placement(id);
            if (!at) return std::nullopt;
            return placementMatrix(at->rotation, at->translation);
        };
    }
    // What is not on the lot, or the view does not show, is not picked.
    pieMenu.idFilter = [&vm, view = setup.objectView](int16_t id) {
        const vm::Object* object = vm.objectById(id);
        if (!object) return false;
        // For a drawn object the view decides: it must be shown and have a placement. For the
        // others the VM's tile decides, and a negative coordinate means off the lot.
        if (view && view->drawn(id)) return view->isShown(id) && view->placement(id).has_value();
        return object->x >= 0 && object->y >= 0;
    };
    // Counterpart of holdWhileShown: when the menu lets go of its object, a destination is
    // settled, while ordinary objects are left alone.
    pieMenu.releaseHook = [&vm](int16_t id) {
        if (const vm::Object* object = vm.objectById(id); object && object->destinationFlag) vm.settleObject(id);
    };
}

// Returns the first image in the package that decodes to something not empty. An exception ends
// the search with a message and no portrait, so one bad file does not stop installLotUi.
std::optional<RgbaImage> loadTaviPortrait(const std::filesystem::path& characterFile) {
    try {
        DbpfPackage package(characterFile);
        for (const DbpfEntry& entry : package.entries())
            if (entry.type == type::IMG)
                if (std::optional<RgbaImage> image = decodeImage(package.read(entry)); image && !image->empty())
                    return image;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: portrait of %s: %s\n", characterFile.string().c_str(), error.what());
    }
    return std::nullopt;
}

}  // namespace qvt
