// OptionsPanel: the in-game options window of the neighborhood and lot scenes, five pages
// (sound, scrolling, graphics with the screen size, further options, one without settings)
// laid out from the UI scripts of group 0xA99D8A11 over the scene. It edits its own copy of
// the settings, prints one line a change ("quolvet: options: ...") and reports the new
// copy through its change callback; the owner applies and saves it. The owner asks
// hitButton whether a click is the panel's and hands such clicks to apply. Hits are made
// only by screen(); a click lays out again first when the layout is stale.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media/font.h"
#include "media/ui_resources.h"
#include "media/ui_screen.h"
#include "media/ui_script.h"
#include "platform/display_modes.h"
#include "ui/game_settings.h"

namespace qvt {

class ResourceIndex;

namespace options_script {
inline constexpr uint32_t ControlPanel = 0x4905F85B;  // the scene's; only an anchor
inline constexpr uint32_t Frame = 0x49060001;         // an anchor too
inline constexpr std::array<uint32_t, 5> Pages = {0x49060F01, 0x49060F02, 0x49060F03, 0x49060F05, 0x49060F08};
}  // namespace options_script

enum class OptionsHitKind { volume = 0, mute = 1, edgeOff = 2, edgeOn = 3, body = 4, option = 5, row = 6, scrollbar = 7 };

struct OptionsHit {
    std::array<float, 4> rect{};  // x0, y0, x1, y1, half-open
    OptionsHitKind kind = OptionsHitKind::body;
    // The channel; for a row the row in the low 16 bits and the list (0 sizes, 1 rates) in
    // the high; for a scrollbar the visible rows and the list likewise.
    int argument = 0;
    const UiScriptElement* element = nullptr;
    bool holds(float x, float y) const { return x >= rect[0] && x < rect[2] && y >= rect[1] && y < rect[3]; }
};

// The display's modes as the panel offers them: each distinct one in the source's order,
// then the desktop mode when it is not among them (and its width is above 0).
struct DisplayModeList {
    std::vector<platform::DisplayMode> modes;
    platform::DisplayMode desktop;  // zero when the query failed
};
DisplayModeList listDisplayModes(const platform::DisplayModeSource& source);
// 800 to 1600 wide, 600 to 1200 high, wider than high, at 0 or 45 to 100 Hz.
bool isUsableMode(const platform::DisplayMode& mode);
// The distinct sizes of the usable modes, in order; none usable: the first mode's alone.
std::vector<std::pair<int, int>> screenSizes(const DisplayModeList& list);
// The settings' size when listed, else the desktop's when listed, else the desktop's when
// nothing is listed, else the first listed.
std::pair<int, int> currentScreenSize(const DisplayModeList& list, const GameSettings& settings);
// The distinct rates of the usable modes of the size; none: the first mode's alone.
std::vector<int> refreshRates(const DisplayModeList& list, std::pair<int, int> size);
// The settings' rate when offered for the size, else the desktop's, else the first, else 0.
int refreshRateFor(const DisplayModeList& list, std::pair<int, int> size, const GameSettings& settings);
// The named option of a button group: (page, id of its first button >> 4); null for none.
const char* optionNameFor(int page, uint32_t idHigh);

class OptionsPanel {
public:
    static constexpr int kPages = 5;
    static constexpr float kRowHeight = 17;
    static constexpr float kBodyInset = 156;  // the page's left part passes clicks on

    // The UI resources and fonts ("UI/Fonts") of the data folder, the settings copied, the
    // seven scripts (one that fails to parse is reported once and counts as missing), the
    // option groups synchronised and the display modes read.
    OptionsPanel(const ResourceIndex& index, const std::filesystem::path& dataFolder, GameSettings settings);
    OptionsPanel(const OptionsPanel&) = delete;
    OptionsPanel& operator=(const OptionsPanel&) = delete;

    // Page n opened, or closed when it is the open one; n outside 1..5, or a page whose
    // script has no windows, closes the open page.
    void togglePage(int n);
    void closePage();
    bool isOpen() const { return page_ != 0; }
    int openPage() const { return page_; }
    // Whether the point lies on the open page's body; false when closed or without scripts.
    bool hitButton(float x, float y);
    // A click: 1 when a hit took it, else 0 (also when closed or without scripts).
    int apply(float x, float y);
    UiScreen screen(int32_t width, int32_t height);
    // The selected button of each option group of pages 3 and 4 from the settings copy.
    void syncFromOptions();
    void setAnchor(float x, float y) { anchor_ = {x, y}; }
    void notifyChange() const;

    bool scriptsLoaded() const { return scriptsLoaded_; }
    const std::vector<OptionsHit>& hits() const { return hits_; }
    const DisplayModeList& displayModes() const { return modes_; }
    // The option group's selected button, null when the element holds no group.
    const UiScriptElement* selectedButton(const UiScriptElement* group) const;
    int scrollOffset(int list) const { return scroll_[static_cast<size_t>(list & 1)]; }
    // The level (id & 15) of the selected button of the option's group; -1 without one.
    int selectedLevel(std::string_view option) const;

    GameSettings settings;
    bool fromNeighborhood = false;
    std::function<void(const GameSettings&)> onChange;
    std::function<void(const std::string&)> playUiSound;
    int32_t requestedWidth = 1280, requestedHeight = 720;
    bool rebuild = true;

private:
    struct Group {
        const UiScriptElement* container = nullptr;
        std::vector<const UiScriptElement*> buttons;
        const char* option = nullptr;
    };
    const UiScriptElement* pageRoot(int page) const;
    std::vector<Group> groupsOf(int page) const;

    UiResources resources_;
    FontLibrary fonts_;
    std::optional<UiScriptTree> controlPanel_, frame_;
    std::array<std::optional<UiScriptTree>, kPages> pages_;
    bool scriptsLoaded_ = false;
    std::map<const UiScriptElement*, const UiScriptElement*> selected_;
    std::optional<std::pair<float, float>> anchor_;
    DisplayModeList modes_;
    std::array<int, 2> scroll_{};
    std::array<bool, 2> scrolled_{};
    int page_ = 0;
    std::vector<OptionsHit> hits_;
    int32_t laidOutWidth_ = 0, laidOutHeight_ = 0;
};

}  // namespace qvt
