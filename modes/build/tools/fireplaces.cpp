// Placing a fireplace: the mantle against a wall, its chimney column planned and built (or
// the column already behind it joined), every piece linked to its neighbours, the whole
// charged as one step; selling one sells the mantle and all its pieces.
#include <algorithm>
#include <cmath>
#include <set>

#include "lot/house/roof_model.h"
#include "modes/build/tools/lot_builder.h"
#include "modes/rules/links.h"
#include "modes/rules/lot_value.h"
#include "modes/rules/off_lot.h"
#include "modes/rules/placement.h"
#include "modes/rules/placement_rules.h"
#include "vm/code_library.h"
#include "vm/object.h"
#include "vm/vm.h"
#include "vm/vm_error.h"

namespace qvt {
namespace {

// Bounds the walk up an existing column, so links that form a ring cannot keep it going for ever.
constexpr size_t kMaxColumnPieces = 64;

// Kinds not named here fall to the foundation's name. The reference points into the entry, and an
// empty name is left for the caller to refuse.
const std::string& pieceObjectName(const FireplaceEntry& entry, int32_t kind) {
    switch (kind) {
    case ChimneyHearth: return entry.chimneyHearth;
    case ChimneyTop: return entry.chimneyTop;
    case ChimneyTopOverFireplace: return entry.chimneyTopFp;
    default: return entry.chimneyFoundation;
    }
}

// Falls back to the id itself when the object is gone, has no lead or names a lead that no longer
// exists.
int16_t leadOf(const vm::VM& vm, int16_t id) {
    const vm::Object* object = vm.objectById(id);
    if (!object) return id;
    const int16_t lead = object->data[vm::data::MultiTileLead];
    return lead != 0 && vm.objectById(lead) ? lead : id;
}

// The placement of the group as it stands, its parts at their own positions.
vm::PlacementResult standing(const vm::VM& vm, int16_t id) {
    vm::PlacementResult result = placement::currentPlacement(vm, id);
    for (vm::PartPlacement& part : result.parts)
        if (const vm::Object* object = vm.objectById(part.id)) {
            // Without this, putting the group back would rest on its tiles alone; the explicit
            // position keeps each part's exact spot and altitude for rollBack and for the history.
            part.explicitPosition = {object->x, object->y, object->level, object->altitude, 0};
            part.hasExplicitPosition = true;
        }
    return result;
}

}  // namespace

// The steps of one fireplace placement, with what a failure must undo.
class FireplacePlacement {
public:
    // The entry is held by reference and must outlive this object. Use one object for one run,
    // because charge moves the snapshot and the removed records out of it.
    FireplacePlacement(LotBuilder& b, const FireplaceEntry& entry, int16_t mantle)
        : b_(b), vm_(b.vm), entry_(entry), mantle_(mantle) {}

    BuildEditResult run(vm::TilePos tile, int facing, std::vector<int16_t>* placed);

private:
    // Undoes nothing, so it is meant for failures before the lot has been touched. After the
    // snapshot, run goes through rollBack instead.
    BuildEditResult fail(int32_t code, const std::string& reason) {
        BuildEditResult r;
        r.errorCode = code;
        r.message = "cannot place the fireplace: " + reason;
        return r;
    }
    BuildEditResult rollBack(int32_t code, const std::string& reason);
    // Gives each part of the group the same two neighbours, read back as link0 and link1. In a
    // chimney link0 leads down and link1 up, with the mantle just below the hearth; -1 means no
    // neighbour.
    void link(int16_t id, int16_t first, int16_t second) {
        for (const int16_t part : placement::groupParts(vm_, id)) placement::runFunction35(vm_, part, first, second);
    }
    // The chimney's top needs a level above the top one; the walk map takes it in at once.
    void addLevel() {
        b_.lot.addTopLevel();
        b_.rebuildWalkMap();
        levelAdded_ = true;
    }
    // Keeps the links an object had before they were first changed. A second call for the same id
    // is ignored, as it would store values already altered. The after values stay 0 until charge
    // fills them in.
    void record(int16_t id) {
        if (id <= 0 || !vm_.objectById(id)) return;
        if (std::any_of(links_.begin(), links_.end(), [&](const Function35Change& c) { return c.id == id; })) return;
        const auto data = placement::linkData(vm_, id);
        links_.push_back({id, data ? data->link0 : -1, data ? data->link1 : -1, 0, 0});
    }
    // Returns an empty string on success, otherwise the reason, with a number in code. It does not
    // clean up after itself: the piece is already in created_, and the caller must call rollBack.
    std::string placePiece(const ChimneyPiece& piece, const vm::ObjdRef& kind, int facing, bool tileChecks,
                           int32_t& code, int16_t& id);
    BuildEditResult charge(std::vector<int16_t>* placed);

