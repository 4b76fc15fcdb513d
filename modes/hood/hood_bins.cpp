/*
 * Holds the state of the neighborhood's bins, panels and dialogs, and turns clicks and typed keys
 * into results for the caller. click() finds the region under the point, changes a selection, tool
 * or page, and answers an empty result when nothing was hit, code 1 when the click was used up
 * here, or a higher code for an action to carry out. An action that needs confirmation waits in
 * pending_ until its dialog is accepted. Pictures are read from packages on first request and
 * cached until the list or neighborhood they belong to is replaced.
 */
#include "modes/hood/hood_bins.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <system_error>

#include "media/ui_text.h"
#include "modes/hood_world/hood_edits.h"
#include "res/dbpf_package.h"
#include "res/string_table.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFamilyPictureType = 0x8C3CE95A;
constexpr uint32_t kLotPictureType = 0x856DDBAC;
constexpr uint32_t kLotPictureInstance = 0x35CA0000;
constexpr int32_t kKeyReturn = 36, kKeyEnter = 76, kKeyEscape = 53, kKeyBackspace = 51;
constexpr size_t kLotNameLimit = 64;

}  // namespace

// Replaces only the first "%s", by plain text search: "the %s family" with "Smith" gives "the
// Smith family". The text is never used as a format string, so other percent signs stay as they
// are.
std::string formatWithName(const std::string& text, const std::string& name) {
    const size_t at = text.size() >= 2 ? text.find("%s") : std::string::npos;
    if (at == std::string::npos) return text;
    return text.substr(0, at) + name + text.substr(at + 2);
}

HoodBins::HoodBins(const UiResources& resources, const FontLibrary& fonts) : resources_(resources), fonts_(fonts) {
    for (size_t i = 0; i < kScripts.size(); ++i) {
        try {
            scripts_[i] = resources_.script(kHoodScriptGroup, kScripts[i]);
        } catch (const std::exception& error) {
            // A script that fails to load is reported and leaves its slot empty, so construction
            // goes on and ready_ tells the caller whether the bins can be used.
            reportOnce("neighborhood bins script", std::to_string(kScripts[i]), error.what());
        }
    }
    ready_ = scripts_[0] && scripts_[1] && scripts_[2] && scripts_[3];
}

// Keeps the pointer, not a copy, so the neighborhood must stay alive until another one or null is
// set. The family pictures go because their ids and package path belong to the old neighborhood.
void HoodBins::setNeighborhood(const hood::Neighborhood* neighborhood) {
    neighborhood_ = neighborhood;
    familyPictures_.clear();
    if (selectedFamily_ != 0 && (!neighborhood_ || !neighborhood_->family(selectedFamily_))) selectedFamily_ = 0;
    dirty = true;
}

void HoodBins::setBinLots(std::vector<hood::BinLot> lots) {
    binLots_ = std::move(lots);
    // Pictures are keyed by position in the list, so they would show the wrong lots after a
    // change.
    lotPictures_.clear();
    if (selectedBinLot_ >= static_cast<int32_t>(binLots_.size())) selectedBinLot_ = -1;
    dirty = true;
}

// Asking for the open panel closes it, and asking for none closes whichever is open. The tool is
// dropped in each case. The value is cast unchecked, so it must be one of Panel's.
void HoodBins::togglePanel(int32_t kind) {
    panel_ = kind == panel_ ? none : static_cast<Panel>(kind);
    clearTool();
}

void HoodBins::clearTool() {
    lotSize_ = -1;
    selectedBinLot_ = -1;
    selectedDecoration_ = 0;
    tool_ = noTool;
    selectedFamily_ = 0;
    dirty = true;
}

// Choosing a family also arms the moveIn tool; id 0 means no family and disarms it.
void HoodBins::selectFamily(uint32_t id) {
    selectedFamily_ = id;
    tool_ = id != 0 ? moveIn : noTool;
    dirty = true;
}

// An index outside the list, such as -1, clears the selection and the tool.
void HoodBins::selectBinLot(int32_t index) {
    selectedFamily_ = 0;
    lotSize_ = -1;
    const bool valid = index >= 0 && index < static_cast<int32_t>(binLots_.size());
    selectedBinLot_ = valid ? index : -1;
    tool_ = valid ? placeBinLot : noTool;
    dirty = true;
}

