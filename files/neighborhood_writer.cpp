/*
 * Builds a new neighborhood package out of a source package and the state left by play. A Writer
 * runs its steps in a fixed order; they compare the state with the loaded neighborhood and collect
 * whole resource bodies in maps, some to replace a source entry and some to add. Later steps read
 * what earlier ones collected, so the order in run matters. At the end assemble walks the source's
 * entries, swaps in the replacements, copies the rest raw and appends the additions. The target is
 * written only after that, so an error in an earlier step leaves it untouched.
 */
#include "files/neighborhood_writer.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "files/family.h"
#include "files/family_bodies.h"
#include "files/lot_info.h"
#include "files/relationship.h"
#include "platform/whole_file.h"
#include "res/dbpf_package.h"
#include "res/dbpf_writer.h"
#include "res/resource_writers.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

using SlotKey = std::pair<uint8_t, int16_t>;

constexpr uint32_t kLotLeftBit = 8;
constexpr uint32_t kLotPlayedBits = 4 | 8;
constexpr uint32_t kLotSavedBit = 1;
constexpr uint32_t kFamilyFlagBit = 4;  // moving in: the lot's first save has charged it

// The VM's slot order is the reverse of the package's: tokens1 becomes second and tokens2 becomes
// first. Stored slots are turned this way round before they are compared with state_.slots.
PlayedSlot slotToVm(const std::vector<NgbhToken>& tokens1, const std::vector<NgbhToken>& tokens2) {
    return {tokens2, tokens1};
}

// The inverse of slotToVm, so a slot taken there and back keeps its lists in place.
NgbhSlot slotFromVm(uint32_t id, const PlayedSlot& slot) { return {id, slot.second, slot.first}; }

// A slot without tokens counts as equal to no slot at all, in the comparison and when new slots
// are written.
bool holdsTokens(const PlayedSlot& slot) { return !slot.first.empty() || !slot.second.empty(); }

std::vector<uint8_t> dnaBody(const std::map<std::string, std::string>& dna) {
    return writePropertySetXml(PropertySet(dna.begin(), dna.end()));
}

// One call's working state: what the steps replace, add and edit, in the order the
// writer's steps see it.
class Writer {
public:
    Writer(const NeighborhoodState& state, const Neighborhood& hood, DbpfPackage& package)
        : state_(state), hood_(hood), package_(package) {}

    // `store` writes the assembled package to where it goes.
    NeighborhoodWriteSummary run(const std::function<void(const DbpfWriter&)>& store) {
        // This step comes before any use of familyForWriting, which picks up the FAMI body placed
        // here and edits it further.
        familyFundsAndLots();
        vacatedLots();
        savedLot();
        describedPersonData();
        newTavis();
        familyChanges();
        keptAndDeletedFamilies();
        newFamilies();
        // Membership edits end with keptAndDeletedFamilies, so the records can be serialized now.
        // Each body takes the place of the one from familyFundsAndLots and still holds its funds,
        // lot and flag changes.
        for (const auto& [id, record] : editedFamilies_)
            if (!deletedFamilies_.count(id)) replace(kFamiType, id, record.serialize());
        familyTiesOfTheBorn();
        relationships();
        descriptions();
        ngbh();
        for (const auto& [id, body] : state_.changedWants) {
            wantBodies_[id] = body;
            ++summary_.wantRecords;
        }
        boughtClothing();
        store(assemble());
        // The summary and the collected bodies are moved out, so a Writer serves for one run.
        return std::move(summary_);
    }

private:
    using BodyKey = std::pair<uint32_t, uint32_t>;  // (type, instance)

    // A second call for the same type and instance overwrites the first body, so a step that edits
    // further must start from the body already placed.
    void replace(uint32_t type, uint32_t instance, std::vector<uint8_t> body) {
        replacements_[{type, instance}] = std::move(body);
    }
    void add(uint32_t type, uint32_t instance, std::vector<uint8_t> body) {
        added_.push_back({{type, kAddedGroup, instance, 0}, std::move(body)});
    }

    // The first call copies the stored description and later calls return that same copy, so
    // person-data changes and new relation ids add up in one record. The reference stays valid as
    // others are added, since map nodes do not move.
    PersonBlock& descriptionForWriting(const TaviDescription& tavi) {
        return editedDescriptions_.try_emplace(tavi.neighborId, tavi.person).first->second;
    }

