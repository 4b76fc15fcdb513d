// The switches of a headless neighborhood run, applied once in a fixed order as the
// interactive operations would do them, each printing what it did so that a test reads
// the outcome from standard output.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "modes/hood/hood_mode.h"
#include "modes/hood_world/site_rules.h"
#include "scene/matrix.h"

namespace qvt {
namespace {

// Gives one piece more than there are separators, empty ones included: "7,,2" yields "7", "" and
// "2", and an empty text yields one empty piece. The number conversion later throws on an empty
// piece.
std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return pieces;
        start = end + 1;
    }
}

// Two numbers separated by the first comma.
std::pair<std::string, std::string> pairOf(const std::string& text) {
    // Without a comma the second part is empty, and converting it throws.
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return {text, ""};
    return {text.substr(0, comma), text.substr(comma + 1)};
}

// From a world point to a point in the view, the reverse of rayAt. Clip space runs from -1 to 1
// with y upward, the view from 0 at the top: in a view 800 wide, x / w = 0 lands at 400, and y / w
// = 1 lands at 0.
std::optional<std::array<float, 2>> project(const LotCamera& camera, const simd_float3& p, float width, float height) {
    const simd_float4x4 vp = m4::multiply(camera.projection(width / height), camera.viewMatrix());
    const simd_float4 c = m4::apply(vp, {p.x, p.y, p.z, 1});
    if (c.w == 0) return std::nullopt;
    return std::array<float, 2>{(c.x / c.w + 1) * 0.5f * width, (1 - c.y / c.w) * 0.5f * height};
}

}  // namespace

// The first match wins, and the program's own name at index 0 is passed over. A switch standing
// last has no value and counts as absent, which also holds for those used as plain flags, such as
// --hood-story: some argument has to follow them.
std::optional<std::string> HoodMode::switchValue(const std::string& name) const {
    for (size_t i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == name) return arguments[i + 1];
    return std::nullopt;
}

// Null means only that the switch was not given; an id that names no lot throws. The range is
// tested before the cast, as 4294967296 would otherwise turn into lot 0.
const HoodLot* HoodMode::lotArgument(const std::string& name) const {
    const auto value = switchValue(name);
    if (!value) return nullptr;
    const unsigned long id = std::stoul(*value);
    const HoodLot* lot = id <= 0xFFFFFFFFul ? view->lotById(static_cast<uint32_t>(id)) : nullptr;
    if (!lot) throw std::runtime_error(name + ": no lot " + *value);
    return lot;
}

void HoodMode::setLotFacingFromDrag(float dx, float dy) {
    if (!preview.valid) return;
    // A scripted preview comes from a typed corner and not from the pointer, so the corner is
    // recorded here. Without it setLotFacing would not compute the preview again.
    previewCorner = preview.corner;
    hasPreviewCorner = true;
    const float cx = static_cast<float>(preview.rect[0] + preview.rect[2]) * 10 * 0.5f;
    const float cy = static_cast<float>(preview.rect[1] + preview.rect[3]) * 10 * 0.5f;
    // The drag is measured from the middle of the rect in world units, 10 to a tile. A drag that
    // gives no facing leaves the lot as it is.
    if (const auto f = hood::facingFromDrag(cx, cy, cx + dx, cy + dy)) setLotFacing(*f);
}

