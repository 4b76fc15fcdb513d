// Whole modular flights found from one piece, sold as one step, and their railings; the
// floor opened over a catalog staircase.
#include <algorithm>
#include <cmath>
#include <set>

#include "modes/build/tools/lot_builder.h"
#include "modes/build/tools/stair_flights.h"
#include "modes/rules/lot_value.h"
#include "modes/rules/placement.h"
#include "vm/object.h"
#include "vm/thread.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Both ways along a chain: links that loop back or run on for ever are cut here.
constexpr int kFlightLinkLimit = 128;

// A negative x or y is taken as off the lot; 0 still counts as on it.
bool onLot(const vm::Object& object) { return object.x >= 0 && object.y >= 0; }

// One working link in either direction is enough, so the first and last piece of a chain both
// pass, while a piece whose two words lead nowhere does not.
bool linked(const vm::VM& vm, const vm::Object& object) {
    return validStairLink(vm, object.data[kStairNextWord]) || validStairLink(vm, object.data[kStairPreviousWord]);
}

// Each axis is compared on its own and a difference equal to the tolerance passes, so the test
// covers a small square around the point.
bool near(float ax, float ay, float bx, float by, float tolerance) {
    return std::fabs(ax - bx) <= tolerance && std::fabs(ay - by) <= tolerance;
}

// Function 48's railing state: temp 0 of a finished run; 0 without the function, on a VM
// error or when the run does not finish.
int railingState(vm::VM& vm, int16_t id) {
    try {
        if (std::optional<vm::Thread> run = vm.runFunctionNow(id, 48, 1000))
            if (run->state == vm::ThreadState::Finished) return run->temps[0];
    } catch (const vm::VMError&) {
    }
    // setRailing does not keep 0 as a state: it puts 4 in its place where definition word 7 is 10,
    // and 1 otherwise.
    return 0;
}

}  // namespace

// Returns the chain from its first step to its last, followed by the stubs and cutouts that join
// it. An empty list means the id is no modular piece on the lot, and setRailing relies on that to
// fall back to a single staircase.
std::vector<int16_t> LotBuilder::collectStairFlight(int16_t id) const {
    const vm::Object* object = vm.objectById(id);
    if (!object || !onLot(*object) || !isModularStairPiece(*object)) return {};

    const vm::Object* member = linked(vm, *object) ? object : nullptr;
    if (!member) {
        // The start value doubles as the search radius: only linked pieces nearer than 0.8 count,
        // and each hit shrinks it. After a hit at 0.5, a piece at 0.6 is passed over.
        float best = 0.8f;
        for (const auto& [otherId, owned] : vm.objects) {
            const vm::Object* other = owned.get();
            if (!other || !onLot(*other) || !isModularStairPiece(*other) || !linked(vm, *other)) continue;
            const float d = std::hypot(other->x - object->x, other->y - object->y);
            if (d < best) {
                best = d;
                member = other;
            }
        }
    }
    // With no linked piece near, the piece is a flight of its own, so it can still be sold.
    if (!member) return {id};

    // Walks back to the start of the chain. In a ring A, B, C entered at B, the walk goes to A,
    // then C, and stops because B is already seen, so C becomes the first step.
    std::set<int16_t> seen{member->id};
    const vm::Object* first = member;
    for (int links = 0; links < kFlightLinkLimit; ++links) {
        const vm::Object* previous = validStairLink(vm, first->data[kStairPreviousWord]);
        if (!previous || !seen.insert(previous->id).second) break;
        first = previous;
    }
    std::vector<int16_t> flight{first->id};
    // The forward walk needs a fresh set, because it passes again over the pieces that the
    // backward walk has put in the other one.
    std::set<int16_t> inFlight{first->id};
    const vm::Object* last = first;
    for (int links = 0; links < kFlightLinkLimit; ++links) {
        const vm::Object* next = validStairLink(vm, last->data[kStairNextWord]);
        if (!next || !inFlight.insert(next->id).second) break;
        flight.push_back(next->id);
        last = next;
    }
    // Marks where the linked steps end. Stubs and cutouts are appended behind them, and a cutout
    // is compared with the steps alone.
    const size_t chainLength = flight.size();

    // The two points where a stub may stand, measured along the facing of the first step. With an
    // offset of (1, 0), a first step at (5.5, 8.5) and a last at (7.5, 8.5), they are (4.75, 8.5)
    // and (8.0, 8.5).
    const auto [dx, dy] = vm::dirOffset(first->data[vm::data::Facing]);
    const float ax = first->x - 0.75f * float(dx), ay = first->y - 0.75f * float(dy);
    const float bx = last->x + 0.5f * float(dx), by = last->y + 0.5f * float(dy);
    for (const auto& [otherId, owned] : vm.objects) {
        const vm::Object* other = owned.get();
        if (!other || !onLot(*other) || !isModularStairPiece(*other) || inFlight.count(other->id)) continue;
        bool joins = false;
        // A stub must stand on one of these points and on the level of the step at that end.
        if (isModularStairPiece(*other, " Stub")) {
            joins = (near(other->x, other->y, ax, ay, 0.05f) && other->level == first->level) ||
                    (near(other->x, other->y, bx, by, 0.05f) && other->level == last->level);
        }
        // A cutout belongs to the flight when it lies above the level of the last step and
        // straight over one of the steps.
        if (!joins && isModularStairPiece(*other, " Cutout") && other->level > last->level) {
            joins = std::any_of(flight.begin(), flight.begin() + static_cast<std::ptrdiff_t>(chainLength),
                                [&](int16_t step) {
                                    const vm::Object* s = vm.objectById(step);
                                    return s && near(other->x, other->y, s->x, s->y, 0.05f);
                                });
        }
        if (joins) {
            flight.push_back(other->id);
            inFlight.insert(other->id);
        }
    }
    return flight;
}

