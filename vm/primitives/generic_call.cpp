/*
 * Sorts a call code into one of several routes: queued for the host, carried out here on the
 * temps, globals and neighborhood tables, passed to the lot data calls, or offered to a hook. A
 * code that no route takes is an error. Arguments come from the thread's temps and the stack
 * object, and answers go back into temps, while the exit tells the tree which branch to follow.
 * The family calls keep a neighbor's stored record, the live person and the member lists in step.
 * The tie functions at the end change both people's sets together, so a tie can be read from
 * either side.
 */
#include "vm/primitives/generic_call.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/environment.h"
#include "vm/primitives/primitives.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

void queueCall(Context& context, uint16_t code) {
    // A full queue loses its oldest records, so the newest call is always kept.
    std::deque<GenericCallRecord>& queue = context.vm.genericCallQueue;
    while (queue.size() >= kGenericCallQueueLimit) queue.pop_front();
    queue.push_back(
        {static_cast<uint8_t>(code), context.thread.objectId, context.frame.stackObject, context.thread.temps});
}

// The calls that only the host acts on: recorded, first branch.
constexpr uint64_t kQueuedCalls = [] {
    // Bit n stands for call n. Code 53 needs the 64-bit type, and a code of 64 or more would not
    // fit.
    uint64_t mask = 0;
    for (int code :
         {0, 1, 2, 3, 8, 9, 15, 16, 17, 19, 20, 24, 26, 29, 30, 31, 33, 37, 38, 41, 42, 44, 45, 46, 47, 51, 53}) {
        mask |= uint64_t{1} << code;
    }
    return mask;
}();

void setGameSpeed(Context& context) {
    int16_t* globals = context.vm.globals.data();
    const int16_t speed = context.thread.temps[0];
    if (env::isSet("QVT_LOG_SPEED")) {
        std::fprintf(stderr, "game speed call: %d (stack object %d, was speed %d paused %d)\n", speed,
                     context.frame.stackObject, globals[global::GameSpeed], globals[global::Paused]);
    }
    // Pausing keeps the stored speed: calls with 3, 0 and 1 set speed 3, pause, then resume at 3.
    // A negative value pauses like 0.
    if (speed > 1) {
        globals[global::GameSpeed] = speed;
        globals[global::Paused] = 0;
    } else {
        globals[global::Paused] = speed == 1 ? 0 : 1;
    }
}

// Moves the neighbor named by the stack object into family temp 0, or the lot's family: its
// family id, live and stored, and the member lists at once; a family it leaves empty is
// gone from the table, after leaving its lot. A Tavi on the lot who joins the lot's family
// is then moved in by the lot scene.
void moveIntoFamily(Context& context) {
    VM& vm = context.vm;
    const int16_t neighborId = context.frame.stackObject;
    // The stored record is required, while the person on the lot is optional, so a neighbor who is
    // elsewhere can be moved too.
    NeighborRecord* record = vm.neighbor(neighborId);
    if (!record) throw VMError(55, "Generic Tavis Call 4: neighbor " + std::to_string(neighborId));
    const int16_t to = context.thread.temps[0] != 0 ? context.thread.temps[0] : vm.globals[global::LotFamily];
    // Taken before the ids change, so the old member list can still be found below.
    const int16_t from = vm.familyOfNeighbor(neighborId);
    record->personData[person::FamilyId] = to;
    Object* person = vm.personByNeighborId(neighborId);
    if (person) person->person->data[person::FamilyId] = to;
    const auto joined = vm.neighborhood.families.find(to);
    // A family missing from the table still becomes the neighbor's family id, but gives no lot.
    record->familyLot = joined != vm.neighborhood.families.end() ? joined->second.lotId : 0;
    // The ids and the lot have been refreshed by now; with the same family on both sides the
    // member lists must stay as they are.
    if (from == to) return;
    if (joined != vm.neighborhood.families.end()) {
        std::vector<int16_t>& members = joined->second.members;
        // The search keeps a neighbor from being listed twice.
        if (std::find(members.begin(), members.end(), neighborId) == members.end()) members.push_back(neighborId);
    }
    const auto left = vm.neighborhood.families.find(from);
    if (left != vm.neighborhood.families.end()) {
        std::erase(left->second.members, neighborId);
        // Only ids from 1 to kLastOrdinaryFamily are dropped when empty; family 0 and those above
        // the range keep their row.
        if (left->second.members.empty() && from >= 1 && from <= kLastOrdinaryFamily) {
            // The family leaves its lot while its row still exists; the id is then noted as
            // emptied.
            vm.moveFamilyOut(from);
            vm.neighborhood.families.erase(from);
            vm.neighborhood.emptiedFamilies.insert(from);
        }
    }
    if (person && to != 0 && to == vm.globals[global::LotFamily] && vm.services.moveInTavi)
        vm.services.moveInTavi(vm, person->id);
}

