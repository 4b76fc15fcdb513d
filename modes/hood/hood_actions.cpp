// What the bins and dialogs answer, carried out: family moves, bulldozing, lots into the
// Lots & Houses bin and out of it, a named lot placed, undo and redo, a new family, the
// menu and quitting; what follows an edit; and the friends and relatives of a lot's family.
#include <cstdio>
#include <set>

#include "modes/hood/hood_mode.h"
#include "modes/hood_world/hood_edits.h"
#include "modes/hood_world/lot_bin.h"
#include "modes/hood_world/lot_catalog.h"

namespace qvt {

// Codes 3 to 6 fill result and go on to the shared steps after the switch; the other codes finish
// inside it and return.
void HoodMode::performAction(const HoodBins::Result& action) {
    const std::filesystem::path folder = neighborhoodFolder();
    const std::filesystem::path binFolder = hood::lotCatalogPath(folder, gameRoot / "DVData/Res/UserData/LotCatalog");
    hood::EditResult result;
    switch (action.code) {
        case 2:
            std::printf("quolvet: create a new family in %s\n", folder.string().c_str());
            std::fflush(stdout);
            if (onCreateFamily) onCreateFamily(folder);
            return;
        case 3:
            result = hood::moveIn(folder, static_cast<uint32_t>(action.family), action.target, gameRoot);
            break;
        case 4:
            result = hood::moveOut(folder, action.target, gameRoot);
            break;
        case 5:
            result = hood::bulldozeLot(folder, action.target, gameRoot);
            break;
        case 6:
            result = hood::moveLotToBin(folder, action.target, binFolder, gameRoot);
            break;
        case 7:
            placeLot(pendingLot, ui->bins->acceptedLotName(), ui->bins->acceptedCommunity());
            return;
        case 8: {
            const std::vector<hood::BinLot>& entries = ui->bins->binLots();
            // The target is a position in the bin's current list, so one past its end is ignored.
            if (action.target >= entries.size()) return;
            const hood::BinLot& entry = entries[action.target];
            const bool removed = entry.remove(gameRoot);
            std::printf("quolvet: %s %s from the Lots & Houses bin\n", removed ? "deleted" : "could not delete",
                        entry.packagePath.filename().string().c_str());
            std::fflush(stdout);
            // The folder is read again whether or not the removal worked, so the bin shows what is
            // on disk. setBinLots also drops the cached pictures, whose keys are positions in the
            // old list.
            ui->bins->setBinLots(hood::readLotCatalog(binFolder));
            ui->dirty = true;
            return;
        }
        case 9:
            if (onMainMenu) onMainMenu();
            return;
        case 10:
            if (onQuit) onQuit();
            return;
        case 12:
            undoOrRedo(false);
            return;
        case 13:
            undoOrRedo(true);
            return;
        default:
            return;
    }
    // Notes are printed for failed edits as well as successful ones.
    for (const std::string& note : result.notes) std::printf("quolvet: %s\n", note.c_str());
    if (!result.ok) {
        std::printf("quolvet: %s\n", result.message.c_str());
        ui->bins->showMessage(result.message);
        ui->dirty = true;
    }
    std::fflush(stdout);
    // A lot moved to the bin goes through lotsChanged, which prefers a full reload; a failed move
    // leaves the view as it is.
    if (action.code == 6) {
        if (result.ok) lotsChanged();
        return;
    }
    // Codes 3 to 5 refresh even after a failure. The lot to enter is looked up only after this, so
    // it comes from the refreshed view.
    refresh();
    if (action.code == 3 && result.ok) {
        if (const HoodLot* lot = view->lotById(action.target)) {
            // Copied so that the argument stays valid even if entering the lot changes the view's
            // list.
            const HoodLot copy = *lot;
            enterLot(copy);
        }
    }
}

// Ends the lot placement display first, then lets the owner reload through onReload; refresh() is
// the fallback when no handler is set.
void HoodMode::lotsChanged() {
    view->showLotPlacement(std::nullopt, false, 0);
    if (onReload) onReload();
    else refresh();
}

// Finds related families through single residents: each person outside the family is compared with
// each member, and one sufficient relationship brings in every lot where that person's family
// lives. The pointers lead into view->lots, in its order, and hold only while that list is
// unchanged.
std::vector<const HoodLot*> HoodMode::friendsOf(const HoodLot& lot) const {
    const hood::Neighborhood& hood = view->neighborhood;
    std::vector<const HoodLot*> out;
    const hood::Family* family = hood.family(static_cast<uint32_t>(lot.familyId));
    if (!family) return out;
    // Member ids are stored signed and neighbor ids unsigned, so both are compared as 16 unsigned
    // bits: a stored -1 matches 65535, which a plain comparison would miss.
    const auto isMember = [&](uint16_t id) {
        for (const int16_t m : family->memberIds)
            if (static_cast<uint16_t>(m) == id) return true;
        return false;
    };
    // Either of bits 4 and 5 is enough: 0x10 and 0x20 pass, 0x0F does not. Short value lists count
    // as not flagged.
    const auto flagged = [](const hood::Relationship& r) {
        return r.values.size() >= 2 && (r.values[1] & 0x30) != 0;
    };
    const auto tied = [](const hood::Relationship& r) { return r.values.size() >= 4 && r.values[3] != 0; };
    std::set<uint32_t> lots;
    for (const hood::TaviDescription& t : hood.descriptions) {
        const uint32_t f = t.familyId;
        // Skips people without a family and the family's own people, by family id and by member
        // list.
        if (f == 0 || f == family->id || isMember(t.neighborId)) continue;
        bool related = false;
        for (const int16_t m : family->memberIds) {
            if (!hood.taviDescription(static_cast<uint16_t>(m))) continue;
            // Relationships are stored per direction, and both records must exist. The flag has to
            // be set in both directions, while a nonzero fourth value in one direction is enough.
            const hood::Relationship* there = hood.relationship(t.neighborId, m);
            const hood::Relationship* back = hood.relationship(m, t.neighborId);
            if (!there || !back) continue;
            if ((flagged(*there) && flagged(*back)) || tied(*there) || tied(*back)) {
                related = true;
                break;
            }
        }
        if (!related) continue;
        // The set keeps a lot from being listed twice when several of its residents are related.
        for (const hood::Lot& l : hood.lots)
            for (const uint32_t resident : l.familyIds)
                if (resident == f) lots.insert(l.id);
    }
    for (const HoodLot& l : view->lots)
        if (lots.count(l.id)) out.push_back(&l);
    return out;
}

void HoodMode::showFriends(const HoodLot& lot) {
    // Copied because the reference may belong to the lot panel that showLot(nullptr) closes; the
    // view's own lot is then looked up again by id.
    const HoodLot source = lot;
    const std::vector<const HoodLot*> related = friendsOf(source);
    std::printf("quolvet: friends and relatives of the %s family: %zu lots\n", source.familyName.c_str(), related.size());
    std::fflush(stdout);
    ui->showLot(nullptr);
    view->showRelationships(view->lotById(source.id), related);
}

}  // namespace qvt
