/*
 * Answers questions about a loaded neighborhood and carries out its edits. An edit takes the lock,
 * loads the package afresh, checks the request against that state, changes copies of the records
 * and hands their serialized bytes to the package rewrite. Checks throw, and runEdit turns the
 * exception into the result's message, so ok is set only after the write has succeeded. The price
 * from appraiseLot serves the affordability check, the refund and the VM alike.
 */
#include "modes/hood_world/hood_edits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "files/family.h"
#include "files/neighborhood_loader.h"
#include "res/byte_reader.h"
#include "res/byte_writer.h"
#include "res/dbpf_package.h"
#include "res/resource_key.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "vm/state/saved_state.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

// The results carry funds as signed 32 bits while the record's are unsigned, so 3000000000 is
// shown as 2147483647 and not as a negative number.
int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The error_code form makes an unreachable path count as absent instead of throwing.
bool fileExists(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

// The price of a lot by its size, road rows left out.
int64_t sizePrice(const LotInfo& info) {
    // One row comes off a side when either of its two edge bits is set, and a cell counts as 10
    // units. Width 3 and depth 4 with roadEdges 0x2 give a = 30 and b = 30, then 5850, floored to
    // 5800, less 1000: a price of 4800. A lot without area comes out at -1000, so callers must
    // expect negative prices.
    const double a = (static_cast<double>(info.width) - ((info.roadEdges & 0x5) ? 1 : 0)) * 10;
    const double b = (static_cast<double>(info.depth) - ((info.roadEdges & 0xA) ? 1 : 0)) * 10;
    const double price = std::floor(a * 6.5 * b / 100) * 100 - 1000;
    // Saturated: a size of the file's 32 bits would not fit the price otherwise.
    return static_cast<int64_t>(std::clamp(price, -9.0e18, 9.0e18));
}

std::optional<LotAppraisal> appraiseFromFile(const Lot& lot) {
    DbpfPackage package(lot.packagePath);
    // Looked for among the entries first: a package without the state is an ordinary case that
    // falls back to the size price, not an error to report.
    const bool hasState = std::any_of(package.entries().begin(), package.entries().end(), [](const DbpfEntry& e) {
        return e.type == saved::kSimulatorType && e.instance == 1;
    });
    if (!hasState) return std::nullopt;
    const LotObjects state = readLotObjectStates(package);
    if (!state.simulatorRead) return std::nullopt;
    LotAppraisal a;
    a.fromLotFile = true;
    a.lotValue = state.lotValue;
    a.furnishingsValue = state.furnishingsValue;
    a.fixturesValue = state.fixturesValue;
    a.extraValue = state.extraValue;
    // With a lot value of 10000, fixtures of 2000 and an extra value of 999, the last adds 799
    // (799.2 cut toward zero) and the price is 12799.
    a.price = a.lotValue + a.fixturesValue + static_cast<int64_t>(std::trunc(0.8 * static_cast<double>(a.extraValue)));
    // An evicted lot is priced without its furnishings; moveOut sets that flag after it has paid
    // for them.
    if (!(lot.info.word1 & kLotFlagEvicted)) a.price += a.furnishingsValue;
    // The two tests treat a short globals list in opposite ways: without a word 22 the lot is not
    // built, but without a word 21 the price does apply. The size checks also keep the indexing
    // within the list.
    a.built = state.globals.size() > 22 && state.globals[22] != 0;
    a.priceApplies = state.globals.size() < 22 || state.globals[21] == 0;
    return a;
}


// The reference is into the neighborhood, which must outlive it.
const Lot& lotOrThrow(const Neighborhood& hood, uint32_t lotId) {
    const Lot* lot = hood.lot(lotId);
    if (!lot) throw std::runtime_error("no lot " + std::to_string(lotId));
    return *lot;
}

// The table in the 0xFFFD form with every entry's language and description.
std::vector<uint8_t> writeLanguageTable(const StringTable& table) {
    // The count is written as 16 bits; a longer table would be stored with a wrapped count.
    if (table.entries.size() > 0xFFFF) throw FormatError("STR#: too many texts");
    std::vector<uint8_t> out;
    appendFixedString(out, table.name, 64);
    appendU16(out, 0xFFFD);
    appendU16(out, static_cast<uint16_t>(table.entries.size()));
    for (const StringTable::Entry& entry : table.entries) {
        appendU8(out, entry.language);
        for (const std::string* text : {&entry.text, &entry.description}) {
            // The texts are stored ended by a zero byte, so one inside a text would end it early
            // and shift everything read after it. The text is cut there instead; without one, find
            // gives npos and the whole text is written.
            appendBytes(out, std::string_view(*text).substr(0, text->find('\0')));
            appendU8(out, 0);
        }
    }
    return out;
}

}  // namespace

