// Lot and decoration placement: the preview under the pointer while a placing tool is
// armed, its facing chosen automatically, by keys or by a drag, and the placement handed
// to the neighborhood's edits, which check the site again and rewrite the package.
// Decorations can be taken up and copied, and their edits undone and redone; lot edits
// have no undo.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "modes/hood/hood_mode.h"
#include "modes/hood_world/decoration_edits.h"
#include "modes/hood_world/lot_bin.h"
#include "modes/hood_world/lot_edits.h"
#include "modes/hood_world/site_rules.h"

namespace qvt {
namespace {

// The order is lower x, lower y, upper x, upper y. The placement code counts on it: rect[0] +
// rect[2] is twice the middle in x, and rect[1] + rect[3] twice the middle in y.
std::array<int32_t, 4> toArray(const hood::TileRect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

// Nothing is flushed here. The callers print their own result line first or flush right after.
void printNotes(const hood::EditResult& result) {
    for (const std::string& note : result.notes) std::printf("quolvet: %s\n", note.c_str());
}

}  // namespace

std::filesystem::path HoodMode::neighborhoodFolder() const { return view->neighborhood.packagePath.parent_path(); }

// Works out what the armed tool would do with the lot's corner at this tile and changes nothing.
// With no lot behind the tool, valid stays false, and showPreview then shows no rect.
LotPlacement HoodMode::previewPlacement(int32_t x, int32_t y) const {
    LotPlacement out;
    out.corner = {x, y};
    // valid means there is something to show, ok that the site takes it, so a refused site is
    // stored as valid with its reason. The height lookup needs world units, 10 to a tile: a rect
    // from x 4 to 7 has its middle at 5.5, thus 55.
    const auto store = [&](const hood::SiteCheck& check, const std::array<int32_t, 4>& rect, int32_t f) {
        out.valid = true;
        out.ok = check.fits;
        out.reason = check.reason;
        out.rect = rect;
        out.facing = f;
        // Where the site is refused the ground is the terrain as it was before the lots.
        out.height = check.fits ? check.frontHeight
                                : view->unflattenedTerrain.heightAt((rect[0] + rect[2]) * 0.5f * 10, (rect[1] + rect[3]) * 0.5f * 10);
    };
    const HoodBins& bins = *ui->bins;
    const HoodBins::Tool t = bins.tool();
    if (t == HoodBins::placeEmptyLot && bins.chosenLotSize() >= 0) {
        const hood::LotSize size = hood::emptyLotSize(bins.chosenLotSize());
        // A negative facing means automatic: the four turns are tried in order and the first that
        // fits wins. Turn 0 is stored even when refused, so that a site refusing all four still
        // has a rect and a reason. If 0 and 1 are refused and 2 fits, the result of 0 is
        // overwritten by that of 2.
        if (facing < 0) {
            for (int i = 0; i < 4; ++i) {
                const hood::SiteCheck check = hood::checkNewLotSite(view->context, size, x, y, i);
                if (i == 0 || check.fits) store(check, toArray(hood::lotRectWithRoad(size, x, y, i)), i);
                if (check.fits) break;
            }
        } else {
            store(hood::checkNewLotSite(view->context, size, x, y, facing), toArray(hood::lotRectWithRoad(size, x, y, facing)),
                  facing);
        }
        return out;
    }
    const hood::LotInfo* lot = nullptr;
    uint32_t id = 0;
    if (t == HoodBins::placeBinLot && bins.selectedBinLot() >= 0 &&
        static_cast<size_t>(bins.selectedBinLot()) < bins.binLots().size()) {
        lot = &bins.binLots()[static_cast<size_t>(bins.selectedBinLot())].info;
    } else if (t == HoodBins::moveLot && movingLot != 0) {
        // The record is looked up anew by its id, and a lot that is gone leaves the placement
        // invalid. id is set only for a lot already in the neighborhood; for one from the bin it
        // stays 0, which the checks below are given too.
        if (const hood::Lot* record = view->neighborhood.lot(movingLot)) {
            lot = &record->info;
            id = movingLot;
        }
    }
    if (!lot) return out;
    // A negative corner (only a scripted step gives one) is shown where the edit puts it.
    const int32_t cx = std::max(x, 0), cy = std::max(y, 0);
    // The footprint is taken from a copy with the tried corner and facing, so the bin's or
    // neighborhood's own record keeps its place.
    const auto at = [&](int32_t px, int32_t py, int f) {
        hood::LotInfo copy = *lot;
        copy.x = static_cast<uint32_t>(px);
        copy.y = static_cast<uint32_t>(py);
        copy.facing = static_cast<uint8_t>(f);
        return toArray(hood::footprint(copy));
    };
    if (facing < 0) {
        // For a lot being moved its present facing goes along with the search, for a bin lot -1.
        // When no facing is found, the lot's own one is checked again, just to have a rect and a
        // reason to show.
        const hood::FacingChoice choice =
            hood::findLotFacing(view->context, *lot, cx, cy, id, id != 0 ? static_cast<int>(lot->facing) : -1);
        if (choice.found) store(choice.check, at(cx, cy, choice.facing), choice.facing);
        else store(hood::checkLotMove(view->context, *lot, id, cx, cy, lot->facing), at(cx, cy, lot->facing), lot->facing);
    } else {
        store(hood::checkLotMove(view->context, *lot, id, cx, cy, facing), at(cx, cy, facing), facing);
    }
    return out;
}

void HoodMode::showPreview() {
    if (preview.valid) view->showLotPlacement(preview.rect, preview.ok, preview.height);
    else view->showLotPlacement(std::nullopt, false, 0);
}

void HoodMode::updateLotPreview(const LotCamera& camera, float x, float y, float width, float height) {
    updatePreviews(rayAt(camera, x, y, width, height));
}

// The preview is emptied first, so that a ray meeting no cell, or a tool without a lot, clears
// what was shown. The last corner is kept in that case, and turnPlacement can still turn the lot
// there.
void HoodMode::updatePreviews(const std::optional<PointerRay>& ray) {
    preview = LotPlacement{};
    updateDecorationPreview(ray);
    const HoodBins& bins = *ui->bins;
    const HoodBins::Tool t = bins.tool();
    // The move tool counts only once a lot has been picked, since before that there is nothing to
    // preview.
    const bool lotTool = t == HoodBins::placeEmptyLot || t == HoodBins::placeBinLot || (t == HoodBins::moveLot && movingLot != 0);
    if (lotTool) {
        if (const auto cell = cellOnRay(ray)) {
            // The size serves only to centre the lot under the pointer. The 3 by 3 default remains
            // when no bin lot is selected or the moved lot has no record, and previewPlacement
            // then returns an invalid placement anyway.
            int32_t w = 3, d = 3;
            if (t == HoodBins::placeEmptyLot) {
                const hood::LotSize size = hood::emptyLotSize(bins.chosenLotSize());
                w = size.width, d = size.depth;
            } else if (t == HoodBins::placeBinLot) {
                if (bins.selectedBinLot() >= 0 && static_cast<size_t>(bins.selectedBinLot()) < bins.binLots().size()) {
                    const hood::LotInfo& info = bins.binLots()[static_cast<size_t>(bins.selectedBinLot())].info;
                    w = static_cast<int32_t>(info.width), d = static_cast<int32_t>(info.depth);
                }
            } else if (const hood::Lot* record = view->neighborhood.lot(movingLot)) {
                // The footprint gives the sides as the lot lies now, with its present facing
                // already counted in.
                const hood::TileRect r = hood::footprint(record->info);
                w = r.x1 - r.x0, d = r.y1 - r.y0;
            }
            // Halves are rounded down. Over cell 10, a lot 3 wide starts at 9 and covers 9 to 11;
            // one 4 wide starts at 8 and covers 8 to 11.
            previewCorner = {(*cell)[0] - w / 2, (*cell)[1] - d / 2};
            hasPreviewCorner = true;
            preview = previewPlacement(previewCorner[0], previewCorner[1]);
        }
    }
    showPreview();
}

// A drag may report the same facing again and again; the early return spares the site check and
// the printed line. Once set, the facing stays in force over the automatic choice until placeLot
// succeeds and puts -1 back. The corner is kept, so the lot turns where it is.
void HoodMode::setLotFacing(int32_t f) {
    if (f == facing) return;
    facing = f;
    std::printf("quolvet: lot turned to %d by the drag\n", f);
    std::fflush(stdout);
    if (hasPreviewCorner) preview = previewPlacement(previewCorner[0], previewCorner[1]);
    showPreview();
}

void HoodMode::turnPlacement(int direction) {
    if (!isPlacing()) return;
    if (tool() == HoodBins::placeDecoration) {
        // A backward turn adds 270 instead of taking 90 away, because fmod keeps the sign of its
        // first operand: from 0 the result is 270, not -90. The new angle is read at the next
        // decoration preview or placement.
        decorAngle = std::fmod(decorAngle + (direction >= 1 ? 90.0f : 270.0f), 360.0f);
        std::printf("quolvet: decoration turned to %.0f\n", static_cast<double>(decorAngle));
        std::fflush(stdout);
        return;
    }
    // From the automatic choice the turn goes on from the facing on show. If the preview chose 2,
    // a forward turn gives 3. Backward adds 3 and masks, so 0 becomes 3 without passing through a
    // negative value, which would mean automatic.
    const int32_t base = facing >= 0 ? facing : preview.valid ? preview.facing : 0;
    facing = (base + (direction >= 1 ? 1 : 3)) & 3;
    std::printf("quolvet: lot turned to %d\n", facing);
    std::fflush(stdout);
    if (hasPreviewCorner) preview = previewPlacement(previewCorner[0], previewCorner[1]);
    showPreview();
}

// An empty lot needs a name first, so its placement is parked in pendingLot and true means only
// that the dialog was opened. placeLot follows once the name is accepted. The other tools place at
// once.
bool HoodMode::commitPlacement(const LotPlacement& p) {
    if (!p.valid || !p.ok) return false;
    if (tool() == HoodBins::placeEmptyLot) {
        pendingLot = p;
        ui->bins->openLotNameDialog();
        ui->dirty = true;
        return true;
    }
    return placeLot(p, "", false);
}

// Reads the tool and the selection from the bins again, so the tool must still be armed when the
// name dialog has been answered. The name and the community flag matter only for an empty lot.
bool HoodMode::placeLot(const LotPlacement& p, const std::string& name, bool community) {
    if (!p.valid || !p.ok) return false;
    const HoodBins& bins = *ui->bins;
    const std::filesystem::path folder = neighborhoodFolder();
    hood::EditResult result;
    switch (bins.tool()) {
        case HoodBins::placeEmptyLot:
            result = hood::placeEmptyLot(folder, view->context, hood::emptyLotSize(bins.chosenLotSize()), p.corner[0],
                                         p.corner[1], p.facing, gameRoot, name, community ? 1 : 0,
                                         gameRoot / "DVData/Res/LotTemplates");
            break;
        case HoodBins::placeBinLot:
            if (bins.selectedBinLot() < 0 || static_cast<size_t>(bins.selectedBinLot()) >= bins.binLots().size())
                return false;
            result = hood::placeLotFromBin(folder, view->context, bins.binLots()[static_cast<size_t>(bins.selectedBinLot())],
                                           p.corner[0], p.corner[1], p.facing, gameRoot);
            break;
        case HoodBins::moveLot:
            if (movingLot == 0) return false;
            result = hood::moveLot(folder, view->context, movingLot, p.corner[0], p.corner[1], p.facing, gameRoot);
            break;
        default:
            return false;
    }
    printNotes(result);
    // A refused edit leaves the tool, the picked lot and the facing as they were, so that another
    // site can be tried.
    if (!result.ok) {
        std::printf("quolvet: %s\n", result.message.c_str());
        std::fflush(stdout);
        return false;
    }
    std::fflush(stdout);
    // Reached only on success. The picked lot and the facing are reset so that the next placement
    // starts with none and with the automatic choice.
    movingLot = 0;
    facing = -1;
    ui->bins->clearTool();
    lotsChanged();
    return true;
}

// The pointer leads into the bins' catalog, and is null for a GUID the catalog lacks. Code that
// goes on to edit takes a copy of the product first.
const hood::DecorProduct* HoodMode::decorationById(uint32_t guid) const {
    for (const hood::DecorProduct& product : ui->bins->decorationCatalog())
        if (product.guid == guid) return &product;
    return nullptr;
}

void HoodMode::updateDecorationPreview(const LotCamera& camera, float x, float y, float width, float height) {
    updateDecorationPreview(rayAt(camera, x, y, width, height));
}

void HoodMode::updateDecorationPreview(const std::optional<PointerRay>& ray) {
    hasDecorPreview = false;
    const hood::DecorProduct* product =
        tool() == HoodBins::placeDecoration ? decorationById(ui->bins->selectedDecoration()) : nullptr;
    if (product) {
        if (const auto cell = cellOnRay(ray)) {
            // Decorations snap to the middle of a cell: cell 7 gives 7 * 10 + 5 = 75.
            decorPreview = {static_cast<float>((*cell)[0] * 10 + 5), static_cast<float>((*cell)[1] * 10 + 5)};
            hasDecorPreview = true;
        }
    }
    if (product && hasDecorPreview) view->showDecorationPreview(product, decorPreview[0], decorPreview[1], decorAngle);
    else view->showDecorationPreview(nullptr, 0, 0, 0);
}

// The result tells whether a decoration tool took the click, not whether anything changed: a click
// that misses the ground or finds no decoration returns true as well.
bool HoodMode::decorationClick(const LotCamera& camera, float x, float y, float width, float height) {
    const HoodBins::Tool t = tool();
    if (t != HoodBins::placeDecoration && t != HoodBins::takeDecoration && t != HoodBins::copyDecoration) return false;
    // Written as a negated comparison so that a NaN size is turned away too.
    if (!(width > 0) || !(height > 0)) return true;
    if (t == HoodBins::placeDecoration) {
        // The preview is brought up to this click's own point first, since the placement below
        // uses decorPreview and not the pointer.
        updateDecorationPreview(camera, x, y, width, height);
        if (const hood::DecorProduct* product = decorationById(ui->bins->selectedDecoration()); product && hasDecorPreview) {
            const hood::DecorProduct copy = *product;
            placeDecoration(copy, decorPreview[0], decorPreview[1], decorAngle, true, std::array<float, 2>{x, y});
        }
        return true;
    }
    const auto ground = groundPointAt(camera, x, y, width, height);
    if (!ground) return true;
    const auto pick = view->pickDecoration(ground->x, ground->y);
    if (!pick) return true;
    // Flora and props are separate lists and the index counts within one of them, so the flora
    // flag has to go with the index into each removal.
    const std::vector<hood::Decoration>& list = pick->flora ? view->occupants.flora : view->occupants.props;
    if (pick->index >= list.size()) return true;
    // Copied, because the rotation is needed below, after the view has dropped this entry from its
    // list.
    const hood::Decoration record = list[pick->index];
    const hood::DecorProduct* found = decorationById(record.guid);
    // Without a catalog product there is nothing to hold for placing and nothing an undo could put
    // back, so such a decoration stays where it is.
    if (!found) return true;
    const hood::DecorProduct product = *found;
    if (t == HoodBins::takeDecoration) {
        const hood::EditResult result =
            hood::removeDecoration(neighborhoodFolder(), {}, pick->flora, static_cast<uint32_t>(pick->index), gameRoot,
                                   &record);
        printNotes(result);
        std::fflush(stdout);
        // The package is changed first. If that is refused, the view, the undo stack and the held
        // decoration stay as they were.
        if (!result.ok) return true;
        undo.push_back({false, product, record.placement, record.rotation});
        // A new edit ends the line of undone ones, so they can no longer be redone.
        redo.clear();
        view->removeDecoration(pick->flora, pick->index);
    }
    // Held for placing: taken up or copied.
    ui->bins->setDecorationCategory(product.sort);
    ui->bins->selectDecoration(product.guid);
    decorAngle = record.rotation;
    ui->prefetchDecorations();
    ui->dirty = true;
    return true;
}

bool HoodMode::placeDecoration(const hood::DecorProduct& product, float x, float y, float angle, bool record,
                               std::optional<std::array<float, 2>> point) {
    // The placement is computed once and then used for the package, the view and the undo entry
    // alike. undoOrRedo later finds the decoration by comparing these coordinates exactly.
    const hood::DecorPlacement placement = view->decorationPlacement(product, x, y, angle);
    const hood::EditResult result = hood::placeDecoration(neighborhoodFolder(), view->context, product, placement, angle, gameRoot);
    printNotes(result);
    if (result.ok) {
        std::fflush(stdout);
        view->addDecoration(product, placement, angle);
        if (record) {
            undo.push_back({true, product, placement, angle});
            redo.clear();
        }
        return true;
    }
    // Reasons 1 to 4 have a tooltip, shown only if the caller gave a point in the view. Other
    // refusals appear only in the printed line.
    if (result.reason >= 1 && result.reason <= 4 && point) ui->showPlacementTooltip(result.reason, (*point)[0], (*point)[1]);
    const std::string& tip = ui->messageText();
    std::printf("quolvet: decoration not placed: %s%s%s\n", result.message.c_str(), tip.empty() ? "" : " - tooltip: ",
                tip.c_str());
    std::fflush(stdout);
    return false;
}

void HoodMode::undoOrRedo(bool redoing) {
    std::vector<DecorEdit>& source = redoing ? redo : undo;
    std::vector<DecorEdit>& other = redoing ? undo : redo;
    if (source.empty()) return;
    // The entry is taken off its stack before the edit is tried and reaches the other one only on
    // success; after a failure it is on neither.
    const DecorEdit e = source.back();
    source.pop_back();
    // Undo reverses the edit, redo repeats it. For a decoration that was taken away (placed is
    // false), undo places it again and redo removes it.
    const bool removing = redoing ? !e.placed : e.placed;
    bool done = false;
    if (removing) {
        const bool flora = e.product.sort == "flora";
        const std::vector<hood::Decoration>& list = flora ? view->occupants.flora : view->occupants.props;
        // Goes from the end, so that of several equal decorations the one last in the list is
        // tried first. The test before the decrement also copes with an empty list, as size_t
        // cannot go below 0.
        for (size_t i = list.size(); i-- > 0;) {
            const hood::Decoration& d = list[i];
            if (d.guid != e.product.guid || d.placement.x != e.placement.x || d.placement.y != e.placement.y ||
                d.placement.z != e.placement.z)
                continue;
            const hood::EditResult result =
                hood::removeDecoration(neighborhoodFolder(), {}, flora, static_cast<uint32_t>(i), gameRoot, &d);
            printNotes(result);
            if (result.ok) {
                view->removeDecoration(flora, i);
                done = true;
                // The removal has changed the list, so the loop must not go on with it, nor d be
                // used again. After a refusal the search continues with the next match.
                break;
            }
        }
    } else {
        const hood::EditResult result =
            hood::placeDecoration(neighborhoodFolder(), view->context, e.product, e.placement, e.angle, gameRoot);
        printNotes(result);
        if (result.ok) {
            view->addDecoration(e.product, e.placement, e.angle);
            done = true;
        }
    }
    std::printf("quolvet: decoration %s %s\n", redoing ? "redo" : "undo", done ? "done" : "failed");
    std::fflush(stdout);
    if (done) other.push_back(e);
}

}  // namespace qvt
