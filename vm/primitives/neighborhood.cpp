/*
 * Fills the VM's neighborhood tables from a loaded neighborhood, chooses the lot being played and
 * its family, and answers lookups on the result. loadLotNeighborhood is the whole path: it finds
 * the package above the lot, reads it, has loadNeighborhood copy it into the tables, and then
 * calls setLot, which needs those tables to find the lot's family and type. The funds of the lot's
 * family live in two globals as well as in the family table, so reads and changes go through
 * familyFunds and setFamilyFunds. A person object on the lot takes precedence over the neighbor
 * record of the same id.
 */
#include "vm/primitives/neighborhood.h"

#include <algorithm>
#include <limits>

#include "files/neighborhood.h"
#include "files/neighborhood_loader.h"
#include "res/warn_once.h"
#include "vm/vm.h"

namespace qvt::vm {
namespace fs = std::filesystem;

namespace {

// The sum is formed in 64 bits and then clamped, so funds near the 32-bit limit stop there:
// 2147483000 + 1000 gives 2147483647 instead of wrapping to a negative amount.
int32_t saturatedSum(int64_t a, int64_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

std::vector<uint32_t> outfitKeys(const hood::Neighborhood& hood, const hood::TaviDescription& description) {
    std::vector<uint32_t> keys;
    // An index below 0 or past the characters yields an empty list, so such a neighbor is still
    // loaded, just without outfit entries.
    if (description.characterIndex < 0 || static_cast<size_t>(description.characterIndex) >= hood.characters.size()) {
        return keys;
    }
    for (const hood::OutfitList& list : hood.characters[static_cast<size_t>(description.characterIndex)].outfitLists) {
        keys.push_back(list.key);
    }
    return keys;
}

}  // namespace

// --- Loading ------------------------------------------------------------------------

NeighborhoodLoad loadNeighborhood(VM& vm, const hood::Neighborhood& hood, const fs::path& lotPackage) {
    NeighborhoodLoad load;

    // Families are filled before the neighbors, because each neighbor takes its home lot from its
    // family's entry. Ids are narrowed to 16 bits here and in the tables below, and the counts in
    // `load` are mostly taken from the filled tables, so ids that coincide after narrowing count
    // once.
    vm.neighborhood.families.clear();
    for (const hood::Family& entry : hood.families) {
        Family& family = vm.neighborhood.families[static_cast<int16_t>(entry.id)];
        family.funds = static_cast<int32_t>(entry.record.funds);
        family.lotId = static_cast<int16_t>(entry.record.lotId);
        family.word6 = entry.record.word6;
        family.word5 = entry.record.word5;
        family.name = entry.name;
        family.members = entry.memberIds;
    }
    load.families = vm.neighborhood.families.size();

    vm.neighborhood.vacatedLots.clear();
    vm.neighborhood.emptiedFamilies.clear();
    // A shared copy of the lots, since `hood` may be gone by the time moveFamilyOut hands one of
    // them to the appraiser; loadLotNeighborhood's is a local.
    vm.neighborhood.lotRecords = std::make_shared<const std::vector<hood::Lot>>(hood.lots);

    vm.neighborhood.lots.clear();
    for (const hood::Lot& entry : hood.lots) {
        LotRecord& lot = vm.neighborhood.lots[static_cast<int16_t>(entry.id)];
        lot.type = entry.info.kind;
        lot.x = static_cast<float>(entry.info.x);
        lot.y = static_cast<float>(entry.info.y);
        lot.name = entry.displayName;
    }
    load.lots = vm.neighborhood.lots.size();

    vm.neighborhood.neighbors.clear();
    for (const hood::TaviDescription& description : hood.descriptions) {
        const auto id = static_cast<int16_t>(description.neighborId);
        NeighborRecord& record = vm.neighborhood.neighbors[id];
        // Starts from a blank record, so a second description with the same id replaces the first
        // entirely and inherits no familyLot from it.
        record = NeighborRecord{};
        record.guid = description.person.characterGuid;
        record.neighborId = id;
        record.personData = description.person.personData;
        // The loader already settled the family from the families' member lists.
        const auto familyId = static_cast<int16_t>(description.familyId);
        // Has to follow the copy of the person data above, which would otherwise put the stored
        // family word back.
        record.personData[person::FamilyId] = familyId;
        record.storedWord = static_cast<int16_t>(description.person.word2);
        // Family 0 means no family; for it, and for a family that is not in the table, familyLot
        // keeps its default.
        if (auto family = vm.neighborhood.families.find(familyId); familyId != 0 && family != vm.neighborhood.families.end()) {
            record.familyLot = family->second.lotId;
        }
        record.entries = outfitKeys(hood, description);
        record.firstName = description.firstName;
        record.lastName = description.lastName;
        record.genetics = description.genetics;
        record.lifeStage = record.personData[person::LifeStage];
    }
    load.neighbors = vm.neighborhood.neighbors.size();

    vm.relationships.clear();
    for (const hood::TaviDescription& description : hood.descriptions) {
        const auto self = static_cast<int16_t>(description.neighborId);
        for (uint32_t partnerId : description.person.relationIds) {
            const auto partner = static_cast<int16_t>(partnerId);
            // Keys are directed: self to partner is a different entry from partner to self. The
            // entry is created before the stored values are looked up, so a pair without usable
            // values still exists with an empty list, and relationshipValues returns that list
            // rather than null.
            std::vector<int16_t>& values = vm.relationships[{{1, self}, {1, partner}}];
            // A partner listed twice would otherwise have the values appended a second time.
            values.clear();
            const hood::Relationship* stored = hood.relationship(self, partner);
            if (!stored || stored->header != 2) continue;
            const size_t count = std::min<size_t>(stored->values.size(), kRelationshipValueLimit);
            for (size_t i = 0; i < count; ++i) values.push_back(static_cast<int16_t>(stored->values[i]));
        }
    }
    load.relationships = vm.relationships.size();

    vm.neighborhood.familyTies.clear();
    for (const hood::FamilyTie& tie : hood.familyTies) {
        // A pointer to member picks which of the four sets the tie goes into, so that the
        // insertion is written once. Types 0 and 1 both land in the parents.
        std::set<int16_t> FamilyTieSets::*kind = nullptr;
        switch (tie.type) {
            case 0:
            case 1:
                kind = &FamilyTieSets::parents;
                break;
            case 2:
                kind = &FamilyTieSets::spouses;
                break;
            case 3:
                kind = &FamilyTieSets::siblings;
                break;
            case 4:
                kind = &FamilyTieSets::children;
                break;
            default:
                // Continues the loop over the ties, not the switch: a tie of another type is
                // neither stored nor counted.
                continue;
        }
        (vm.neighborhood.familyTies[tie.tavi].*kind).insert(tie.other);
        // Counts ties read, not set entries; a repeated tie raises the count although the set
        // keeps it once.
        ++load.familyTies;
    }

    vm.neighborhood.data = hood.record.shorts;

    vm.neighborhood.slots.clear();
    // Slots are keyed by kind and id: kind 0 with id 0 holds the global tokens, then 1 is for
    // lots, 2 for families and 3 for Tavis. In every entry tokens2 comes before tokens1.
    vm.neighborhood.slots[{0, 0}] = {hood.record.globalTokens2, hood.record.globalTokens1};
    const std::vector<hood::NgbhSlot>* lists[] = {&hood.record.lotSlots, &hood.record.familySlots,
                                                  &hood.record.taviSlots};
    // The kind doubles as the index into `lists`, shifted by one because kind 0 was stored above.
    for (uint8_t kind = 1; kind <= 3; ++kind) {
        for (const hood::NgbhSlot& slot : *lists[kind - 1]) {
            vm.neighborhood.slots[{kind, static_cast<int16_t>(slot.id)}] = {slot.tokens2, slot.tokens1};
        }
    }
    load.slots = vm.neighborhood.slots.size();

    // Runs last, so that the hook finds every table above already filled.
    if (vm.hooks.buildWantSystem) vm.hooks.buildWantSystem(vm, lotPackage);
    return load;
}

uint16_t lotIdFromPath(const fs::path& path) {
    const std::string stem = path.stem().string();
    // For a stem "N001_Lot12" the digits start four characters after the match, at "12", and the
    // result is 12. Text after the number, as in "N001_Lot12b", gives 0.
    const size_t at = stem.find("_Lot");
    if (at == std::string::npos) return 0;
    const std::string_view digits = std::string_view(stem).substr(at + 4);
    if (digits.empty()) return 0;
    uint32_t id = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        id = id * 10 + static_cast<uint32_t>(c - '0');
        // No lot id is that large; the name is not a lot's.
        if (id > std::numeric_limits<uint16_t>::max()) return 0;
    }
    return static_cast<uint16_t>(id);
}

fs::path neighborhoodPackageOfLot(const fs::path& lotPackage) {
    // Made absolute first, because a relative path such as "Lots/N001_Lot12.package" does not
    // contain the name of the neighborhood folder, which the package name is built from.
    const fs::path lot = fs::absolute(lotPackage);
    const fs::path folder = lot.parent_path();
    if (folder.filename() != "Lots") return {};
    const fs::path hoodFolder = folder.parent_path();
    fs::path package = hoodFolder / (hoodFolder.filename().string() + "_Neighborhood.package");
    return fs::exists(package) ? package : fs::path{};
}

bool VM::loadLotNeighborhood(const fs::path& lotPackage) {
    try {
        const fs::path package = neighborhoodPackageOfLot(lotPackage);
        if (package.empty()) return false;
        // The package is read completely before any table is touched, so an exception thrown while
        // reading leaves the VM's tables as they were.
        const hood::Neighborhood hood = hood::loadNeighborhoodPackage(package, true);
        loadNeighborhood(*this, hood, lotPackage);
        // Comes after the tables are loaded, since setLot searches them. A neighborhood without an
        // identity passes 0 as the value.
        setLot(static_cast<int16_t>(lotIdFromPath(lotPackage)),
               hood.identity ? static_cast<int16_t>(hood.identity->number) : 0);
        return true;
    } catch (const std::exception& error) {
        reportOnce("lot's neighborhood", lotPackage.string(), error.what());
        return false;
    }
}

// --- The lot and its family ---------------------------------------------------------

void VM::setLot(int16_t lotId, int16_t value) {
    globals[global::LotId] = lotId;
    const Family* lotFamily = nullptr;
    int16_t familyId = 0;
    // Takes the first family, in table order, that lives on the lot. Id 0 is skipped because it
    // stands for no family throughout these functions.
    for (const auto& [id, family] : neighborhood.families) {
        if (id != 0 && family.lotId == lotId) {
            familyId = id;
            lotFamily = &family;
            break;
        }
    }
    globals[global::LotFamily] = familyId;
    globals[global::LotChosen] = value;
    const auto lot = neighborhood.lots.find(lotId);
    globals[global::LotType] = lot == neighborhood.lots.end() ? 0 : lot->second.type;
    // A lot without a family keeps no funds from the lot played before it.
    globals[global::FundsLow] = globals[global::FundsHigh] = 0;
    // LotFamily must already be set: setFamilyFunds compares the id with it to decide whether the
    // globals are written too. With no family the id is 0, the globals are not written, and the
    // zeros from the line above remain.
    setFamilyFunds(familyId, lotFamily ? lotFamily->funds : 0);
}

int32_t VM::familyFunds(int16_t familyId) const {
    // For the lot's family the globals are the current value, and the table's copy is used only
    // for the others. An unknown family has 0.
    if (familyId != 0 && familyId == globals[global::LotFamily]) {
        return globals[global::FundsHigh] * 10000 + globals[global::FundsLow];
    }
    const auto it = neighborhood.families.find(familyId);
    return it == neighborhood.families.end() ? 0 : it->second.funds;
}

void VM::setFamilyFunds(int16_t familyId, int32_t funds) {
    const bool lotFamily = familyId != 0 && familyId == globals[global::LotFamily];
    // Above the globals' range the high half would wrap.
    if (lotFamily) funds = std::clamp(funds, -kMaxLotFunds, kMaxLotFunds);
    const auto it = neighborhood.families.find(familyId);
    // The table gets the clamped amount as well, so it agrees with the globals. An id that is not
    // in the table is ignored, not added.
    if (it != neighborhood.families.end()) it->second.funds = funds;
    if (lotFamily) {
        // Division and remainder both truncate toward zero, so the halves share the sign and
        // familyFunds restores the amount: 123456 becomes 12 and 3456, and -25000 becomes -2 and
        // -5000.
        globals[global::FundsHigh] = static_cast<int16_t>(funds / 10000);
        globals[global::FundsLow] = static_cast<int16_t>(funds % 10000);
    }
}

void VM::addFamilyFunds(int16_t familyId, int64_t amount) {
    // Starting from familyFunds means that the lot's family is added to from its globals,
    // including changes made there since the table was last written.
    setFamilyFunds(familyId, saturatedSum(familyFunds(familyId), amount));
}

void VM::moveFamilyOut(int16_t familyId) {
    const auto it = neighborhood.families.find(familyId);
    if (it == neighborhood.families.end()) return;
    const int16_t lotId = it->second.lotId;
    // Nothing happens for a family without a lot or for one living on the lot being played.
    if (lotId == 0 || lotId == globals[global::LotId]) return;
    if (neighborhood.lotRecords) {
        for (const hood::Lot& lot : *neighborhood.lotRecords) {
            // Lots of kind 2 and 3 add nothing to the funds, but the family still moves out below.
            // The worth is credited only when an appraiser is installed.
            if (static_cast<int16_t>(lot.id) != lotId || lot.info.kind == 2 || lot.info.kind == 3) continue;
            if (services.appraiseLot) addFamilyFunds(familyId, services.appraiseLot(lot).worth);
        }
    }
    neighborhood.vacatedLots.insert(lotId);
    for (auto& [id, record] : neighborhood.neighbors) {
        // Goes by the lot, not by the family's member list, so each neighbor recorded as living
        // there loses its home lot.
        if (record.familyLot == lotId) record.familyLot = 0;
    }
    neighborhood.families.at(familyId).lotId = 0;
}

// --- Neighbors ----------------------------------------------------------------------

NeighborRecord* VM::neighbor(int16_t neighborId) {
    const auto it = neighborhood.neighbors.find(neighborId);
    return it == neighborhood.neighbors.end() ? nullptr : &it->second;
}

std::array<int16_t, 170>* VM::neighborPersonData(int16_t neighborId) {
    // The pointer leads into the live person or into the record, so writing through it changes
    // that one and not the other. Null when neither exists.
    if (Object* person = personByNeighborId(neighborId)) return &person->person->data;
    NeighborRecord* record = neighbor(neighborId);
    return record ? &record->personData : nullptr;
}

int16_t VM::familyOfNeighbor(int16_t neighborId) {
    // The record's existence guarantees that neighborPersonData returns a pointer, which is why
    // the next line can dereference it unchecked.
    if (!neighborhood.neighbors.count(neighborId)) return 0;
    return (*neighborPersonData(neighborId))[person::FamilyId];
}

size_t VM::copyNeighborPersonData() {
    size_t updated = 0;
    for (const auto& [id, object] : objects) {
        if (!object->person) continue;
        // Words 12 and 13 hold the low and high half of the character's GUID: 0x5678 and 0x1234
        // give 0x12345678. Without the casts to unsigned, a low half of 0x8000 or more would
        // sign-extend over the high one.
        const uint32_t character = static_cast<uint16_t>(object->data[12]) |
                                   static_cast<uint32_t>(static_cast<uint16_t>(object->data[13])) << 16;
        if (character == 0) continue;
        for (const auto& [neighborId, record] : neighborhood.neighbors) {
            if (record.guid != character) continue;
            // Replaces all of the person's data with the record's; the first record with that GUID
            // wins.
            object->person->data = record.personData;
            ++updated;
            break;
        }
    }
    return updated;
}

const std::vector<int16_t>* VM::relationshipValues(int16_t from, int16_t to) const {
    const auto it = relationships.find({{1, from}, {1, to}});
    return it == relationships.end() ? nullptr : &it->second;
}

std::optional<int16_t> nextNeighborhoodEntry(Context& context, int type, int16_t current) {
    VM& vm = context.vm;
    switch (type) {
        case 11: {
            // upper_bound finds the first id strictly above its argument. Raising a negative
            // `current` to 0 keeps lot 0 and negative ids out of the search.
            const auto it = vm.neighborhood.lots.upper_bound(std::max<int16_t>(current, 0));
            return it == vm.neighborhood.lots.end() ? std::nullopt : std::optional<int16_t>(it->first);
        }
        case 36: {
            // Temp 0 is the neighbor whose relationships are searched and temp 1 a bit mask tested
            // against the second value of each. One shared bit is enough: a value of 5 passes mask
            // 4 but not mask 2, and mask 0 matches nothing.
            const int16_t from = context.thread.temps[0];
            const int16_t mask = context.thread.temps[1];
            if (!vm.neighborhood.neighbors.count(from)) return std::nullopt;
            for (auto it = vm.neighborhood.neighbors.upper_bound(current); it != vm.neighborhood.neighbors.end(); ++it) {
                // Only the direction from temp 0 to the candidate is looked at. Empty lists, which
                // loading leaves for pairs without stored values, fail the size test.
                const std::vector<int16_t>* values = vm.relationshipValues(from, it->first);
                if (values && values->size() >= 2 && ((*values)[1] & mask)) return it->first;
            }
            return std::nullopt;
        }
        default:
            throw VMError("Set to Next: search type " + std::to_string(type) + " not implemented");
    }
}

}  // namespace qvt::vm