// Sells the whole flight as one history entry. Costs are negative here, since the player receives
// money.
BuildEditResult LotBuilder::sellModularStairs(int16_t id) {
    BuildEditResult result;
    const std::vector<int16_t> flight = collectStairFlight(id);
    if (flight.empty()) {
        result.message = "no modular stairs there";
        return result;
    }
    LotArchitecture before = snapshot();
    std::vector<HistoryObjectRecord> removed;
    int64_t cost = 0;
    for (const int16_t piece : flight) {
        // The placement is read before the sale, while the piece can still be looked up.
        HistoryObjectRecord record{piece, 0, placement::currentPlacement(vm, piece)};
        // Undo puts each piece back at its own height, not on the floor.
        for (vm::PartPlacement& part : record.placement.parts) {
            if (const vm::Object* o = vm.objectById(part.id)) {
                part.explicitPosition = {o->x, o->y, o->level, o->altitude, o->position5};
                part.hasExplicitPosition = true;
            }
        }
        // The railing value is also read before the sale. It is paid out on its own and then added
        // to the refund: 20 and 100 give a record value of 120 and lower the cost by 120.
        const int32_t railing = vm.wallCutoutValue(piece);
        if (railing != 0) vm.adjustFunds(railing);
        const int32_t refund = placement::sellObject(vm, piece);
        record.value = static_cast<int32_t>(std::clamp<int64_t>(int64_t{railing} + refund, INT32_MIN, INT32_MAX));
        cost -= int64_t{railing} + refund;
        removed.push_back(std::move(record));
    }
    // The lower bound is INT32_MIN + 1 so that -total in the message cannot overflow.
    const auto total = static_cast<int32_t>(std::clamp<int64_t>(cost, INT32_MIN + 1, INT32_MAX));
    result.count = static_cast<int32_t>(flight.size());
    applyPending();
    commitEdit(std::move(before), total, std::move(removed), {});
    result.ok = true;
    result.cost = total;
    result.message = "a flight of " + std::to_string(flight.size()) + " objects sold for " + formatPrice(-total);
    return result;
}

