// Drawing and deleting runs of walls and fences, and the room tool's rectangle of walls.
#include <algorithm>
#include <cmath>
#include <set>

#include "modes/build/tools/lot_builder.h"
#include "modes/rules/lot_value.h"
#include "modes/rules/placement.h"
#include "vm/object.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Charged for each new wall section and, at 80 percent, the base of its refund: 70 * 0.8 gives 56
// back.
constexpr int32_t kWallPrice = 70;
constexpr uint16_t kWallPieceField = 8;  // OBJD word 7: the wall pieces' types 8 and 9
// The data word whose low four bits say which sides of an object need the wall. Bit 0 is the side
// it faces; the other bits follow the order of the sides table in objectsOnWallSection.
constexpr int kWallSideWord = 13;

// Converting a float outside the int32 range is undefined, so large values are pinned to the ends
// first. The negated comparison also catches NaN, which is not greater than 0 and so becomes
// INT32_MIN.
int32_t roundCorner(float v) {
    if (!(std::fabs(v) < 2e9f)) return v > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(std::lround(v));
}

// Lists both ends of every edge that has to be level for this section. Nothing removes repeats, so
// a corner shared by two edges is listed twice.
std::vector<std::pair<int32_t, int32_t>> sectionCorners(const RunSegment& s) {
    std::vector<std::pair<int32_t, int32_t>> corners;
    for (const RunSegment& e : levellingEdges(s)) {
        corners.emplace_back(e.x0, e.y0);
        corners.emplace_back(e.x1, e.y1);
    }
    return corners;
}

// Types above 255 are fences, whose type is the GUID of their catalog entry; lower ones are walls.
// The corner look-up takes no level, so walls of other levels are sorted out here.
bool hasWallEndAt(const Lot& lot, int32_t li, int32_t x, int32_t y, bool fences) {
    for (const LotWall& wall : lot.walls.atCorner(x, y))
        if (wall.level1 == li && (fences ? wall.type > 255 : wall.type <= 255)) return true;
    return false;
}

// Posts keep their position as floats while corners are whole numbers, so both coordinates are
// rounded before they are compared.
bool postAt(const FencePost& post, int32_t li, int32_t x, int32_t y) {
    return post.level == li && roundCorner(post.x) == x && roundCorner(post.y) == y;
}


}  // namespace

// Builds the whole run or nothing. The ground is levelled and checked section by section before
// the price is known, so every way out before the commit has to restore the snapshot. Sections
// that already stand are neither checked nor charged.
BuildEditResult LotBuilder::drawWall(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    BuildEditResult result;
    const std::vector<RunSegment> run = splitRun(x0, y0, x1, y1, &lot);
    if (run.empty()) {
        result.message = "walls go along the grid or at 45 degrees";
        return result;
    }
    // Taken before the loop because levelWallCorners changes the ground even when a later section
    // turns out to be impossible.
    LotArchitecture before = snapshot();
    // Levels are counted from 1 in tool calls and tiles, while walls and elevations use an index
    // one lower.
    const int32_t li = level - 1;
    // The corner where the stroke began sets the height for the whole run, so drawing the same
    // line from its other end can level the ground differently.
    const float height = hasLevel(li) ? lot.elevation(li, x0, y0) : 0.0f;
    std::vector<RunSegment> fresh;
    for (const RunSegment& s : run) {
        if (lot.findWallSegment(li, s.x0, s.y0, s.x1, s.y1)) continue;
        const std::string span = pointText(s.x0, s.y0) + " to " + pointText(s.x1, s.y1);
        int code = 0;
        // A failure with code 0 does not end the run here; checkEdge then decides about the
        // section. Only a failure that carries a code is reported as ground that cannot be
        // levelled.
        if (!levelWallCorners(li, sectionCorners(s), height, true, code) && code != 0) {
            restore(before);
            result.errorCode = code;
            result.message = "cannot build a wall from " + span + ": the ground there cannot be levelled";
            return result;
        }
        // Has to follow the levelling, so that the edge is judged on the ground the wall would
        // stand on.
        const std::string reason = checkEdge(level, s.x0, s.y0, s.x1, s.y1, &result.errorCode, false, false);
        if (!reason.empty()) {
            restore(before);
            result.message = "cannot build a wall from " + span + ": " + reason;
            return result;
        }
        fresh.push_back(s);
    }
    // Multiplied in 64 bits and capped, so a very long run cannot wrap round to a small or
    // negative price. Three new sections cost 210.
    const int64_t price = int64_t{kWallPrice} * static_cast<int64_t>(fresh.size());
    const auto cost = static_cast<int32_t>(std::min<int64_t>(price, INT32_MAX));
    // With nothing new to build the edit still counts as a success, but the levelling is taken
    // back and no history entry is made.
    if (fresh.empty() || !vm.canAfford(cost)) {
        restore(before);
        result.ok = fresh.empty();
        result.message = fresh.empty() ? "the walls are there already" : "not enough money (" + formatPrice(cost) + ")";
        return result;
    }
    const uint32_t blank = blankPatternPair();
    int32_t count = 0;
    for (const RunSegment& s : fresh) count += lot.addWall(li, s.x0, s.y0, s.x1, s.y1, 1, blank).ok;
    vm.adjustFunds(-cost);
    applyPending();
    commitEdit(std::move(before), cost, {}, {});
    result.ok = true;
    result.cost = cost;
    result.count = count;
    result.message = std::to_string(count) + " wall sections for " + formatPrice(cost);
    return result;
}