    // Hands out one editable record per family. It starts from the body that familyFundsAndLots
    // placed, if there is one; starting from family.record instead would undo the new funds when
    // the edited record is written.
    FamilyRecord& familyForWriting(const Family& family) {
        auto found = editedFamilies_.find(family.id);
        if (found != editedFamilies_.end()) return found->second;
        const auto placed = replacements_.find({kFamiType, family.id});
        FamilyRecord record = placed != replacements_.end() ? readFami(placed->second) : family.record;
        return editedFamilies_.emplace(family.id, std::move(record)).first->second;
    }

    static void appendOnce(std::vector<uint32_t>& list, uint32_t value) {
        if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
    }

    const PlayedNeighbor* neighbor(int16_t id) const {
        const auto it = state_.neighbors.find(id);
        return it == state_.neighbors.end() ? nullptr : &it->second;
    }

    // Going through uint16_t turns a negative id into its unsigned form, for example -2 into
    // 65534, as descriptions are keyed by 16-bit ids.
    bool described(int16_t id) const { return hood_.taviDescription(static_cast<uint16_t>(id)) != nullptr; }

    void familyFundsAndLots() {
        for (const Family& family : hood_.families) {
            const auto id = static_cast<int16_t>(family.id);
            // A family without an entry in the state gets 0 here, unless it is the lot's own
            // family, whose funds come from the globals.
            const int32_t funds = state_.familyFunds(id);
            const bool flagBit = state_.lotFamily != 0 && state_.lotFamily == id && (family.record.word6 & kFamilyFlagBit);
            const auto played = state_.families.find(id);
            // All three must hold: the stored record names a lot, the state gives the family none,
            // and that lot is among those vacated. A family that merely has no lot in the state
            // keeps its stored lot id.
            const bool movedOut = family.record.lotId != 0 &&
                                  (played == state_.families.end() || played->second.lotId == 0) &&
                                  state_.vacatedLots.count(static_cast<int16_t>(family.record.lotId));
            if (static_cast<uint32_t>(funds) == family.record.funds && !flagBit && !movedOut) continue;
            FamilyRecord record = family.record;
            record.funds = static_cast<uint32_t>(funds);
            if (movedOut) record.lotId = 0;
            if (flagBit) record.word6 &= ~kFamilyFlagBit;
            replace(kFamiType, family.id, record.serialize());
            ++summary_.families;
        }
    }

    void vacatedLots() {
        for (const int16_t id : state_.vacatedLots) {
            // The lot being saved is left to savedLot, which clears this very bit. Both start from
            // the stored info and write the same key, so they must not both handle one lot.
            if (id == state_.lotId) continue;
            const Lot* lot = hood_.lot(static_cast<uint32_t>(id));
            if (!lot) continue;
            LotInfo info = lot->info;
            info.word1 |= kLotLeftBit;
            replace(kLotInfoType, lot->id, info.serialize());
        }
    }

    void savedLot() {
        if (state_.lotId <= 0) return;
        const Lot* lot = hood_.lot(static_cast<uint32_t>(state_.lotId));
        if (!lot) return;
        // Clears bits 4 and 8 and sets bit 1, keeping the others: 13 becomes 1, and 16 becomes 17.
        // A word that is already so causes no rewrite.
        const uint32_t word1 = (lot->info.word1 & ~kLotPlayedBits) | kLotSavedBit;
        if (word1 == lot->info.word1) return;
        LotInfo info = lot->info;
        info.word1 = word1;
        replace(kLotInfoType, lot->id, info.serialize());
    }

    // Takes each kept index from the Tavi's first person object on the lot, or else from its
    // neighbor entry. With neither, the stored description stays as it is.
    void describedPersonData() {
        for (const TaviDescription& tavi : hood_.descriptions) {
            const PlayedPerson* person = state_.firstPerson(tavi.person.characterGuid);
            const PlayedNeighbor* entry = neighbor(static_cast<int16_t>(tavi.neighborId));
            for (const size_t i : neighborhoodPersonDataIndices()) {
                const int16_t stored = tavi.person.personData[i];
                int16_t played;
                if (person) {
                    played = person->personData[i];
                } else if (!entry) {
                    continue;
                } else {
                    played = entry->personData[i];
                    // For the family id, the neighbor entry is measured against the family the
                    // description names, not against the stored person data. With familyId 5 and a
                    // stored value of 0, an entry holding 5 changes nothing, while one holding 6
                    // writes 6.
                    const int16_t kept = i == kPersonFamilyId ? static_cast<int16_t>(tavi.familyId) : stored;
                    if (played == kept) continue;
                }
                // An editable copy is made only for a real difference, so an unchanged Tavi does
                // not enter editedDescriptions_.
                if (played != stored) descriptionForWriting(tavi).personData[i] = played;
            }
        }
    }