// Later steps build on earlier ones: the decoration category comes before the pick, the tool and
// the turn before the placement that reads them, and the camera is moved before a point is
// projected through it. The height must not be zero, since project divides by it.
void HoodMode::applyScriptSwitches(LotCamera& camera, float width, float height) {
    ui->viewWidth = static_cast<int32_t>(width);
    ui->viewHeight = static_cast<int32_t>(height);
    ui->dirty = true;
    HoodBins& bins = *ui->bins;

    if (const auto panel = switchValue("--hood-panel"))
        bins.togglePanel(*panel == "lots" ? 2 : *panel == "options" ? 3 : *panel == "decorations" ? 4 : 1);
    if (const auto page = switchValue("--hood-options-window")) {
        const int number = std::stoi(*page);
        // togglePanel on an open menu would close it, so it is called only when another panel, or
        // none, is open.
        if (bins.openPanel() != HoodBins::optionsMenu) bins.togglePanel(HoodBins::optionsMenu);
        ui->layout(static_cast<int32_t>(width), static_cast<int32_t>(height));
        ui->options->togglePage(number);
        ui->dirty = true;
    }
    if (const auto sort = switchValue("--hood-decor-sort")) bins.setDecorationCategory(*sort);
    if (const auto pick = switchValue("--hood-decor-pick")) bins.selectDecoration(static_cast<uint32_t>(std::stoul(*pick)));
    if (const auto place = switchValue("--hood-decor-place")) {
        // The value is GUID, cell x, cell y and an optional angle: "123,4,5,90" places product 123
        // at (45, 55), turned to 90. With fewer than three numbers, or an unknown GUID, nothing is
        // placed.
        const std::vector<std::string> pieces = splitAt(*place, ',');
        std::vector<float> numbers;
        for (const std::string& piece : pieces) numbers.push_back(std::stof(piece));
        // The GUID as the unsigned decimal it is: a float keeps only 24 of its bits.
        const unsigned long guid = numbers.size() >= 3 ? std::stoul(pieces[0]) : 0;
        const hood::DecorProduct* product =
            numbers.size() >= 3 && guid <= 0xFFFFFFFFul ? decorationById(static_cast<uint32_t>(guid)) : nullptr;
        if (product) {
            const hood::DecorProduct copy = *product;
            const float x = numbers[1] * 10 + 5, y = numbers[2] * 10 + 5;
            const float z = view->unflattenedTerrain.heightAt(x, y);
            // The camera jumps there before the projection, so that the point, where a refusal
            // shows its tooltip, is computed from the final camera.
            camera.setTarget({x, y, z, 0});
            camera.jumpToGoal();
            const auto point = project(camera, {x, y, z}, width, height);
            placeDecoration(copy, x, y, numbers.size() >= 4 ? numbers[3] : 0, true, point);
        }
    }
    if (switchValue("--hood-story")) ui->showStory(true, false);
    if (auto story = switchValue("--hood-story-text")) {
        ui->showStory(true, true);
        bool save = false;
        // The ending is five characters long and at least one must stand before it: "a,save" types
        // "a" and saves, while ",save" alone is typed as text.
        if (story->size() >= 6 && story->compare(story->size() - 5, 5, ",save") == 0) {
            story->resize(story->size() - 5);
            save = true;
        }
        for (size_t i = 0; i < story->size(); ++i) {
            // A backslash followed by n is sent as one key 36, and the extra step skips the n.
            // Other characters go in one at a time, as if typed.
            if ((*story)[i] == '\\' && i + 1 < story->size() && (*story)[i + 1] == 'n') {
                ui->storyKey(36, "");
                ++i;
            } else {
                ui->storyKey(0, std::string(1, (*story)[i]));
            }
        }
        if (save) ui->showStory(false, false);
    }
    if (bins.openPanel() == HoodBins::decorations) ui->prefetchDecorations();
    if (const auto family = switchValue("--hood-family")) bins.selectFamily(static_cast<uint32_t>(std::stoul(*family)));
    if (const auto name = switchValue("--hood-tool")) {
        bins.clearTool();
        // A name other than these three arms the move-out tool.
        bins.setTool(*name == "bulldoze" ? HoodBins::bulldoze : *name == "move" ? HoodBins::moveLot
                     : *name == "tobin"  ? HoodBins::lotToBin
                                         : HoodBins::moveOut);
    }
    if (const auto place = switchValue("--hood-place")) {
        const size_t colon = place->find(':');
        // The form is kind:number, and without a colon the number is 0. The number is a lot size
        // for "empty", a place in the bin for "bin" and a lot id for "move".
        const std::string kind = place->substr(0, colon);
        const int n = colon == std::string::npos ? 0 : std::stoi(place->substr(colon + 1));
        if (kind == "empty") {
            bins.togglePanel(HoodBins::lotsAndHouses);
            bins.setLotsTab(1);
            bins.selectLotSize(n);
        } else if (kind == "bin") {
            bins.togglePanel(HoodBins::lotsAndHouses);
            bins.setLotsTab(0);
            bins.selectBinLot(n);
        } else if (kind == "move") {
            bins.togglePanel(HoodBins::lotsAndHouses);
            bins.setTool(HoodBins::moveLot);
            movingLot = static_cast<uint32_t>(n);
        }
    }
    // The mask keeps the facing within 0 to 3: 5 becomes 1 and -1 becomes 3, so this switch cannot
    // ask for the automatic choice.
    if (const auto turn = switchValue("--hood-turn")) facing = std::stoi(*turn) & 3;
    // Both switches preview; only the click one goes on to place. When both are given, the plain
    // preview runs first.
    for (const char* name : {"--hood-place-at", "--hood-place-click"}) {
        const auto value = switchValue(name);
        if (!value) continue;
        const auto [xs, ys] = pairOf(*value);
        const int32_t x = std::stoi(xs), y = std::stoi(ys);
        // The numbers are the lot's corner itself, not a cell to centre it on as with the pointer.
        preview = previewPlacement(x, y);
        // Reads the preview when called, so the second call prints the state after the drag.
        const auto line = [&](const char* format) {
            std::printf(format, preview.ok ? "ok" : preview.reason.c_str(), preview.rect[0], preview.rect[1], preview.rect[2],
                        preview.rect[3], preview.facing);
            std::fflush(stdout);
        };
        std::printf("quolvet: lot placement at (%d, %d): ", x, y);
        line("%s, rect (%d, %d)-(%d, %d), turn %d\n");
        if (const auto drag = switchValue("--hood-drag")) {
            const auto [dxs, dys] = pairOf(*drag);
            setLotFacingFromDrag(std::stof(dxs), std::stof(dys));
            std::printf("quolvet: after the drag: ");
            line("%s, rect (%d, %d)-(%d, %d), turn %d\n");
        }
        showPreview();
        // Times 5 is the halving and the 10 units of a tile in one: a rect from 4 to 7 gives 55.
        camera.setTarget({static_cast<float>(preview.rect[0] + preview.rect[2]) * 5,
                          static_cast<float>(preview.rect[1] + preview.rect[3]) * 5, preview.height, 0});
        camera.jumpToGoal();
        if (std::string(name) != "--hood-place-click") continue;
        commitPlacement(preview);
        const auto lotName = switchValue("--hood-lot-name");
        // The name field is active here only if the commit opened the dialog. A bin lot or a moved
        // lot has been placed by then, and the name is not used.
        if (lotName && bins.lotNameFieldActive()) {
            bins.setLotName(*lotName);
            ui->dirty = true;
            const HoodBins::Result result = bins.textInput(36, "");
            if (result.code == 7) {
                // Either the switch or the dialog's own choice makes the lot a community lot. A
                // missing switch compares unequal and leaves it to the dialog.
                const bool community = switchValue("--hood-lot-zone") == std::optional<std::string>("community") ||
                                       bins.acceptedCommunity();
                placeLot(pendingLot, bins.acceptedLotName(), community);
            }
        }
    }
    if (const auto click = switchValue("--hood-lot-click")) {
        // Not null here, as the switch is known to be present and an unknown lot throws.
        const HoodLot* lot = lotArgument("--hood-lot-click");
        (void)click;
        const simd_float4 centre = view->lotCentre(*lot);
        camera.setTarget(centre);
        camera.jumpToGoal();
        const HoodLot copy = *lot;
        selectLot(copy);
    }
    // Both ids are looked up before the camera moves, so a wrong one throws first. If both lots
    // are given, the camera goes to the selected one.
    const HoodLot* hovered = lotArgument("--hood-hover");
    const HoodLot* selected = lotArgument("--hood-select");
    if (hovered || selected) {
        camera.setTarget(view->lotCentre(selected ? *selected : *hovered));
        camera.jumpToGoal();
    }
    if (hovered) {
        // The middle of the lot's ground, where a pointer finds the lot: the ray to the top
        // of its bounds may pass over a roof's ridge and meet the ground beyond the lot.
        const simd_float4 c = view->lotCentre(*hovered);
        if (const auto point = project(camera, {c.x, c.y, hovered->groundHeight}, width, height)) {
            // The hover gets whatever lotAt finds under the projected point, which tests the
            // picking itself; the highlight is set to the named lot directly.
            ui->setHover(lotAt(camera, (*point)[0], (*point)[1], width, height), (*point)[0], (*point)[1]);
            view->setHighlight(hovered);
        }
    }
    if (selected) {
        ui->showLot(selected);
        // The info, package and friends switches take effect only together with --hood-select, as
        // they act on the lot it shows.
        if (const auto info = switchValue("--hood-info")) {
            ui->lotInfo = true;
            ui->memberIndex = static_cast<uint64_t>(std::stoull(*info));
            ui->dirty = true;
        }
        if (switchValue("--hood-package")) {
            ui->packagePanelOpen = true;
            ui->dirty = true;
        }
        if (switchValue("--hood-friends")) {
            const HoodLot copy = *selected;
            showFriends(copy);
        }
    }
}

}  // namespace qvt