// Takes the stack object's neighbor out of its family. An unknown neighbor, family 0 or a family
// not in the table gives False with nothing changed. A family left empty here keeps its row.
Exit leaveFamily(Context& context) {
    VM& vm = context.vm;
    const int16_t neighborId = context.frame.stackObject;
    NeighborRecord* record = vm.neighbor(neighborId);
    if (!record) return Exit::False;
    const int16_t familyId = vm.familyOfNeighbor(neighborId);
    const auto family = vm.neighborhood.families.find(familyId);
    if (familyId == 0 || family == vm.neighborhood.families.end()) return Exit::False;
    record->personData[person::FamilyId] = 0;
    record->familyLot = 0;
    if (Object* person = vm.personByNeighborId(neighborId)) person->person->data[person::FamilyId] = 0;
    std::erase(family->second.members, neighborId);
    return Exit::True;
}

// Temp 0 names the new active object, and 0 clears it. Both checks come before the write, so a
// refused id leaves the global as it was.
Exit setActiveTavi(Context& context) {
    const int16_t id = context.thread.temps[0];
    if (id != 0) {
        const Object* object = context.vm.objectById(id);
        if (!object) throw VMError(23, "Generic Tavis Call 25");
        if (!object->isPerson()) throw VMError(28, "Generic Tavis Call 25");
    }
    context.vm.globals[global::ActiveTavi] = id;
    return Exit::True;
}

// Both neighbors must exist before any tie is touched. The exit is True even when the tie function
// changes nothing, as when a and b are the same.
Exit familyTieCall(Context& context, uint16_t code) {
    VM& vm = context.vm;
    const int16_t a = context.thread.temps[0];
    const int16_t b = context.thread.temps[1];
    if (!vm.neighborhood.neighbors.count(a) || !vm.neighborhood.neighbors.count(b)) {
        throw VMError(55, "Generic Tavis Call " + std::to_string(code));
    }
    switch (code) {
        case 21:
            // Temp 0 is the child and temp 1 the parent.
            vm.makeParent(a, b);
            break;
        case 22:
            vm.marry(a, b);
            break;
        default:
            vm.unlinkFamilyTies(a, b);
            break;
    }
    return Exit::True;
}

// The answer is left in temp 1 and the exit is True in every case, so a tree must read the temp
// and not the branch.
Exit maskTest(Context& context) {
    static constexpr uint16_t kMasks[] = {1, 128, 8, 512, 32, 16, 1024, 0, 256, 2, 4, 64};
    VM& vm = context.vm;
    const Object& me = context.threadObject();
    int16_t& result = context.thread.temps[1];
    // Cleared first, so a thread object that is no person, a missing record or a bad index reads
    // as 0.
    result = 0;
    if (!me.isPerson()) return Exit::True;
    const NeighborRecord* record = vm.neighbor(me.person->data[person::NeighborId]);
    const int16_t index = context.thread.temps[0];
    // Index 7 has mask 0 and so answers 0, like an index outside 0 to 11.
    const uint16_t mask = index >= 0 && index < 12 ? kMasks[index] : 0;
    if (!record || mask == 0) return Exit::True;
    for (uint32_t entry : record->entries) {
        // The masks apply to the upper 16 bits of an entry: index 1 has mask 128, which tests bit
        // 23.
        if ((entry >> 16) & mask) {
            result = 1;
            break;
        }
    }
    return Exit::True;
}

