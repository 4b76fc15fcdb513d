/*
 * Adjusts a lot's saved object state for the people who leave or join it. addArrivingTavis drives
 * this: it finds the lot in its neighborhood, runs evictObjects when the lot is flagged for it,
 * lists saved persons the house model lacks, then brings in the first family's members and sets
 * money and clock. The changes go straight into the LotObjects passed in, while LotArrivals
 * collects the house entries and character files that go with them. The order matters, since each
 * step works on the records the one before it left.
 */
#include "lot/sim/arrivals.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

#include "files/neighborhood_loader.h"
#include "res/hex_string.h"
#include "res/object_definition.h"
#include "res/object_resources.h"
#include "res/resource_key.h"
#include "res/warn_once.h"
#include "vm/services.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFcnsType = 0x46434E53;
constexpr uint32_t kGlobalFcnsGroup = 0x7FD46CD0;
constexpr uint32_t kStartHourFcns = 4;
constexpr int kDefaultStartHour = 7;
constexpr uint32_t kNeverEvictedGuid = 0xF37E5AE0;
constexpr float kArrivalSpacing = 0.75f;

// Object data words of a saved record.
constexpr size_t kContainerWord = 2;
constexpr size_t kSlotWord = 3;
constexpr size_t kObjectIdWord = 11;
constexpr size_t kLeadWord = 19;
constexpr size_t kKeepFlagsWord = 43;
constexpr size_t kPersonMarkWord = 59;

// A word beyond the end of a record reads as 0, so short records behave as if the word were unset.
// The result is signed: a stored 0xFFFF comes back as -1.
int16_t dataWord(const ObjectSavedState& record, size_t index) {
    return index < record.objectData.size() ? static_cast<int16_t>(record.objectData[index]) : 0;
}

bool countsAsPerson(const ObjectSavedState& record) {
    return record.isPerson || dataWord(record, kPersonMarkWord) == 103;
}

// The lead of a multi-tile part: its stored lead id, else its data word 19.
int16_t multiTileLead(const ObjectSavedState& record) {
    return record.leadId != 0 ? record.leadId : dataWord(record, kLeadWord);
}

// The word of a definition at a resource byte offset; 0 before the words or past them.
uint16_t objdWordAt(const Objd& objd, size_t offset) { return offset < 68 ? 0 : objd.word((offset - 68) / 2); }

// The value word that follows the furnishings value: fixtures from version 173 on.
uint32_t& secondValueWord(LotObjects& objects) {
    return objects.simulatorVersion > 172 ? objects.fixturesValue : objects.extraValue;
}

std::optional<fs::path> neighborhoodPackageOf(const fs::path& lotPath) {
    const fs::path lots = lotPath.parent_path();
    if (lots.filename() != "Lots") return std::nullopt;
    const fs::path folder = lots.parent_path();
    std::vector<fs::path> packages;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        constexpr std::string_view suffix = "_Neighborhood.package";
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            packages.push_back(it->path());
        }
    }
    if (packages.empty()) return std::nullopt;
    // With several matching packages the greatest path wins, which makes the choice independent of
    // the listing order.
    return *std::max_element(packages.begin(), packages.end());
}

// Only file names are compared, and the last matching lot wins because the loop runs on. The
// pointer leads into the neighborhood, which has to outlive it.
const hood::Lot* neighborhoodLotOf(const hood::Neighborhood& hood, const fs::path& lotPath) {
    const hood::Lot* found = nullptr;
    for (const hood::Lot& lot : hood.lots) {
        if (!lot.packagePath.empty() && lot.packagePath.filename() == lotPath.filename()) found = &lot;
    }
    return found;
}

const hood::CharacterFile* characterOf(const hood::Neighborhood& hood, const hood::TaviDescription& description) {
    if (description.characterIndex < 0 || static_cast<size_t>(description.characterIndex) >= hood.characters.size()) {
        return nullptr;
    }
    return &hood.characters[static_cast<size_t>(description.characterIndex)];
}

float floorHeight(const Lot& lot, int32_t level, float x, float y) { return lot.heightAt(level, x, y); }