// Unlike drawWall this never levels ground, so nothing has changed until all checks and the funds
// test have passed. That is why the early returns need no restore and the snapshot is taken late.
BuildEditResult LotBuilder::drawFence(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                      const FenceCatalogEntry& fence) {
    BuildEditResult result;
    const std::vector<RunSegment> run = splitRun(x0, y0, x1, y1, &lot);
    if (run.empty()) {
        result.message = "fences go along the grid or at 45 degrees";
        return result;
    }
    const int32_t li = level - 1;
    std::vector<RunSegment> fresh;
    for (const RunSegment& s : run) {
        if (lot.findWallSegment(li, s.x0, s.y0, s.x1, s.y1)) continue;
        const std::string reason = checkEdge(level, s.x0, s.y0, s.x1, s.y1, &result.errorCode, true, false);
        if (!reason.empty()) {
            result.message = "cannot put a fence from " + pointText(s.x0, s.y0) + " to " + pointText(s.x1, s.y1) +
                             ": " + reason;
            return result;
        }
        fresh.push_back(s);
    }
    // The catalog price can be any 32-bit number, so the product is clamped at both ends. Ten
    // sections at 300000000 make 3000000000, which becomes 2147483647.
    const int64_t price = int64_t{fence.cost} * static_cast<int64_t>(fresh.size());
    const auto cost = static_cast<int32_t>(std::clamp<int64_t>(price, INT32_MIN, INT32_MAX));
    if (fresh.empty()) {
        result.ok = true;
        result.message = "the fence is there already";
        return result;
    }
    if (!vm.canAfford(cost)) {
        result.message = "not enough money (" + formatPrice(cost) + ")";
        return result;
    }
    LotArchitecture before = snapshot();
    int32_t count = 0;
    // The fence's GUID becomes the wall type, which is what later marks the section as a fence and
    // finds its price again when it is deleted.
    for (const RunSegment& s : fresh) count += lot.addWall(li, s.x0, s.y0, s.x1, s.y1, fence.guid, 0xFFFFFFFF).ok;
    std::vector<std::pair<int32_t, int32_t>> points;
    // Collects every corner along the run: the start of each section and the end of the last, so
    // three sections give four points. It uses the full run, so a corner between sections that
    // already stood can gain a missing post too.
    for (const RunSegment& s : run) points.emplace_back(s.x0, s.y0);
    points.emplace_back(run.back().x1, run.back().y1);
    for (const auto& point : points) {
        const int32_t x = point.first, y = point.second;
        // Searches the posts as they are now, including those added earlier in this loop, so a
        // corner never gets a second post from here.
        const bool present = std::any_of(lot.fencePosts.begin(), lot.fencePosts.end(),
                                         [&](const FencePost& p) { return postAt(p, li, x, y); });
        // Asked after the sections were added, so a post is placed only where a fence really ends
        // or passes.
        if (!present && hasWallEndAt(lot, li, x, y, true))
            lot.fencePosts.push_back({li, static_cast<float>(x), static_cast<float>(y), fence.guid});
    }
    vm.adjustFunds(-cost);
    applyPending();
    commitEdit(std::move(before), cost, {}, {});
    result.ok = true;
    result.cost = cost;
    result.count = count;
    result.message = std::to_string(count) + " sections of " + fence.name + " for " + formatPrice(cost);
    return result;
}

// Takes fences in the run as well as plain walls.
BuildEditResult LotBuilder::deleteWalls(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return deleteWallRun(level, x0, y0, x1, y1, false);
}

// Leaves walls in the run standing and removes only sections whose type is above 255.
BuildEditResult LotBuilder::deleteFences(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return deleteWallRun(level, x0, y0, x1, y1, true);
}