    // Makes descriptions for neighbors that the package does not describe. It must run before
    // newFamilies, relationships and ngbh, which read newDescriptions_ or newTavis_.
    void newTavis() {
        for (const auto& [id, entry] : state_.neighbors) {
            if (id <= 0 || described(id) || entry.guid == 0) continue;
            newTavis_.insert(id);
            // A first parent marks the neighbor as born in play, and only those get family ties
            // later; the others are counted as NPCs.
            if (entry.firstParent != 0) {
                born_.insert(id);
            } else {
                ++summary_.npcsMade;
            }
            PersonBlock person = newTaviDescription(static_cast<uint16_t>(id), entry.guid);
            // The last person object of the GUID is used here, while described Tavis use the
            // first. Indices outside the kept list hold what newTaviDescription put there.
            const PlayedPerson* object = state_.lastPerson(entry.guid);
            for (const size_t i : neighborhoodPersonDataIndices())
                person.personData[i] = object ? object->personData[i] : entry.personData[i];
            if (!entry.dna.empty()) add(kSdnaType, static_cast<uint16_t>(id), dnaBody(entry.dna));
            // This reaches only families the package already has. Members of a family made in play
            // are gathered in newFamilies from the new descriptions.
            if (const Family* family = hood_.family(static_cast<uint32_t>(entry.personData[kPersonFamilyId])))
                appendOnce(familyForWriting(*family).members, entry.guid);
            newDescriptions_[static_cast<uint16_t>(id)] = std::move(person);
        }
    }

    // Looks in the same order as describedPersonData. No value means that play knows nothing of
    // the Tavi, which differs from 0, meaning no family.
    std::optional<int32_t> currentFamilyOf(const TaviDescription& tavi) const {
        if (const PlayedPerson* person = state_.firstPerson(tavi.person.characterGuid))
            return person->personData[kPersonFamilyId];
        if (const PlayedNeighbor* entry = neighbor(static_cast<int16_t>(tavi.neighborId)))
            return entry->personData[kPersonFamilyId];
        return std::nullopt;
    }

    // Moves described Tavis between families in two halves. Leaving is applied at once to the old
    // family's record, while joining is only noted in joined_, because the new family may not
    // exist in the package yet.
    void familyChanges() {
        for (const TaviDescription& tavi : hood_.descriptions) {
            const uint32_t guid = tavi.person.characterGuid;
            if (guid == 0) continue;
            const std::optional<int32_t> current = currentFamilyOf(tavi);
            if (!current || static_cast<uint32_t>(*current) == tavi.familyId) continue;
            if (tavi.familyId != 0) {
                if (const Family* left = hood_.family(tavi.familyId)) {
                    std::vector<uint32_t>& members = familyForWriting(*left).members;
                    if (auto it = std::find(members.begin(), members.end(), guid); it != members.end()) members.erase(it);
                }
            }
            if (*current != 0) {
                joined_[*current].push_back(guid);
                // Only the first joiner's last name is kept, in the order of the descriptions. It
                // is used if the family turns out to be new.
                newFamilyNames_.try_emplace(*current, tavi.lastName);
            }
        }
    }

    void keptAndDeletedFamilies() {
        for (const Family& family : hood_.families) {
            const auto id = static_cast<int16_t>(family.id);
            // Being emptied is not enough: a family that still has an entry in the state is kept.
            // Joiners are added only to families that stay.
            if (state_.emptiedFamilies.count(id) && !state_.families.count(id)) {
                deletedFamilies_.insert(family.id);
            } else if (const auto joined = joined_.find(static_cast<int32_t>(family.id)); joined != joined_.end()) {
                for (const uint32_t guid : joined->second) appendOnce(familyForWriting(family).members, guid);
            }
        }
    }