LotObject arrivalEntry(int16_t id, const fs::path& characterFile, float x, float y, float z) {
    LotObject entry;
    entry.instance = static_cast<uint16_t>(id);
    entry.name = characterFile.stem().string();
    entry.position = simd_float3{x, y, z};
    entry.isPerson = true;
    return entry;
}

void clearTimers(LotObjects& objects) {
    for (ObjectSavedState& record : objects.objects) {
        for (SavedTimer& timer : record.timers) timer = SavedTimer{};
    }
}

void startFreshDay(LotObjects& objects, LotArrivals& arrivals, const ResourceIndex* index) {
    arrivals.freshDay = true;
    // Word 17 is the highest one written here. With a shorter table the clock and timers stay as
    // saved, though freshDay is already set.
    if (objects.globals.size() <= 17) return;
    objects.globals[0] = static_cast<uint16_t>(newFamilyStartHour(index));
    objects.globals[5] = 0;
    objects.globals[17] = 0;
    clearTimers(objects);
}

// The save-type index of the member's GUID, made as a Tavi entry when the table has none.
int16_t neighbourKeyFor(LotObjects& objects, uint32_t guid, const std::string& name) {
    // Keys start at 1 in an empty table; with 41 as the largest key the next is 42. A GUID already
    // known keeps its key, so the table gets no second entry for it.
    int16_t largest = 0;
    for (const auto& [key, type] : objects.saveTypes) {
        if (type.guid == guid) return key;
        largest = std::max(largest, key);
    }
    const int16_t key = static_cast<int16_t>(largest + 1);
    SaveType entry;
    entry.guid = guid;
    entry.kind = 2;
    entry.name = "*" + name;
    objects.saveTypes[key] = entry;
    objects.saveTypeOrder.push_back(key);
    return key;
}

void arriveFamily(LotObjects& objects, const Lot& lot, const hood::Neighborhood& hood, const hood::Family& family,
                  bool createTavis, LotArrivals& arrivals) {
    std::set<uint32_t> onLot;
    int32_t largestId = 0;
    for (const ObjectSavedState& record : objects.objects) {
        if (record.isPerson) onLot.insert(objects.saveTypeOf(record.id));
        largestId = std::max<int32_t>(largestId, record.id);
    }
    // The house's instances count too, so that a new id meets neither a saved record nor a placed
    // object: with 120 the largest record id and 133 the largest instance, the first new id is
    // 134. An id is at least 1, since 0 stands for none in the container and lead words.
    for (const LotObject& object : lot.objects) largestId = std::max<int32_t>(largestId, static_cast<int32_t>(object.instance));
    int32_t nextId = std::max(largestId + 1, 1);

    float anchorX = static_cast<float>(lot.width) * 0.5f;
    float anchorY = 1.5f;
    // Inside the lambda, return leaves both loops at once. Prefixes are tried in order over all
    // objects, so a mailbox late in the list still beats an outdoor trash can early in it. Without
    // a match the anchor stays at half the width and y 1.5.
    [&] {
        for (const std::string_view prefix : {"Mailbox", "mailbox", "Trash Can - Outside", "TrashCan - Outside"}) {
            for (const LotObject& object : lot.objects) {
                if (object.name.rfind(prefix, 0) == 0) {
                    anchorX = object.position.x;
                    anchorY = object.position.y + 1.0f;
                    return;
                }
            }
        }
    }();

    const float members = static_cast<float>(family.memberIds.size());
    // std::clamp needs a lower bound no greater than the upper, so the maxima never fall below
    // 0.5, even for a lot of width 0.
    const float maxX = std::max(0.5f, static_cast<float>(lot.width) - 0.5f);
    const float maxY = std::max(0.5f, static_cast<float>(lot.height) - 0.5f);
    int created = 0;
    for (const int16_t member : family.memberIds) {
        const hood::TaviDescription* description = hood.taviDescription(static_cast<uint16_t>(member));
        if (!description) continue;
        const uint32_t guid = description->person.characterGuid;
        if (onLot.count(guid)) continue;
        const hood::CharacterFile* character = characterOf(hood, *description);
        if (!character) continue;
        arrivals.arrivingFamily.push_back(character->packagePath);
        // arrivingFamily is filled even when no records are wanted, so the caller still learns who
        // is coming.
        if (!createTavis) continue;

        const int16_t key = neighbourKeyFor(objects, guid, description->fullName());
        const auto id = static_cast<int16_t>(nextId);
        // Members stand in a row around the anchor. With three of them, all created, and the
        // anchor at 10, the x values are 9.25, 10 and 10.75. The row's start goes by the family's
        // size, the place in it by the number created so far.
        const float x = std::clamp(anchorX + kArrivalSpacing * static_cast<float>(created) -
                                       kArrivalSpacing * (members - 1.0f) / 2.0f,
                                   0.5f, maxX);
        const float y = std::clamp(anchorY, 0.5f, maxY);
        ObjectSavedState record;
        record.id = id;
        record.kind = 2;
        record.isPerson = true;
        record.x = x;
        record.y = y;
        // Records count levels from 1 and heightAt from 0, hence level 1 here and 0 in the
        // floorHeight call below.
        record.level = 1;
        record.objectData.assign(objectDataCount(objects.stateVersion), 0);
        // Word 19 is the highest of the three written, so one check covers them all. The lead word
        // names the record itself, which keeps multiTileLead from pointing at another object.
        if (record.objectData.size() > kLeadWord) {
            record.objectData[kSlotWord] = 0xFFFF;
            record.objectData[kObjectIdWord] = static_cast<uint16_t>(id);
            record.objectData[kLeadWord] = static_cast<uint16_t>(id);
        }
        // The id has to appear in saveTypeOfObject, pairs and objects alike; evictObjects takes an
        // id out of the same three.
        objects.saveTypeOfObject[id] = key;
        objects.pairs.push_back({static_cast<uint32_t>(static_cast<uint16_t>(id)), static_cast<uint32_t>(key)});
        arrivals.objects.push_back(arrivalEntry(id, character->packagePath, x, y, floorHeight(lot, 0, x, y)));
        arrivals.characterFiles.push_back(character->packagePath);
        objects.objects.push_back(std::move(record));
        ++nextId;
        ++created;
    }
}

}  // namespace

