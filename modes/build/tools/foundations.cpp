// Foundations, decks and decks on columns: laid over a rectangle of ground tiles as level 1
// lifted a little above the ground, marked in the deck/foundation grid, skirted, priced by
// the markers they replace; deleted again for part of the price.
#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/markers.h"
#include "modes/rules/off_lot.h"
#include "modes/rules/placement.h"
#include "modes/rules/placement_rules.h"
#include "res/warn_once.h"
#include "vm/code_library.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Inclusive tile bounds. The defaults describe an empty rectangle, as xmax is less than xmin and a
// loop over it does not run.
struct Clamped {
    int32_t xmin = 0, ymin = 0, xmax = -1, ymax = -1;
};

// Accepts the two corners in any order. On a lot 10 wide, 12 and -3 become 0..9; a rectangle
// wholly off the lot comes out with max below min, so it holds no tiles.
Clamped clampRect(const Lot& lot, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Clamped r;
    r.xmin = std::max(std::min(x0, x1), 0);
    r.ymin = std::max(std::min(y0, y1), 0);
    r.xmax = static_cast<int32_t>(std::min<int64_t>(std::max(x0, x1), int64_t{lot.width} - 1));
    r.ymax = static_cast<int32_t>(std::min<int64_t>(std::max(y0, y1), int64_t{lot.height} - 1));
    return r;
}

// The wall's midpoint lies inside the tile rectangle by more than 0.01.
bool crossesInside(const LotWall& wall, int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
    // Walls along the rectangle's border do not count. For tiles 2..4 both ways, a wall from (3,2)
    // to (3,3) has its midpoint at (3,2.5) and is inside, while one from (2,2) to (2,3) lies on
    // the edge at x = 2 and is not.
    const double mx = (double{wall.x1} + wall.x2) / 2, my = (double{wall.y1} + wall.y2) / 2;
    return xmin + 0.01 < mx && mx < xmax + 1.0 - 0.01 && ymin + 0.01 < my && my < ymax + 1.0 - 0.01;
}

BuildEditResult failed(int32_t code, std::string message) {
    BuildEditResult r;
    r.errorCode = code;
    r.message = std::move(message);
    return r;
}

}  // namespace

