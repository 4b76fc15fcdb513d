// The straight-stairs tool: a flight of modular stair pieces placed from the stair plan,
// the ground reshaped and the floors opened over it, charged per step, one history step.
#include <algorithm>
#include <cmath>
#include <exception>

#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/stair_flights.h"
#include "modes/build/tools/stair_plan.h"
#include "modes/rules/lot_value.h"
#include "modes/rules/off_lot.h"
#include "modes/rules/placement.h"
#include "res/warn_once.h"
#include "vm/code_library.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {

// Turns a stair plan into placed objects. placeStairs asks planStairs for the geometry and checks
// the funds first, so those refusals leave the lot untouched. It then takes a snapshot, moves the
// ground corners, opens the floors and sets the landings, steps and placeholders one by one
// through placeStairPiece. That helper returns 0 when a piece cannot be made or placed, and
// appends each placed piece to a shared list, which serves both the rollback on failure and the
// history record on success. Money is taken only after the last piece stands.
int16_t LotBuilder::placeStairPiece(uint32_t guid, float x, float y, int32_t level, int facing,
                                    std::optional<float> altitude, int16_t value,
                                    std::vector<HistoryObjectRecord>& added) {
    const std::optional<vm::ObjdRef> ref = vm.library.findObjdByGuid(guid);
    if (!ref) return 0;
    int16_t id = 0;
    // An exception from creating the object becomes the same 0 as a refused position, so
    // placeStairs has a single failure path to roll back.
    try {
        id = placement::createOffLot(vm, ref->group, ref->instance);
    } catch (const std::exception& e) {
        reportOnce("stairs piece", std::to_string(guid), e.what());
        return 0;
    }
    vm::PlacementResult at;
    at.ok = true;
    at.level = level;
    at.facing = placement::normalizeFacing(facing);
    // Every part of the object gets the same point, level and altitude. Landings and placeholders
    // come without an altitude and pass -1000 in its place.
    for (const int16_t part : placement::groupParts(vm, id)) {
        vm::PartPlacement p;
        p.id = part;
        p.x = vm::tileCoordinate(x);
        p.y = vm::tileCoordinate(y);
        p.level = level;
        p.explicitPosition = {x, y, level, altitude.value_or(-1000.0f), 0};
        p.hasExplicitPosition = true;
        at.parts.push_back(p);
    }
    // The charge is 0 because placeStairs takes the price of the whole flight at once. A refused
    // object is lifted again so that it does not linger after the failure.
    if (!placement::placeAndCharge(vm, id, at, 0)) {
        placement::liftObject(vm, id);
        return 0;
    }
    if (vm::Object* o = vm.objectById(id)) o->data[placement::kValueWord] = value;
    added.push_back({id, 0, std::move(at)});
    return id;
}

