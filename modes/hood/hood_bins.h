// HoodBins: the state of the neighborhood's bin panels and dialogs: which panel is open
// (Family Bin, Lots & Houses, the options menu, decorations), which tool is armed, what
// each bin has selected and its page, the lot-name and message dialogs. HoodUi owns one,
// composes it into its screen and hands it presses; HoodMode reads its tool and
// selections and carries out the actions it answers. Composing lays the open panel out
// from the game's UI scripts and rebuilds the hit regions a press is tested against; the
// two dialogs are laid over it, the message on top.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/neighborhood.h"
#include "media/font.h"
#include "media/image.h"
#include "media/ui_resources.h"
#include "media/ui_screen.h"
#include "media/ui_script.h"
#include "media/ui_windows.h"
#include "modes/hood_world/decor_catalog.h"
#include "modes/hood_world/lot_catalog.h"

namespace qvt {

// The text with its first "%s" replaced by the name; unchanged without one.
std::string formatWithName(const std::string& text, const std::string& name);

inline constexpr uint32_t kHoodScriptGroup = 0xA99D8A11;
inline constexpr uint32_t kHoodTextGroup = 0x7F3A262A;

class HoodBins {
public:
    enum Panel : int32_t { none = 0, familyBin = 1, lotsAndHouses = 2, optionsMenu = 3, decorations = 4 };
    enum Tool : int32_t {
        noTool = 0,
        moveIn = 1,
        moveOut = 2,
        bulldoze = 3,
        placeEmptyLot = 4,
        placeBinLot = 5,
        moveLot = 6,
        lotToBin = 7,
        placeDecoration = 8,
        takeDecoration = 9,
        copyDecoration = 10,
    };
    struct Result {
        int32_t code = 0;
        int32_t family = 0;
        uint32_t target = 0;
    };
    struct HitRegion {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int32_t kind = 0;
        int32_t value = 0;
    };
    // The scripts of group 0xA99D8A11, in the order they are kept.
    static constexpr std::array<uint32_t, 8> kScripts = {0x49001004, 0x49001003, 0x49001006, 0x49001035,
                                                         0x49001011, 0x49001028, 0x4D517180, 0x49001002};

    // Loads the eight scripts (one missing or failing stays empty); nothing selected,
    // category "flora", dirty.
    HoodBins(const UiResources& resources, const FontLibrary& fonts);

    void setNeighborhood(const hood::Neighborhood* neighborhood);
    void setBinLots(std::vector<hood::BinLot> lots);
    void togglePanel(int32_t kind);
    void clearTool();
    void selectFamily(uint32_t id);
    void selectBinLot(int32_t index);
    void selectDecoration(uint32_t id);
    void selectLotSize(int32_t size);
    void setDecorationCategory(const std::string& category);
    void setDecorations(std::vector<hood::DecorProduct> products);

    // The open panel and the dialogs into the screen at the anchor (the bins bar's
    // top-left), with their hit regions; count, when given, receives the screen's item
    // count after the panel, where the dialogs' windows begin. Clears the dirty flag.
    void compose(UiScreen& screen, float anchorX, float anchorY, const UiScriptElement* mainWindow,
                 const UiDrawnRects* drawn, int32_t width, int32_t height, size_t* count = nullptr);
    Result click(float x, float y);
    Result textInput(int32_t key, const std::string& text);
    // A click on a lot with a tool armed: the tool's confirmation or refusal.
    void lotClicked(uint32_t lotId);
    void openLotNameDialog();
    Result acceptLotName();
    void showMessage(const std::string& text);
    void showConfirm(const std::string& text, const Result& action);
    // The UI text (table, index) of group 0x7F3A262A, else the fallback.
    std::string text(uint32_t table, uint32_t index, const std::string& fallback) const;
    const RgbaImage* familyPicture(uint32_t id);
    const RgbaImage* lotBinPicture(int32_t index);
    const RgbaImage* decorationPicture(uint32_t id) const;
    bool hitsPanel(float x, float y) const;
    // The ids of the current category's products on the decoration page, in catalog order.
    std::vector<uint32_t> decorationsOnPage() const;
    // The message dialog or the lot-name dialog is open.
    bool hasDialog() const { return message_.has_value() || lotName_.has_value(); }
    // The lot-name field is open and takes keys (no message over it).
    bool lotNameFieldActive() const { return lotName_.has_value() && !message_.has_value(); }

