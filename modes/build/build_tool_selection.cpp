// Choosing build mode's tool: each choice ends what the last tool held, stores the new tool
// with its catalog entry and announces it with its price.
#include <algorithm>
#include <exception>

#include "modes/build/build_mode.h"
#include "modes/rules/off_lot.h"
#include "res/resource_index.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// terrainMode indexes this list, and selectTerrainTool checks for 0 to 6 before reading it, so a
// name added or taken away has to change that check too. Slot 4 is the mode forced when a paint is
// chosen, and slot 6 is the one the panel's water cell carries.
const char* const kTerrainModeNames[] = {"raise", "lower", "flatten", "smooth", "paint", "erase paint", "water"};

}  // namespace

// A false paint keeps selectedPaint. selectTerrainTool needs that, because it stores its paint
// before calling here. The stairs, dormer and fireplace pointers are not cleared, so read them
// only while currentTool names their tool.
void BuildMode::clearSelections(bool paint) {
    selectedCovering = nullptr;
    selectedObject = nullptr;
    selectedFence = nullptr;
    if (paint) selectedPaint = nullptr;
}

// The running action ends while currentTool still names the tool it belongs to; the select methods
// below keep the same order.
void BuildMode::dropTool() {
    clearRefusal();
    endToolAction();
    if (designTool) designTool->revertPreview();
    currentTool = BuildTool::None;
}

void BuildMode::selectWallTool(bool room) {
    endToolAction();
    currentTool = room ? BuildTool::Room : BuildTool::Wall;
    clearSelections(false);
    setStatus(room ? "room tool" : "wall tool");
}

// Only the address of the entry is kept, so the catalog must outlive the selection and must not
// move its entries. This holds for the other select methods that take an entry as well.
void BuildMode::selectCovering(const BuildCatalogEntry& covering) {
    endToolAction();
    currentTool = covering.isFloor ? BuildTool::Floor : BuildTool::WallCovering;
    selectedCovering = &covering;
    selectedObject = nullptr;
    selectedFence = nullptr;
    setStatus((covering.isFloor ? "floor " : "wall covering ") + covering.name + " (" + fundsText(covering.cost) + ")");
}

void BuildMode::selectFence(const FenceCatalogEntry& fence) {
    endToolAction();
    currentTool = BuildTool::Fence;
    selectedFence = &fence;
    selectedCovering = nullptr;
    selectedObject = nullptr;
    setStatus("fence " + fence.name + " (" + fundsText(fence.cost) + " a section)");
}

// The kind is stored as given and only the price lookup is clamped, so the table can't be read out
// of range. Kind 1 announces a deck at 3 a tile. The foundation cells in catalogItems repeat these
// prices as their defaults, so change both together.
void BuildMode::selectFoundation(int kind) {
    endToolAction();
    currentTool = BuildTool::Foundation;
    foundationKind = kind;
    clearSelections(false);
    static constexpr int kTilePrice[] = {4, 3, 2};
    const int price = kTilePrice[std::clamp(kind, 0, 2)];
    setStatus(std::string(kind == 0 ? "foundation" : "deck") + " tool (" + fundsText(price) + " a tile)");
}

// A paint overrides the mode: mode 0 with a paint stores terrainMode 4 and announces "paint" with
// the paint's name. Without one, the null pointer stored in selectedPaint drops the paint chosen
// before.
void BuildMode::selectTerrainTool(int mode, const TextureCatalogEntry* paint) {
    endToolAction();
    currentTool = BuildTool::Terrain;
    terrainMode = paint ? 4 : mode;
    selectedPaint = paint;
    clearSelections(false);
    const char* name = terrainMode >= 0 && terrainMode <= 6 ? kTerrainModeNames[terrainMode] : "?";
    setStatus(std::string("terrain tool: ") + name + (paint ? " " + paint->name : std::string()));
}

void BuildMode::selectRoofTool(int style) {
    endToolAction();
    currentTool = BuildTool::Roof;
    roofStyle = style;
    clearSelections(true);
    setStatus("roof tool, type " + std::to_string(style));
}