// Works on four states: 1 is no railing, 2 the railing of side 0 alone, 3 that of the other side
// alone, and 4 both. One call changes one side on each step of the flight.
BuildEditResult LotBuilder::setRailing(int16_t id, int side, bool takeOff) {
    BuildEditResult result;
    const vm::Object* object = vm.objectById(id);
    if (!object || !object->definition || !onLot(*object)) {
        result.message = "no staircase there";
        return result;
    }
    std::vector<int16_t> candidates;
    const std::vector<int16_t> flight = collectStairFlight(id);
    // A staircase that is not modular is handled as one object, and type 10 is accepted only here.
    if (flight.empty()) {
        const uint16_t type = object->definitionWord(7);
        if (type == 10 || type == 11 || type == 12) candidates.push_back(id);
    } else {
        for (const int16_t piece : flight) {
            const vm::Object* o = vm.objectById(piece);
            const uint16_t type = o ? o->definitionWord(7) : 0;
            if (type == 11 || type == 12) candidates.push_back(piece);
        }
    }
    if (candidates.empty()) {
        result.message = "no staircase there";
        return result;
    }

    // For side 0 the single state is 2 and the other is 3; for side 1 they change places.
    const int single = side + 2, other = side == 0 ? 3 : 2;
    std::vector<Function47Change> changes;
    for (const int16_t piece : candidates) {
        int state = railingState(vm, piece);
        if (state == 0) {
            const vm::Object* o = vm.objectById(piece);
            state = o && o->definitionWord(7) == 10 ? 4 : 1;
        }
        int next = state;
        // For side 0, putting on turns 1 into 2 and 3 into 4, while taking off turns 4 into 3 and
        // 2 into 1. The remaining states already fit and stay.
        if (!takeOff) {
            if (state == 1) next = single;
            else if (state != single && state != 4) next = 4;
        } else {
            if (state == 4) next = other;
            else if (state == single) next = 1;
        }
        if (next != state) changes.push_back({piece, state, next});
    }
    if (changes.empty()) {
        result.ok = true;
        result.message = takeOff ? "no railing on that side" : "the railing is there already";
        return result;
    }

    // One wall price for each step that really changes, or 0 if no price is set. At 70, three
    // steps cost 210 to fit and give 210 back when taken off.
    const int64_t price = int64_t{vm.lotValues.wallPrice.value_or(0)} * static_cast<int64_t>(changes.size());
    const auto cost = static_cast<int32_t>(std::clamp<int64_t>(takeOff ? -price : price, INT32_MIN + 1, INT32_MAX));
    // The money is checked before the snapshot and before any state changes, so a refusal leaves
    // the lot as it was.
    if (!vm.canAfford(cost)) {
        result.errorCode = 22;
        result.message = "not enough money (" + formatPrice(cost) + ")";
        return result;
    }
    LotArchitecture before = snapshot();
    for (const Function47Change& change : changes)
        placement::runFunction47(vm, change.id, static_cast<int16_t>(change.after));
    vm.adjustFunds(-cost);
    placement::lotObjectValues(vm);
    result.cost = cost;
    result.count = static_cast<int32_t>(changes.size());
    applyPending();
    commitEdit(std::move(before), cost, {}, {});
    // Must follow commitEdit directly, since it fills in the entry on top of the undo stack. The
    // list is moved away here, which is why the count was taken earlier.
    undoStack.back().function47Changes = std::move(changes);
    result.ok = true;
    result.message = std::string(takeOff ? "railing taken off " : "railing put on ") + std::to_string(result.count) +
                     " steps for " + formatPrice(cost < 0 ? -cost : cost);
    return result;
}

BuildEditResult LotBuilder::openFloorOverStairs(int16_t id) {
    BuildEditResult result;
    // Tile and level of one lower staircase part, copied so that the floor edits need no object
    // lookups.
    struct Low {
        int32_t x, y, level;
    };
    std::vector<Low> lows;
    for (const int16_t part : placement::groupParts(vm, id)) {
        const vm::Object* o = vm.objectById(part);
        if (!o || !o->definition || !onLot(*o) || !isCatalogStairPiece(*o, " - Lo ") ||
            isCatalogStairPiece(*o, " Pad"))
            continue;
        lows.push_back({vm::tileCoordinate(o->x), vm::tileCoordinate(o->y), o->level});
    }
    LotArchitecture before = snapshot();
    for (const Low& low : lows) {
        // The storey right above the part: house level = its walk-map level.
        if (!hasLevel(low.level)) continue;
        if (low.x < 0 || low.y < 0 || int64_t{low.x} >= lot.width || int64_t{low.y} >= lot.height) continue;
        const uint16_t* quarters = lot.tileQuarters(low.level, static_cast<uint32_t>(low.x), static_cast<uint32_t>(low.y));
        for (int q = 0; q < 4; ++q) {
            // Empty quarters are skipped, so the count holds removed floor only, and two parts
            // over one tile do not count it twice.
            if (quarters[q] == 0) continue;
            if (lot.setFloorQuarter(low.level, low.x, low.y, q, 0)) ++result.count;
            // Read again after the write, so the loop does not lean on a pointer taken before the
            // floor changed.
            quarters = lot.tileQuarters(low.level, static_cast<uint32_t>(low.x), static_cast<uint32_t>(low.y));
        }
    }
    result.ok = true;
    // No history entry is made when nothing was opened, though the call still reports success.
    if (result.count > 0) {
        applyPending();
        commitEdit(std::move(before), 0, {}, {});
        result.message = std::to_string(result.count) + " quarter tiles of floor opened over the stairs";
    } else {
        result.message = "no floor over the stairs";
    }
    return result;
}

}  // namespace qvt