    // Writes a FAMI record and a name for each family of the state that the package lacks. Its
    // members come from the described Tavis that joined and from the new Tavis with this family
    // id.
    void newFamilies() {
        for (const auto& [id, played] : state_.families) {
            if (id <= 0 || hood_.family(static_cast<uint32_t>(id))) continue;
            FamilyRecord record;
            record.version = kFamiVersion;
            record.lotId = static_cast<uint16_t>(played.lotId);
            record.familyNumber = static_cast<uint32_t>(id);
            record.funds = static_cast<uint32_t>(state_.familyFunds(id));
            // Only the low 16 bits are stored, so 0x12345 becomes 0x2345. In the next line a word6
            // of 0 is written as 1.
            record.word5 = played.word5 & 0xFFFF;
            record.word6 = played.word6 != 0 ? played.word6 : 1;
            if (const auto joined = joined_.find(id); joined != joined_.end())
                for (const uint32_t guid : joined->second) appendOnce(record.members, guid);
            for (const auto& [neighborId, person] : newDescriptions_)
                if (person.personData[kPersonFamilyId] == id) appendOnce(record.members, person.characterGuid);
            // A family that nobody belongs to is not written, and gets no name resource either.
            if (record.members.empty()) continue;
            add(kFamiType, static_cast<uint32_t>(id), record.serialize());
            const auto name = newFamilyNames_.find(id);
            // The name is empty when the members are all new Tavis, since only described joiners
            // leave a name.
            add(type::STR, static_cast<uint32_t>(id), writeNameTable({name != newFamilyNames_.end() ? name->second : "", ""}));
            ++summary_.families;
        }
    }

    void familyTiesOfTheBorn() {
        if (born_.empty()) return;
        // With several family ties entries in the package, the last one is read and extended. With
        // none, the ties start empty and are written under instance 0.
        const DbpfEntry* last = nullptr;
        for (const DbpfEntry& entry : package_.entries())
            if (entry.type == kFamilyTiesType) last = &entry;
        FamilyTies ties;
        if (last) ties = readFamilyTies(package_.read(*last));
        if (ties.version == 0) ties.version = 1;
        for (const int16_t baby : born_) {
            const PlayedNeighbor& entry = state_.neighbors.at(baby);
            const int16_t first = entry.firstParent, second = entry.secondParent;
            // A missing second parent, or one equal to the first, gives no second pair of ties.
            const bool two = second != 0 && second != first;
            // For baby 30 with parents 5 and 6, the calls are (30, 0, 5), (30, 1, 6), (5, 4, 30)
            // and (6, 4, 30), so each tie is recorded from both sides.
            addFamilyTie(ties, baby, 0, first);
            if (two) addFamilyTie(ties, baby, 1, second);
            addFamilyTie(ties, first, 4, baby);
            if (two) addFamilyTie(ties, second, 4, baby);
        }
        replace(kFamilyTiesType, last ? last->instance : 0, familyTiesBody(ties));
        summary_.born = born_.size();
    }

    // The relation ids of the Tavi's record being written: its edited description or its
    // new one.
    std::vector<uint32_t>& relationIdsOf(int16_t id) {
        if (const TaviDescription* tavi = hood_.taviDescription(static_cast<uint16_t>(id)))
            return descriptionForWriting(*tavi).relationIds;
        // at() throws for an id that is neither described nor new, so the caller checks both ends
        // before asking.
        return newDescriptions_.at(static_cast<uint16_t>(id)).relationIds;
    }