BuildEditResult LotBuilder::placeStairs(const ModularStairsEntry& set, vm::TilePos top, int direction,
                                        std::optional<std::pair<float, float>> endPoint, bool whole) {
    BuildEditResult result;
    StairPlan plan;
    if (const int code = planStairs(plan, top, direction, endPoint, whole); code != 0) {
        char hex[8];
        // The mask keeps the code to two hex digits, so it fits the buffer: 112 would print as 70.
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(code) & 0xFFu);
        result.errorCode = code;
        result.message = std::string("cannot place the stairs (error 0x") + hex + ")";
        return result;
    }
    // The product is formed in 64 bits so that it cannot overflow. The lower bound stops one above
    // INT32_MIN because the cost is negated when the funds are adjusted.
    const int64_t wanted = int64_t{plan.steps} * set.price;
    const auto cost = static_cast<int32_t>(std::clamp<int64_t>(wanted, INT32_MIN + 1, INT32_MAX));
    if (!vm.canAfford(cost)) {
        result.errorCode = 22;
        result.message = "not enough money (" + formatPrice(cost) + ")";
        return result;
    }
    // Must precede the first ground move: this copy is what a failure restores and what the
    // history step keeps as the earlier state.
    LotArchitecture before = snapshot();
    for (const auto& [corner, height] : plan.groundPoints) shiftCornerColumn(0, corner.first, corner.second, height);
    for (int i = 0; i < plan.steps; ++i) {
        const vm::TilePos tile = plan.stepTile(i, 0);
        if (tile.x < 0 || tile.y < 0 || int64_t{tile.x} >= lot.width || int64_t{tile.y} >= lot.height) continue;
        // Plan levels count the ground as 1 and house levels count it as 0, so these are the
        // floors above the bottom level up to the top one. A flight from level 2 to level 1 opens
        // house level 1 only.
        for (int32_t level = plan.bottomLevel; level <= plan.topLevel - 1; ++level) {
            if (!hasLevel(level)) continue;
            for (int q = 0; q < 4; ++q)
                if (lot.tileQuarters(level, static_cast<uint32_t>(tile.x), static_cast<uint32_t>(tile.y))[q] != 0)
                    lot.setFloorQuarter(level, tile.x, tile.y, q, 0);
        }
    }

    std::vector<HistoryObjectRecord> added;
    // Lifts the pieces placed so far, then puts the architecture back. Nothing has been charged
    // yet, so there is no refund to make.
    auto fail = [&](int code) {
        for (const HistoryObjectRecord& r : added)
            if (vm.objectById(r.id)) placement::liftObject(vm, r.id);
        restore(before);
        result.errorCode = code;
        result.cost = 0;
        result.message = "cannot place the stairs: a part does not go there";
        return result;
    };
    // The opposite facing, for the landing at the foot: 2 becomes 6 and 6 becomes 2.
    const int back = (direction + 4) % 8;
    if (!placeStairPiece(set.landingGuid, float(top.x) + 0.5f, float(top.y) + 0.5f, plan.topLevel, direction,
                         std::nullopt, 0, added))
        return fail(112);
    std::vector<int16_t> steps;
    const auto price = static_cast<int16_t>(std::clamp<int32_t>(set.price, INT16_MIN, INT16_MAX));
    for (int i = 0; i < plan.steps; ++i) {
        // The top piece wins in a flight of one step. A set without a bottom piece ends in an
        // ordinary step.
        uint32_t guid = set.stepGuid;
        if (i == 0) guid = set.topStepGuid;
        else if (i == plan.steps - 1 && set.bottomStepGuid != 0) guid = set.bottomStepGuid;
        const auto [px, py] = plan.stepPoint(i);
        const int16_t piece = placeStairPiece(guid, px, py, i == 0 ? plan.topLevel : plan.bottomLevel, direction,
                                              plan.stepHeight(i), price, added);
        if (!piece) return fail(i == 0 ? 115 : 116);
        steps.push_back(piece);
        // One column of placeholders for each four steps, that is each tile of length: steps 2, 6,
        // 10 and 14 of sixteen, on every level above the bottom one.
        if (i % 4 == 2)
            for (int32_t level = plan.bottomLevel + 1; level <= plan.topLevel; ++level)
                if (!placeStairPiece(set.placeholderGuid, px, py, level, direction, std::nullopt, 0, added))
                    return fail(114);
    }
    // Half a tile past the foot of the flight: sixteen steps give 4 + 0.5 = 4.5 tiles from the top
    // edge.
    const float along = float(plan.steps) * kStairStepLength + 0.5f;
    if (!placeStairPiece(set.landingGuid, plan.topEdgeX + along * plan.dirX, plan.topEdgeY + along * plan.dirY,
                         plan.bottomLevel, back, std::nullopt, 0, added))
        return fail(113);
    // Links the steps into a chain from top to bottom, with -1 at both ends. It waits until all of
    // them are placed, since each one stores the id of the next.
    for (size_t i = 0; i < steps.size(); ++i) {
        vm::Object* piece = vm.objectById(steps[i]);
        if (!piece) continue;
        piece->data[kStairNextWord] = i + 1 < steps.size() ? steps[i + 1] : int16_t{-1};
        piece->data[kStairPreviousWord] = i > 0 ? steps[i - 1] : int16_t{-1};
    }
    vm.adjustFunds(-cost);
    placement::lotObjectValues(vm);
    result.count = plan.steps;
    applyPending();
    // Counted now because the list is moved into the history step on the next line, while the
    // message still needs its size.
    const size_t objects = added.size();
    commitEdit(std::move(before), cost, {}, std::move(added));
    result.ok = true;
    result.cost = cost;
    result.message = std::to_string(plan.steps) + " steps of " + set.name + " from " + pointText(top.x, top.y) +
                     " level " + std::to_string(plan.topLevel) + " down to level " +
                     std::to_string(plan.bottomLevel) + " for " + formatPrice(cost) + " (" + std::to_string(objects) +
                     " objects, " + std::to_string(plan.groundPoints.size()) + " ground points moved)";
    return result;
}

}  // namespace qvt