void HoodBins::selectDecoration(uint32_t id) {
    selectedDecoration_ = id;
    selectedFamily_ = 0;
    tool_ = id != 0 ? placeDecoration : noTool;
    dirty = true;
}

// A negative size means none, which is how a second click on the same size switches the tool off.
void HoodBins::selectLotSize(int32_t size) {
    lotSize_ = size;
    selectedFamily_ = 0;
    selectedBinLot_ = -1;
    tool_ = size >= 0 ? placeEmptyLot : noTool;
    dirty = true;
}

void HoodBins::setDecorationCategory(const std::string& category) {
    category_ = category;
    // The page number counted pages of the former category.
    decorationPage_ = 0;
    dirty = true;
}

void HoodBins::setDecorations(std::vector<hood::DecorProduct> products) {
    decorations_ = std::move(products);
    dirty = true;
}

HoodBins::Result HoodBins::click(float x, float y) {
    const HitRegion* hit = nullptr;
    for (const HitRegion& r : regions_)
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1 && r.kind <= 35) {
            hit = &r;
            break;
        }
    if (!hit) return {};
    dirty = true;
    const int32_t v = hit->value;
    const auto toggleTool = [&](Tool wanted) {
        // Read before clearTool(), which resets tool_; otherwise a second click on the same button
        // could never switch its tool off.
        const Tool before = tool_;
        clearTool();
        tool_ = before == wanted ? noTool : wanted;
    };
    Result out{1, 0, 0};
    switch (hit->kind) {
        case 1: {
            const auto id = static_cast<uint32_t>(v);
            selectFamily(selectedFamily_ == id ? 0 : id);
            std::printf("quolvet: family bin: family %u %s\n", id, selectedFamily_ != 0 ? "selected" : "deselected");
            std::fflush(stdout);
            break;
        }
        case 2: familyExpanded_ = !familyExpanded_; break;
        case 3: pageFamilies(false); break;
        case 4: pageFamilies(true); break;
        case 5:
            clearTool();
            out.code = 2;
            break;
        case 6:
            selectedFamily_ = 0;
            tool_ = tool_ == moveOut ? noTool : moveOut;
            break;
        case 7:
            selectedFamily_ = 0;
            tool_ = tool_ == bulldoze ? noTool : bulldoze;
            break;
        case 8: {
            // Copied out before the dialog state is cleared, since the result is still needed
            // below.
            const Result action = pending_;
            message_.reset();
            pending_ = {};
            // These actions are handed on once, so the tool and the family selection that led to
            // them are dropped.
            if (action.code == 3 || action.code == 4 || action.code == 5 || action.code == 6 || action.code == 8) {
                tool_ = noTool;
                selectedFamily_ = 0;
            }
            // A message with no action behind it just closes, and the click stays code 1.
            if (action.code != 0) out = action;
            break;
        }
        case 9:
            message_.reset();
            pending_ = {};
            break;
        case 11: lotsTab_ = v; break;
        case 12: selectLotSize(tool_ == placeEmptyLot && v == lotSize_ ? -1 : v); break;
        case 13:
            // A second click on the selected lot puts it back.
            if (tool_ == placeBinLot && v == selectedBinLot_) clearTool();
            else selectBinLot(v);
            break;
        case 14: lotsExpanded_ = !lotsExpanded_; break;
        case 15:
            if (lotsPage_ > 0) --lotsPage_;
            break;
        case 16: ++lotsPage_; break;
        case 17: toggleTool(moveLot); break;
        case 18: toggleTool(lotToBin); break;
        case 19:
        case 20:
            // Kinds 19 and 20 set the two states of the community choice, which counts only while
            // a lot name is being asked for.
            if (lotName_) lotNameCommunity_ = hit->kind == 20;
            break;
        case 21: return acceptLotName();
        case 22: lotName_.reset(); break;
        case 23:
            lotsFilter_ = v;
            lotsPage_ = 0;
            break;
        case 24:
            if (selectedBinLot_ >= 0 && static_cast<size_t>(selectedBinLot_) < binLots_.size()) {
                const hood::BinLot& entry = binLots_[static_cast<size_t>(selectedBinLot_)];
                const std::string textOf = entry.familyId != 0
                                               ? formatWithName(text(131, 23, "Delete the %s family and its lot?"), entry.familyName)
                                               : text(131, 14, "Are you sure you want to delete this lot?");
                // Nothing is deleted yet: the dialog is given code 8 with the lot's position, and
                // HoodMode::performAction removes the entry when that result comes back.
                showConfirm(textOf, {8, 0, static_cast<uint32_t>(selectedBinLot_)});
            }
            break;
        case 25:
        case 26:
            // The panel and tool are closed before the result leaves: code 9 for the main menu, 10
            // for quitting.
            togglePanel(none);
            out.code = hit->kind == 25 ? 9 : 10;
            break;
        case 27:
            out.code = 11;
            out.target = static_cast<uint32_t>(v);
            break;
        case 28: {
            const auto id = static_cast<uint32_t>(v);
            selectDecoration(selectedDecoration_ == id ? 0 : id);
            break;
        }
        case 29: {
            static const char* const kCategories[] = {"flora", "stone", "landmark", "effects", "misc"};
            // Clamped so that an unexpected value picks an end of the table instead of reading
            // past it: 7 gives "misc".
            setDecorationCategory(kCategories[std::clamp(v, 0, 4)]);
            break;
        }
        case 30: toggleTool(v == 1 ? takeDecoration : copyDecoration); break;
        case 31: out.code = 12; break;
        case 32: out.code = 13; break;
        case 33:
            if (decorationPage_ > 0) --decorationPage_;
            break;
        case 34: {
            size_t n = 0;
            for (const hood::DecorProduct& product : decorations_)
                if (product.sort == category_) ++n;
            const size_t per = decorationsExpanded_ ? 4 : 2;
            // Rounds up: 5 products at 2 per page make (5 + 1) / 2 = 3 pages, so last is 2 and a
            // further step forward stays there. With no products, last is 0.
            const size_t pages = (n + per - 1) / per;
            const size_t last = pages >= 2 ? pages - 1 : 0;
            decorationPage_ = static_cast<uint32_t>(std::min<size_t>(last, size_t{decorationPage_} + 1));
            break;
        }
        case 35:
            decorationsExpanded_ = !decorationsExpanded_;
            // The page size changes between 2 and 4, so the old page number would point at other
            // products.
            decorationPage_ = 0;
            break;
        default: break;  // 0 and 10: swallowed
    }
    return out;
}