void BuildMode::selectPoolTool() {
    endToolAction();
    currentTool = BuildTool::Pool;
    clearSelections(true);
    // The pool cell in catalogItems has the same 75 as its default price.
    setStatus("pool tool (" + fundsText(75) + " a tile)");
}

void BuildMode::selectDesignTool() {
    endToolAction();
    designTool->revertPreview();
    currentTool = BuildTool::Design;
    clearSelections(true);
    setStatus("design tool");
}

void BuildMode::selectStairs(const ModularStairsEntry& stairs) {
    endToolAction();
    currentTool = BuildTool::Stairs;
    selectedStairs = &stairs;
    clearSelections(true);
    setStatus(stairs.name + " (" + fundsText(stairs.price) + " a step)");
}

void BuildMode::selectDormer(const RoofCatalogEntry& roof) {
    endToolAction();
    currentTool = BuildTool::Dormer;
    selectedDormer = &roof;
    clearSelections(true);
    setStatus(roof.name + " (" + fundsText(roof.price) + ")");
}

// A lot value that is unset and one that is 0 both fall back to the catalog's price, so a lot
// can't make railings free by storing 0.
int32_t BuildMode::railingPrice() const {
    const int32_t price = vm.lotValues.wallPrice.value_or(0);
    return price != 0 ? price : catalog.railingStepPrice;
}

void BuildMode::selectRailingTool() {
    endToolAction();
    currentTool = BuildTool::Railing;
    clearSelections(true);
    setStatus("railing tool (" + fundsText(railingPrice()) + " a step)");
}

// The mantle's name leads to an object definition, and a new object made from it off the lot
// becomes the held one. Both failures return before currentTool changes, so the earlier tool stays
// chosen with its action already ended.
void BuildMode::holdFireplace(const FireplaceEntry& fireplace) {
    endToolAction();
    const std::optional<vm::ObjdRef> objd = vm.library.findObjdByName(fireplace.mantle);
    if (!objd) {
        setStatus(fireplace.name + ": no object \"" + fireplace.mantle + "\"");
        return;
    }
    int16_t id = 0;
    try {
        id = placement::createOffLot(vm, objd->group, objd->instance);
    } catch (const std::exception& error) {
        heldId = 0;
        setStatus(fireplace.name + ": " + error.what());
        return;
    }
    heldId = id;
    currentTool = BuildTool::Fireplace;
    selectedFireplace = &fireplace;
    clearSelections(true);
    // Resetting the whole placement keeps the last held object's position from carrying over; the
    // level then starts at 1, as levels here count from 1.
    heldPlacement = {};
    heldPlacement.level = 1;
    setStatus("holding " + fireplace.name + " (" + fundsText(fireplace.price) + ")");
}

// Returns false when the object can't be created. In that case nothing is held, and currentTool
// and the selections stay as they were.
bool BuildMode::holdBuildObject(const ObjectCatalogEntry& entry) {
    endToolAction();
    int16_t id = 0;
    try {
        id = placement::createOffLot(vm, entry.group, entry.instance);
    } catch (const std::exception& error) {
        heldId = 0;
        setStatus(entry.catalogName + ": " + error.what());
        return false;
    }
    heldId = id;
    currentTool = BuildTool::BuildObject;
    selectedObject = &entry;
    selectedCovering = nullptr;
    selectedFence = nullptr;
    heldPlacement = {};
    heldPlacement.level = 1;
    holdingTwin = false;
    // A twin needs both a twin definition and a resource index, since catalogTwin looks its entry
    // up through that index. When makeTwin gives 0, twinEntry is left alone.
    if (const auto twin = placement::twinDefinition(vm, heldId); twin && vm.library.index()) {
        twinId = placement::makeTwin(vm, heldId);
        if (twinId != 0) twinEntry = catalogTwin(entry, *vm.library.index(), twin->first, twin->second);
    }
    setStatus("holding " + entry.catalogName + " (" + fundsText(entry.price) + ")");
    return true;
}

// The page goes back to 0 because the new list may have fewer pages than the one just left.
void BuildMode::selectCategory(int newCategory, int newSubsort) {
    category = newCategory;
    subsort = newSubsort;
    page = 0;
    panelChanged = true;
}

}  // namespace qvt