// Finds the objects attached to a straight section by looking at the two tiles beside it and
// asking which side each object turns towards the wall. It returns the lead of each group once.
// inUse is only ever set to true, so the caller must start it at false; it may be null.
std::vector<int16_t> LotBuilder::objectsOnWallSection(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                                      bool* inUse) const {
    std::vector<int16_t> listed;
    // Diagonal sections report no objects and leave inUse alone.
    if (x0 != x1 && y0 != y1) return listed;
    struct Beside {
        vm::TilePos tile;
        int dx, dy;
    };
    std::vector<Beside> beside;
    // Each entry is a tile and the step from it towards the wall. For the section (3, 5) to (4, 5)
    // these are tile (3, 4) looking along +y and tile (3, 5) looking along -y.
    if (y0 == y1) {
        const int32_t m = std::min(x0, x1);
        beside = {{{m, y0 - 1, level}, 0, 1}, {{m, y0, level}, 0, -1}};
    } else {
        const int32_t m = std::min(y0, y1);
        beside = {{{x0 - 1, m, level}, 1, 0}, {{x0, m, level}, -1, 0}};
    }
    if (!vm.walkMap) return listed;
    for (const Beside& b : beside) {
        if (!vm.walkMap->contains(b.tile)) continue;
        for (const int16_t id : vm.objectsOnTile(b.tile)) {
            const vm::Object* o = vm.objectById(id);
            // People, objects held in a container and objects parked at negative coordinates do
            // not hang on a wall themselves.
            if (!o || o->isPerson() || o->data[vm::data::Container] != 0 || o->x < 0 || o->y < 0) continue;
            const int facing = o->data[vm::data::Facing];
            const auto [fx, fy] = vm::dirOffset(facing);
            // The facing direction turned by quarter turns, in the order of the side bits. Facing
            // (0, -1) gives (0, -1), (-1, 0), (0, 1) and (1, 0).
            const int sides[4][2] = {{fx, fy}, {fy, -fx}, {-fx, -fy}, {-fy, fx}};
            const uint16_t type = o->definitionWord(7);
            const bool wallPiece = type == kWallPieceField || type == kWallPieceField + 1;
            bool onWall = false;
            for (int side = 0; side < 4 && !onWall; ++side) {
                if (sides[side][0] != b.dx || sides[side][1] != b.dy) continue;
                // A wall piece sits in the wall itself, so it counts from its front and its back.
                // Other objects count only when the bit for that side is set.
                onWall = wallPiece ? (side == 0 || side == 2) : ((o->data[kWallSideWord] >> side) & 1) != 0;
            }
            if (!onWall) continue;
            // A lead of 0 means the object has no group and stands for itself.
            const int16_t lead = o->data[vm::data::MultiTileLead] != 0 ? o->data[vm::data::MultiTileLead] : o->id;
            if (std::find(listed.begin(), listed.end(), lead) != listed.end()) continue;
            listed.push_back(lead);
            if (!inUse) continue;
            // Any part of the group may be the one in use, so all objects with the same lead are
            // asked, not just the part on this tile.
            for (const auto& [otherId, other] : vm.objects) {
                if (!other) continue;
                const int16_t group =
                    other->data[vm::data::MultiTileLead] != 0 ? other->data[vm::data::MultiTileLead] : other->id;
                if (group != lead) continue;
                if (!other->isPerson() && other->data[vm::data::InUseCount] > 0) *inUse = true;
            }
            // Someone contained in a part of the group also makes it in use, whatever the use
            // counts say.
            for (const auto& [personId, person] : vm.objects) {
                if (!person || !person->isPerson()) continue;
                const vm::Object* holder = vm.objectById(person->data[vm::data::Container]);
                if (holder) {
                    const int16_t group = holder->data[vm::data::MultiTileLead] != 0
                                              ? holder->data[vm::data::MultiTileLead]
                                              : holder->id;
                    if (group == lead) *inUse = true;
                }
            }
        }
    }
    return listed;
}