void HoodBins::pageFamilies(bool forward) {
    const size_t n = neighborhood_ ? hood::familiesInBin(*neighborhood_).size() : 0;
    const size_t per = familyExpanded_ ? 4 : 2;
    // At least one page even for an empty bin, because pages - 1 would otherwise wrap around. With
    // 5 families at 4 per page there are 2 pages, and familyPage_ stays at 0 or 1 when paging
    // forward.
    const size_t pages = std::max<size_t>(1, (n + per - 1) / per);
    if (forward) familyPage_ = static_cast<uint32_t>(std::min<size_t>(pages - 1, size_t{familyPage_} + 1));
    else familyPage_ = familyPage_ > 0 ? familyPage_ - 1 : 0;
    std::printf("quolvet: family bin: page %zu of %zu\n", size_t{familyPage_} + 1, pages);
    std::fflush(stdout);
}

// Takes keys only while a lot name is open and no message is showing; an empty result tells the
// caller that the key was not used.
HoodBins::Result HoodBins::textInput(int32_t key, const std::string& typed) {
    if (!lotName_ || message_) return {};
    dirty = true;
    if (key == kKeyReturn || key == kKeyEnter) return acceptLotName();
    if (key == kKeyEscape) {
        lotName_.reset();
        return {1, 0, 0};
    }
    // The first key that edits the name replaces the suggested one as a whole, so a backspace at
    // this point empties it too. Return and Escape are handled above and leave the suggestion
    // alone.
    if (!lotNameEditing_) {
        lotName_->clear();
        lotNameEditing_ = true;
    }
    std::string& name = *lotName_;
    if (key == kKeyBackspace)
        eraseLastCharacter(name);
    else
        appendTypedText(name, typed, kLotNameLimit);
    return {1, 0, 0};
}

// Falls back for a missing or empty string and for a table that cannot be read; only the last is
// reported.
std::string HoodBins::text(uint32_t table, uint32_t index, const std::string& fallback) const {
    try {
        const std::optional<std::string> found = resources_.string(UiStringRef{table, kHoodTextGroup, index}, uiLanguageCode());
        if (found && !found->empty()) return *found;
    } catch (const std::exception& error) {
        reportOnce("neighborhood bins text", std::to_string(table) + ":" + std::to_string(index), error.what());
    }
    return fallback;
}

