#include "app/lot/lot_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "app/lot/frame_step.h"
#include "app/lot/go_here.h"
#include "app/lot/lot_tavis.h"
#include "app/lot/object_placement.h"
#include "media/audio/sound_system.h"
#include "media/ui_resources.h"
#include "lot/view/lot_camera.h"
#include "media/ui_screen.h"
#include "render/renderer.h"
#include "res/dbpf_package.h"
#include "res/resource_key.h"
#include "res/object_definition.h"
#include "res/string_table.h"
#include "scene/matrix.h"
#include "scene/object_model.h"
#include "ui/pick/pick_mesh_builder.h"
#include "ui/live/live_ui.h"
#include "ui/pie/pie_menu.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr int kUiWidth = 1280;
constexpr int kUiHeight = 720;

// The pie menu, the live UI and the VM's active Tavi name one Tavi.
void selectEverywhere(LiveUi* liveUi, PieMenu* pieMenu, vm::VM* vm, int16_t id) {
    if (pieMenu) pieMenu->setControlledTavi(id);
    if (liveUi) liveUi->selectTavi(id);
    if (vm) vm->globals[vm::global::ActiveTavi] = id;
}

}  // namespace

bool LotUiComposer::composeLotUi() {
    // While a VM dialog is open (and once after it closed) the pie layer, which shows it, is
    // composed every frame: the dialog appears, its caret blinks, and it goes again.
    const bool dialogOpen = pieMenu && pieMenu->findOpenDialog();
    const bool dialogFrame = dialogOpen || dialogShown;
    dialogShown = dialogOpen;
    if (!liveUi || !liveUi->loaded()) {
        if (!dialogFrame) return false;
        UiScreen menu = pieMenu->draw(kUiWidth, kUiHeight);
        pieMenu->dirty = false;
        if (renderer) renderer->setOverlayImage(renderUiScreen(menu), 0, 0, kUiWidth, kUiHeight);
        return true;
    }
    // The pie menu's own changes count too, or an opened menu would never be drawn.
    if (!liveUi->rebuildPending() && !(pieMenu && pieMenu->dirty) && !dialogFrame) return false;
    int16_t tavi = pieMenu ? pieMenu->selectedTavi() : 0;
    if (tavi == 0 && tavis && !tavis->actors().empty()) tavi = tavis->actors().begin()->first;
    if (tavi != 0) selectEverywhere(liveUi, pieMenu, vm, tavi);

    UiScreen screen = liveUi->screen(kUiWidth, kUiHeight);
    windows = screen.windows;
    drawn = screen.drawn;
    if (pieMenu) {
        UiScreen menu = pieMenu->draw(kUiWidth, kUiHeight);
        screen.items.insert(screen.items.end(), menu.items.begin(), menu.items.end());
        screen.images.insert(screen.images.end(), menu.images.begin(), menu.images.end());
        screen.textImages += menu.textImages;
        pieMenu->dirty = false;
    }
    if (renderer) renderer->setOverlayImage(renderUiScreen(screen), 0, 0, kUiWidth, kUiHeight);
    return true;
}

simd_float3 LotPicker::screenRay(simd_float2 point) const {
    const float x = point.x * 2 / kUiWidth - 1, y = 1 - point.y * 2 / kUiHeight;
    const simd_float4 p = Mat4::multiply(Mat4::inverse(lotViewProjection(*camera)), {x, y, 0.5f, 1});
    const simd_float4 eye = camera->eyePosition();
    const float w = p.w != 0 ? p.w : 1;
    simd_float3 d{p.x / w - eye.x, p.y / w - eye.y, p.z / w - eye.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0) d = {d.x / length, d.y / length, d.z / length};
    return d;
}

std::pair<vm::Object*, bool> LotPicker::topPlacedObject(int16_t id) const {
    const PlacedObject placed = qvt::topPlacedObject(*vm, id);
    return {placed.object ? vm->objectById(placed.object->id) : nullptr, placed.found};
}

bool LotPicker::selectTaviAt(int16_t id) {
    if (!liveUi || id == 0 || id == liveUi->selectedTavi()) return false;
    const std::vector<int16_t> household = liveUi->householdTavis();
    if (std::find(household.begin(), household.end(), id) == household.end()) return false;
    if (!topPlacedObject(id).second) return false;
    std::printf("quolvet: select Tavi %d\n", id);
    if (liveUi->onSelectTavi) liveUi->onSelectTavi(id);
    selectEverywhere(liveUi, pieMenu, vm, id);
    return true;
}

void LotPicker::updatePickTargets() {
    if (!pieMenu || !tavis) return;
    for (const auto& [id, actor] : tavis->actors()) {
        if (topPlacedObject(id).second) {
            // The posed copy is in the body's model space: the box, placed by the body, is
            // what is picked.
            const TaviBody& body = actor->body;
            pieMenu->setPickBox(id, {body.x - 0.3f, body.y - 0.3f, body.z - 0.05f, 0},
                                {body.x + 0.3f, body.y + 0.3f, body.z + 1.85f, 0}, nullptr);
        } else {
            pieMenu->setPickBox(id, {}, {}, nullptr);
        }
    }
}