// Works in three stages: tile checks that change nothing, checks that need level 1 and so run
// after the snapshot, then the edit itself. Each failure in the second stage must restore the
// snapshot before it returns, since the level may have been added by then.
BuildEditResult LotBuilder::buildFoundation(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int kind) {
    const std::string name = kind == Foundation ? "foundation" : "deck";
    const auto fail = [&](int32_t code, const std::string& reason) {
        return failed(code, "cannot lay a " + name + ": " + reason);
    };
    if (!(lot.firstLevel <= 0 && int64_t{lot.firstLevel} + lot.levelCount > 0) || lot.elevations.empty() ||
        !lot.holdsEveryCorner())
        return fail(26, "the lot has no ground");

    const Clamped r = clampRect(lot, x0, y0, x1, y1);
    // The tiles that are not a platform yet. Floors and the tile count go by this set, while
    // markers and levelling cover the whole rectangle.
    std::set<std::pair<int32_t, int32_t>> fresh;
    for (int32_t x = r.xmin; x <= r.xmax; ++x)
        for (int32_t y = r.ymin; y <= r.ymax; ++y) {
            // Asked before the platform test, so a locked tile refuses the whole drag even when it
            // already carries a foundation.
            if (!isEditable(x, y, 0)) return fail(69, "not editable at " + pointText(x, y));
            if (isFoundationTile(x, y)) continue;
            const uint16_t* quarters = lot.tileQuarters(0, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            for (int q = 0; q < 4; ++q) {
                if (quarters[q] == 0) continue;
                // Road and sidewalk floors answer with the same code as a locked tile, other
                // floors with 12.
                const auto found = lot.floorPatternNames.find(quarters[q]);
                const bool road = found != lot.floorPatternNames.end() && isRoadPattern(found->second);
                return fail(road ? 69 : 12, "a floor is in the way at " + pointText(x, y));
            }
            // A tile owns four corners, x..x+1 by y..y+1. Water blocks it when it stands strictly
            // above the ground at one of them.
            for (int32_t cx = x; cx <= x + 1; ++cx)
                for (int32_t cy = y; cy <= y + 1; ++cy)
                    if (lot.waterLevel(cx, cy) > lot.elevation(0, cx, cy)) return fail(30, "water at " + pointText(x, y));
            fresh.insert({x, y});
        }
    // Nothing has been changed yet, so this answer needs no restore, charge or undo step.
    if (fresh.empty()) {
        BuildEditResult done;
        done.ok = true;
        done.message = "the " + name + " is there already";
        return done;
    }

    // Taken before addTopLevel, so that a later restore, or an undo, also takes the new level off
    // again. A lot with firstLevel 0 and one level has the sum 1 and gets its level 1 here.
    LotArchitecture before = snapshot();
    if (int64_t{lot.firstLevel} + lot.levelCount <= 1) lot.addTopLevel();
    // The height is taken at the corner where the drag began. Corners reach one past the last
    // tile: a drag from x 7 to x 3 covers tiles 3..7 and starts from corner 8.
    const int32_t cx = x0 > x1 ? r.xmax + 1 : r.xmin, cy = y0 > y1 ? r.ymax + 1 : r.ymin;
    const float height = foundationHeight(cx, cy, false);
    if (const int code = checkAreaLevel(1, r.xmin, r.ymin, r.xmax, r.ymax, height); code != 0) {
        restore(before);
        return fail(code, "the ground cannot be levelled");
    }
    // Decks skip this check, so objects may stay on the ground below them. VM level 1 is the
    // ground storey, index 0 in the house model.
    if (kind == Foundation)
        for (const auto& [x, y] : fresh)
            for (const int16_t id : vm.objectsOnTile({x, y, 1})) {
                const vm::Object* object = vm.objectById(id);
                if (object && !placement::usesModelFootprint(vm, *object)) {
                    restore(before);
                    return fail(131, "something is in the way at " + pointText(x, y));
                }
            }
    // The minor wall kinds may stay inside the rectangle; other ground walls refuse the build.
    for (const LotWall& wall : lot.walls)
        if (wall.level1 == 0 && !isMinorWallKind(wall.type) && crossesInside(wall, r.xmin, r.ymin, r.xmax, r.ymax)) {
            restore(before);
            return fail(132, "a wall is in the way");
        }
    // Has to be read before setMarkers overwrites the markers that the price depends on.
    const int32_t cost = markerCost(0, r.xmin, r.ymin, r.xmax, r.ymax, kind);
    if (!vm.canAfford(cost)) {
        restore(before);
        return failed(0, "not enough money (" + formatPrice(cost) + ")");
    }

    setMarkers(0, r.xmin, r.ymin, r.xmax, r.ymax, kind);
    levelArea(1, r.xmin, r.ymin, r.xmax, r.ymax, height, false, true);
    const FoundationStyle style = foundationStyle(kind);
    const uint16_t floor = lot.floorPatternNames.idOf(style.floorPattern, 1);
    // Tiles that were a platform before are left out, so the floor covering someone put on them
    // survives an extension.
    for (const auto& [x, y] : fresh)
        for (int q = 0; q < 4; ++q) {
            lot.setFloorQuarter(1, x, y, q, floor);
            lot.setFloorQuarterTurn(1, x, y, q, 1);
        }
    rebuildSkirtWalls(kind, fresh, true);

    std::vector<HistoryObjectRecord> added;
    if (kind == ColumnDeck) {
        if (const auto column = vm.library.findObjdByGuid(kDeckColumnGuid)) {
            // A set, so coinciding corners count once: a deck of one tile gets one column, a strip
            // one tile wide gets two, and a larger one four.
            std::set<std::pair<int32_t, int32_t>> corners = {
                {r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmin, r.ymax}, {r.xmax, r.ymax}};
            for (const auto& [x, y] : corners) {
                // Declared outside the try so that the handler can tell whether an object was
                // created; 0 means there is nothing to lift.
                int16_t id = 0;
                try {
                    id = placement::createOffLot(vm, column->group, column->instance);
                    const vm::PlacementResult test = placement::testPlacement(vm, id, {x, y, 1}, 0, false, std::nullopt);
                    // The columns come with the deck's price.
                    if (test.ok && placement::placeAndCharge(vm, id, test, 0)) {
                        // Recorded with its final placement, which redo needs to put the column
                        // back after an undo has moved it off the lot.
                        added.push_back({id, 0, placement::currentPlacement(vm, id)});
                    } else {
                        // A column that does not fit is dropped and the deck is built without it.
                        placement::liftObject(vm, id);
                    }
                } catch (const std::exception& e) {
                    reportOnce("deck columns", std::to_string(kDeckColumnGuid), e.what());
                    if (id != 0 && vm.objectById(id)) placement::liftObject(vm, id);
                }
            }
        }
    }

    vm.adjustFunds(-cost);
    // Must precede commitEdit, which snapshots the lot as the state after the edit; the recomputed
    // rooms have to be in it.
    applyPending();
    const size_t columns = added.size();
    commitEdit(std::move(before), cost, {}, std::move(added));
    BuildEditResult done;
    done.ok = true;
    done.cost = cost;
    done.count = static_cast<int32_t>(fresh.size());
    done.message = std::to_string(fresh.size()) + " " + name + " tiles for " + formatPrice(cost);
    if (kind == ColumnDeck) done.message += " (" + std::to_string(columns) + " columns)";
    return done;
}

// All refusals come before the snapshot, so a failed call leaves the lot as it was. Only platform
// tiles are deleted; other tiles in the rectangle are passed over, though a wall above them still
// refuses the call.
BuildEditResult LotBuilder::deleteFoundation(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (lot.firstLevel > 1 || int64_t{lot.firstLevel} + lot.levelCount <= 1) return failed(0, "no foundation there");
    const Clamped r = clampRect(lot, x0, y0, x1, y1);
    std::vector<std::pair<int32_t, int32_t>> tiles;
    for (int32_t x = r.xmin; x <= r.xmax; ++x)
        for (int32_t y = r.ymin; y <= r.ymax; ++y) {
            if (!isFoundationTile(x, y)) continue;
            // VM level 2 is house index 1, the floor on top of the platform. Objects on VM level
            // 1, such as the deck columns, do not block.
            for (const int16_t id : vm.objectsOnTile({x, y, 2}))
                if (vm.objectById(id))
                    return failed(12, "cannot delete the foundation: something stands on " + pointText(x, y));
            tiles.emplace_back(x, y);
        }
    // Unlike the check when building, this one counts the minor wall kinds too.
    for (const LotWall& wall : lot.walls)
        if (wall.level1 == 1 && crossesInside(wall, r.xmin, r.ymin, r.xmax, r.ymax))
            return failed(12, "cannot delete the foundation: a wall stands on it");
    if (tiles.empty()) {
        BuildEditResult none;
        none.ok = true;
        none.message = "no foundation there";
        return none;
    }

    LotArchitecture before = snapshot();
    ensureMarkers();
    int64_t refund = 0;
    std::vector<HistoryObjectRecord> removed;
    for (const auto& [x, y] : tiles) {
        // Each marked quarter adds 80 percent of its price, cut to a whole number before summing:
        // at a price of 12 a quarter gives 9, and the tile 36. The markers must be read before
        // NoMarker replaces them below.
        for (int q = 0; q < 4; ++q)
            if (const int32_t marker = lot.deckMarker(0, x, y, q); marker != -1)
                refund += static_cast<int64_t>(markerPrice(marker) * 0.8);
        for (const int16_t id : vm.objectsOnTile({x, y, 1})) {
            const vm::Object* object = vm.objectById(id);
            if (!object || object->guid() != kDeckColumnGuid) continue;
            // An object listed on several tiles is recorded once, so undo does not place it twice.
            if (std::any_of(removed.begin(), removed.end(), [&](const HistoryObjectRecord& h) { return h.id == id; }))
                continue;
            // The placement is read before the move, as undo needs the old position. The column is
            // moved off rather than deleted, which keeps its id valid for the history.
            removed.push_back({id, 0, placement::currentPlacement(vm, id)});
            placement::moveOffLot(vm, id);
        }
        for (int q = 0; q < 4; ++q) lot.setFloorQuarter(1, x, y, q, 0);
        setMarkers(0, x, y, x, y, NoMarker);
    }
    // Runs after the loop so that the skirts are worked out from the cleared markers.
    rebuildSkirtWalls(Foundation, {tiles.begin(), tiles.end()}, false);
    levelArea(1, r.xmin, r.ymin, r.xmax, r.ymax, 0.0f, false, false);

    // A quarter of the sum is paid, so about a fifth of the marker price in the end. Flooring a
    // negative number rounds in the household's favour: a refund of 150 gives -37.5, then -38, and
    // 38 is paid out.
    const auto cost = static_cast<int32_t>(std::floor(-static_cast<double>(refund) * 0.25));
    vm.adjustFunds(-cost);
    applyPending();
    commitEdit(std::move(before), cost, std::move(removed), {});
    BuildEditResult done;
    done.ok = true;
    done.cost = cost;
    done.count = static_cast<int32_t>(tiles.size());
    done.message = std::to_string(tiles.size()) + " foundation tiles deleted for " + formatPrice(-cost);
    return done;
}

}  // namespace qvt
