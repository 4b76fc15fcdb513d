// The tutorial's screen side. On a lot of the tutorial neighborhood the lot's tutorial
// controller objects (the game's trees, run by the VM) decide what the player is taught;
// the guide shows it and hands the player's clicks back: the step panel in the top right
// corner (title, picture, text, "step N of M", Next and Back), grey boxes over what the
// tutorial switched off, a bouncing arrow at what it points to, the trees that clicks on
// waited-for elements run, the presses the trees ask for, and an auto-player for headless
// runs. While the lot is paused it runs the controller objects at a rate of its own. Each
// of these is logged on standard output ("quolvet: tutorial: ...").
//
// The guide reaches the live UI and the modes only through `rectOf` and `click`, which
// the lot scene installs. A target is (screen id, element id), element id 0 for none;
// the panel's own screen id is kTutorialPanelScreen.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/font.h"
#include "media/ui_resources.h"
#include "media/ui_screen.h"
#include "media/ui_script.h"
#include "vm/animation/tutorial.h"

namespace qvt {

class ResourceIndex;
namespace vm {
class VM;
}

struct TutorialTarget {
    uint32_t screenId = 0;
    uint32_t elementId = 0;  // 0: none
    friend bool operator==(const TutorialTarget&, const TutorialTarget&) = default;
};

inline constexpr uint32_t kTutorialPanelScreen = vm::kTutorialGroupEvent;
inline constexpr uint32_t kTutorialNextButton = vm::kTutorialNextEvent;
inline constexpr uint32_t kTutorialBackButton = vm::kTutorialBackEvent;
// The panel's UI script (group kUiScriptGroup) and the arrow's pictures (UI images of
// group kUiImageGroup): pointing from above right, from above left, from below.
inline constexpr uint32_t kTutorialPanelScript = 0x2CDB7CBD;
inline constexpr uint32_t kTutorialArrowFromRight = 0x8CD80000;
inline constexpr uint32_t kTutorialArrowFromLeft = 0x8CD80001;
inline constexpr uint32_t kTutorialArrowFromBelow = 0x8CD80002;
inline constexpr uint32_t kTutorialImageType = 0x856DDBAC;
// The panel script's elements, by their "id".
namespace tutorial_panel {
inline constexpr uint32_t Title = 0xA9000001;
inline constexpr uint32_t Picture = 0xA9000003;
inline constexpr uint32_t Body = 0xA9000004;
inline constexpr uint32_t Side = 0xA900000B;
inline constexpr uint32_t Back = 0xA9000005;
inline constexpr uint32_t Next = 0xA9000006;
inline constexpr uint32_t Counter = 0xA9000007;
inline constexpr uint32_t AlwaysHidden = 0xA9000008;
inline constexpr uint32_t Frames[3] = {0xA900000A, 0xA9000009, 0x4D90EFFC};  // grow with the text
}  // namespace tutorial_panel
inline constexpr const char* kTutorialFontStyle = "NeighborhoodBody";
inline constexpr const char* kTutorialCounterFormat = "Passo %d de %d";

// "0x%08X/0x%08X".
std::string targetText(const TutorialTarget& target);

// The text cut at every blank into words and laid into lines at most maxWidth wide (at
// the size, without extra spacing): a word that does not fit starts a line, one wider
// than the width stays alone on its line. Without a font nothing is wrapped. An empty
// text gives one empty line.
std::vector<std::u32string> wrapText(const Font* font, int32_t size, std::u32string_view text, float maxWidth);

// The counter's text: the format with the step number and count, at most 127 bytes;
// empty below 2 steps. A format from the game's texts is used only when its conversions
// are exactly two of %d or %i (flags and width allowed, "%%" kept), else the built-in one.
std::string tutorialCounterText(std::string_view format, int32_t number, int32_t count);

class TutorialGuide {
public:
    // Where a target is drawn now, asking the live UI and the modes; none when nowhere.
    std::function<std::optional<UiRect>(const TutorialTarget&)> rectOf;
    // Clicks the centre of the target as if the player did.
    std::function<void(const TutorialTarget&)> click;