    void relationships() {
        for (const auto& [ends, values] : state_.relationships) {
            // Relationships with an object on either side are not stored in the package.
            if (ends.firstKind != 1 || ends.secondKind != 1) continue;
            const int16_t from = ends.firstId, to = ends.secondId;
            // The source id fills the high half and the target id the low half: 5 to 9 gives
            // 0x00050009. Without the cast to uint16_t, a negative target would sign-extend over
            // the source's half.
            const uint32_t instance = uint32_t{static_cast<uint16_t>(from)} << 16 | static_cast<uint16_t>(to);
            if (const Relationship* stored = hood_.relationship(from, to)) {
                std::vector<int32_t> merged = mergeRelationshipValues(values, stored->values);
                // Values that merge to what is stored leave the source's resource to be copied
                // unchanged.
                if (merged == stored->values) continue;
                Relationship changed = *stored;
                changed.values = std::move(merged);
                replace(kSrelType, instance, changed.serialize());
                ++summary_.relationshipsChanged;
                continue;
            }
            const auto known = [&](int16_t id) { return described(id) || newTavis_.count(id); };
            const bool involvesNew = newTavis_.count(from) || newTavis_.count(to);
            // Both ends must have a description, stored or new. If one end is new and the other
            // unknown, the relationship is dropped without a warning; the warning is for pairs
            // without a new Tavi.
            if ((involvesNew && known(from) && known(to)) || (!involvesNew && described(from) && described(to))) {
                Relationship fresh;
                fresh.from = from;
                fresh.to = to;
                fresh.header = 2;
                fresh.values.assign(values.begin(), values.end());
                add(kSrelType, instance, fresh.serialize());
                // Only the source side's record lists the target. The opposite direction is a key
                // of its own and is handled on its own turn.
                appendOnce(relationIdsOf(from), static_cast<uint32_t>(static_cast<int32_t>(to)));
                ++summary_.relationshipsNew;
            } else if (!involvesNew) {
                summary_.warnings.push_back("relationship " + std::to_string(static_cast<uint16_t>(from)) + " -> " +
                                            std::to_string(static_cast<uint16_t>(to)) +
                                            ": not between neighbors of the package");
            }
        }
    }

    void descriptions() {
        for (auto& [id, person] : editedDescriptions_) {
            const TaviDescription* tavi = hood_.taviDescription(id);
            // An id list is put in hash order only if it changed, so a record edited for its
            // person data alone keeps the stored order.
            if (person.relationIds != tavi->person.relationIds) person.relationIds = uniqueIdsInHashOrder(person.relationIds);
        }
        for (auto& [id, person] : newDescriptions_) person.relationIds = uniqueIdsInHashOrder(person.relationIds);
        for (const auto& [id, person] : editedDescriptions_) {
            const PersonBlock& stored = hood_.taviDescription(id)->person;
            // A copy can still equal the stored record, for instance when the relation id to
            // append was already listed. It is then not rewritten or counted.
            if (person.personData == stored.personData && person.relationIds == stored.relationIds) continue;
            replace(kSdscType, id, person.serialize());
            ++summary_.descriptions;
        }
    }

    void ngbh() {
        // Version 0 is treated as having no NGBH record to update.
        if (hood_.record.version == 0) return;
        const NgbhRecord& stored = hood_.record;
        // The stored slots by (kind, id), with their lists in the VM's order: kind 0 is the global
        // slot, and 1 to 3 are lots, families and Tavis. For a repeated id the first slot is the
        // one compared.
        std::map<SlotKey, PlayedSlot> indexed;
        indexed[{0, 0}] = slotToVm(stored.globalTokens1, stored.globalTokens2);
        const std::vector<NgbhSlot>* lists[] = {&stored.lotSlots, &stored.familySlots, &stored.taviSlots};
        for (uint8_t kind = 1; kind <= 3; ++kind)
            for (const NgbhSlot& slot : *lists[kind - 1])
                indexed.try_emplace({kind, static_cast<int16_t>(slot.id)}, slotToVm(slot.tokens1, slot.tokens2));

        bool differ = false;
        // Checked both ways: a stored slot missing from the state is compared with an empty one,
        // and a slot only the state has matters if it holds tokens.
        for (const auto& [key, slot] : indexed) {
            const auto played = state_.slots.find(key);
            if (slot != (played != state_.slots.end() ? played->second : PlayedSlot{})) differ = true;
        }
        for (const auto& [key, slot] : state_.slots)
            if (!indexed.count(key) && holdsTokens(slot)) differ = true;

        NgbhRecord record = stored;
        if (differ || state_.shorts != record.shorts) {
            record.shorts = state_.shorts;
            // Without a global slot in the state the stored global tokens stay, unlike the other
            // kinds, whose missing slots are emptied.
            if (const auto global = state_.slots.find({0, 0}); global != state_.slots.end()) {
                record.globalTokens1 = global->second.second;
                record.globalTokens2 = global->second.first;
            }
            std::vector<NgbhSlot>* rebuilt[] = {&record.lotSlots, &record.familySlots, &record.taviSlots};
            for (uint8_t kind = 1; kind <= 3; ++kind) *rebuilt[kind - 1] = rebuildSlotList(kind, *rebuilt[kind - 1], indexed);
            summary_.slotsChanged = true;
        }

        // The ids the written package will hold, without deleted families and with new ones. New
        // families are found by their FAMI bodies in added_, so newFamilies must have run. This is
        // done even when no slot differs, as families and Tavis may have come or gone.
        std::vector<uint32_t> lotIds, familyIds, neighborIds;
        for (const Lot& lot : hood_.lots) lotIds.push_back(lot.id);
        for (const Family& family : hood_.families)
            if (!deletedFamilies_.count(family.id)) familyIds.push_back(family.id);
        for (const AddedResource& resource : added_)
            if (resource.key.type == kFamiType) familyIds.push_back(resource.key.instance);
        for (const TaviDescription& tavi : hood_.descriptions) neighborIds.push_back(tavi.neighborId);
        for (const int16_t id : newTavis_) neighborIds.push_back(static_cast<uint32_t>(static_cast<int32_t>(id)));
        record.reconcileSlots(lotIds, familyIds, neighborIds);
        replace(kNgbhType, 0, record.serialize());
    }

