/*
 * Sets up build mode and carries its edits to the rest of the game. The constructor loads the
 * panel scripts and wires the lot builder and design tool back to this object; enter pauses the
 * game and leave drops unfinished work and the history before restoring the pause value. Builder
 * results pass through reportResult, which sets the status text, brings the undo list up to date
 * and publishes the lot when something changed. Objects held by a tool live in the VM under heldId
 * and twinId until endToolAction deletes them.
 */
#include "modes/build/build_mode.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>

#include "lot/sim/lot_simulation.h"
#include "lot/view/vm_object_view.h"
#include "modes/buy/buy_mode.h"
#include "modes/buy/money_text.h"
#include "modes/rules/off_lot.h"
#include "modes/rules/placement.h"
#include "modes/rules/placement_errors.h"
#include "render/renderer.h"
#include "res/number_text.h"
#include "res/resource_index.h"
#include "res/string_table.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

constexpr uint32_t kPanelScript = 0x49060003;
constexpr uint32_t kCatalogScript = 0x4905F85B;
constexpr uint32_t kOptionsScript = 0x49063004;

// A steady clock does not jump when the system time is changed. The time is cut to whole
// milliseconds before the division, so 1.2349 seconds gives 1.234.
double steadySeconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) / 1000.0;
}

}  // namespace

ObjectModel makeHighlightQuad(const std::string& name, const std::string& colour) {
    return makeTileQuad(name, colour, "0.5", 0);
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Clamping comes before the cast
// because converting an out-of-range float to an integer is undefined; NaN passes through clamp
// unchanged, so it is caught first.
int32_t roundedCoordinate(float v) {
    constexpr double limit = double(vm::kTileCoordinateLimit);
    if (std::isnan(v)) return -vm::kTileCoordinateLimit;
    return static_cast<int32_t>(std::clamp(std::round(double(v)), -limit, limit));
}

// The callbacks set here capture this, so the object must stay at one address while the builder
// and design tool can call them.
BuildMode::BuildMode(LotSimulation& simulation_, VmObjectView& view_, Renderer& renderer_, ResourceIndex& resources_,
                     const std::filesystem::path& dataFolder, Lot& lot_)
    : simulation(simulation_),
      vm(simulation_.vm()),
      view(view_),
      renderer(renderer_),
      resources(resources_),
      lot(lot_),
      ui(std::make_unique<UiResources>(resources_, dataFolder, localeName())),
      fonts(std::make_unique<FontLibrary>(dataFolder / "UI" / "Fonts")),
      catalog(loadBuildModeCatalog(resources_)),
      objects(resources_, true) {
    clock = steadySeconds;
    heldPlacement.level = 1;
    objects.openThumbnails(dataFolder / kObjectThumbnailsPackage);
    builder = std::make_unique<LotBuilder>(vm, lot, &catalog);
    // The view drops what it holds for an object the builder deletes, so a later object with the
    // same id does not meet old state.
    builder->onObjectDeleted = [this](int16_t id) { view.forget(id); };
    designTool = std::make_unique<DesignTool>(vm, view, resources, *ui, *fonts);
    designTool->onMessage = [this](const std::string& text) { setStatus(text); };
    designTool->onSound = [this](const std::string& name) {
        if (playSound && !name.empty()) playSound(name);
    };
    designTool->onChange = [this](const DesignTool::Change& change) { recordDesignChange(change); };

    bool found = true;
    for (auto [instance, script] : {std::pair{kPanelScript, &panelScript}, std::pair{kCatalogScript, &catalogScript},
                                    std::pair{kOptionsScript, &optionsScript}}) {
        // A script that throws is reported and then handled like an absent one. The first failure
        // ends the loop, and panelReady stays false even if earlier scripts were loaded.
        std::optional<UiScriptTree> tree;
        try {
            tree = ui->script(kUiScriptGroup, instance);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "quolvet: build mode: UI script %08X: %s\n", instance, error.what());
        }
        if (!tree) {
            std::fprintf(stderr, "quolvet: build mode: no UI script %08X\n", instance);
            found = false;
            break;
        }
        *script = std::move(*tree);
    }
    panelReady = found && !panelScript.elements.empty() && !catalogScript.elements.empty() &&
                 !optionsScript.elements.empty();

    // A failure here is only logged and build mode still starts. The first model that throws also
    // skips those after it.
    try {
        okQuadModel = renderer.addModel(makeHighlightQuad("qvt_build_ok", "0.25,1,0.35"), resources, false);
        noQuadModel = renderer.addModel(makeHighlightQuad("qvt_build_no", "1,0.15,0.1"), resources, false);
        edgeQuadModel = renderer.addModel(makeHighlightQuad("qvt_build_edge", "1,0.95,0.6"), resources, false);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: build mode: %s\n", error.what());
    }
}