// Straight-line distance between the lots in temps 0 and 1, rounded into temp 2: offsets of 1 and
// 1 give 1.41 and store 1. An unknown lot gives False and leaves temp 2 alone.
Exit lotDistance(Context& context) {
    VM& vm = context.vm;
    const auto a = vm.neighborhood.lots.find(context.thread.temps[0]);
    const auto b = vm.neighborhood.lots.find(context.thread.temps[1]);
    if (a == vm.neighborhood.lots.end() || b == vm.neighborhood.lots.end()) return Exit::False;
    const float dx = b->second.x - a->second.x;
    const float dy = b->second.y - a->second.y;
    // Limited before the rounding: far lots must not overflow the temp.
    const float distance = std::min(std::sqrt(dx * dx + dy * dy), 32767.0f);
    context.thread.temps[2] = static_cast<int16_t>(std::lround(distance));
    return Exit::True;
}

// Works out temp 2 percent of the funds of the family of the neighbor in temp 1.
Exit shareOfFunds(Context& context) {
    VM& vm = context.vm;
    std::array<int16_t, 8>& temps = context.thread.temps;
    if (temps[5] != 0) throw VMError("Generic Tavis Call: 50 from the lot assets (temp 5) not implemented");
    if (!vm.neighborhood.neighbors.count(temps[1])) return Exit::False;
    const int16_t familyId = vm.familyOfNeighbor(temps[1]);
    if (familyId == 0) return Exit::False;
    const int64_t funds = vm.familyFunds(familyId);
    // Multiplied before dividing, in 64 bits, so small shares are not lost: 15 percent of 250000
    // is 37500.
    const int64_t amount = temps[2] * funds / 100;
    // With temp 0 at 0 the amount is only reported and no money moves.
    if (temps[0] != 0) {
        vm.addFamilyFunds(familyId, -amount);
        vm.addFamilyFunds(vm.globals[global::LotFamily], amount);
    }
    // One temp cannot hold large sums, so the amount is split: 37500 becomes 3 in temp 3 and 7500
    // in temp 4.
    temps[3] = static_cast<int16_t>(amount / 10000);
    temps[4] = static_cast<int16_t>(amount - 10000 * (amount / 10000));
    return Exit::True;
}

}  // namespace

std::optional<Exit> genericTaviCallLotData(Context& context, uint16_t code) {
    VM& vm = context.vm;
    std::array<int16_t, 8>& temps = context.thread.temps;
    switch (code) {
        case 5:
            if (!vm.neighborhood.families.count(temps[0])) return Exit::False;
            vm.addFamilyFunds(vm.globals[global::LotFamily], vm.familyFunds(temps[0]));
            return Exit::True;
        case 27:
            temps[0] = static_cast<int16_t>(
                std::count_if(vm.neighborhood.lots.begin(), vm.neighborhood.lots.end(), [](const auto& lot) { return lot.second.type == 1; }));
            return Exit::True;
        // Queued here and not through the mask, so a direct caller of this function gets it queued
        // too.
        case 28:
            queueCall(context, code);
            return Exit::True;
        case 32:
            return maskTest(context);
        case 34:
            return lotDistance(context);
        case 35: {
            const auto lot = vm.neighborhood.lots.find(temps[0]);
            if (lot == vm.neighborhood.lots.end()) return Exit::False;
            temps[1] = lot->second.type;
            return Exit::True;
        }
        case 36:
            // Stays -1 when no family lives on the lot; the exit is True either way. Family 0 is
            // skipped, and the first match in table order wins.
            temps[1] = -1;
            for (const auto& [id, family] : vm.neighborhood.families) {
                if (id != 0 && family.lotId == temps[0]) {
                    temps[1] = id;
                    break;
                }
            }
            return Exit::True;
        case 50:
            return shareOfFunds(context);
        default:
            // No value tells the caller that the code belongs to another route, unlike
            // Exit::False, which is an answer.
            return std::nullopt;
    }
}