    LotBuilder& b_;
    vm::VM& vm_;
    const FireplaceEntry& entry_;
    int16_t mantle_;
    LotArchitecture before_;
    bool snapshotTaken_ = false;
    bool mantlePlaced_ = false;
    bool levelAdded_ = false;
    // New pieces in the order they were made; rollBack lifts them, and charge adds up their
    // values.
    std::vector<int16_t> created_;
    // Pieces of an older column that were moved off the lot but still exist, each with the
    // placement needed to put it back.
    std::vector<HistoryObjectRecord> removed_;
    std::vector<Function35Change> links_;
};

// The order matters: links are reset while the objects are still there, and new pieces leave
// before the old column returns to the same tiles. The walk map comes last so that it is built
// from the restored architecture, without the added level.
BuildEditResult FireplacePlacement::rollBack(int32_t code, const std::string& reason) {
    for (const Function35Change& c : links_) link(c.id, static_cast<int16_t>(c.beforeA), static_cast<int16_t>(c.beforeB));
    for (const int16_t id : created_)
        if (vm_.objectById(id)) placement::liftObject(vm_, id);
    if (mantlePlaced_ && vm_.objectById(mantle_)) placement::moveOffLot(vm_, mantle_);
    for (const HistoryObjectRecord& r : removed_)
        if (vm_.objectById(r.id)) placement::applyPlacement(vm_, r.id, r.placement);
    if (snapshotTaken_) b_.restore(before_);
    if (levelAdded_) b_.rebuildWalkMap();
    return fail(code, reason);
}

std::string FireplacePlacement::placePiece(const ChimneyPiece& piece, const vm::ObjdRef& kind, int facing,
                                           bool tileChecks, int32_t& code, int16_t& id) {
    code = 0;
    try {
        id = placement::createOffLot(vm_, kind.group, kind.instance);
    } catch (const vm::VMError& e) {
        return e.what();
    }
    // Noted before the first test that can refuse it, so a piece that fails is undone with the
    // rest.
    created_.push_back(id);
    // The plan gives positions and the test wants a tile, so 12.5 becomes 12. The exact position
    // is passed along as well.
    const vm::TilePos at{static_cast<int32_t>(std::floor(piece.x)), static_cast<int32_t>(std::floor(piece.y)),
                         piece.storey};
    vm::PlacementResult test =
        placement::testPlacement(vm_, id, at, facing, false, vm::ObjectPosition{piece.x, piece.y, piece.storey, piece.altitude, 0});
    if (!test.ok) {
        code = test.code;
        return "a chimney piece: " + test.reason;
    }
    const Lot& lot = b_.lot;
    for (vm::PartPlacement& part : test.parts) {
        const int64_t index = int64_t{part.level} - 1;
        // Storeys count from one and levels from zero. Parts on a level the lot does not have keep
        // the position the test gave them.
        if (index < lot.firstLevel || index >= int64_t{lot.firstLevel} + lot.levelCount) continue;
        if (!part.hasExplicitPosition) {
            // Other parts go to the middle of their tile, the piece itself to the planned spot.
            // The altitude set here is overwritten just below.
            part.explicitPosition = {static_cast<float>(part.x) + 0.5f, static_cast<float>(part.y) + 0.5f, part.level,
                                     -1000.0f, 0};
            if (part.id == id) {
                part.explicitPosition.x = piece.x;
                part.explicitPosition.y = piece.y;
            }
            part.hasExplicitPosition = true;
        }
        // Height is measured at each part's own position, then the planned height is added: 3.0 at
        // that spot and a height of 0.5 give 3.5.
        part.explicitPosition.altitude =
            lot.heightAt(static_cast<int32_t>(index), part.explicitPosition.x, part.explicitPosition.y) + piece.height;
    }
    // The piece stands on the lot before the tile checks run, which is why its own parts have to
    // be left out of them.
    placement::applyPlacement(vm_, id, test);
    if (!tileChecks) return {};
    const std::vector<int16_t> own = placement::groupParts(vm_, id);
    for (const vm::PartPlacement& part : test.parts) {
        const vm::TilePos tile{part.x, part.y, part.level};
        if (part.level == 1 && vm_.walkMap && vm_.walkMap->isPoolTile(tile)) {
            code = 143;
            return "over a pool";
        }
        for (const int16_t other : vm_.objectsOnTile(tile)) {
            const vm::Object* object = vm_.objectById(other);
            // People and objects with the lowest flag bit set do not count as obstacles.
            if (!object || object->isPerson() || (object->data[vm::data::Flags] & 1) != 0) continue;
            if (std::find(own.begin(), own.end(), other) != own.end()) continue;
            code = 12;
            return "\"" + (object->definition ? object->name() : std::string("?")) + "\" is on its tile";
        }
    }
    return {};
}

// The last step of both ways through run. The money test is the only thing here that can fail, and
// it comes before the placed functions, the payment and the threads, so rollBack has none of those
// to undo.
BuildEditResult FireplacePlacement::charge(std::vector<int16_t>* placed) {
    vm::Object* mantle = vm_.objectById(mantle_);
    // The value word holds 16 bits, so a price of 40000 is stored, and charged, as 32767. A price
    // of zero or less leaves the mantle's own value in place.
    if (entry_.price > 0) mantle->data[placement::kValueWord] = static_cast<int16_t>(std::min(entry_.price, 32767));
    int64_t total = mantle->data[placement::kValueWord];
    for (const int16_t id : created_)
        if (const vm::Object* piece = vm_.objectById(id)) total += piece->data[placement::kValueWord];
    const auto cost = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    if (!vm_.canAfford(cost)) return rollBack(22, "not enough money (" + formatPrice(cost) + ")");

    placement::runPlacedFunctions(vm_, mantle_);
    for (const int16_t id : created_) placement::runPlacedFunctions(vm_, id);
    vm_.adjustFunds(-cost);
    for (const int16_t part : placement::groupParts(vm_, mantle_)) vm_.startMainThread(part);
    for (const int16_t id : created_)
        for (const int16_t part : placement::groupParts(vm_, id)) vm_.startMainThread(part);
    placement::lotObjectValues(vm_);
    if (placed) {
        placed->push_back(mantle_);
        placed->insert(placed->end(), created_.begin(), created_.end());
    }
    // Recorded only now, after the placed functions have run, so the history holds the pieces as
    // they finally stand.
    std::vector<HistoryObjectRecord> added;
    added.push_back({mantle_, 0, standing(vm_, mantle_)});
    for (const int16_t id : created_) added.push_back({id, 0, standing(vm_, id)});
    // Fills in the other half of each record, the links as they are after the edit, to go with the
    // earlier ones.
    for (Function35Change& c : links_) {
        const auto data = placement::linkData(vm_, c.id);
        c.afterA = data ? data->link0 : -1;
        c.afterB = data ? data->link1 : -1;
    }
    b_.applyPending();
    b_.commitEdit(std::move(before_), cost, std::move(removed_), std::move(added));
    // Must follow commitEdit, since it writes to the newest undo step.
    b_.undoStack.back().function35Changes = links_;
    BuildEditResult done;
    done.ok = true;
    done.cost = cost;
    done.count = static_cast<int32_t>(created_.size());
    done.message = entry_.name + " placed with " + std::to_string(created_.size()) + " chimney pieces for " +
                   formatPrice(cost);
    return done;
}

// Tests the mantle first and changes nothing until that passes. Then it either joins a chimney
// already behind the wall or plans and builds a whole new one; both ways end in charge.
BuildEditResult FireplacePlacement::run(vm::TilePos tile, int facing, std::vector<int16_t>* placed) {
    const vm::PlacementResult test = placement::testPlacement(vm_, mantle_, tile, facing, false, std::nullopt);
    if (!test.ok) return fail(test.code, test.reason);
    if (vm_.walkMap) {
        // Collects the room of each part; two different rooms refuse the placement. With no walk
        // map this test is skipped.
        std::set<uint16_t> rooms;
        for (const vm::PartPlacement& part : test.parts) rooms.insert(vm_.walkMap->roomAt({part.x, part.y, part.level}));
        if (rooms.size() >= 2) return fail(0, "its parts are not in one room (the tool's error 3)");
    }
    // From here on a failure has to go through rollBack.
    before_ = b_.snapshot();
    snapshotTaken_ = true;
    // The test may settle on another facing than the one asked for, and the tiles behind and the
    // plan must use that one.
    facing = test.facing;
    const ChimneyPoint point{static_cast<float>(tile.x) + 0.5f, static_cast<float>(tile.y) + 0.5f, tile.level};
    // Four steps of eight is a half turn: facing 2 looks behind in direction 6, facing 6 in
    // direction 2.
    const auto offset = vm::dirOffset((facing + 4) % 8);
    const auto behind = [&](const vm::PartPlacement& part) {
        return vm::TilePos{part.x + offset.first, part.y + offset.second, part.level};
    };

    // A mantle of two tiles or more may stand in front of a chimney that is there already.
    bool join = false;
    if (placement::groupParts(vm_, mantle_).size() >= 2)
        for (const vm::PartPlacement& part : test.parts)
            for (const int16_t id : vm_.objectsOnTile(behind(part)))
                if (const auto data = placement::linkData(vm_, id); data && (data->kind == 2 || data->kind == 3))
                    join = true;

    if (join) {
        // u becomes the lead of the multi-tile piece behind the mantle's first part. It stays 0 if
        // that part finds none, and the join is then refused.
        int16_t u = 0;
        size_t matches = 0;
        for (size_t p = 0; p < test.parts.size(); ++p)
            for (const int16_t id : vm_.objectsOnTile(behind(test.parts[p]))) {
                const auto data = placement::linkData(vm_, id);
                const vm::Object* object = vm_.objectById(id);
                if (!data || !object) continue;
                // Kind 3 counts only at an altitude of about zero; higher pieces on the same tile
                // are passed over.
                if (!(data->kind == 2 || (data->kind == 3 && nearlyEqual(object->altitude, 0.0f)))) continue;
                if (p == 0 && placement::groupParts(vm_, id).size() >= 2) u = leadOf(vm_, id);
                const auto below = placement::linkData(vm_, data->link0);
                if (below && below->kind == 1) return rollBack(0, "a mantle is in front of that chimney already (the tool's error 6)");
                ++matches;
            }
        // The number of matches must equal the number of mantle parts: a mantle of two tiles needs
        // two. Fewer or more refuse it.
        if (matches != test.parts.size() || u == 0) return rollBack(0, "the chimney behind does not fit the mantle (the tool's error 5)");
        if (vm_.objectById(u)->data[vm::data::Facing] != facing)
            return rollBack(0, "the chimney behind faces another way (not done)");
        placement::applyPlacement(vm_, mantle_, test);
        mantlePlaced_ = true;
        const auto uData = placement::linkData(vm_, u);
        // b is the piece under the one being joined, or -1 if there is none. The mantle will be
        // put in between the two.
        const int16_t b = uData ? uData->link0 : -1;
        record(b);
        // A piece of kind 3 is replaced along with its column, not relinked, so only the other
        // case needs its old links kept.
        if (!uData || uData->kind != 3) record(u);
        int16_t hearth = u;
        if (uData && uData->kind == 3) {
            std::vector<int16_t> column;
            // Follows link1 upwards from u until the links end, an object is missing or the limit
            // is reached.
            for (int16_t next = u; next > 0 && vm_.objectById(next) && column.size() < kMaxColumnPieces;) {
                column.push_back(next);
                const auto data = placement::linkData(vm_, next);
                next = data ? data->link1 : -1;
            }
            // All the positions are stored before the first piece is moved off the lot.
            for (const int16_t id : column) removed_.push_back({id, 0, standing(vm_, id)});
            for (const int16_t id : column) placement::moveOffLot(vm_, id);
            // Planned only after the old column has left its tiles.
            const ChimneyPlan plan = b_.planChimney(mantle_, point, facing);
            if (plan.status != 0) return rollBack(0, plan.message);
            if (plan.extendLevel) addLevel();
            hearth = 0;
            int16_t previous = 0;
            for (const ChimneyPiece& piece : plan.pieces) {
                // The pieces come from the top down, and those below the mantle's story are not
                // rebuilt. With the mantle on story 2 and pieces on 4, 3, 2 and 1, the first three
                // are built.
                if (piece.storey < tile.level) break;
                const std::string& name = pieceObjectName(entry_, piece.kind);
                const auto kind = name.empty() ? std::nullopt : vm_.library.findObjdByName(name);
                if (!kind) return rollBack(0, "no object for a chimney piece");
                int32_t code = 0;
                int16_t id = 0;
                if (const std::string reason = placePiece(piece, *kind, facing, false, code, id); !reason.empty())
                    return rollBack(code, reason);
                link(id, -1, previous > 0 ? previous : -1);
                // The piece above can only learn its lower neighbour now that this one exists; its
                // own upper link is read back and kept.
                if (previous > 0)
                    if (const auto data = placement::linkData(vm_, previous)) link(previous, id, data->link1);
                if (piece.storey == tile.level) hearth = id;
                previous = id;
            }
            if (hearth == 0) return rollBack(0, "no hearth piece on the mantle's story");
            const auto data = placement::linkData(vm_, hearth);
            link(hearth, -1, data ? data->link1 : -1);
        }
        // Puts the mantle into the chain between b and the hearth. Each neighbour keeps its far
        // link and changes only the one facing the mantle.
        link(mantle_, b, hearth);
        if (const auto data = placement::linkData(vm_, b)) link(b, data->link0, mantle_);
        const auto data = placement::linkData(vm_, hearth);
        link(hearth, mantle_, data ? data->link1 : -1);
        return charge(placed);
    }

    const ChimneyPlan plan = b_.planChimney(mantle_, point, facing);
    if (plan.status != 0) return rollBack(0, plan.message);
    // Looks up each object before the mantle or a piece is placed, so a missing name is found
    // early. The order matches the plan's pieces.
    std::vector<vm::ObjdRef> kinds;
    for (const ChimneyPiece& piece : plan.pieces) {
        const std::string& name = pieceObjectName(entry_, piece.kind);
        const auto kind = name.empty() ? std::nullopt : vm_.library.findObjdByName(name);
        if (!kind) return rollBack(0, "no object for a chimney piece");
        kinds.push_back(*kind);
    }
    // Must come before the pieces, as the topmost may stand on the added level.
    if (plan.extendLevel) addLevel();
    placement::applyPlacement(vm_, mantle_, test);
    mantlePlaced_ = true;
    std::vector<int16_t> ids;
    for (size_t i = 0; i < plan.pieces.size(); ++i) {
        const ChimneyPiece& piece = plan.pieces[i];
        // Only the hearth and the kinds from the foundation on are checked against pools and other
        // objects.
        const bool checks = piece.kind == ChimneyHearth || piece.kind >= ChimneyFoundation;
        int32_t code = 0;
        int16_t id = 0;
        if (const std::string reason = placePiece(piece, kinds[i], facing, checks, code, id); !reason.empty())
            return rollBack(code, reason);
        ids.push_back(id);
    }
    // The plan names neighbours by index, and ids has the same order as its pieces. The mantle's
    // special index is tested first because the mantle is not in ids; other indexes out of range
    // mean no neighbour.
    const auto chained = [&](int32_t index) -> int16_t {
        if (index == kChainMantle) return mantle_;
        if (index < 0 || static_cast<size_t>(index) >= ids.size()) return -1;
        return ids[static_cast<size_t>(index)];
    };
    // In the first pass the early pieces are linked before the later ones have any links. The
    // second repeats the calls when each neighbour has already had its own.
    for (int pass = 0; pass < 2; ++pass) {
        link(mantle_, chained(plan.afterMantle), chained(plan.hearth));
        for (size_t i = 0; i < plan.pieces.size(); ++i)
            link(ids[i], chained(plan.pieces[i].next), chained(plan.pieces[i].previous));
    }
    return charge(placed);
}

// The mantle must exist already. On failure it is moved back off the lot if it had been placed,
// but not lifted like the pieces, so the caller still has it to deal with.
BuildEditResult LotBuilder::placeFireplace(const FireplaceEntry& entry, int16_t mantle, vm::TilePos tile, int facing,
                                           std::vector<int16_t>* placed) {
    if (!vm.objectById(mantle)) {
        BuildEditResult r;
        r.message = "cannot place the fireplace: no mantle";
        return r;
    }
    return FireplacePlacement(*this, entry, mantle).run(tile, facing, placed);
}

// Any piece of the chain will do as the starting point, mantle or chimney. The whole chain is
// listed before the first sale, because the links are needed to find it.
BuildEditResult LotBuilder::sellFireplace(int16_t id) {
    const vm::Object* object = vm.objectById(id);
    if (!object || object->x < 0 || object->y < 0 || !placement::isLinkedPiece(vm, id, true)) {
        BuildEditResult none;
        none.message = "no fireplace there";
        return none;
    }
    LotArchitecture before = snapshot();
    const std::vector<int16_t> objects = placement::linkChain(vm, leadOf(vm, id));
    std::set<int16_t> leads;
    std::vector<HistoryObjectRecord> removed;
    int64_t cost = 0;
    for (const int16_t each : objects) {
        const vm::Object* part = vm.objectById(each);
        // Passes over pieces that have gone or are off the lot, which may happen to later parts
        // once their lead is sold.
        if (!part || part->x < 0 || part->y < 0) continue;
        const int16_t lead = leadOf(vm, each);
        // Parts of one group share a lead, which must be sold and paid for only once.
        if (!leads.insert(lead).second) continue;
        // The placement has to be stored before the sale takes the object away.
        HistoryObjectRecord record{lead, 0, standing(vm, lead)};
        record.value = placement::sellObject(vm, lead);
        // A sale is a negative cost: values of 300 and 50 give -350, which the message shows as
        // 350.
        cost -= record.value;
        removed.push_back(std::move(record));
    }
    applyPending();
    const auto charged = static_cast<int32_t>(std::clamp<int64_t>(cost, INT32_MIN, INT32_MAX));
    commitEdit(std::move(before), charged, std::move(removed), {});
    BuildEditResult done;
    done.ok = true;
    done.cost = charged;
    done.count = static_cast<int32_t>(leads.size());
    done.message = "a fireplace of " + std::to_string(leads.size()) + " objects sold for " + formatPrice(-charged);
    return done;
}

}  // namespace qvt
