/*
 * Places empty lots, moves lots and makes a lot's missing package, with the writes of one edit
 * gathered in a FileTransaction and committed together. An edit takes the neighborhood's lock
 * first and only then reads the neighborhood, so ids, site checks and records rest on what is on
 * disk. result.ok is set after the commit; an exception before it skips both. Placing and the
 * standalone template edit share makeLotFromTemplate, which reads through the transaction and so
 * finds a record added earlier in the same change.
 */
#include "modes/hood_world/lot_edits.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "files/neighborhood_loader.h"
#include "modes/hood_world/conform.h"
#include "modes/hood_world/hood_edits.h"
#include "modes/hood_world/lot_catalog.h"
#include "modes/hood_world/package_rewrite.h"
#include "platform/file_write.h"
#include "res/dbpf_package.h"
#include "res/package_replace.h"
#include "vm/state/saved_state.h"

namespace qvt::hood {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kSimulatorLotIdOffset = 20;  // a word of the state's header
// Index into the 16-bit globals. Word 3 is bytes 82 and 83 of the raw state, so the globals begin
// at byte 76 (76 + 2 × 3 = 82).
constexpr size_t kSimulatorKindGlobal = 3;      // its low byte is byte 82 of the state
// The end of that word: a state this long has room for both the lot id at 20 and the kind at 82.
constexpr uint64_t kSimulatorMinSize = 84;

// The error_code overload makes a path that cannot be tested count as missing instead of throwing.
bool fileExists(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

std::string facingNote(int facing) { return std::to_string(facing & 3); }

// The lot's package made from the template's saved state, stamped with the lot, into the
// change: built in memory, never read back from a file of its own.
void writeFromTemplate(FileTransaction& change, const fs::path& templatePath, const fs::path& lotPath, const Lot& lot,
                       const LotInfo& info) {
    // Declared outside the block so that the serialized bytes outlive the template package, which
    // is closed before the lot's own package is built from them.
    std::vector<uint8_t> bytes;
    {
        DbpfPackage source(templatePath);
        LotObjects state = readLotObjectStates(source);
        // A state too short to hold both fields is left as the template has it.
        if (state.simulatorBytes.size() >= kSimulatorMinSize) {
            const uint32_t id = lot.id;
            // The same two values are set either way: in the decoded header and globals when the
            // state was read, else straight in the raw bytes.
            if (state.simulatorRead && state.globals.size() > kSimulatorKindGlobal) {
                std::memcpy(state.simulatorHeader.data() + kSimulatorLotIdOffset, &id, sizeof id);
                uint16_t& global = state.globals[kSimulatorKindGlobal];
                // Only the low byte is the kind; the high byte stays. A global of 0x1200 with kind
                // 1 becomes 0x1201.
                global = static_cast<uint16_t>((global & 0xFF00) | info.kind);
            } else {
                std::memcpy(state.simulatorBytes.data() + kSimulatorLotIdOffset, &id, sizeof id);
                state.simulatorBytes[82] = info.kind;
            }
        }
        if (state.simulatorRead) {
            // The price is worked out for the lot as it will be: with the info passed in, which
            // may have been turned since the lot was loaded, and with no package path.
            Lot placed = lot;
            placed.info = info;
            placed.packagePath.clear();
            // Clamped before the cast, which would otherwise wrap: a price of -5 is stored as 0,
            // not 4294967291.
            state.lotValue = static_cast<uint32_t>(std::clamp<int64_t>(appraiseLot(placed).price, 0, UINT32_MAX));
        }
        bytes = state.lotPackage(source).serialize();
    }
    DbpfPackage written = packageOfBytes(lotPath, std::move(bytes));
    // The template's package gets this lot's description under instance 0, so name, size and edges
    // in the file agree with the info passed in.
    change.write(lotPath,
                 rewrittenPackage(written, {{{kLotDescriptionType, 0}, lotDescriptionBytes(info)}}, {}).serialize());
}

// The neighborhood as it is on disk under the lock, in place of the caller's copy, for the
// rules: another program's lots count.
struct FreshContext {
    Neighborhood neighborhood;
    SiteContext context;
};
FreshContext freshContext(const fs::path& folder, const SiteContext& given, const std::shared_ptr<const FileOpener>& files) {
    // The copied context still points at the caller's neighborhood. Each caller redirects it to
    // fresh.neighborhood once the struct is in its own variable, because an address taken here
    // could be lost when the result is returned.
    FreshContext fresh{loadNeighborhoodPackage(folder, false, files), given};
    return fresh;
}

// The template step of placeLotFromTemplate into the change; the neighborhood read through it.
void makeLotFromTemplate(FileTransaction& change, EditResult& result, const fs::path& neighborhoodFolder,
                         uint32_t lotId, const fs::path& templatesFolder);

}  // namespace

fs::path lotPackagePath(const fs::path& folder, const std::string& name, uint32_t lotId) {
    return folder / "Lots" / (name + "_Lot" + std::to_string(lotId) + ".package");
}

// Gaps are not filled: lots 1 and 7 give 8, and 9 if a package for lot 8 is still lying in the
// folder. Without the file test, a new lot would share its path with that leftover.
uint32_t newLotId(const Neighborhood& hood, const fs::path& folder) {
    uint32_t id = 1;
    for (const Lot& lot : hood.lots) id = std::max(id, lot.id + 1);
    // A failed test reads as "no such file" and ends the search instead of throwing.
    std::error_code error;
    while (fs::exists(lotPackagePath(folder, hood.name, id), error)) ++id;
    return id;
}

LotInfo makeLotInfo(const LotInfo& info, uint32_t lotId, int32_t x, int32_t y, int frontEdge, float groundHeight,
                    int facing) {
    // Size, name, kind, road edges and corner heights carry over from the given info; only the
    // fields set below change.
    LotInfo lot = info;
    lot.version = 13;
    // Base version 6 has no field for the ground height: the height set here would be lost
    // on writing, and the lot flattened to 0 when the neighborhood next opens.
    lot.baseVersion = std::max<uint16_t>(lot.baseVersion, 7);
    lot.lotId = lotId;
    // A negative coordinate becomes 0; cast directly, -1 would turn into 4294967295.
    lot.x = static_cast<uint32_t>(std::max(x, 0));
    lot.y = static_cast<uint32_t>(std::max(y, 0));
    lot.orientation = static_cast<uint8_t>(frontEdge & 3);
    lot.floatValue = groundHeight;
    lot.facing = static_cast<uint8_t>(facing & 3);
    lot.texture = kNewLotTexture;
    return lot;
}

EditResult placeEmptyLot(const fs::path& folder, const SiteContext& given, LotSize size, int32_t x, int32_t y,
                         int facing, const fs::path& gameFolder, const std::string& name, uint8_t community,
                         const fs::path& templatesFolder) {
    return runEdit({}, [&](EditResult& result) {
        // Comes before the lock, so a folder belonging to the game is refused before anything is
        // done in it.
        refuseGameDataWrite(gameFolder, folder);
        if (!given.neighborhood) throw std::runtime_error("no neighborhood");
        const NeighborhoodLock lock = lockForEdit(folder, gameFolder);
        FreshContext fresh = freshContext(folder, given, diskFiles());
        // Without this the site check and the conforming would still work on the caller's older
        // copy.
        fresh.context.neighborhood = &fresh.neighborhood;
        const SiteContext& context = fresh.context;
        // Wraps into 0..3, so 5 means 1 and -1 means 3; checkNewLotSite and lotRectWithRoad get
        // the same value.
        facing &= 3;
        const TileRect rect = lotRectWithRoad(size, x, y, facing);
        const SiteCheck check = checkNewLotSite(context, size, x, y, facing);
        if (!check.fits) throw std::runtime_error("cannot place the lot here: " + check.reason);

        LotInfo info;
        // makeLotInfo raises this to 7, the record needing a ground height.
        info.baseVersion = 6;
        // The rectangle includes the road row, so the recorded size is larger than the requested
        // one by that row.
        info.width = static_cast<uint32_t>(rect.x1 - rect.x0);
        info.depth = static_cast<uint32_t>(rect.y1 - rect.y0);
        info.name = name;
        // One bit for each edge: roads on edges 0 and 2 give 0b0101.
        for (int e = 0; e < 4; ++e) info.roadEdges |= static_cast<uint8_t>(check.roadOnEdge[e] << e);
        info.kind = community;
        // One height for each tile corner, so a 3x4 lot has 4 × 5 = 20. A zero word is also 0.0f,
        // which lets makeLotFromTemplate see the lot as flat.
        info.heights.assign((uint64_t{info.width} + 1) * (info.depth + 1), 0);
        const uint32_t lotId = newLotId(fresh.neighborhood, folder);
        result.lotId = lotId;
        // The position comes from the rectangle's low corner, not from the x and y asked for. A
        // front without a road gets ground height 0.
        info = makeLotInfo(info, lotId, rect.x0, rect.y0, check.frontEdge,
                           check.roadOnEdge[check.frontEdge] ? check.frontHeight : 0.0f, facing);

        const ConformPlan plan = conformToLot(context, rect, check.frontEdge, check.frontHeight);
        result.notes.insert(result.notes.end(), plan.lines.begin(), plan.lines.end());
        // The record and the lot's file are made together: a lot without its file would be
        // made anew from its template when entered.
        FileTransaction change(lock.journal());
        applyLotToNeighborhood(change, neighborhoodPackagePath(folder), context, info, lotId, result.notes, false,
                               {plan.heights, rect, true, plan.changedRoads});
        result.notes.push_back("empty lot " + std::to_string(lotId) + " (" + std::to_string(info.width) + "x" +
                               std::to_string(info.depth) + " with the road) placed at (" + std::to_string(rect.x0) +
                               ", " + std::to_string(rect.y0) + "), front " + std::to_string(check.frontEdge));
        // Has to follow applyLotToNeighborhood, since the lot is looked up by id in the changed
        // neighborhood. If no template fits, the exception comes before the commit, so the lot is
        // not placed either.
        if (!templatesFolder.empty()) makeLotFromTemplate(change, result, folder, lotId, templatesFolder);
        change.commit();
        result.ok = true;
    });
}

EditResult moveLot(const fs::path& folder, const SiteContext& given, uint32_t lotId, int32_t x, int32_t y,
                   int facing, const fs::path& gameFolder) {
    EditResult start;
    start.lotId = lotId;
    return runEdit(start, [&](EditResult& result) {
        refuseGameDataWrite(gameFolder, folder);
        if (!given.neighborhood) throw std::runtime_error("no lot " + std::to_string(lotId));
        const NeighborhoodLock lock = lockForEdit(folder, gameFolder);
        FreshContext fresh = freshContext(folder, given, diskFiles());
        fresh.context.neighborhood = &fresh.neighborhood;
        const SiteContext& context = fresh.context;
        const Lot* lot = fresh.neighborhood.lot(lotId);
        if (!lot) throw std::runtime_error("no lot " + std::to_string(lotId));
        facing &= 3;
        // Works on a copy; the site check below still needs the record as it was.
        LotInfo moved = lot->info;
        moved.facing = static_cast<uint8_t>(facing);
        moved.x = static_cast<uint32_t>(std::max(x, 0));
        moved.y = static_cast<uint32_t>(std::max(y, 0));
        const SiteCheck check = checkLotMove(context, lot->info, lotId, x, y, facing);
        if (!check.fits) throw std::runtime_error("cannot move the lot here: " + check.reason);

        // Taken after the new position and facing are set, as the footprint is computed from the
        // moved record.
        const TileRect rect = footprint(moved);
        // The height of the road edge the lot will face, or 0 where that edge has no road.
        const float frontHeight = check.roadOnEdge[facing] ? check.edgeHeight[facing] : 0.0f;
        // The lot's ground follows it: kept at its old height it would be flattened there
        // when the neighborhood next opens.
        moved.floatValue = frontHeight;
        moved.baseVersion = std::max<uint16_t>(moved.baseVersion, 7);
        // Uses the same height as the record, so the surrounding ground is fitted to where the lot
        // will stand.
        const ConformPlan plan = conformToLot(context, rect, facing, frontHeight);
        result.notes.insert(result.notes.end(), plan.lines.begin(), plan.lines.end());
        FileTransaction change(lock.journal());
        applyLotToNeighborhood(change, neighborhoodPackagePath(folder), context, moved, lotId, result.notes, false,
                               {plan.heights, rect, false, plan.changedRoads});
        change.commit();
        result.notes.push_back("lot " + std::to_string(lotId) + " moved to (" + std::to_string(moved.x) + ", " +
                               std::to_string(moved.y) + "), front " + facingNote(facing));
        result.ok = true;
    });
}

namespace {

void makeLotFromTemplate(FileTransaction& change, EditResult& result, const fs::path& neighborhoodFolder,
                         uint32_t lotId, const fs::path& templatesFolder) {
    const fs::path packagePath = neighborhoodPackagePath(neighborhoodFolder);
    // Read through the change, not straight from disk: when called from placeEmptyLot, the lot's
    // record is not committed yet.
    const Neighborhood hood = loadNeighborhoodPackage(neighborhoodFolder, false, change.files());
    const Lot* found = hood.lot(lotId);
    if (!found) throw std::runtime_error("no lot " + std::to_string(lotId));
    const Lot& lot = *found;
    if (fileExists(lot.packagePath)) return;

    LotInfo info = lot.info;
    const bool community = lotKind(info) == 1;
    const int facing = info.facing & 3;
    // Heights are floats kept as their bit patterns, so they are compared as floats; -0.0 counts
    // as flat, and so does an empty list. Only a flat lot may be turned, because turning replaces
    // its heights with zeros.
    const bool flat = std::all_of(info.heights.begin(), info.heights.end(), [](uint32_t bits) {
        float h;
        std::memcpy(&h, &bits, sizeof h);
        return h == 0.0f;
    });
    fs::path templatePath;
    bool turned = false;
    int64_t a = 0, b = 0;
    if (flat) {
        // Together with the swap below, this exchanges width and depth exactly when the
        // orientation is odd. A 5x3 lot with orientation 1 and facing 1 is not crosswise, so a, b
        // start as 5, 3 and the odd facing swaps them to 3, 5: the size with its front on edge 0.
        const bool crosswise = ((info.facing - info.orientation) & 1) != 0;
        a = crosswise ? info.depth : info.width;
        b = crosswise ? info.width : info.depth;
        if (facing & 1) std::swap(a, b);
        templatePath = lotTemplatePath(templatesFolder, community, a, b);
        if (!templatePath.empty() && (info.orientation != 0 || info.width != a || info.depth != b)) {
            // The road bits follow the lot's own edges as it is turned to face edge 0.
            uint8_t edges = 0;
            // Edge n becomes (n - orientation) & 3. With orientation 1, roads on edges 0 and 1
            // (0b0011) move to edges 3 and 0 (0b1001).
            for (int n = 0; n < 4; ++n)
                if ((info.roadEdges >> n) & 1) edges |= static_cast<uint8_t>(1 << ((n - info.orientation) & 3));
            info.roadEdges = edges;
            info.orientation = 0;
            info.width = static_cast<uint32_t>(a);
            info.depth = static_cast<uint32_t>(b);
            info.heights.assign(static_cast<uint64_t>(a + 1) * static_cast<uint64_t>(b + 1), 0);
            turned = true;
        }
    }
    // Reached by uneven lots and by flat ones without a template of the turned size. The info is
    // still as recorded here, so the template must match its width and depth directly.
    if (templatePath.empty()) {
        templatePath = lotTemplatePath(templatesFolder, community, info.width, info.depth);
        if (templatePath.empty()) {
            throw std::runtime_error("no lot template for lot " + std::to_string(lotId) + " (" +
                                     std::to_string(info.width) + "x" + std::to_string(info.depth) + ", front " +
                                     std::to_string(facing) + ") in " + templatesFolder.string());
        }
        result.notes.push_back("lot " + std::to_string(lotId) + ": its road strip faces no road; " +
                               templatePath.filename().string() + " unturned");
    }

    const fs::path lotPath = lotPackagePath(packagePath.parent_path(), hood.name, lotId);
    std::error_code error;
    // A folder that already exists is no error. It is made on disk at once, not as part of the
    // change.
    fs::create_directories(lotPath.parent_path(), error);
    if (error) throw fs::filesystem_error("create_directories", lotPath.parent_path(), error);
    // The neighborhood's record is rewritten only when the lot was turned, so that it agrees with
    // the description written into the lot's package.
    if (turned) {
        rewritePackage(change, packagePath, {{{kLotInfoType, lotId}, info.serialize()}}, {});
        result.notes.push_back("lot " + std::to_string(lotId) + " info: made facing edge 0, " + std::to_string(a) + "x" +
                               std::to_string(b) + ", turned to front " + std::to_string(facing));
    }
    writeFromTemplate(change, templatePath, lotPath, lot, info);
    result.notes.push_back("lot " + std::to_string(lotId) + " file " + lotPath.filename().string() + " from " +
                           templatePath.filename().string());
}

}  // namespace

EditResult placeLotFromTemplate(const fs::path& neighborhoodFolder, uint32_t lotId, const fs::path& templatesFolder,
                                const fs::path& gameFolder) {
    EditResult start;
    start.lotId = lotId;
    return runEdit(start, [&](EditResult& result) {
        const NeighborhoodLock lock = lockForEdit(neighborhoodFolder, gameFolder);
        FileTransaction change(lock.journal());
        // Returns early when the lot has its package; the commit then has nothing to write and the
        // edit still succeeds.
        makeLotFromTemplate(change, result, neighborhoodFolder, lotId, templatesFolder);
        change.commit();
        result.ok = true;
    });
}

}  // namespace qvt::hood