// Works in two passes: the first only looks for people and used objects, the second sells and
// removes. A refusal therefore leaves the lot and the funds untouched without a restore.
BuildEditResult LotBuilder::deleteWallRun(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                          bool fencesOnly) {
    BuildEditResult result;
    const std::vector<RunSegment> run = splitRun(x0, y0, x1, y1, &lot);
    if (run.empty()) {
        result.message = "walls go along the grid or at 45 degrees";
        return result;
    }
    LotArchitecture before = snapshot();
    const int32_t li = level - 1;
    std::vector<RunSegment> handled;
    for (const RunSegment& s : run) {
        const LotWall* wall = lot.findWallSegment(li, s.x0, s.y0, s.x1, s.y1);
        // Only type 1 and fences can be deleted here; sections of other types at or below 255
        // stay.
        if (wall && (wall->type > 255 || (!fencesOnly && wall->type == 1))) handled.push_back(s);
    }
    for (const RunSegment& s : handled) {
        const bool diagonal = s.x0 != s.x1 && s.y0 != s.y1;
        std::vector<vm::TilePos> tiles;
        // A diagonal crosses a single tile, while a straight section has one on either side. The
        // diagonal (2, 3) to (3, 2) lies in tile (2, 2).
        if (diagonal) {
            tiles = {{std::min(s.x0, s.x1), std::min(s.y0, s.y1), level}};
        } else if (s.x0 == s.x1) {
            tiles = {{s.x0 - 1, std::min(s.y0, s.y1), level}, {s.x0, std::min(s.y0, s.y1), level}};
        } else {
            tiles = {{std::min(s.x0, s.x1), s.y0 - 1, level}, {std::min(s.x0, s.x1), s.y0, level}};
        }
        for (const auto& [id, object] : vm.objects) {
            if (!object || !object->isPerson() || object->x < 0 || object->y < 0) continue;
            const vm::TilePos at = vm::tileAt(object->x, object->y, object->level);
            for (const vm::TilePos& t : tiles) {
                // A section on the lot's border has one neighbour outside, for example x = -1
                // beside x0 = 0, and that one is skipped.
                if (t.x < 0 || t.y < 0 || int64_t{t.x} >= lot.width || int64_t{t.y} >= lot.height) continue;
                if (at == t) {
                    result.errorCode = 75;
                    result.message = "cannot delete the wall: a Tavi is in the way";
                    return result;
                }
            }
        }
        bool inUse = false;
        // Called for the flag alone; the list is built again in the second pass.
        objectsOnWallSection(level, s.x0, s.y0, s.x1, s.y1, &inUse);
        if (inUse) {
            result.errorCode = 27;
            result.message = "cannot delete the wall: an object on the wall is in use";
            return result;
        }
    }
    std::vector<HistoryObjectRecord> removed;
    int64_t objectRefund = 0, sectionRefund = 0;
    int32_t count = 0;
    std::vector<std::pair<int32_t, int32_t>> fenceEnds;
    for (const RunSegment& s : handled) {
        for (const int16_t id : objectsOnWallSection(level, s.x0, s.y0, s.x1, s.y1)) {
            // Placement and parts have to be read before sellObject takes the group off its place,
            // since undo needs to know where it stood.
            HistoryObjectRecord record{id, 0, placement::currentPlacement(vm, id)};
            const std::vector<int16_t> parts = placement::groupParts(vm, id);
            record.value = placement::sellObject(vm, id);
            objectRefund += record.value;
            removed.push_back(std::move(record));
            std::erase_if(lot.objects, [&](const LotObject& block) {
                return std::find(parts.begin(), parts.end(), static_cast<int16_t>(block.instance)) != parts.end();
            });
        }
        // Looked up again because the removals of earlier sections change the lot's walls.
        const LotWall* wall = lot.findWallSegment(li, s.x0, s.y0, s.x1, s.y1);
        if (!wall) continue;
        int32_t price = kWallPrice;
        if (wall->type > 255) {
            const FenceCatalogEntry* entry = catalog ? catalog->fenceByGuid(wall->type) : nullptr;
            // A fence that is no longer in the catalog, or a missing catalog, gives no refund.
            price = entry ? entry->cost : 0;
            fenceEnds.emplace_back(s.x0, s.y0);
            fenceEnds.emplace_back(s.x1, s.y1);
        }
        // The fraction is dropped for each section, not for the sum: a fence that cost 12 gives 9
        // back.
        sectionRefund += static_cast<int64_t>(static_cast<float>(price) * 0.8f);
        lot.removeWall(li, s.x0, s.y0, s.x1, s.y1, &pendingRoomEdits);
        ++count;
    }
    // Posts are judged after all sections are gone. One stays if another fence still reaches its
    // corner.
    for (const auto& end : fenceEnds)
        if (!hasWallEndAt(lot, li, end.first, end.second, true))
            std::erase_if(lot.fencePosts, [&](const FencePost& p) { return postAt(p, li, end.first, end.second); });
    if (count == 0) {
        restore(before);
        result.ok = true;
        result.message = "no walls there";
        return result;
    }
    const auto sections = static_cast<int32_t>(std::clamp<int64_t>(sectionRefund, INT32_MIN, INT32_MAX));
    const auto objects = static_cast<int32_t>(std::clamp<int64_t>(objectRefund, INT32_MIN, INT32_MAX));
    // A refund is recorded as a negative cost: 112 for two walls and 100 for an object make -212.
    const auto cost = static_cast<int32_t>(std::clamp<int64_t>(-(sectionRefund + objectRefund), INT32_MIN, INT32_MAX));
    // Read now because commitEdit takes the list over.
    const size_t sold = removed.size();
    // Pays for the sections alone; the objects' share came from sellObject and only enters the
    // recorded cost and the message.
    vm.adjustFunds(sections);
    applyPending();
    commitEdit(std::move(before), cost, std::move(removed), {});
    result.ok = true;
    result.cost = cost;
    result.count = count;
    result.message = std::to_string(count) + (fencesOnly ? " fence" : " wall") + " sections deleted for " +
                     formatPrice(sections);
    if (sold > 0)
        result.message += ", " + std::to_string(sold) + " attached objects sold for " +
                          formatPrice(objects);
    return result;
}