int newFamilyStartHour(const ResourceIndex* index) {
    if (!index) return kDefaultStartHour;
    try {
        const auto bytes = index->load({kFcnsType, kGlobalFcnsGroup, kStartHourFcns, 0});
        if (!bytes) return kDefaultStartHour;
        const float hour = parseFcns(*bytes).value("new family start hour", static_cast<float>(kDefaultStartHour));
        // A stored value that is no hour of the day would start the lot at an hour the
        // clock never shows.
        if (!std::isfinite(hour) || hour < 0.0f || hour >= 24.0f) return kDefaultStartHour;
        return static_cast<int>(hour);
    } catch (const std::exception& error) {
        reportOnce("", "new family start hour", error.what());
        return kDefaultStartHour;
    }
}

std::map<uint32_t, EvictObjd> scanEvictObjds(const ResourceIndex& index) {
    struct Definition {
        uint32_t guid, instance;
        uint16_t master, subIndex;
        EvictObjd values;
    };
    // Gathered in full before any master is looked up, because a part can come before its master
    // in the index.
    std::vector<Definition> definitions;
    for (const ResourceRef& ref : index.entriesOfType(type::OBJD)) {
        try {
            const Objd objd = parseObjd(index.readEntry(ref));
            // objdWordAt turns the byte offsets 82, 202 and 148 into words 7, 67 and 40.
            definitions.push_back({static_cast<uint32_t>(objd.word(objd_word::GuidLow)) |
                                       static_cast<uint32_t>(objd.word(objd_word::GuidHigh)) << 16,
                                   ref.entry->instance, objd.word(objd_word::MasterId), objd.word(objd_word::SubIndex),
                                   {objdWordAt(objd, 82), objdWordAt(objd, 202), objdWordAt(objd, 148)}});
        } catch (const std::exception& error) {
            reportOnce("OBJD", hexString(ref.entry->group) + ":" + hexString(ref.entry->instance), error.what());
        }
    }
    std::map<std::pair<uint32_t, uint16_t>, uint16_t> masterKeep;
    for (const Definition& d : definitions) {
        // A definition with a master id and sub-index 0xFFFF is the master. Its parts take over
        // its keep value and nothing else, so the tiles of one object get the same answer from
        // that test.
        if (d.master != 0 && d.subIndex == 0xFFFF) masterKeep.emplace(std::pair(d.instance, d.master), d.values.keep);
    }
    std::map<uint32_t, EvictObjd> byGuid;
    for (Definition& d : definitions) {
        if (d.master != 0 && d.subIndex != 0xFFFF) {
            if (const auto it = masterKeep.find({d.instance, d.master}); it != masterKeep.end()) d.values.keep = it->second;
        }
        // emplace keeps the first definition of a GUID, so an earlier one in index order wins over
        // later ones.
        byGuid.emplace(d.guid, d.values);
    }
    return byGuid;
}