    Panel openPanel() const { return panel_; }
    Tool tool() const { return tool_; }
    void setTool(Tool tool) {
        tool_ = tool;
        dirty = true;
    }
    uint32_t selectedFamily() const { return selectedFamily_; }
    uint32_t selectedDecoration() const { return selectedDecoration_; }
    int32_t selectedBinLot() const { return selectedBinLot_; }
    int32_t chosenLotSize() const { return lotSize_; }
    const std::string& decorationCategory() const { return category_; }
    const std::vector<hood::DecorProduct>& decorationCatalog() const { return decorations_; }
    const std::vector<hood::BinLot>& binLots() const { return binLots_; }
    const hood::Neighborhood* neighborhood() const { return neighborhood_; }
    bool scriptsReady() const { return ready_; }
    const std::optional<std::string>& messageText() const { return message_; }
    const Result& messageAction() const { return pending_; }
    const std::optional<std::string>& lotName() const { return lotName_; }
    void setLotName(const std::string& name) {
        lotName_ = name;
        lotNameEditing_ = true;
        dirty = true;
    }
    bool lotNameCommunity() const { return lotNameCommunity_; }
    const std::string& acceptedLotName() const { return acceptedName_; }
    bool acceptedCommunity() const { return acceptedCommunity_; }
    uint32_t familyPage() const { return familyPage_; }
    bool familyExpanded() const { return familyExpanded_; }
    int32_t lotsTab() const { return lotsTab_; }
    void setLotsTab(int32_t tab) {
        lotsTab_ = tab;
        dirty = true;
    }
    int32_t lotsFilter() const { return lotsFilter_; }
    uint32_t lotsPage() const { return lotsPage_; }
    uint32_t decorationPage() const { return decorationPage_; }
    const std::vector<HitRegion>& regions() const { return regions_; }
    std::array<float, 2> optionsAnchor() const { return optionsAnchor_; }
    // The centre of the first region of the kind (and value, when given); none without one.
    std::optional<std::array<float, 2>> regionCentre(int32_t kind, std::optional<int32_t> value = std::nullopt) const;

    std::function<const RgbaImage*(uint32_t)> decorationPictures;
    bool dirty = true;

private:
    void pageFamilies(bool forward);
    void composeFamilyBin(UiScreen& screen, float x, float y);
    void composeLots(UiScreen& screen, float x, float y);
    void composeOptions(UiScreen& screen, float x, float y, const UiScriptElement* mainWindow, float anchorX,
                        float anchorY);
    void composeDecorations(UiScreen& screen, float x, float y);
    void composeGrid(UiScreen& screen, const UiScriptElement& variant, float vx, float vy, bool expanded,
                     const std::vector<uint32_t>& ids, uint32_t selected, int32_t kind,
                     const std::function<const RgbaImage*(uint32_t)>& picture);
    void composeLotNameDialog(UiScreen& screen, int32_t width, int32_t height);
    void composeMessage(UiScreen& screen, int32_t width, int32_t height);
    void build(UiScreen& screen, const UiScriptElement& root, float x, float y, UiWidgetOverrides& overrides);
    void addRegion(const UiScriptElement* element, int32_t kind, int32_t value = 0);
    std::vector<uint32_t> filteredBinLots() const;

    const UiResources& resources_;
    const FontLibrary& fonts_;
    std::array<std::optional<UiScriptTree>, 8> scripts_;
    bool ready_ = false;
    std::vector<hood::DecorProduct> decorations_;
    std::string category_ = "flora";
    uint32_t decorationPage_ = 0;
    bool decorationsExpanded_ = false;
    const hood::Neighborhood* neighborhood_ = nullptr;
    std::map<uint32_t, std::unique_ptr<RgbaImage>> familyPictures_;
    Panel panel_ = none;
    Tool tool_ = noTool;
    uint32_t selectedFamily_ = 0;
    uint32_t selectedDecoration_ = 0;
    uint32_t familyPage_ = 0;
    bool familyExpanded_ = false;
    std::optional<std::string> message_;
    Result pending_;
    bool messageLogged_ = false;
    std::optional<std::string> lotName_;
    bool lotNameEditing_ = false, lotNameCommunity_ = false, lotNameLogged_ = false;
    std::string acceptedName_;
    bool acceptedCommunity_ = false;
    std::vector<hood::BinLot> binLots_;
    std::map<int32_t, std::unique_ptr<RgbaImage>> lotPictures_;
    int32_t lotsTab_ = 0;
    int32_t lotSize_ = -1;
    int32_t selectedBinLot_ = -1;
    int32_t lotsFilter_ = 0;
    uint32_t lotsPage_ = 0;
    bool lotsExpanded_ = false;
    std::array<float, 2> optionsAnchor_{};
    std::vector<HitRegion> regions_;
    UiDrawnRects drawn_;
    std::vector<UiRect> background_;
    bool collectBackground_ = false;
};

}  // namespace qvt