    // The UI resources of the index and data folder for the UI locale, the fonts of
    // "UI/Fonts", the panel script. A missing or broken script leaves the guide inactive
    // but usable (a broken one is reported on standard error).
    TutorialGuide(vm::VM& vm, const ResourceIndex* index, const std::filesystem::path& dataFolder);
    TutorialGuide(const TutorialGuide&) = delete;
    TutorialGuide& operator=(const TutorialGuide&) = delete;

    void setViewSize(int32_t width, int32_t height);
    // The panel script loaded and the VM's panel shown.
    bool isActive() const;
    // Once a frame, right after the lot's simulation step: the paused lot's controller
    // runs, the presses the trees asked for, the arrow and the step logged.
    void update(double now);
    // The cached panel (laid out again when the step, the size or the buttons changed),
    // the grey boxes and the arrow.
    UiScreen screen(int32_t width, int32_t height);
    // True when the click fell on the panel and goes no further.
    bool handleClick(float x, float y);
    // The click trees of the targets under the point, in the controller's order.
    void clickAt(float x, float y);
    // False when the point lies on an element the tutorial switched off.
    bool hitsArrowTarget(float x, float y);
    // One move of the auto-player: the arrow's target, else Next; true when it clicked.
    bool autoStep();
    // "step N of M: " and the step text's first line while the panel shows, else empty.
    std::string stateText() const;
    // Whether the overlay changed since the last call: a new step, arrow or grey boxes,
    // or an arrow that bounces. The lot scene composes its UI again then.
    bool takeRedraw();

    // The panel laid out into the screen at the view size (the step panel's builder).
    void buildPanel(UiScreen& screen, int32_t width, int32_t height);

    // What the last layout wrote into the panel: its texts, the side and body areas, how
    // much the frame grew and the line height it measured with.
    struct PanelTexts {
        std::string side, body, counter;
        UiArea sideArea, bodyArea;
        int32_t growth = 0;
        int32_t lineHeight = 0;
    };
    const PanelTexts& panelTexts() const { return panelTexts_; }

    vm::TutorialController& controller() { return controller_; }
    const UiRect& panelRect() const { return panelRect_; }
    const UiRect& nextRect() const { return nextRect_; }
    const UiRect& backRect() const { return backRect_; }
    double accumulator() const { return accumulator_; }
    bool scriptLoaded() const { return scriptLoaded_; }
    const UiResources& resources() const { return resources_; }

private:
    bool layoutStale() const;
    void addHighlights(UiScreen& screen, int32_t width);
    std::optional<UiRect> targetRect(const TutorialTarget& target) const;
    uint64_t buttonMask();
    // The arrow's three pictures, each looked up once.
    const RgbaImage* arrowPicture(uint32_t instance);

    vm::VM& vm_;
    vm::TutorialController controller_;
    UiResources resources_;
    FontLibrary fonts_;
    UiScriptTree script_;
    bool scriptLoaded_ = false;
    int32_t lastAutoRevision_ = 0;
    double lastUpdate_ = 0;
    double arrowStart_ = 0;
    double accumulator_ = 0;
    TutorialTarget lastArrow_;
    UiRect panelRect_, nextRect_, backRect_;
    int32_t layoutRevision_ = -1;
    int32_t loggedRevision_ = 0;
    uint64_t layoutMask_ = 0;
    uint64_t mask_ = 0;
    uint64_t maskChanges_ = ~uint64_t{0};  // the controller's count mask_ was read at
    int32_t viewWidth_ = 1280, viewHeight_ = 720;
    int32_t layoutWidth_ = 0, layoutHeight_ = 0;
    UiScreen cached_;
    PanelTexts panelTexts_;
    uint64_t controllerChanges_ = 0;
    std::array<const RgbaImage*, 3> arrows_{};
    std::array<bool, 3> arrowsLoaded_{};
    bool redraw_ = true;
};

}  // namespace qvt