// Draws four sides and levels the whole floor area, again all or nothing. Walls that already stand
// along the rectangle are kept and become part of the room for free.
BuildEditResult LotBuilder::buildRoom(int32_t level, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    BuildEditResult result;
    if (x0 == x1 || y0 == y1) {
        result.message = "a room needs an area";
        return result;
    }
    // The sides go round the rectangle end to end, each starting where the last one stopped,
    // whichever corners the caller gave.
    const RunSegment sides[4] = {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
    LotArchitecture before = snapshot();
    const int32_t li = level - 1;
    const float height = hasLevel(li) ? lot.elevation(li, x0, y0) : 0.0f;
    std::vector<RunSegment> fresh;
    for (const RunSegment& side : sides) {
        for (const RunSegment& s : splitRun(side.x0, side.y0, side.x1, side.y1, &lot)) {
            if (lot.findWallSegment(li, s.x0, s.y0, s.x1, s.y1)) continue;
            int code = 0;
            if (!levelWallCorners(li, sectionCorners(s), height, true, code) && code != 0) {
                restore(before);
                result.errorCode = code;
                result.message =
                    "cannot build the room: the ground under " + pointText(s.x0, s.y0) + " cannot be levelled";
                return result;
            }
            const std::string reason = checkEdge(level, s.x0, s.y0, s.x1, s.y1, &result.errorCode, false, false);
            if (!reason.empty()) {
                restore(before);
                result.message = "cannot build the room: " + reason;
                return result;
            }
            fresh.push_back(s);
        }
    }
    std::vector<std::pair<int32_t, int32_t>> inside;
    // Both borders are included, so a room of 2 by 3 tiles levels 3 * 4 = 12 corners. The 64-bit
    // counters let the loop end even when a border is INT32_MAX.
    for (int64_t i = std::min(x0, x1); i <= std::max(x0, x1); ++i)
        for (int64_t j = std::min(y0, y1); j <= std::max(y0, y1); ++j)
            inside.emplace_back(static_cast<int32_t>(i), static_cast<int32_t>(j));
    int code = 0;
    // Stricter than for the sides: any failure here ends the build, with or without a code.
    if (!levelWallCorners(li, inside, height, true, code)) {
        restore(before);
        result.errorCode = code;
        result.message = "cannot build the room: the ground inside cannot be levelled";
        return result;
    }
    const int64_t price = int64_t{kWallPrice} * static_cast<int64_t>(fresh.size());
    if (!vm.canAfford(static_cast<int32_t>(std::min<int64_t>(price, INT32_MAX)))) {
        restore(before);
        result.message = "not enough money (" + formatPrice(static_cast<int32_t>(std::min<int64_t>(price, INT32_MAX))) + ")";
        return result;
    }
    const uint32_t blank = blankPatternPair();
    int32_t count = 0;
    for (const RunSegment& s : fresh) count += lot.addWall(li, s.x0, s.y0, s.x1, s.y1, 1, blank).ok;
    // The funds were tested against all planned sections, but only those that were really added
    // are charged.
    const int32_t cost = kWallPrice * count;
    result.ok = true;
    // If no wall was added but the ground changed, the edit goes on and is committed at a cost of
    // 0, so that the levelling can be undone.
    if (count == 0 && lot.elevations == before.elevations) {
        restore(before);
        result.message = "the walls are there already";
        return result;
    }
    vm.adjustFunds(-cost);
    applyPending();
    commitEdit(std::move(before), cost, {}, {});
    result.cost = cost;
    result.count = count;
    result.message = "a room of " + std::to_string(count) + " wall sections for " + formatPrice(cost);
    return result;
}

}  // namespace qvt