BuildMode::~BuildMode() = default;

// The early return matters: a second call would save the 1 written below as the earlier pause
// value, and leave would then keep the game paused.
void BuildMode::enter() {
    if (panelShown) return;
    panelShown = true;
    savedPaused = vm.globals[vm::global::Paused];
    vm.globals[vm::global::Paused] = 1;
    level = vm.walkMap ? std::max(vm.walkMap->baseLevel(), 1) : 1;
    // The active Tavi's level replaces the default only when the Tavi stands on the lot; negative
    // coordinates mean it does not.
    if (const vm::Object* tavi = vm.objectById(vm.globals[vm::global::ActiveTavi]); tavi && tavi->x >= 0 && tavi->y >= 0)
        level = tavi->level;
    showLotBorder(true);
    setStatus("entered (" + std::to_string(catalog.floors.size()) + " floors, " + std::to_string(catalog.walls.size()) +
              " wall coverings, " + std::to_string(objects.entries().size()) + " build objects; funds " +
              fundsText(vm.householdFunds()) + ")");
}

// Does nothing unless entered, since savedPaused would hold no value to restore. Held objects, an
// open terrain stroke and the design preview are all finished before flushHistory, so none of them
// leaves a step behind.
void BuildMode::leave() {
    if (!panelShown) return;
    endToolAction();
    stopToolLoop();
    if (terrainStrokeActive) {
        // The stroke's ground stays as painted; its history goes with the rest.
        terrainStrokeActive = false;
        builder->endTerrainStroke();
    }
    designTool->revertPreview();
    flushHistory();
    vm.globals[vm::global::Paused] = savedPaused;
    panelShown = false;
    currentTool = BuildTool::None;
    updatePreview();
    showLotBorder(false);
    setStatus("left");
}

// The parts are looked up and forgotten by the view before the object is lifted, while the group
// can still be read from the VM. An id with no object is ignored.
void BuildMode::deleteGroupForGood(int16_t id) {
    if (!vm.objectById(id)) return;
    for (const int16_t part : placement::groupParts(vm, id)) view.forget(part);
    placement::liftObject(vm, id);
}

// An id of 0 means nothing is held. Both objects are deleted before their ids are cleared, and the
// empty placement goes back to level 1, as in the constructor.
void BuildMode::endToolAction() {
    for (int16_t* id : {&heldId, &twinId}) {
        if (*id != 0) deleteGroupForGood(*id);
        *id = 0;
    }
    holdingTwin = false;
    heldPlacement = {};
    heldPlacement.level = 1;
    lastPlacementOk = false;
    dragStarted = false;
    designTool->revertPreview();
    panelChanged = true;
}

void BuildMode::setStatus(const std::string& text) {
    statusMessage = text;
    std::printf("quolvet: build mode: %s\n", text.c_str());
    // Flushed so that the line shows at once even when the output is piped.
    std::fflush(stdout);
    panelChanged = true;
}

// Depends on the "cannot: " prefix that reportResult puts on refusals; other status texts stay.
void BuildMode::clearRefusal() {
    if (!statusMessage.starts_with("cannot")) return;
    statusMessage.clear();
    panelChanged = true;
}

// The text index counts from 1 and the table from 0, so index 1 reads entry 0. An empty result
// makes reportResult turn to fallbackMessage.
std::string BuildMode::gameMessage(int code) const {
    const int index = placement::errorTextIndex(code);
    if (index < 1) return {};
    const StringTable* table = ui->stringTable(placement::kErrorTextGroup, placement::kErrorTextInstance);
    if (!table) return {};
    return table->get(static_cast<size_t>(index - 1), uiLanguageCode());
}

// Picks a table entry by phrases in the builder's message, the first match winning, so rewording
// those messages changes what is shown. The numbers here are table positions used as they are.
std::string BuildMode::fallbackMessage(const BuildEditResult& result) const {
    const std::string& m = result.message;
    const auto has = [&](const char* words) { return m.find(words) != std::string::npos; };
    int entry = -1;
    if (has("not enough money")) entry = 20;
    else if (has("lower terrain further")) entry = 56;
    else if (has("raise terrain further")) entry = 57;
    else if (has("diagonal") || has("45 degrees")) entry = 46;
    else if (has("only exposed terrain")) entry = 88;
    else if (has("a Tavi is in") || has("Tavi is in")) entry = 43;
    if (entry >= 0)
        if (const StringTable* table = ui->stringTable(placement::kErrorTextGroup, placement::kErrorTextInstance))
            if (std::string text = table->get(static_cast<size_t>(entry), uiLanguageCode()); !text.empty()) return text;
    // Last resort in Portuguese, when no phrase matches or the table gives no text. The accents
    // are UTF-8 bytes; a hex digit placed right after an escape would become part of it.
    return "N\xC3\xA3o \xC3\xA9 poss\xC3\xADvel fazer isso aqui";
}