    // Keeps the stored slots' order and ids and gives them the played tokens, or none if the state
    // lacks the slot. Slots that only the state has follow in id order, if they hold tokens.
    std::vector<NgbhSlot> rebuildSlotList(uint8_t kind, const std::vector<NgbhSlot>& list,
                                          const std::map<SlotKey, PlayedSlot>& indexed) const {
        std::vector<NgbhSlot> out;
        for (const NgbhSlot& slot : list) {
            const auto played = state_.slots.find({kind, static_cast<int16_t>(slot.id)});
            out.push_back(played != state_.slots.end() ? slotFromVm(slot.id, played->second) : NgbhSlot{slot.id, {}, {}});
        }
        for (const auto& [key, slot] : state_.slots) {
            if (key.first != kind || indexed.count(key) || !holdsTokens(slot)) continue;
            out.push_back(slotFromVm(static_cast<uint32_t>(static_cast<int32_t>(key.second)), slot));
        }
        return out;
    }

    void boughtClothing() {
        std::map<uint32_t, std::vector<ResourceKey>> bought;
        for (const Family& family : hood_.families) {
            const auto played = state_.families.find(static_cast<int16_t>(family.id));
            if (played == state_.families.end()) continue;
            for (const ResourceKey& key : played->second.clothing) {
                // The state's list mixes clothing as loaded with clothing bought, so whatever the
                // family's stored list lacks counts as bought.
                if (std::find(family.binObjects.begin(), family.binObjects.end(), key) != family.binObjects.end()) continue;
                bought[family.id].push_back(key);
                ++summary_.clothesBought;
            }
        }
        for (const auto& [id, keys] : bought) {
            // Each call sees everything added so far, including the clothes of the families before
            // it, so the results are appended before the next family's turn.
            std::vector<AddedResource> more = addBoughtClothes(package_, id, keys, added_);
            for (AddedResource& resource : more) added_.push_back(std::move(resource));
        }
    }