fs::path neighborhoodPackagePath(const fs::path& hood) {
    std::error_code error;
    // Anything that is not an existing directory is taken to be the package itself, which lets
    // callers pass either form.
    if (!fs::is_directory(hood, error)) return hood;
    // A path with a trailing slash has no filename, so the name comes from its parent: "N001/"
    // gives "N001/N001_Neighborhood.package", the same as "N001".
    const fs::path folder = hood.has_filename() ? hood : hood.parent_path();
    return folder / (folder.filename().string() + "_Neighborhood.package");
}

NeighborhoodLock lockForEdit(const fs::path& hood, const fs::path& gameFolder) {
    const fs::path package = neighborhoodPackagePath(hood);
    // The guard comes before the lock, so a refused folder is never locked.
    refuseGameDataWrite(gameFolder, package);
    // A bare file name has an empty parent path; its folder is the current one.
    return NeighborhoodLock::acquire(package.parent_path().empty() ? fs::path(".") : package.parent_path());
}

LotAppraisal appraiseLot(const Lot& lot) {
    if (fileExists(lot.packagePath)) {
        try {
            // Both a package without a saved state and one that fails to read end at the size
            // price below, so a lot gets a price even when its file is damaged. In that case
            // fromLotFile and built stay false and the four worth values stay 0.
            if (std::optional<LotAppraisal> fromFile = appraiseFromFile(lot)) return *fromFile;
        } catch (const std::exception& error) {
            reportOnce("lot file", lot.packagePath.string(), error.what());
        }
    }
    LotAppraisal a;
    a.price = sizePrice(lot.info);
    a.priceApplies = true;
    return a;
}

uint32_t familyOnLot(const Neighborhood& hood, uint32_t lotId) {
    // A family living nowhere has lot 0 in its record, so without this test the first family in
    // the bin would pass for a resident.
    if (lotId == 0) return 0;
    for (const Family& family : hood.families) {
        if (family.id != 0 && family.record.lotId == lotId) return family.id;
    }
    return 0;
}

// The pointers are into the neighborhood's families and hold only while that list is neither
// changed nor destroyed.
std::vector<const Family*> familiesInBin(const Neighborhood& hood) {
    std::vector<const Family*> bin;
    for (const Family& family : hood.families) {
        if (family.id >= 1 && family.id <= kLastBinFamilyId && family.record.lotId == 0) bin.push_back(&family);
    }
    return bin;
}

// The checks run in a fixed order and the first failure is the answer: with both the lot and the
// family missing, the code is kNoSuchLot. The appraisal comes last, as it may have to open the
// lot's package.
int canMoveIn(const Neighborhood& hood, uint32_t familyId, uint32_t lotId) {
    const Lot* lot = hood.lot(lotId);
    if (!lot) return kNoSuchLot;
    const Family* family = familyId == 0 ? nullptr : hood.family(familyId);
    if (!family) return kNoSuchFamily;
    if (lotKind(lot->info) == 1) return kCommunityLot;
    if (familyOnLot(hood, lotId) != 0) return kOccupied;
    // Either list naming a member is enough; the family is refused only when both are empty.
    if (family->record.members.empty() && family->memberIds.empty()) return kNoMembers;
    const LotAppraisal appraisal = appraiseLot(*lot);
    // Funds equal to the price are enough. Lots of kind 2 skip the comparison, as do lots whose
    // saved state says the price does not apply.
    if (lotKind(lot->info) != 2 && appraisal.priceApplies && int64_t{family->record.funds} < appraisal.price) {
        return kCannotAfford;
    }
    return kMoveInOk;
}

