/*
 * Steps a value V to the next object or neighbor that fits a search type, so a script can loop by
 * repeating the instruction until it takes the false branch. setToNext reads V from a target
 * operand, packs it with an optional filter into a Search and calls the helper for the type; a
 * result goes back to the same target. The main object searches walk SearchLists, which order ids
 * by orderKey for all objects, for persons and per guid, and remember a position to spare lookups.
 * An object must be removed with the same orderKey and guid it was added with.
 */
#include "vm/primitives/set_to_next.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "vm/code_library.h"
#include "vm/primitives/neighborhood.h"
#include "vm/vm.h"

namespace qvt::vm {

// --- The lists ---------------------------------------------------------------------

SearchLists::SearchLists()
    : all_{Ordered(CountingLess{&steps_}), std::nullopt}, persons_{Ordered(CountingLess{&steps_}), std::nullopt} {}

// An entry with the same orderKey is overwritten, so keys must be unique among the listed objects.
void SearchLists::insert(List& list, const Object& object) { list.entries[object.orderKey] = object.id; }

void SearchLists::erase(List& list, const Object& object) {
    const auto at = list.entries.find(object.orderKey);
    // The id is compared as well as the key, so an object that isn't listed can't take out
    // another's entry.
    if (at == list.entries.end() || at->second != object.id) return;
    // Must come before the erase, which would leave last pointing at a destroyed entry.
    if (list.last == at) list.last.reset();
    list.entries.erase(at);
}

void SearchLists::add(const Object& object) {
    insert(all_, object);
    if (object.person) insert(persons_, object);
    if (const uint32_t guid = object.guid()) {
        insert(byGuid_.try_emplace(guid, List{Ordered(CountingLess{&steps_}), std::nullopt}).first->second, object);
    }
}

void SearchLists::remove(const Object& object) {
    erase(all_, object);
    if (object.person) erase(persons_, object);
    if (const uint32_t guid = object.guid()) {
        if (const auto at = byGuid_.find(guid); at != byGuid_.end()) {
            erase(at->second, object);
            // Dropping the empty list makes withGuid return null for this guid, and ends the life
            // of any pointer it gave out earlier.
            if (at->second.entries.empty()) byGuid_.erase(at);
        }
    }
}

SearchLists::List* SearchLists::withGuid(uint32_t guid) {
    const auto at = byGuid_.find(guid);
    return at == byGuid_.end() ? nullptr : &at->second;
}

SearchLists::Ordered::const_iterator SearchLists::find(List& list, const Object& object) {
    // The remembered position serves when both key and id still match; otherwise the map is
    // searched. An object that isn't listed, or whose key belongs to another id, gives cend.
    if (list.last && (*list.last)->first == object.orderKey && (*list.last)->second == object.id) {
        ++steps_;
        return *list.last;
    }
    const auto at = list.entries.find(object.orderKey);
    return at != list.entries.end() && at->second == object.id ? Ordered::const_iterator(at) : list.entries.cend();
}

SearchLists::Ordered::const_iterator SearchLists::after(List& list, const Object& object) {
    if (list.last && (*list.last)->first == object.orderKey && (*list.last)->second == object.id) {
        return next(*list.last);
    }
    // Works for an object that isn't listed as well: the walk resumes at the first greater key,
    // where find would give cend.
    return list.entries.upper_bound(object.orderKey);
}

namespace {

constexpr int kLastObjectData = 87;

struct Search {
    Context& context;
    VM& vm;
    int type;
    int16_t current;  // V
    bool filterOn;
    int16_t filterField;
    int16_t filterValue;

    // The filter needs both bit 0x2 of byte 8 and a nonzero node version; in version 0 its field
    // and value are read but have no effect.
    Search(Context& c, int searchType, int16_t value)
        : context(c),
          vm(c.vm),
          type(searchType),
          current(value),
          filterOn((c.operandByte(8) & 0x2) && c.instruction.nodeVersion != 0),
          filterField(c.operandI16(9)),
          filterValue(c.operandI16(11)) {}