std::pair<uint64_t, uint64_t> evictObjects(LotObjects& objects,
                                           const std::function<std::optional<EvictObjd>(uint32_t)>& lookup,
                                           unsigned lotType) {
    const bool residential = lotType != 2 && lotType != 3;
    std::set<int16_t> evicted;
    for (const ObjectSavedState& record : objects.objects) {
        const bool person = countsAsPerson(record);
        // An object inside another is left to the second stage, which goes by what happens to its
        // container. Persons are judged here even when contained.
        if (dataWord(record, kContainerWord) != 0 && !person) continue;
        if (record.kind == 1) {
            const int16_t lead = multiTileLead(record);
            if (lead != 0 && lead != record.id) continue;  // a part goes with its lead
        }
        const uint32_t guid = objects.saveTypeOf(record.id);
        if (guid == kNeverEvictedGuid) continue;
        const std::optional<EvictObjd> objd = lookup(guid);
        // A person that gets this far goes in any case. Other objects need a definition: without
        // one they stay unless their container or lead goes. Bit 0 of the flags evicts on every
        // lot type. On a residential lot kind 2 does so too, and so does a keep of 0 unless bit
        // 0x10 of data word 43 is set.
        const bool evict = person || (objd && (objd->evictFlags & 1)) ||
                           (residential && objd &&
                            (objd->kind == 2 ||
                             (objd->keep == 0 && !(static_cast<uint16_t>(dataWord(record, kKeepFlagsWord)) & 0x10))));
        if (evict) evicted.insert(record.id);
    }
    // What an evicted object holds, and the parts of an evicted lead, go with it.
    for (bool changed = !evicted.empty(); changed;) {
        changed = false;
        for (const ObjectSavedState& record : objects.objects) {
            if (evicted.count(record.id)) continue;
            const int16_t container = dataWord(record, kContainerWord);
            const bool inEvicted = container != 0 && evicted.count(container);
            const bool partOfEvicted = record.kind == 1 && multiTileLead(record) != 0 && evicted.count(multiTileLead(record));
            if (inEvicted || partOfEvicted) {
                evicted.insert(record.id);
                changed = true;
            }
        }
    }

    uint64_t tavis = 0, others = 0;
    std::erase_if(objects.objects, [&](const ObjectSavedState& record) {
        if (!evicted.count(record.id)) return false;
        ++(countsAsPerson(record) ? tavis : others);
        return true;
    });
    std::erase_if(objects.pairs, [&](const ModulePair& pair) {
        return evicted.count(static_cast<int16_t>(pair.objectId)) != 0;
    });
    for (const int16_t id : evicted) objects.saveTypeOfObject.erase(id);

    // The furnishings left with the objects: the lot is now worth its fixtures alone.
    if (objects.simulatorRead) {
        objects.furnishingsValue = 0;
        if (objects.globals.size() > 49) {
            // The amount is split into thousands and rest: 12345 is stored as 12 and 345.
            const uint32_t fixtures = secondValueWord(objects);
            objects.globals[48] = static_cast<uint16_t>(fixtures / 1000);
            objects.globals[49] = static_cast<uint16_t>(fixtures % 1000);
        }
    }
    return {tavis, others};
}