std::string moveInStatusName(int code) {
    switch (code) {
        case kMoveInOk: return "ok";
        case kNoSuchFamily: return "no such family";
        case kNoSuchLot: return "no such lot";
        case kCommunityLot: return "community lot";
        case kOccupied: return "occupied";
        case kCannotAfford: return "cannot afford";
        case kNoMembers: return "no members";
        default: return "?";
    }
}

void rewriteNeighborhoodPackage(const Neighborhood& hood, const Replacements& replacements, const Removals& removals) {
    rewritePackage(hood.packagePath, replacements, removals);
}

EditResult bulldozeLot(const fs::path& hoodPath, uint32_t lotId, const fs::path& gameFolder) {
    EditResult start;
    start.lotId = lotId;
    return runEdit(start, [&](EditResult& result) {
        const NeighborhoodLock lock = lockForEdit(hoodPath, gameFolder);
        const Neighborhood hood = loadNeighborhoodPackage(hoodPath, false);
        const Lot& lot = lotOrThrow(hood, lotId);
        // A resident family's record would keep pointing at a lot that is gone, so the family must
        // be moved out first.
        if (const uint32_t familyId = familyOnLot(hood, lotId)) {
            throw std::runtime_error("the " + hood.family(familyId)->name + " family lives on lot " + std::to_string(lotId) +
                                     ": move it to the Family Bin first");
        }
        // The lot's file goes with its record: a file left behind would come back as the
        // house of the next lot of that id.
        FileTransaction change(lock.journal());
        // The lot's record and its name text go together, under the same transaction as the file
        // removal below; commit completes both.
        rewritePackage(change, hood.packagePath, {}, {{kLotInfoType, lotId}, {type::STR, lotId | kLotNameBit}});
        // A lot file inside the game's folder is left in place; only the neighborhood's record of
        // it goes.
        const bool removing = fileExists(lot.packagePath) && !isInsideGameData(gameFolder, lot.packagePath);
        if (removing) change.remove(lot.packagePath);
        change.commit();
        // Notes are added after the commit, so a failed edit does not claim steps that were not
        // completed.
        result.notes.push_back("lot " + std::to_string(lotId) + " \"" + lot.displayName + "\" bulldozed");
        if (removing) result.notes.push_back("removed " + lot.packagePath.string());
        result.ok = true;
    });
}

EditResult moveIn(const fs::path& hoodPath, uint32_t familyId, uint32_t lotId, const fs::path& gameFolder) {
    EditResult start;
    start.lotId = lotId;
    return runEdit(start, [&](EditResult& result) {
        const NeighborhoodLock lock = lockForEdit(hoodPath, gameFolder);
        const Neighborhood hood = loadNeighborhoodPackage(hoodPath, false);
        if (const int status = canMoveIn(hood, familyId, lotId); status != kMoveInOk) {
            throw std::runtime_error("cannot move in: " + moveInStatusName(status));
        }
        const Family& family = *hood.family(familyId);
        result.amount = appraiseLot(*hood.lot(lotId)).price;
        // Funds before and after are equal because nothing is charged here. The record only gets
        // its new lot and the moving-in flag, and the amount reports the price.
        result.fundsBefore = result.fundsAfter = clampToInt32(family.record.funds);
        FamilyRecord record = family.record;
        record.lotId = lotId;
        record.word6 |= kFamilyFlagMovingIn;
        rewriteNeighborhoodPackage(hood, {{{kFamiType, familyId}, record.serialize()}}, {});
        result.notes.push_back("family " + std::to_string(familyId) + " \"" + family.name + "\" moved into lot " +
                               std::to_string(lotId) + " (the price, " + std::to_string(result.amount) +
                               ", is charged when the lot loads)");
        result.ok = true;
    });
}