// A missing picture is cached as null, so the package is not opened again for it. The pointer
// belongs to the cache and ends with the next setNeighborhood.
const RgbaImage* HoodBins::familyPicture(uint32_t id) {
    if (const auto found = familyPictures_.find(id); found != familyPictures_.end()) return found->second.get();
    std::unique_ptr<RgbaImage> picture;
    if (neighborhood_) {
        try {
            const fs::path path = neighborhood_->packagePath.parent_path() / "Thumbnails" /
                                  (neighborhood_->name + "_FamilyThumbnails.package");
            std::error_code error;
            const bool exists = fs::exists(path, error);
            // A missing file is normal and stays silent, while a failed check sets error; throwing
            // sends that case to the same report as a broken package.
            if (error) throw fs::filesystem_error("exists", path, error);
            if (exists) {
                DbpfPackage package(path);
                // The loop runs to the end, so with several matching entries the last one that
                // decodes is kept.
                for (const DbpfEntry& entry : package.entries()) {
                    if (entry.type != kFamilyPictureType || entry.instance != id) continue;
                    if (auto image = decodeImage(package.read(entry))) picture = std::make_unique<RgbaImage>(std::move(*image));
                }
            }
        } catch (const std::exception& error) {
            reportOnce("family picture", std::to_string(id), error.what());
            // Drops a picture decoded before the failure as well, so an error always ends in a
            // cached null.
            picture.reset();
        }
    }
    return (familyPictures_[id] = std::move(picture)).get();
}

// Works like familyPicture, but by position in binLots_ and with a package per lot. An index
// outside the list gives null, and the result is kept until setBinLots.
const RgbaImage* HoodBins::lotBinPicture(int32_t index) {
    if (const auto found = lotPictures_.find(index); found != lotPictures_.end()) return found->second.get();
    std::unique_ptr<RgbaImage> picture;
    if (index >= 0 && static_cast<size_t>(index) < binLots_.size()) {
        const hood::BinLot& entry = binLots_[static_cast<size_t>(index)];
        try {
            DbpfPackage package(entry.packagePath);
            for (const DbpfEntry& e : package.entries()) {
                if (e.type != kLotPictureType || e.instance != kLotPictureInstance) continue;
                if (auto image = decodeImage(package.read(e))) picture = std::make_unique<RgbaImage>(std::move(*image));
            }
        } catch (const std::exception& error) {
            reportOnce("lot bin picture", entry.packagePath.string(), error.what());
            picture.reset();
        }
    }
    return (lotPictures_[index] = std::move(picture)).get();
}

const RgbaImage* HoodBins::decorationPicture(uint32_t id) const {
    return decorationPictures ? decorationPictures(id) : nullptr;
}

// Without a value, the first region of the kind is taken. For a region from 10 to 30 across and 40
// to 60 down, the answer is 20, 50.
std::optional<std::array<float, 2>> HoodBins::regionCentre(int32_t kind, std::optional<int32_t> value) const {
    for (const HitRegion& r : regions_)
        if (r.kind == kind && (!value || r.value == *value)) return std::array<float, 2>{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    return std::nullopt;
}

// Counts regions of every kind, so it can be true where click() finds nothing to do.
bool HoodBins::hitsPanel(float x, float y) const {
    for (const HitRegion& r : regions_)
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
    return false;
}

std::vector<uint32_t> HoodBins::decorationsOnPage() const {
    std::vector<uint32_t> ids;
    for (const hood::DecorProduct& product : decorations_)
        if (product.sort == category_) ids.push_back(product.guid);
    const size_t per = decorationsExpanded_ ? 4 : 2;
    const size_t pages = (ids.size() + per - 1) / per;
    const size_t last = pages >= 2 ? pages - 1 : 0;
    // setDecorations keeps the page number, so it can lie past the end of a shorter list; it is
    // limited here without changing the stored page.
    const size_t page = std::min<size_t>(decorationPage_, last);
    std::vector<uint32_t> shown;
    // The last page may be short: with 5 products at 2 per page, page 2 starts at index 4 and
    // shows one.
    for (size_t i = page * per; i < ids.size() && i < page * per + per; ++i) shown.push_back(ids[i]);
    return shown;
}

}  // namespace qvt