LotArrivals addArrivingTavis(LotObjects& objects, const Lot& lot, const fs::path& lotPath, const ResourceIndex* index,
                             bool createTavis) {
    LotArrivals arrivals;
    const std::optional<fs::path> package = neighborhoodPackageOf(lotPath);
    // Without a neighborhood package, or when it cannot be loaded or does not list the lot, the
    // saved state stays untouched and the result is empty.
    if (!package) return arrivals;
    hood::Neighborhood hood;
    try {
        hood = hood::loadNeighborhoodPackage(*package, true);
    } catch (const std::exception& error) {
        reportOnce("arrivals: neighborhood", package->string(), error.what());
        return arrivals;
    }
    const hood::Lot* hoodLot = neighborhoodLotOf(hood, lotPath);
    if (!hoodLot) return arrivals;
    const unsigned lotType = hoodLot->info.kind;
    const uint32_t lotFlags = hoodLot->info.word1;

    // Runs first, so evicted persons are neither placed by the loop below nor counted as present
    // by arriveFamily. The index is required because the definitions decide what goes; without it
    // the flag has no effect.
    if ((lotFlags & kLotFlagEvictions) && index) {
        const std::map<uint32_t, EvictObjd> objds = scanEvictObjds(*index);
        const auto [tavis, others] = evictObjects(
            objects,
            [&](uint32_t guid) -> std::optional<EvictObjd> {
                const auto it = objds.find(guid);
                if (it == objds.end()) return std::nullopt;
                return it->second;
            },
            lotType);
        arrivals.evictedTavis = tavis;
        arrivals.evictedObjects = others;
    }

    // Tavis the saved state keeps in the world but the house model lacks.
    std::set<uint32_t> placed;
    for (const LotObject& object : lot.objects) placed.insert(object.instance);
    // Has to precede arriveFamily: the records added there are persons with a position and no
    // instance in the house, so this loop would list them a second time.
    for (const ObjectSavedState& record : objects.objects) {
        if (!record.isPerson || record.x < 0 || placed.count(static_cast<uint16_t>(record.id))) continue;
        const hood::TaviDescription* description = hood.taviDescriptionByGuid(objects.saveTypeOf(record.id));
        if (!description) continue;
        const hood::CharacterFile* character = characterOf(hood, *description);
        if (!character) continue;
        // Saved levels 0 and 1 both map to 0, level 2 to 1 and level 3 to 2.
        const int32_t level = record.level < 2 ? 0 : record.level - 1;
        arrivals.objects.push_back(arrivalEntry(record.id, character->packagePath, record.x, record.y,
                                                floorHeight(lot, level, record.x, record.y)));
        arrivals.characterFiles.push_back(character->packagePath);
    }

    const hood::Family* family = hoodLot->familyIds.empty() ? nullptr : hood.family(hoodLot->familyIds.front());
    if (!family) {
        // With no family found, a household still noted in word 9 is cleared together with its
        // funds. The size check goes by 14, the highest index written.
        if (objects.globals.size() > 14 && objects.globals[9] != 0) {
            objects.globals[9] = objects.globals[13] = objects.globals[14] = 0;
            objects.householdFunds = 0;
        }
        return arrivals;
    }

    arriveFamily(objects, lot, hood, *family, createTavis, arrivals);

    if (family->record.word6 & kFamilyFlagMovingIn) {
        arrivals.familyId = family->id;
        const auto& appraise = vm::defaultServices().appraiseLot;
        if (lotType != 2 && appraise) arrivals.price = appraise(*hoodLot).price;
        // The subtraction is done in signed 64 bits. Words 13 and 14 take the result in base
        // 10000: 18500 becomes 8500 and 1.
        const int64_t funds = static_cast<int64_t>(family->record.funds) - arrivals.price;
        if (objects.globals.size() > 14) {
            objects.globals[9] = static_cast<uint16_t>(family->id);
            objects.globals[13] = static_cast<uint16_t>(funds % 10000);
            objects.globals[14] = static_cast<uint16_t>(funds / 10000);
        }
        objects.householdFunds = static_cast<uint32_t>(funds);
        startFreshDay(objects, arrivals, index);
    } else if (lotFlags & kLotFlagFreshDay) {
        startFreshDay(objects, arrivals, index);
    }
    return arrivals;
}

}  // namespace qvt