EditResult moveOut(const fs::path& hoodPath, uint32_t lotId, const fs::path& gameFolder) {
    EditResult start;
    start.lotId = lotId;
    return runEdit(start, [&](EditResult& result) {
        const NeighborhoodLock lock = lockForEdit(hoodPath, gameFolder);
        const Neighborhood hood = loadNeighborhoodPackage(hoodPath, false);
        const Lot& lot = lotOrThrow(hood, lotId);
        const uint32_t familyId = familyOnLot(hood, lotId);
        if (familyId == 0) throw std::runtime_error("nobody lives on lot " + std::to_string(lotId));
        const Family& family = *hood.family(familyId);
        const LotAppraisal appraisal = appraiseLot(lot);
        FamilyRecord record = family.record;
        result.fundsBefore = clampToInt32(record.funds);
        // Kinds 2 and 3 give no refund: the amount stays 0 and the funds are unchanged.
        if (lotKind(lot.info) != 2 && lotKind(lot.info) != 3) {
            result.amount = appraisal.price;
            // Funds and price saturate: a sum past the 32-bit funds must not wrap round.
            const int64_t funds = std::clamp<int64_t>(int64_t{record.funds} + result.amount, 0,
                                                      std::numeric_limits<int32_t>::max());
            record.funds = static_cast<uint32_t>(funds);
        }
        result.fundsAfter = clampToInt32(record.funds);
        record.lotId = 0;
        LotInfo info = lot.info;
        // Set on a copy after the appraisal, so this refund still follows the flags the lot had
        // when it was loaded.
        info.word1 |= kLotFlagEvicted;
        // Family and lot go into one rewrite, so the package does not hold a family moved out of a
        // lot that is not flagged, or the reverse.
        rewriteNeighborhoodPackage(
            hood, {{{kFamiType, familyId}, record.serialize()}, {{kLotInfoType, lotId}, info.serialize()}}, {});
        result.notes.push_back("family " + std::to_string(familyId) + " \"" + family.name + "\" moved out of lot " +
                               std::to_string(lotId) + " with " + std::to_string(result.amount) + ": funds " +
                               std::to_string(result.fundsBefore) + " -> " + std::to_string(result.fundsAfter) +
                               "; the lot is flagged evicted");
        result.ok = true;
    });
}

EditResult setNeighborhoodStory(const fs::path& hoodPath, const std::string& text, const fs::path& gameFolder) {
    return runEdit({}, [&](EditResult& result) {
        const NeighborhoodLock lock = lockForEdit(hoodPath, gameFolder);
        const Neighborhood hood = loadNeighborhoodPackage(hoodPath, false);
        const Replacements found = readResources(hood.packagePath, {{type::CTSS, 1}});
        StringTable table;
        // A missing resource leaves the table empty and so meets the same refusal as one without
        // entries.
        if (const auto it = found.find({type::CTSS, 1}); it != found.end()) table = parseStringTable(it->second);
        if (table.entries.empty()) throw std::runtime_error("the neighborhood package has no CTSS");

        // Each language's second text is the story; a language with its name alone gets one.
        std::vector<uint8_t> languages;
        for (const StringTable::Entry& entry : table.entries)
            if (std::find(languages.begin(), languages.end(), entry.language) == languages.end())
                languages.push_back(entry.language);
        for (const uint8_t language : languages) {
            // last ends on the language's only entry when there is no second one. Entries of
            // languages 1, 2, 2 show both cases: language 1 gets a new entry at index 1, which
            // shifts the others, and language 2 then has its second text, now at index 3,
            // replaced.
            size_t seen = 0, last = 0;
            bool set = false;
            for (size_t i = 0; i < table.entries.size() && !set; ++i) {
                if (table.entries[i].language != language) continue;
                last = i;
                if (seen++ == 1) {
                    table.entries[i].text = text;
                    set = true;
                }
            }
            if (!set) {
                StringTable::Entry story;
                story.language = language;
                story.text = text;
                table.entries.insert(table.entries.begin() + static_cast<std::ptrdiff_t>(last) + 1, story);
            }
        }
        rewriteNeighborhoodPackage(hood, {{{type::CTSS, 1}, writeLanguageTable(table)}}, {});
        result.notes.push_back("neighborhood story set (" + std::to_string(text.size()) + " bytes)");
        result.ok = true;
    });
}

void installVmServices(vm::Services& services) {
    // The lambda holds no state, so each request appraises the lot anew, opening its package if
    // there is one, and both values are the same price.
    services.appraiseLot = [](const Lot& lot) {
        const LotAppraisal appraisal = appraiseLot(lot);
        return vm::LotAppraisal{appraisal.price, appraisal.price};
    };
}

}  // namespace qvt::hood