// A refusal reads "cannot: ", the player's text, the builder's message in brackets, then the
// funds. Codes below 2 skip the game's own texts.
void BuildMode::reportResult(const BuildEditResult& result) {
    std::string message = result.message;
    if (!result.ok) {
        std::string text = result.errorCode >= 2 ? gameMessage(result.errorCode) : std::string();
        if (text.empty()) text = fallbackMessage(result);
        message = text + " (" + result.message + ")";
    }
    setStatus((result.ok ? "" : "cannot: ") + message + "; funds " + fundsText(vm.householdFunds()));
    syncHistory();
    // A successful edit that touched nothing leaves the simulation's lot alone.
    if (result.ok && result.count != 0) publishLotChange();
}

// Roof 0 removes all roofs instead of building one.
BuildEditResult BuildMode::runAutoRoof(int roof) {
    toolPressSound(BuildTool::Roof, false);
    const BuildEditResult result = roof != 0 ? builder->autoRoof(roof, preserveRoofs) : builder->removeAllRoofs();
    toolReleaseSound(BuildTool::Roof, false, result);
    reportResult(result);
    return result;
}

// The simulation gets the lot first, so the listener runs with it already in place.
void BuildMode::publishLotChange() {
    simulation.replaceLot(lot);
    if (lotChanged) lotChanged();
}

// For objects put on or taken off the lot: the walk map is rebuilt before the lot is published.
void BuildMode::publishObjectChange() {
    builder->rebuildWalkMap();
    publishLotChange();
}

std::string BuildMode::fundsText(int64_t amount) { return formatBuyMoney(amount); }

// The tile comes from p, and the side from the larger offset from its centre: 0 is -x, 2 is +y, 4
// is +x, 6 is -y. For p at (3.2, 5.6) the offsets are -0.3 and 0.1, giving side 0. When q falls in
// another tile its offset is used instead, so the side faces q. Equal offsets go to the x axis.
BuildMode::Cell BuildMode::cellUnderPoint(simd_float2 p, simd_float2 q) const {
    Cell cell;
    cell.x = vm::tileCoordinate(p.x);
    cell.y = vm::tileCoordinate(p.y);
    cell.level = level;
    const float cx = static_cast<float>(cell.x) + 0.5f, cy = static_cast<float>(cell.y) + 0.5f;
    float ox = p.x - cx, oy = p.y - cy;
    if (vm::tileCoordinate(q.x) != cell.x || vm::tileCoordinate(q.y) != cell.y) {
        ox = q.x - cx;
        oy = q.y - cy;
        cell.other = std::pair{q.x, q.y};
    }
    if (std::fabs(ox) >= std::fabs(oy))
        cell.side = ox < 0 ? 0 : 4;
    else
        cell.side = oy > 0 ? 2 : 6;
    return cell;
}

int BuildMode::scriptIntArg(const std::vector<std::string>& fields, size_t index) const {
    if (index >= fields.size() || fields[index].empty()) return 0;
    return parseStoi(fields[index]);
}

// Null is returned only for "none"; an unknown pattern throws, so callers can tell the two apart.
const BuildCatalogEntry* BuildMode::scriptPattern(const std::string& switchName, const std::string& field,
                                                  bool floors) const {
    if (field == "none") return nullptr;
    const BuildCatalogEntry* pattern = catalog.findPattern(field, floors);
    if (!pattern) throw std::runtime_error(switchName + ": no pattern \"" + field + "\"");
    return pattern;
}

void BuildMode::rotate(int step) {
    if (currentTool != BuildTool::Floor) {
        facing = placement::normalizeFacing(facing + step);
        // Placing the held object again at its first part's tile shows the new facing at once;
        // front needs a part to exist.
        if (heldId != 0 && !heldPlacement.parts.empty())
            movePreview(heldPlacement.parts.front().x, heldPlacement.parts.front().y, facing, false);
        return;
    }
    // floorRotation is a single bit, 1, 2, 4 or 8, and k is its position. Only the sign of step
    // counts here. Adding 4 keeps the remainder from going negative: from 1, a step back gives k =
    // 3, so 8 and 270 degrees.
    int k = 0;
    while (k < 3 && (1 << k) < floorRotation) ++k;
    k = ((k + (step > 0 ? 1 : -1)) % 4 + 4) % 4;
    floorRotation = 1 << k;
    setStatus("floor rotation " + std::to_string(k * 90) + " degrees");
}

}  // namespace qvt