    bool passesFilter(const Object& object) const {
        if (!filterOn) return true;
        // An out-of-range field matches no object instead of raising an error, so the search then
        // ends with nothing.
        return filterField >= 0 && filterField <= kLastObjectData && object.data[filterField] == filterValue;
    }
    bool eligible(const Object& object) const { return !vm.isPendingRemoval(object.id) && passesFilter(object); }
    int16_t temp(size_t i) const { return context.thread.temps[i]; }
};

bool inWorld(const Object& object) { return object.x >= 0 && object.y >= 0; }

TilePos tileOf(const Object& object) {
    return tileAt(object.x, object.y, object.level);
}

int16_t leadOf(const Object& object) {
    return object.data[data::MultiTileLead] != 0 ? object.data[data::MultiTileLead] : object.id;
}

// --- Object searches with a predicate ---------------------------------------------------

bool matches(const Search& s, const Object& object, uint32_t guid) {
    switch (s.type) {
        case 0:
            return true;
        case 1:
            return object.isPerson();
        case 2:
            return !object.isPerson();
        case 4:
        case 18:
            return object.guid() == guid;
        case 6:
            return object.data[59] == s.context.frame.params[0];
        case 12:
            return object.data[59] == s.temp(0);
        case 16:
            return object.definition && objdWordCount(*object.definition) >= 8 && object.definitionWord(7) == 13;
        case 25:
            return object.data[data::RoomNumber] == s.temp(0);
        case 27:
            return object.data[76] != 0 || object.data[77] != 0;
        case 37: {
            // A definition too short for word 45, or none at all, counts as 0, so such objects
            // match when temp 0 is 0.
            const bool hasWord = object.definition && objdWordCount(*object.definition) > 45;
            return (hasWord ? static_cast<int16_t>(object.definitionWord(45)) : 0) == s.temp(0);
        }
        default:
            return false;
    }
}

// Handles types 1, 4 and 18, whose lists already hold just the fitting objects, so the walk tests
// pending removal and the filter but not the type.
std::optional<int16_t> sortedSearch(Search& s) {
    SearchLists& lists = s.vm.searchLists;
    SearchLists::List* list = nullptr;
    uint32_t guid = 0;
    if (s.type == 1) {
        list = &lists.persons();
    } else {
        // Type 18 joins temps 0 and 1 as low and high halves: 0x1234 and 0x5678 give 0x56781234.
        // The casts to uint16_t stop a negative low half from filling the high half with ones.
        guid = s.type == 4
                   ? s.context.operandU32(0)
                   : static_cast<uint16_t>(s.temp(0)) | static_cast<uint32_t>(static_cast<uint16_t>(s.temp(1))) << 16;
        if (!s.vm.library.findObjdByGuid(guid)) return std::nullopt;
        list = lists.withGuid(guid);
        if (!list) return std::nullopt;
    }
    const auto end = list->entries.cend();
    auto at = list->entries.cbegin();
    const Object* current = s.current > 0 ? s.vm.objectById(s.current) : nullptr;
    // In type 18, a V that is a person of another guid starts the walk at the front, as V = 0
    // does. Any other V must be in the list, or the search ends with nothing.
    const bool restart = s.type == 18 && current && current->isPerson() && !matches(s, *current, guid);
    if (s.current != 0 && !restart) {
        // Only a listed object goes on the walk.
        if (!current) return std::nullopt;
        at = lists.find(*list, *current);
        if (at == end) return std::nullopt;
        at = lists.next(at);
    }
    for (; at != end; at = lists.next(at)) {
        const int16_t id = at->second;
        if (s.vm.isPendingRemoval(id)) continue;
        if (s.filterOn) {
            const Object* object = s.vm.objectById(id);
            if (!object || !s.passesFilter(*object)) continue;
        }
        lists.returned(*list, at);
        return id;
    }
    return std::nullopt;
}

std::optional<int16_t> listSearch(Search& s) {
    SearchLists& lists = s.vm.searchLists;
    SearchLists::List& list = lists.all();
    // Every object is in the list: after an existing one, else from the start.
    const Object* current = s.current > 0 ? s.vm.objectById(s.current) : nullptr;
    const auto end = list.entries.cend();
    for (auto at = current ? lists.after(list, *current) : list.entries.cbegin(); at != end; at = lists.next(at)) {
        const int16_t id = at->second;
        // An unfiltered type 0 accepts each listed id that isn't pending removal, so it can do
        // without looking the object up.
        if (s.type == 0 && !s.filterOn) {
            if (s.vm.isPendingRemoval(id)) continue;
        } else {
            const Object* object = s.vm.objectById(id);
            if (!object || !matches(s, *object, 0) || !s.eligible(*object)) continue;
        }
        lists.returned(list, at);
        return id;
    }
    return std::nullopt;
}

// --- The other searches ---------------------------------------------------------------

std::optional<int16_t> nextPart(Search& s) {
    // Walks the parts of a multi-tile object in id order and wraps: with parts 10, 11 and 12 under
    // lead 10, V = 12 finds no part above it and goes back to 10. The parts form a ring, so the
    // search doesn't run out while another part exists.
    const Object* self = s.vm.objectById(s.current);
    if (!self) return std::nullopt;
    const int16_t lead = leadOf(*self);
    auto sameGroup = [&](const auto& entry) { return entry.first != s.current && leadOf(*entry.second) == lead; };
    const auto after = s.vm.objects.upper_bound(s.current);
    auto found = std::find_if(after, s.vm.objects.end(), sameGroup);
    if (found == s.vm.objects.end()) {
        found = std::find_if(s.vm.objects.begin(), after, sameGroup);
        // The second search reports a miss as after, the end of its range; turning that into end()
        // lets one test serve both searches.
        if (found == after) found = s.vm.objects.end();
    }
    if (found != s.vm.objects.end()) return found->first;
    const bool selfCounts =
        self->definition && objdWordCount(*self->definition) > 8 && static_cast<int16_t>(self->definitionWord(8)) > 0;
    return selfCounts ? std::optional<int16_t>(s.current) : std::nullopt;
}

// Goes strictly above V in ascending id order without wrapping, so V = 0 passes over a neighbor
// with id 0, and the highest match is followed by nothing.
template <typename Test>
std::optional<int16_t> nextNeighbor(Search& s, Test&& test) {
    for (auto it = s.vm.neighborhood.neighbors.upper_bound(s.current); it != s.vm.neighborhood.neighbors.end(); ++it) {
        if (test(it->first, it->second)) return it->first;
    }
    return std::nullopt;
}

std::optional<int16_t> relatedNeighbor(Search& s, size_t minimum, bool (*holds)(const std::vector<int16_t>&, int16_t)) {
    const int16_t from = s.temp(0);
    if (!s.vm.neighborhood.neighbors.count(from)) return std::nullopt;
    return nextNeighbor(s, [&](int16_t id, const NeighborRecord&) {
        // The values are those temp 0's neighbor holds toward the candidate, not the reverse. The
        // minimum guards the index that holds reads: the caller testing v[3] passes 4.
        const std::vector<int16_t>* values = s.vm.relationshipValues(from, id);
        return values && values->size() >= minimum && holds(*values, s.temp(1));
    });
}

std::optional<int16_t> nextTie(Search& s) {
    const auto it = s.vm.neighborhood.familyTies.find(s.temp(0));
    if (it == s.vm.neighborhood.familyTies.end()) return std::nullopt;
    const FamilyTieSets& ties = it->second;
    const std::set<int16_t>& set = s.type == 21   ? ties.parents
                                   : s.type == 22 ? ties.siblings
                                   : s.type == 23 ? ties.children
                                                  : ties.spouses;
    const auto next = set.upper_bound(s.current);
    return next == set.end() ? std::nullopt : std::optional<int16_t>(*next);
}

std::optional<int16_t> objectOfGuid(Search& s, uint32_t guid) {
    if (guid == 0 || !s.vm.library.findObjdByGuid(guid)) return std::nullopt;
    // Takes the first match in table order without looking at V, so repeating the search gives the
    // same object while the table is unchanged.
    for (const Object* object : s.vm.objectTable) {
        if (object && object->guid() == guid) return object->id;
    }
    return std::nullopt;
}

uint32_t characterGuid(const std::array<int16_t, 170>& personData) {
    return static_cast<uint16_t>(personData[89]) | static_cast<uint32_t>(static_cast<uint16_t>(personData[90])) << 16;
}

// The object whose id the local of byte 6 holds, or null.
const Object* localObject(Search& s) {
    return s.vm.objectById(static_cast<int16_t>(s.context.evaluate(25, s.context.operandByte(6))));
}

std::optional<int16_t> neighborTile(Search& s) {
    const auto id = static_cast<int16_t>(s.context.evaluate(25, s.context.operandByte(6)));
    const Object* object = s.vm.objectById(id);
    if (!object) throw VMError(10, "Set to Next 9: object " + std::to_string(id) + " does not exist");
    const Object& p = *object;
    if (!inWorld(p)) return std::nullopt;
    const TilePos tile = tileOf(p);
    const WalkMap* map = s.vm.walkMap ? &*s.vm.walkMap : nullptr;
    const uint16_t room = map ? map->roomAt(tile) : 0;
    static constexpr std::array<std::pair<int, int>, 4> kCycle = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
    size_t first = 0;
    // Resumes after the direction in which V lies. From tile (5, 5) with V at (5, 6), dx is 0 and
    // dy is 1, the second entry of kCycle, so first is 2 and (4, 5), then (5, 4) remain. A V in
    // the last direction or on the same tile ends the search; an id of no object starts over.
    if (const Object* v = s.current != 0 ? s.vm.objectById(s.current) : nullptr) {
        const TilePos at = tileOf(*v);
        const int dx = std::clamp(at.x - tile.x, -1, 1);
        const int dy = std::clamp(at.y - tile.y, -1, 1);
        if (dx > 0) {
            first = 1;
        } else if (dx < 0) {
            first = 3;
        } else if (dy > 0) {
            first = 2;
        } else {
            return std::nullopt;
        }
    }
    const std::vector<std::vector<int16_t>> around = s.vm.objectsAroundTile(tile, 1);
    for (size_t d = first; d < kCycle.size(); ++d) {
        const auto [dx, dy] = kCycle[d];
        const TilePos next{tile.x + dx, tile.y + dy, tile.level};
        if (map && !map->contains(next)) continue;
        // The slots form a three by three block, x first: (1, 0) is slot 7, (0, 1) slot 5, (-1, 0)
        // slot 1 and (0, -1) slot 3.
        const std::vector<int16_t>& ids = around[static_cast<size_t>((dx + 1) * 3 + (dy + 1))];
        // Each direction offers one object, the last in its tile's list, and with a map the tile
        // must be in the starting tile's room.
        if (!ids.empty() && (!map || map->roomAt(next) == room)) return ids.back();
    }
    return std::nullopt;
}

std::optional<int16_t> nearbyObject(Search& s) {
    const Object* object = localObject(s);
    if (!object || !inWorld(*object)) return std::nullopt;
    const Object& p = *object;
    const TilePos tile = tileOf(p);
    for (auto it = s.vm.objects.upper_bound(std::max<int16_t>(s.current, 0)); it != s.vm.objects.end(); ++it) {
        const Object& other = *it->second;
        if (other.id == p.id || !inWorld(other) || other.data[data::Container] != 0 || other.level != p.level) continue;
        const TilePos at = tileOf(other);
        // Diagonal tiles and the object's own tile count as near; rooms are not compared.
        if (std::abs(at.x - tile.x) <= 1 && std::abs(at.y - tile.y) <= 1) return other.id;
    }
    return std::nullopt;
}

// Type 8: the first branch always but when V is no object on a tile; V itself when it
// stands alone.
Exit nextOnTile(Search& s, uint8_t scope, uint16_t value) {
    const Object* self = s.vm.objectById(s.current);
    // The target stays unwritten on this path, where a failed search that returns through the end
    // of setToNext writes 0.
    if (!self || !inWorld(*self) || s.vm.isPendingRemoval(self->id)) return Exit::False;
    const TilePos tile = tileOf(*self);
    const std::vector<int16_t> ids = s.vm.objectsOnTileWithContents(tile);
    const auto at = std::find(ids.begin(), ids.end(), s.current);
    if (at == ids.end()) return Exit::False;
    const size_t start = static_cast<size_t>(at - ids.begin());
    int16_t found = s.current;
    // Starts behind V and wraps: for ids 4, 7, 9 with V = 9, start is 2, so 4 is tried, then 7. V
    // itself isn't tried; it stays the result when no other fits, even if it fails the filter.
    for (size_t step = 1; step < ids.size(); ++step) {
        const Object* object = s.vm.objectById(ids[(start + step) % ids.size()]);
        if (object && s.eligible(*object) && tileOf(*object) == tile) {
            found = object->id;
            break;
        }
    }
    s.context.writeOperand(scope, value, found);
    return Exit::True;
}

}  // namespace

Exit setToNext(Context& context) {
    const uint8_t typeByte = context.operandByte(4);
    // Bit 0x80 says that bytes 5 and 7 give the target, and the low seven bits are the type: 0x84
    // is type 4 with an explicit target. Otherwise scope 10 with value 0 is both the source of V
    // and the destination.
    const bool explicitTarget = typeByte & 0x80;
    const uint8_t scope = explicitTarget ? context.operandByte(5) : 10;
    const uint16_t value = explicitTarget ? context.operandByte(7) : 0;
    const auto current = static_cast<int16_t>(context.evaluate(scope, value));
    const int type = typeByte & 0x7F;
    Search s(context, type, current);
    VM& vm = context.vm;

    std::optional<int16_t> found;
    switch (type) {
        case 0:
        case 2:
        case 6:
        case 12:
        case 16:
        case 25:
        case 27:
        case 37:
            found = listSearch(s);
            break;
        case 1:
        case 4:
        case 18:
            found = sortedSearch(s);
            break;
        case 3:
            found = nextPart(s);
            break;
        case 5:
            found = nextNeighbor(s, [](int16_t, const NeighborRecord&) { return true; });
            break;
        case 7: {
            const uint32_t guid = context.operandU32(0);
            found = nextNeighbor(s, [&](int16_t, const NeighborRecord& record) { return record.guid == guid; });
            break;
        }
        case 8:
            return nextOnTile(s, scope, value);
        case 9:
            found = neighborTile(s);
            break;
        case 10:
            return Exit::False;
        case 11:
        case 36:
            found = nextNeighborhoodEntry(context, type, current);
            break;
        case 14: {
            Object& stack = context.stackObject();
            if (!stack.isPerson()) throw VMError(28, "object " + std::to_string(stack.id));
            found = objectOfGuid(s, characterGuid(stack.person->data));
            break;
        }
        case 15: {
            const int16_t id = context.frame.stackObject;
            // The count test comes first, so person data is requested just for a known neighbor;
            // an unknown neighbor and null data both raise error 55.
            const std::array<int16_t, 170>* data = vm.neighborhood.neighbors.count(id) ? vm.neighborPersonData(id) : nullptr;
            if (!data) throw VMError(55, "neighbor " + std::to_string(id));
            found = objectOfGuid(s, characterGuid(*data));
            break;
        }
        case 17:
            found = nextNeighbor(s, [&](int16_t id, const NeighborRecord&) {
                return (*vm.neighborPersonData(id))[person::FamilyId] == s.temp(0);
            });
            break;
        case 21:
        case 22:
        case 23:
        case 31:
            found = nextTie(s);
            break;
        case 26:
            // Types 26, 29 and 30 test the stack object's id and leave the target as it is.
            return vm.objectById(context.frame.stackObject) ? Exit::True : Exit::False;
        case 28:
            found = relatedNeighbor(s, 4, [](const std::vector<int16_t>& v, int16_t) { return v[3] != 0; });
            break;
        case 29:
            return vm.neighborhood.neighbors.count(context.frame.stackObject) ? Exit::True : Exit::False;
        case 30: {
            const Object* stack = vm.objectById(context.frame.stackObject);
            return stack && stack->isPerson() ? Exit::True : Exit::False;
        }
        case 34:
            found = nearbyObject(s);
            break;
        case 35:
            found = relatedNeighbor(s, 1, [](const std::vector<int16_t>& v, int16_t temp1) { return v[0] > temp1; });
            break;
        default:
            if (type >= 38) throw VMError(30, "Set to Next type " + std::to_string(type));
            // 13, 19, 20, 24, 32 and 33: searches that nothing defines.
            throw VMError("Set to Next: search type " + std::to_string(type) + " not implemented");
    }
    // Writing 0 on a miss resets V, so a list search run again starts from the front. A search
    // that throws doesn't reach this write.
    context.writeOperand(scope, value, found.value_or(0));
    return found ? Exit::True : Exit::False;
}

}  // namespace qvt::vm