void LotPicker::pickAndPie(simd_float2 point, bool right, bool, bool, bool) {
    // A right click that something takes is no camera gesture; only one on empty ground is.
    if (right) rightClickHandled = true;
    // An open VM dialog takes every click, through the pie menu that shows it; the scene's
    // own answered dialog is acted on at once.
    if (pieMenu && (pieMenu->isOpen() || pieMenu->findOpenDialog()) && pieMenu->click(point, false)) {
        if (pendingDialog) pendingDialog();
        return;
    }
    if (!right && liveUi && liveUi->isOverUi(point) && liveUi->handleClick(point, right)) return;
    if (liveUi && liveUi->handleClick(point, right)) return;
    if (!pieMenu || !camera) return;
    const simd_float4 eye4 = camera->eyePosition();
    const simd_float3 eye{eye4.x, eye4.y, eye4.z};
    if (right) {
        updatePickTargets();
        const auto id = static_cast<int16_t>(pieMenu->pickRay(eye, screenRay(point)));
        rightClickHandled = id != 0;
        selectTaviAt(id);
        return;
    }
    updatePickTargets();
    const auto id = static_cast<int16_t>(pieMenu->pickRay(eye, screenRay(point)));
    const vm::Object* object = vm->objectById(id);
    const std::string name = object ? object->name() : "";
    std::printf("quolvet: click (%g, %g) picked object %d (%s)\n", point.x, point.y, id, name.empty() ? "-" : name.c_str());
    if (id != 0 && pieMenu->selectedTavi() != 0 && !pieMenu->openForClick(id, point, 0))
        std::printf("quolvet: object %d: no interactions available\n", id);
    for (size_t i = 0; i < pieMenu->entries().size(); ++i)
        std::printf("quolvet: pie [%zu] %s\n", i, pieMenu->entries()[i].text.c_str());
    std::fflush(stdout);
}

void LotPicker::dragMove(simd_float2 point, bool dragging) {
    if (pieMenu) pieMenu->hover(point);
    if (liveUi && !dragging) liveUi->setMousePoint(point);
}

void LotPicker::dragEnd(simd_float2 point) {
    if (pieMenu && pieMenu->isOpen()) pieMenu->menuClick(point, false);
}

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
    if (selected != 0)
        if (const RgbaImage* portrait = liveUi.portrait(selected)) pieMenu.roundPortrait(*portrait);

    if (setup.placement) {
        for (const LotPickTarget& target : setup.placement->pickTargets) {
            const auto model = setup.placement->models.find(target.modelKey);
            if (model == setup.placement->models.end()) continue;
            const LotModelEntry& entry = model->second;
            if (target.atOrigin)
                pieMenu.addPickTarget(target.objectId, entry.boundsMin, entry.boundsMax, entry.pickMesh);
            else
                pieMenu.addPickTargetAt(target.objectId, entry.boundsMin, entry.boundsMax, target.placement, entry.pickMesh);
        }
    }
    // Until the object view places what follows the VM, an object at the origin stands where
    // the VM has it; the others keep the lot file's placement.
    std::set<int16_t> following;
    if (setup.placement)
        for (const LotPickTarget& target : setup.placement->pickTargets)
            if (target.atOrigin) following.insert(target.objectId);
    if (setup.index) {
        std::map<std::string, std::pair<std::pair<simd_float4, simd_float4>, std::shared_ptr<const PickMesh>>> models;
        for (const auto& [id, object] : vm.objects) {
            if (object->isPerson() || pieMenu.hasPickTarget(id)) continue;
            const Objd* definition = vm.leadDefinition(*object);
            const StringTable* names = vm.library.stringTable(object->group, 0x85);
            if (!definition || !names) continue;
            const std::string name = names->get(definition->word(objd_word::ModelName), 1);
            if (name.empty()) continue;
            auto found = models.find(name);
            if (found == models.end()) {
                std::pair<std::pair<simd_float4, simd_float4>, std::shared_ptr<const PickMesh>> entry;
                try {
                    const ObjectModel model = loadObjectModel(*setup.index, name);
                    entry = {modelBounds(model), buildPickMesh(model, setup.index)};
                } catch (const std::exception&) {
                    entry = {};  // the object is not drawn either
                }
                found = models.emplace(name, std::move(entry)).first;
            }
            const auto& [bounds, mesh] = found->second;
            pieMenu.addPickTarget(id, bounds.first, bounds.second, mesh);
            following.insert(id);
        }
    }
    pieMenu.transformHook = [&vm, floor = setup.floorHeight, following](int16_t id) -> std::optional<simd_float4x4> {
        if (following.count(id) == 0) return std::nullopt;
        const vm::Object* object = vm.objectById(id);
        if (!object || object->x < 0 || object->y < 0) return std::nullopt;
        const float z = floor ? floor(object->level, object->x, object->y) : 0;
        return placementMatrix({0, 0, 0, 1}, {object->x, object->y, z});
    };
    // What is not on the lot is not drawn, so not picked.
    pieMenu.idFilter = [&vm](int16_t id) {
        const vm::Object* object = vm.objectById(id);
        return object && object->x >= 0 && object->y >= 0;
    };
    pieMenu.releaseHook = [&vm](int16_t id) {
        if (const vm::Object* object = vm.objectById(id); object && object->destinationFlag) vm.settleObject(id);
    };
}

std::optional<simd_float2> lotScreenPoint(const LotCamera& camera, const simd_float3& point) {
    const simd_float4 p = Mat4::multiply(lotViewProjection(camera), {point.x, point.y, point.z, 1});
    if (!(p.w > 0)) return std::nullopt;
    return simd_float2{(p.x / p.w + 1) * kUiWidth / 2, (1 - p.y / p.w) * kUiHeight / 2};
}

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