    DbpfWriter assemble() {
        DbpfWriter writer;
        for (const DbpfEntry& entry : package_.entries()) {
            // DIR describes the compressed resources of the source package, whose bodies may be
            // replaced here, so it is not copied.
            if (entry.type == type::DIR) continue;
            if (entry.type == kFamiType && deletedFamilies_.count(entry.instance)) continue;
            // The NGBH body was filed under instance 0, whatever instance the source's entry has;
            // the entry keeps its own key when written.
            const BodyKey key = entry.type == kNgbhType ? BodyKey{kNgbhType, 0} : BodyKey{entry.type, entry.instance};
            if (auto it = replacements_.find(key); it != replacements_.end()) {
                writer.add(entry.key(), std::move(it->second), true);
                // Erasing does two things: a further entry with the same type and instance is
                // copied as it stands, and what remains after the loop had no entry in the source.
                replacements_.erase(it);
            } else if (auto want = wantBodies_.find(static_cast<int16_t>(entry.instance));
                       entry.type == kWantRecordType && want != wantBodies_.end()) {
                writer.add(entry.key(), std::move(want->second), true);
                wantBodies_.erase(want);
            } else {
                // Untouched resources are copied in their stored form, with no unpacking or
                // repacking.
                writer.addEntry(entry.key(), package_.readRaw(entry), entry.uncompressedSize, entry.compressed);
            }
        }
        for (AddedResource& resource : added_) writer.add(resource.key, std::move(resource.bytes), true);
        for (auto& [id, person] : newDescriptions_) writer.add({kSdscType, kAddedGroup, id, 0}, person.serialize(), true);
        // Of the replacements left over, only family ties are added as a new resource; others
        // without a source entry are not written.
        for (auto& [key, body] : replacements_)
            if (key.first == kFamilyTiesType) writer.add({kFamilyTiesType, kAddedGroup, key.second, 0}, std::move(body), true);
        // These are want records of Tavis that had none in the source.
        for (auto& [id, body] : wantBodies_)
            writer.add({kWantRecordType, kAddedGroup, static_cast<uint32_t>(static_cast<int32_t>(id)), 0}, std::move(body), true);
        // The last read from the source is done, so its file is closed before run stores the
        // result.
        package_.closeFile();
        return writer;
    }

    const NeighborhoodState& state_;
    const Neighborhood& hood_;
    DbpfPackage& package_;
    NeighborhoodWriteSummary summary_;
    // Keyed without the group, so a body goes to the first source entry with its type and
    // instance.
    std::map<BodyKey, std::vector<uint8_t>> replacements_;
    std::vector<AddedResource> added_;
    std::map<uint16_t, PersonBlock> editedDescriptions_;
    std::map<uint16_t, PersonBlock> newDescriptions_;
    std::map<uint32_t, FamilyRecord> editedFamilies_;
    std::set<int16_t> newTavis_;
    std::set<int16_t> born_;
    std::set<uint32_t> deletedFamilies_;
    // GUIDs of described Tavis by the family they joined, whether the package has that family or
    // not.
    std::map<int32_t, std::vector<uint32_t>> joined_;
    std::map<int32_t, std::string> newFamilyNames_;
    std::map<int16_t, std::vector<uint8_t>> wantBodies_;
};

}  // namespace

std::vector<int32_t> mergeRelationshipValues(std::span<const int16_t> vmValues, std::span<const int32_t> stored) {
    std::vector<int32_t> merged;
    merged.reserve(std::max(vmValues.size(), stored.size()));
    for (size_t i = 0; i < vmValues.size(); ++i) {
        // Stored 70000 has the low 16 bits 4464: a VM value of 4464 keeps 70000, while a VM value
        // of 50 gives 50.
        const bool keep = i < stored.size() && static_cast<uint16_t>(stored[i]) == static_cast<uint16_t>(vmValues[i]);
        merged.push_back(keep ? stored[i] : vmValues[i]);
    }
    // With 40 stored values, a VM list of 32 keeps the last 8 of them, but a VM list of 10 leaves
    // just 10.
    if (vmValues.size() >= 32)
        for (size_t i = vmValues.size(); i < stored.size(); ++i) merged.push_back(stored[i]);
    return merged;
}

NeighborhoodWriteSummary writeNeighborhood(const NeighborhoodState& state, const Neighborhood& hood,
                                           const fs::path& source, const fs::path& target) {
    std::error_code error;
    // Compares the files themselves, so another spelling of the source's path is refused too. A
    // target that does not exist yet is the ordinary case and passes.
    if (fs::exists(target, error) && fs::equivalent(target, source, error))
        throw std::runtime_error("refusing to write a neighborhood over its source package");
    // The writer reads or copies every resource of the source.
    DbpfPackage package(source, wholeDiskFiles());
    return Writer(state, hood, package).run([&](const DbpfWriter& writer) { writer.writeTo(target); });
}

NeighborhoodWriteSummary writeNeighborhood(const NeighborhoodState& state, const Neighborhood& hood,
                                           const fs::path& source, TemporaryFile& target) {
    DbpfPackage package(source, wholeDiskFiles());
    return Writer(state, hood, package).run([&](const DbpfWriter& writer) { writer.writeTo(target); });
}

}  // namespace qvt::hood