Exit genericTaviCall(Context& context) {
    const uint16_t code = context.operandU16(0);
    // Must come before the mask test, as shifting a 64-bit value by 64 or more is undefined;
    // kLastGenericCall has to stay below 64.
    if (code > kLastGenericCall) throw VMError(42, std::to_string(code));
    VM& vm = context.vm;
    std::array<int16_t, 8>& temps = context.thread.temps;
    if (kQueuedCalls >> code & 1) {
        queueCall(context, code);
        return Exit::True;
    }
    switch (code) {
        case 4:
            moveIntoFamily(context);
            return Exit::True;
        case 6:
            return leaveFamily(context);
        case 7:
            throw VMError("Generic Tavis Call: 7 (make new neighbor) is deprecated");
        case 10:
            vm.buildBuyEnabled = false;
            return Exit::True;
        case 11:
            vm.buildBuyEnabled = true;
            return Exit::True;
        case 12:
            // The stack object must exist even though only temp 0 is written.
            if (!vm.objectById(context.frame.stackObject)) throw VMError(10, "Generic Tavis Call 12");
            temps[0] = 0;
            return Exit::True;
        case 13:
            vm.dropInteractionsWith(context.frame.stackObject);
            return Exit::True;
        case 14:
            vm.globals[31] = temps[0];
            return Exit::True;
        case 18:
            setGameSpeed(context);
            return Exit::True;
        case 21:
        case 22:
        case 23:
            return familyTieCall(context, code);
        case 25:
            return setActiveTavi(context);
        case 39:
            if (!vm.hooks.forceRecalcOfWants) throw VMError("Force Recalc of Wants: no want system");
            return vm.hooks.forceRecalcOfWants(context);
        case 40:
            vm.genericFlag40 = temps[0] != 0;
            return Exit::True;
        case 48:
            // Calls 48 and 49 have fixed answers and touch no state.
            return Exit::False;
        case 49:
            return Exit::True;
        default:
            break;
    }
    // The hook comes after the lot data calls and so cannot replace one of them.
    if (std::optional<Exit> exit = genericTaviCallLotData(context, code)) return *exit;
    if (vm.hooks.genericCallExtra) {
        if (std::optional<Exit> exit = vm.hooks.genericCallExtra(context, code)) return *exit;
    }
    throw VMError("Generic Tavis Call: " + std::to_string(code) + " not implemented");
}

// --- Family ties --------------------------------------------------------------------

void VM::unlinkFamilyTies(int16_t a, int16_t b) {
    if (a == b) return;
    auto unlinkOne = [&](int16_t from, int16_t other) {
        const auto it = neighborhood.familyTies.find(from);
        // Looked up with find, so unlinking does not create empty rows for people without ties.
        if (it == neighborhood.familyTies.end()) return;
        FamilyTieSets& ties = it->second;
        for (std::set<int16_t>* set : {&ties.parents, &ties.children, &ties.spouses, &ties.siblings}) set->erase(other);
    };
    unlinkOne(a, b);
    unlinkOne(b, a);
}

void VM::makeParent(int16_t child, int16_t parent) {
    if (child == parent) return;
    const std::set<int16_t>& parents = neighborhood.familyTies[child].parents;
    // A third parent is ignored without an error. A parent already listed passes, and the tie is
    // built anew.
    if (parents.size() >= 2 && !parents.count(parent)) return;
    // Clears an earlier tie of another kind, so the two are not, say, spouses and parent and child
    // at once.
    unlinkFamilyTies(child, parent);
    // A copy, as the loop changes the tie table. If parent 5 has children 7 and 8, adding 9 makes
    // 9 a sibling of both, each way.
    const std::set<int16_t> children = neighborhood.familyTies[parent].children;
    for (int16_t sibling : children) {
        if (sibling == child) continue;
        unlinkFamilyTies(child, sibling);
        neighborhood.familyTies[child].siblings.insert(sibling);
        neighborhood.familyTies[sibling].siblings.insert(child);
    }
    neighborhood.familyTies[parent].children.insert(child);
    neighborhood.familyTies[child].parents.insert(parent);
}

void VM::marry(int16_t a, int16_t b) {
    if (a == b) return;
    // A former tie such as sibling is replaced by the marriage.
    unlinkFamilyTies(a, b);
    for (int16_t self : {a, b}) {
        // Copied because unlinkFamilyTies erases from this very set during the loop. Former
        // spouses are unlinked on both sides, so each of the two ends with one spouse.
        const std::set<int16_t> spouses = neighborhood.familyTies[self].spouses;
        for (int16_t spouse : spouses) unlinkFamilyTies(self, spouse);
    }
    neighborhood.familyTies[a].spouses.insert(b);
    neighborhood.familyTies[b].spouses.insert(a);
}

}  // namespace qvt::vm
