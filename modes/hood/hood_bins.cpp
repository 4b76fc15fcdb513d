#include "modes/hood/hood_bins.h"

#include <exception>

#include "res/warn_once.h"

namespace qvt {

HoodBins::HoodBins(const UiResources& resources, const FontLibrary& fonts) : resources_(resources), fonts_(fonts) {
    for (size_t i = 0; i < kScripts.size(); ++i) {
        try {
            scripts_[i] = resources_.script(kHoodScriptGroup, kScripts[i]);
        } catch (const std::exception& error) {
            reportOnce("neighborhood bins script", std::to_string(kScripts[i]), error.what());
        }
    }
    ready_ = scripts_[0] && scripts_[1] && scripts_[2] && scripts_[3];
}

void HoodBins::setNeighborhood(const hood::Neighborhood* neighborhood) {
    neighborhood_ = neighborhood;
    familyPictures_.clear();
    if (selectedFamily_ != 0 && (!neighborhood_ || !neighborhood_->family(selectedFamily_))) selectedFamily_ = 0;
    dirty = true;
}

void HoodBins::setBinLots(std::vector<hood::BinLot> lots) {
    binLots_ = std::move(lots);
    lotPictures_.clear();
    if (selectedBinLot_ >= static_cast<int32_t>(binLots_.size())) selectedBinLot_ = -1;
    dirty = true;
}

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

void HoodBins::selectFamily(uint32_t id) {
    selectedFamily_ = id;
    tool_ = id != 0 ? moveIn : noTool;
    dirty = true;
}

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

void HoodBins::selectLotSize(int32_t size) {
    lotSize_ = size;
    selectedFamily_ = 0;
    selectedBinLot_ = -1;
    tool_ = size >= 0 ? placeEmptyLot : noTool;
    dirty = true;
}

void HoodBins::setDecorationCategory(const std::string& category) {
    category_ = category;
    decorationPage_ = 0;
    dirty = true;
}

void HoodBins::setDecorations(std::vector<hood::DecorProduct> products) {
    decorations_ = std::move(products);
    dirty = true;
}

void HoodBins::compose(UiScreen&, float, float, const UiScriptElement*, const UiDrawnRects*, int32_t, int32_t) {
    regions_.clear();
    dirty = false;
}

HoodBins::Result HoodBins::click(float, float) { return {}; }

HoodBins::Result HoodBins::textInput(int32_t, const std::string&) { return {}; }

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
    const size_t page = std::min<size_t>(decorationPage_, last);
    std::vector<uint32_t> shown;
    for (size_t i = page * per; i < ids.size() && i < page * per + per; ++i) shown.push_back(ids[i]);
    return shown;
}

}  // namespace qvt
