// HoodUi: the neighborhood scene's two-dimensional interface: the top panel, the bins bar,
// the lot tooltip, the lot panel, the story panel, the lot package panel and the tooltip
// message, from five UI scripts of group 0xA99D8A11; it owns the bins (HoodBins) and an
// options panel. Each layout records which rectangles are buttons and which belong to the
// UI, so a press is answered without drawing; a press lays out again first when the
// layout is stale. Pictures and lot values it shows are read once and cached, failures
// included, until clearCaches.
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
#include "modes/hood/hood_bins.h"
#include "modes/hood/hood_view.h"
#include "ui/front/options_panel.h"

namespace qvt {

class ResourceIndex;

// A lot package's SIMI values: present only for a record of version 37 on.
struct LotSimValues {
    bool present = false;
    uint64_t lotValue = 0, second = 0, third = 0;
};
// The SIMI record's values; FormatError from the reader for a record cut short.
LotSimValues readLotSimValues(std::span<const uint8_t> bytes);

struct HoodUiButton {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t kind = 0;
    std::string sound;
    int32_t value = 0;
};

struct LotAppraisalValue {
    int64_t value = 0;
    bool present = false;
};

// "(3x4)".
std::string lotSizeText(const HoodLot& lot);

// Whether the UI must be laid out again. The lot tooltip marks it through markTooltip: the
// tooltip holds no button and never blocks the pointer, so a pointer test need not lay the
// panels out again for it alone. Setting it true marks the whole UI.
class HoodUiDirty {
public:
    HoodUiDirty& operator=(bool value) {
        set_ = value;
        tooltipOnly_ = false;
        return *this;
    }
    operator bool() const { return set_; }
    void markTooltip() {
        tooltipOnly_ = !set_ || tooltipOnly_;
        set_ = true;
    }
    bool panels() const { return set_ && !tooltipOnly_; }

private:
    bool set_ = true;
    bool tooltipOnly_ = false;
};

class HoodUi {
public:
    // The script instances, in the order the UI keeps them.
    static constexpr uint32_t kMainScript = 0x49000000;
    static constexpr uint32_t kTooltipScript = 0x49001011;
    static constexpr uint32_t kLotPanelScript = 0x49001000;
    static constexpr uint32_t kPackagePanelScript = 0xEFFF4500;
    static constexpr uint32_t kStoryScript = 0x49001030;

    HoodUi(hood::Neighborhood& hood, const ResourceIndex& index, const std::filesystem::path& resFolder);
    HoodUi(const HoodUi&) = delete;
    HoodUi& operator=(const HoodUi&) = delete;
    ~HoodUi();

    UiScreen screen(int32_t width, int32_t height);
    UiScreen layout(int32_t width, int32_t height);
    int32_t click(float x, float y);
    bool isOverPanel(float x, float y);
    void setHover(const HoodLot* lot, float x, float y);
    void showLot(const HoodLot* lot);
    void showStory(bool open, bool edit);
    void endStoryEdit();
    void storyKey(int32_t key, const std::string& text);
    void showPlacementTooltip(int32_t reason, float x, float y);
    std::string text(uint32_t table, uint32_t index, const std::string& fallback) const;
    void clearCaches();

    // Pictures and values (hood_ui_pictures.cpp).
    const RgbaImage* familyPicture(uint32_t id);
    const RgbaImage* lotPicture(const HoodLot& lot);
    LotSimValues lotSimValues(const HoodLot& lot);
    LotAppraisalValue lotAppraisal(uint32_t lotId);
    int64_t familyWorth(const HoodLot& lot);
    const RgbaImage* taviPicture(const std::filesystem::path& path);
    void prefetchDecorations();
    const RgbaImage* decorationThumbnail(uint32_t id) const;

    bool ready() const { return ready_; }
    // The buttons and UI rectangles are out of date (the tooltip alone leaves them be).
    bool stale() const;
    bool storyIsOpen() const { return storyOpen; }
    bool storyIsEditing() const { return storyEditing; }
    const std::string& storyEditorText() const { return storyText; }
    const std::optional<HoodLot>& shownLotRecord() const { return shownLot; }
    const std::optional<HoodLot>& hoverLotRecord() const { return hoverLot; }
    const std::vector<HoodUiButton>& buttonList() const { return buttons; }
    const std::vector<UiRect>& panelRectList() const { return panelRects; }
    const std::string& messageText() const { return message; }
    double messageExpiry() const { return messageUntil; }

    std::function<void(const std::string&)> onSaveStory;
    std::function<std::optional<RgbaImage>(const hood::DecorProduct&)> renderDecoration;
    std::function<std::optional<RgbaImage>(const std::filesystem::path&)> renderPortrait;
    std::function<void(const std::string&)> playSound;
    // The clock of the tooltip message; the performance counter unless a test sets it.
    std::function<double()> now;

    std::string message;
    float messagePos[2] = {0, 0};
    double messageUntil = 0;
    std::map<uint32_t, LotSimValues> lotValues;
    std::map<uint32_t, LotAppraisalValue> appraisals;
    std::optional<UiRect> lotPanelRect;
    hood::Neighborhood& hood;

private:
    std::unique_ptr<UiResources> resources_;
    std::unique_ptr<FontLibrary> fonts_;

public:
    std::unique_ptr<HoodBins> bins;
    std::unique_ptr<OptionsPanel> options;
    HoodBins::Result pendingResult;
    std::array<std::optional<UiScriptTree>, 5> scripts;
    bool storyOpen = false, storyEditing = false;
    std::string storyText;
    std::unique_ptr<RgbaImage> hoodPicture;
    bool hoodPictureTried = false;
    std::map<uint32_t, std::unique_ptr<RgbaImage>> decorationThumbs;
    bool packagePanelOpen = false;
    int32_t packageChoice = 2;
    std::filesystem::path familyThumbsPath;
    std::map<uint32_t, std::unique_ptr<RgbaImage>> familyPictures;
    std::map<uint32_t, std::unique_ptr<RgbaImage>> lotPictures;
    std::optional<HoodLot> hoverLot;  // without its picking geometry
    float hoverPos[2] = {0, 0};
    std::optional<HoodLot> shownLot;
    bool lotInfo = false;
    uint64_t memberIndex = 0;
    std::map<std::string, std::unique_ptr<RgbaImage>> taviPictures;
    bool renderHeads = false;
    bool renderingAllowed = false;
    std::vector<HoodUiButton> buttons;
    std::vector<UiRect> panelRects;
    int32_t viewWidth = 1024, viewHeight = 768;
    int32_t builtWidth = 0, builtHeight = 0;
    HoodUiDirty dirty;

private:
    bool loadScript(uint32_t instance, std::optional<UiScriptTree>& destination);
    double nowSeconds() const;
    void drawPanel(UiScreen& screen, const UiScriptElement& panel, float x, float y, UiWidgetOverrides& overrides);
    void addButton(const UiWidgetOverrides& overrides, const UiScriptElement* window, int32_t kind, int32_t value = 0);
    void layoutTooltip(UiScreen& screen, int32_t width, int32_t height);
    void layoutLotPanel(UiScreen& screen, int32_t width, int32_t height);
    void layoutStory(UiScreen& screen, int32_t width, int32_t height);
    void layoutPackagePanel(UiScreen& screen, int32_t width, int32_t height);
    std::unique_ptr<RgbaImage> scanPackage(const std::filesystem::path& path, uint32_t type, uint32_t instanceLow,
                                           uint32_t instanceHigh, bool firstWins) const;

    bool ready_ = false;
    UiDrawnRects drawn_;
};

}  // namespace qvt
