/*
 * Resolves an object to its interaction table, finds the multi-tile part that stands in for
 * another, and turns one table entry into a queue entry. VM::describeInteraction chains the steps:
 * object id to object, object to table through VM::interactionTable, then the entry by number into
 * VM::entryFromTta. A failed lookup gives nullopt, except in VM::multiTilePart, which falls back
 * to the id it was given.
 */
#include "vm/interaction/interaction_table.h"

#include "res/object_definition.h"
#include "res/string_table.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace {

constexpr size_t kTableWord = objd_word::InteractionTable;
constexpr size_t kPartWord = objd_word::MultiTilePart;
constexpr size_t kMasterWord = objd_word::MasterId;

// The word is read as signed, so 0xFFFE is part -2; definitions too short to hold it have no part
// number.
std::optional<int16_t> partNumber(const Object& object) {
    if (!object.definition || object.definition->words.size() <= kPartWord) return std::nullopt;
    return static_cast<int16_t>(object.definition->word(kPartWord));
}

// Parts sharing a lead get the same key; an object without a lead is its own key.
int16_t groupKey(const Object& object) {
    return object.data[data::MultiTileLead] != 0 ? object.data[data::MultiTileLead] : object.id;
}

}  // namespace

std::optional<InteractionTableRef> VM::interactionTable(const Object& object) {
    const Objd* objd = object.definition;
    if (!objd || objd->words.size() <= kTableWord) return std::nullopt;
    uint16_t id = objd->word(kTableWord);
    // 0xFFFF defers to the master definition of the multi-tile object. Only one step is followed:
    // a master that itself holds 0xFFFF ends at the test below with no table.
    if (id == 0xFFFF) {
        if (objd->words.size() <= kMasterWord || objd->word(kMasterWord) == 0) return std::nullopt;
        const std::optional<uint16_t> master = library.multiTileMaster(object.group, objd->word(kMasterWord));
        const Objd* masterObjd = master ? library.objd(object.group, *master) : nullptr;
        if (!masterObjd) return std::nullopt;
        id = masterObjd->words.size() > kTableWord ? masterObjd->word(kTableWord) : 0;
    }
    if (id == 0 || id == 0xFFFF) return std::nullopt;
    // The object's own group comes first, so its table hides a semi-global one with the same id.
    for (const uint32_t group : {object.group, object.semiGlobalGroup}) {
        if (group == 0) continue;
        const Ttab* table = library.interactionTable(group, id);
        if (!table) continue;
        const StringTable* strings = nullptr;
        try {
            strings = library.interactionStrings(group, id);
        } catch (const std::exception&) {
            // A broken text table leaves the entries without texts.
        }
        return InteractionTableRef{group, id, table, strings};
    }
    return std::nullopt;
}

uint16_t VM::multiTilePart(int16_t objectId) {
    const Object* object = objectById(objectId);
    if (!object) return static_cast<uint16_t>(objectId);
    const std::optional<int16_t> n = partNumber(*object);
    if (!n || *n <= 0) return static_cast<uint16_t>(objectId);
    // Part n is paired with part -n: for part 2, the search wants -2. Zero and negative parts have
    // already returned their own id.
    const int wanted = -*n;
    const int16_t key = groupKey(*object);
    for (const auto& [id, other] : objects) {
        if (groupKey(*other) == key && partNumber(*other) == wanted) return static_cast<uint16_t>(id);
    }
    // With no match by key, the nearest counterpart of the same group and level is taken.
    // Distances are squared: an offset of (2, 0) gives 4 and passes the 4.01 limit, (2, 1) gives 5
    // and fails. On a tie the first one found stays.
    int16_t nearest = objectId;
    float best = 4.01f;
    for (const auto& [id, other] : objects) {
        if (other->group != object->group || other->level != object->level || partNumber(*other) != wanted) continue;
        const float dx = other->x - object->x;
        const float dy = other->y - object->y;
        const float d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            nearest = id;
        }
    }
    return static_cast<uint16_t>(nearest);
}

InteractionEntry VM::entryFromTta(uint16_t targetId, const InteractionTableRef& table, const TtabEntry& entry,
                                  uint8_t language) {
    InteractionEntry e;
    e.targetId = targetId;
    e.ttaIndex = ttaNumber(entry);
    e.priority = 50;
    e.actionTree = static_cast<int16_t>(entry.actionTree);
    e.checkTree = static_cast<int16_t>(entry.checkTree);
    e.flags = ttaFlags(entry);
    if (table.strings) e.name = table.strings->get(ttaTextIndex(entry), language);
    return e;
}

std::optional<InteractionEntry> VM::describeInteraction(int16_t objectId, uint16_t ttaIndex, uint8_t language) {
    const Object* object = objectById(objectId);
    if (!object) return std::nullopt;
    const std::optional<InteractionTableRef> table = interactionTable(*object);
    if (!table) return std::nullopt;
    for (const TtabEntry& entry : table->table->entries) {
        // Matches the entry's stored number, not its position in the table; the first match wins.
        if (ttaNumber(entry) == ttaIndex) return entryFromTta(static_cast<uint16_t>(objectId), *table, entry, language);
    }
    return std::nullopt;
}

}  // namespace qvt::vm
