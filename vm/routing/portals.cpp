// Portals that objects make: the walk map's stair links, paired from the portal slots of
// the lot's objects, and the cost rectangles in front of stairs; and which objects and
// trees serve a planner portal.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "res/object_definition.h"
#include "res/object_resources.h"
#include "res/slot_table.h"
#include "res/string_table.h"
#include "vm/code_library.h"
#include "vm/routing/routing.h"
#include "vm/vm.h"

namespace qvt::vm {

using routing_internal::groupLeader;
using routing_internal::inWorld;

namespace {

constexpr int kNextPart = 80;  // object data: the next piece of a stair flight
// Bounds the walk along next parts, so a chain that loops back on itself still ends.
constexpr int kMaxLinks = 64;
constexpr int kPortalFunction = 15;
constexpr uint32_t kPortalSlotFlag = 0x20000;

uint16_t typeOf(const Object& object) { return object.definitionWord(objd_word::Type); }

// The routing slots of the object's slot resource, in file order.
std::vector<const SlotEntry*> routingSlotsOf(VM& vm, const Object& object) {
    // The position in this list, counted over type 3 entries alone, is the slot number that portal
    // slots and stair links carry. The pointers refer into the slot table. A definition too short
    // for the slot word is looked up as table 0.
    std::vector<const SlotEntry*> slots;
    const uint16_t instance =
        object.definition && objdWordCount(*object.definition) > objd_word::SlotTable ? object.definitionWord(objd_word::SlotTable) : 0;
    if (const SlotTable* table = vm.library.slot(object.group, instance)) {
        for (const SlotEntry& entry : table->entries) {
            if (entry.type == 3) slots.push_back(&entry);
        }
    }
    return slots;
}

// The end of the object's chain of next parts, at most 64 links on; the object itself
// when the chain leads nowhere.
const Object* chainEnd(const VM& vm, const Object& object) {
    const Object* at = &object;
    for (int link = 0; link < kMaxLinks; ++link) {
        const int16_t next = at->data[kNextPart];
        const Object* nextObject = next >= 1 ? vm.objectById(next) : nullptr;
        if (!nextObject) break;
        at = nextObject;
    }
    return at;
}

// The name with its compass or stair ending swapped; empty when it has none.
std::string partnerName(std::string_view name) {
    // Matches at the end of the name alone, so stair_top gives stair_bottom. The underscore
    // belongs to the ending, so _w does not match a name ending in _nw.
    static constexpr std::pair<std::string_view, std::string_view> kSwaps[] = {
        {"_n", "_s"},   {"_s", "_n"},   {"_e", "_w"},   {"_w", "_e"},         {"_nw", "_se"},
        {"_se", "_nw"}, {"_ne", "_sw"}, {"_sw", "_ne"}, {"_top", "_bottom"}, {"_bottom", "_top"}};
    for (const auto& [from, to] : kSwaps) {
        if (name.ends_with(from)) return std::string(name.substr(0, name.size() - from.size())).append(to);
    }
    return {};
}

bool hasPortalTree(VM& vm, const Object& object) { return vm.functionTree(object, kPortalFunction) != 0; }

float distance(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

// One name of one portal slot; a slot with several names yields several of these. group is the
// leader's id, slot the index from routingSlotsOf() and kind the object's type.
struct PortalSlot {
    int16_t group = 0;
    int16_t object = 0;
    int16_t slot = 0;
    uint16_t kind = 0;
    int32_t level = 0;
    float x = 0, y = 0;
    std::string name;
};

// The slot's place around its object, as route goals put it.
std::optional<std::pair<float, float>> slotPosition(VM& vm, const Object& object, const SlotEntry& entry) {
    const RouteGoals goals = vm.routeGoals(entry, object, false, 0);
    if (goals.goals.empty()) return std::nullopt;
    return std::pair{goals.goals.front().x, goals.goals.front().y};
}

void collectPortalSlots(VM& vm, const Object& object, int16_t group, std::vector<PortalSlot>& out) {
    const StringTable* names = vm.library.stringTable(object.group, 144);
    if (!names) return;
    const std::vector<const SlotEntry*> slots = routingSlotsOf(vm, object);
    const size_t nameCount = names->countForLanguage(1);
    for (size_t number = 0; number < slots.size(); ++number) {
        const SlotEntry& entry = *slots[number];
        if (!(entry.flags & kPortalSlotFlag) || entry.nameIndex < 0 || size_t(entry.nameIndex) >= nameCount) continue;
        const std::optional<std::pair<float, float>> at = slotPosition(vm, object, entry);
        if (!at) continue;
        const std::string text = names->get(size_t(entry.nameIndex), 1);
        // Splits at commas and skips empty pieces: a_n,,b_s gives a_n and b_s. After the last
        // piece min() turns npos into the text's size, so start moves past the end and the loop
        // stops.
        for (size_t start = 0; start <= text.size();) {
            const size_t comma = std::min(text.find(',', start), text.size());
            if (comma > start) {
                out.push_back({group, object.id, int16_t(number), typeOf(object), object.level, at->first, at->second,
                               text.substr(start, comma - start)});
            }
            start = comma + 1;
        }
    }
}

// The ramp joining the lower end's level to the upper's whose ends lie nearest to them.
int32_t rampBetween(const WalkMap& map, const PortalSlot& a, const PortalSlot& b) {
    const PortalSlot& low = a.level < b.level ? a : b;
    const PortalSlot& high = a.level < b.level ? b : a;
    int32_t best = -1;
    // Both gaps together must stay under 3 tiles, or the link gets no ramp. A step is a quarter
    // tile, so a ramp of 12 steps has its upper end 3 tiles from its start.
    float bestSum = 3.0f;
    const std::vector<WalkMap::Ramp>& ramps = map.ramps();
    for (size_t k = 0; k < ramps.size(); ++k) {
        const WalkMap::Ramp& r = ramps[k];
        if (r.bottomLevel != low.level || r.topLevel != high.level) continue;
        const float run = float(r.steps) * 0.25f;
        const float sum = distance(r.startX, r.startY, low.x, low.y) +
                          distance(r.startX + r.dirX * run, r.startY + r.dirY * run, high.x, high.y);
        if (sum < bestSum) {
            bestSum = sum;
            best = int32_t(k);
        }
    }
    return best;
}

WalkMap::StairLink linkOf(const PortalSlot& from, const PortalSlot& to, bool oneWay, int32_t ramp) {
    // from becomes end A and to end B, so for a one-way link the argument order is its direction.
    WalkMap::StairLink link;
    link.levelA = from.level;
    link.levelB = to.level;
    link.ax = from.x, link.ay = from.y;
    link.bx = to.x, link.by = to.y;
    link.objectA = from.object, link.objectB = to.object;
    link.slotA = from.slot, link.slotB = to.slot;
    link.oneWay = oneWay ? 1 : 0;
    link.rampIndex = ramp;
    return link;
}

// The footprint's bounding box; none when it is empty.
std::optional<FootprintRect> footprintBox(VM& vm, const Object& object) {
    std::optional<FootprintRect> box;
    for (const FootprintRect& r : vm.objectFootprint(object)) {
        // Empty rectangles are skipped before one can become the first box, where its corners
        // would stretch the result.
        if (r.maxX <= r.minX || r.maxY <= r.minY) continue;
        if (!box) {
            box = r;
            continue;
        }
        box->minX = std::min(box->minX, r.minX), box->minY = std::min(box->minY, r.minY);
        box->maxX = std::max(box->maxX, r.maxX), box->maxY = std::max(box->maxY, r.maxY);
    }
    return box;
}

}  // namespace

void VM::setStairLinks(std::vector<WalkMap::StairLink> links) {
    if (walkMap) walkMap->setStairLinks(std::move(links));
}

void VM::setCostRects(std::vector<WalkMap::CostRect> rects) {
    if (walkMap) walkMap->setCostRects(std::move(rects));
}

// Collects the named slots of the objects, pairs them into links within a group, then works out
// the cost rectangles. Both lists are made from scratch and handed over at the end; without a walk
// map nothing happens.
void VM::rebuildObjectPortals() {
    if (!walkMap) return;
    const bool onePortal = env::isSet("QVT_STAIR_ONE_PORTAL");
    const bool trace = env::isSet("QVT_OBJECT_PORTALS");

    std::vector<PortalSlot> slots;
    for (size_t i = 0; i < objectTable.size(); ++i) {
        const Object* object = objectTable[i];
        if (!object || object->person || !object->definition || !inWorld(*object)) continue;
        const uint16_t type = typeOf(*object);
        // Type 8 is what doorObjectAt() takes for a door, and it gives no links here. Type 11 is
        // collected below, as the end of a type 12 chain.
        if (type == 8 || type == 11) continue;
        const int16_t group = groupLeader(*object);
        if (!(onePortal && (type == 10 || type == 12))) collectPortalSlots(*this, *object, group, slots);
        if (type == 12) {
            // The far end's slots are filed under the head's group, since pairing looks within one
            // group. An end of type 12 also has its own turn; links that come out twice are merged
            // below.
            const Object* end = chainEnd(*this, *object);
            if (end != object && (typeOf(*end) == 11 || typeOf(*end) == 12)) collectPortalSlots(*this, *end, group, slots);
        }
    }

    std::vector<WalkMap::StairLink> links;
    for (const PortalSlot& r : slots) {
        const std::string partner = partnerName(r.name);
        if (partner.empty()) continue;
        const auto found = std::find_if(slots.begin(), slots.end(), [&](const PortalSlot& s) {
            return &s != &r && s.group == r.group && s.name == partner;
        });
        if (found == slots.end()) continue;
        const Object* owner = objectById(r.object);
        // The portal tree of r's own object decides, so this turn may give nothing while the
        // partner's turn still makes a link.
        if (!owner || !hasPortalTree(*this, *owner)) continue;
        const PortalSlot& e = *found;
        const bool stairKind = r.kind == 10 || r.kind == 11 || r.kind == 12;
        WalkMap::StairLink link;
        if (!stairKind) {
            // Good for r to e alone. The way back appears when e has its turn with a tree of its
            // own, and the merge below then makes the link two-way.
            link = linkOf(r, e, true, -1);
        } else {
            const int32_t ramp = r.level != e.level ? rampBetween(*walkMap, r, e) : -1;
            // On stairs slot 0 is the starting end: if r has it the link runs from r, if only e
            // has it from e, and two other slots give a two-way link. A pair with one slot 0 thus
            // gets the same direction whichever is visited first.
            if (r.slot == 0) {
                link = linkOf(r, e, true, ramp);
            } else if (e.slot != 0) {
                link = linkOf(r, e, false, ramp);
            } else {
                link = linkOf(e, r, true, ramp);
            }
        }
        auto same = [&](const WalkMap::StairLink& s) {
            return s.objectA == link.objectA && s.objectB == link.objectB && s.slotA == link.slotA && s.slotB == link.slotB;
        };
        auto swapped = [&](const WalkMap::StairLink& s) {
            return s.objectA == link.objectB && s.objectB == link.objectA && s.slotA == link.slotB && s.slotB == link.slotA;
        };
        // A repeat in the same direction stays one-way only if both say so. A link found the
        // opposite way round opens the existing one in both directions instead of adding a second.
        if (auto it = std::find_if(links.begin(), links.end(), same); it != links.end()) {
            it->oneWay = it->oneWay && link.oneWay ? 1 : 0;
        } else if (auto back = std::find_if(links.begin(), links.end(), swapped); back != links.end()) {
            back->oneWay = 0;
        } else {
            links.push_back(link);
        }
    }

    std::vector<WalkMap::CostRect> rects;
    for (size_t i = 0; i < objectTable.size(); ++i) {
        const Object* object = objectTable[i];
        if (!object || object->person || !object->definition || !inWorld(*object)) continue;
        const uint16_t type = typeOf(*object);
        // For type 10 the group leader stands for the whole stair, so its parts do not add
        // rectangles of their own. Side kind 1 gets none.
        if (!(type == 12 || (type == 10 && groupLeader(*object) == object->id)) || object->stairSideKind == 1) continue;
        const Object* first = object;
        const Object* second = nullptr;
        if (type == 12) {
            const Object* end = chainEnd(*this, *object);
            if (end != object && (typeOf(*end) == 11 || typeOf(*end) == 12)) second = end;
        } else {
            // A straight stair: its lowest and highest parts.
            for (size_t k = 0; k < objectTable.size(); ++k) {
                const Object* part = objectTable[k];
                if (!part || part == object || groupLeader(*part) != object->id || !inWorld(*part)) continue;
                if (part->level < first->level) first = part;
                if (!second || part->level > second->level) second = part;
            }
            // Parts that share one level make no climb, so there is no upper end to mark.
            if (second && second->level <= first->level) second = nullptr;
        }
        if (!second) continue;
        // A chain may run up or down, so its ends are sorted by level; on equal levels first
        // counts as the lower.
        const Object* lower = second->level < first->level ? second : first;
        const Object* upper = lower == first ? second : first;
        const uint8_t side = object->stairSideKind;
        for (const Object* end : {lower, upper}) {
            const std::optional<FootprintRect> box = footprintBox(*this, *end);
            if (!box) continue;
            // The strip lies before the low-x edge of the lower end, or beyond the high-x edge of
            // the upper one, and straddles a y edge. A lower box with minX 4, minY 2 and side 2
            // gives x 3.67501 to 4 and y 1.67501 to 2.12499.
            const float x0 = end == lower ? box->minX - 0.32499f : box->maxX;
            const float x1 = end == lower ? box->minX : box->maxX + 0.32499f;
            // Side 2 marks the low-y edge, 3 the high-y edge and 4 both; other values add nothing.
            if (side == 2 || side == 4) rects.push_back({end->level, x0, box->minY - 0.32499f, x1, box->minY + 0.12499f, 10});
            if (side == 3 || side == 4) rects.push_back({end->level, x0, box->maxY - 0.12499f, x1, box->maxY + 0.32499f, 10});
        }
    }

    if (trace) {
        for (const WalkMap::CostRect& r : rects) {
            std::fprintf(stderr, "stair cost rectangle (%.2f, %.2f)-(%.2f, %.2f, %d) cost %.0f\n", r.x0, r.y0, r.x1, r.y1,
                         r.level, r.cost);
        }
    }
    // The vector is moved out here, so its trace has to come before this call; the links below
    // follow the same order.
    setCostRects(std::move(rects));
    if (trace) {
        for (const WalkMap::StairLink& l : links) {
            std::fprintf(stderr, "object portal %d slot %d (%.2f, %.2f, %d) %s %d slot %d (%.2f, %.2f, %d) stair %d\n",
                         l.objectA, l.slotA, l.ax, l.ay, l.levelA, l.oneWay ? "->" : "<->", l.objectB, l.slotB, l.bx,
                         l.by, l.levelB, l.rampIndex);
        }
    }
    setStairLinks(std::move(links));
}

namespace routing_internal {

int16_t doorObjectAt(VM& vm, const WalkMap::Doorway& doorway) {
    // Takes the first type 8 object in table order whose floored position is the doorway's tile,
    // and gives 0 when there is none. Flooring puts an object at x = 5.0 or 5.5 on tile 5.
    for (size_t i = 0; i < vm.objectTable.size(); ++i) {
        const Object* object = vm.objectTable[i];
        if (!object || !inWorld(*object) || typeOf(*object) != 8 || object->level != doorway.level) continue;
        if (std::floor(object->x) == float(doorway.x) && std::floor(object->y) == float(doorway.y)) return object->id;
    }
    return 0;
}

// Finds the objects at both ends, puts them in walking order and picks the one whose portal tree
// serves the crossing. An early return hands back the result without setting found, so callers
// have to test it.
PortalObject resolvePortalObject(VM& vm, PathPlanner& planner, size_t index, bool aToB, const Object& person) {
    PortalObject out;
    if (index >= planner.portals().size() || !vm.walkMap) return out;
    const PlannerPortal& portal = planner.portals()[index];
    const WalkMap& map = *vm.walkMap;
    const Object* from = nullptr;
    const Object* to = nullptr;
    int16_t fromSlot = 0, toSlot = 0;
    if (portal.doorwayIndex >= 0) {
        if (size_t(portal.doorwayIndex) >= map.doorways().size()) return out;
        from = to = vm.objectById(doorObjectAt(vm, map.doorways()[size_t(portal.doorwayIndex)]));
        if (!from) return out;
        const std::vector<const SlotEntry*> slots = routingSlotsOf(vm, *from);
        // A door is both ends at once, and the slots tell its sides apart. Each end takes the slot
        // whose first goal lies nearest to it, and keeps 0 when no slot has a goal.
        float nearA = std::numeric_limits<float>::infinity(), nearB = nearA;
        for (size_t k = 0; k < slots.size(); ++k) {
            const RouteGoals goals = vm.routeGoals(*slots[k], *from, false, person.id);
            if (goals.goals.empty()) continue;
            const RouteGoal& g = goals.goals.front();
            if (const float d = distance(g.x, g.y, portal.ax, portal.ay); d < nearA) nearA = d, fromSlot = int16_t(k);
            if (const float d = distance(g.x, g.y, portal.bx, portal.by); d < nearB) nearB = d, toSlot = int16_t(k);
        }
    } else if (portal.stairLinkIndex >= 0) {
        if (size_t(portal.stairLinkIndex) >= map.stairLinks().size()) return out;
        const WalkMap::StairLink& link = map.stairLinks()[size_t(portal.stairLinkIndex)];
        from = vm.objectById(link.objectA);
        to = vm.objectById(link.objectB);
        fromSlot = link.slotA;
        toSlot = link.slotB;
    } else if (portal.rampIndex >= 0) {
        if (size_t(portal.rampIndex) >= map.ramps().size()) return out;
        const WalkMap::Ramp& ramp = map.ramps()[size_t(portal.rampIndex)];
        // A modular stair: the piece nearest to the head of the run, and the end of its chain.
        static const uint32_t modular = groupIdForName("StairModularGlobals");
        static const uint32_t straight = groupIdForName("StairsStraightGlobals");
        // Half a step (0.125) short of the ramp's upper end, so 12 steps give 2.875 tiles. The
        // piece must lie less than 0.6 tiles from that point.
        const float run = float(ramp.steps) * 0.25f - 0.125f;
        const float hx = ramp.startX + ramp.dirX * run, hy = ramp.startY + ramp.dirY * run;
        const Object* top = nullptr;
        float nearest = 0.6f;
        for (size_t i = 0; i < vm.objectTable.size(); ++i) {
            const Object* object = vm.objectTable[i];
            if (!object || !inWorld(*object) || object->semiGlobalGroup != modular || object->level != ramp.topLevel ||
                !hasPortalTree(vm, *object)) {
                continue;
            }
            if (const float d = distance(object->x, object->y, hx, hy); d < nearest) nearest = d, top = object;
        }
        if (top) {
            const Object* bottom = chainEnd(vm, *top);
            // End A is the foot of the ramp, so from is the bottom. A piece without a next part is
            // its own chain end and leaves the matter to the straight stairs below.
            if (bottom != top) from = bottom, to = top;
        }
        if (!from || !to) {
            from = to = nullptr;
            for (size_t i = 0; i < vm.objectTable.size(); ++i) {
                const Object* object = vm.objectTable[i];
                if (!object || !inWorld(*object) || object->semiGlobalGroup != straight || !hasPortalTree(vm, *object)) {
                    continue;
                }
                const std::optional<TilePos> tile = routing_internal::tileUnder(*object);
                if (!tile) continue;
                // The first object found on each end tile counts, and one end alone gives no
                // result.
                if (!from && *tile == TilePos{ramp.bottomX, ramp.bottomY, ramp.bottomLevel}) from = object;
                if (!to && *tile == TilePos{ramp.topX, ramp.topY, ramp.topLevel}) to = object;
            }
        }
    }
    if (!from || !to) return out;
    // Up to here from is end A. Objects and slots are swapped together, so each slot stays with
    // its object.
    if (!aToB) {
        std::swap(from, to);
        std::swap(fromSlot, toSlot);
    }
    // The end walked from is asked first, so a portal with a tree at both ends has a different
    // owner in each direction.
    const Object* owner = nullptr;
    for (const Object* end : {from, to}) {
        if (vm.functionTree(*end, kPortalFunction) != 0) {
            owner = end;
            break;
        }
    }
    if (!owner) return out;
    const Objf* objf = vm.library.objf(owner->group, owner->instance);
    out.from = from->id;
    out.to = to->id;
    out.treeOwner = owner->id;
    out.actionTree = vm.functionTree(*owner, kPortalFunction);
    // The check tree comes from the same function entry as the portal tree; a missing or shorter
    // table gives 0.
    out.checkTree = objf && objf->entries.size() > kPortalFunction ? objf->entries[kPortalFunction].checkTree : 0;
    out.args = {0, 0, int16_t(from->level), int16_t(to->level), from->id, to->id, fromSlot, toSlot, 1, 0};
    out.found = true;
    return out;
}

}  // namespace routing_internal

}  // namespace qvt::vm
