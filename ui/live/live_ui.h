// LiveUi: the live-mode user interface of a lot: the control puck (modes, speed, clock,
// funds, walls, floors, camera), the household portraits, the selected Tavi's queue,
// needs and panels, and the game menu. It builds the UiScreen of the mode from the
// game's UI scripts for one window size, recording where each clickable window was drawn,
// turns clicks there into commands, and follows the VM's clock.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "media/font.h"
#include "media/image.h"
#include "media/ui_screen.h"
#include "media/ui_script.h"
#include "media/ui_windows.h"
#include "res/dbpf_package.h"
#include "scene/vector_types.h"
#include "ui/live/live_panels.h"

namespace qvt {

class UiResources;
namespace vm {
class Object;
class VM;
}  // namespace vm

// The colour of the gradient (column 0, +100 at the top, -100 at the bottom) at the value.
std::array<float, 4> gradientColour(const RgbaImage* gradient, float value);

// The live UI's scripts, in group 0xA99D8A11.
namespace live_script {
inline constexpr uint32_t Puck = 0x4905F85B;
inline constexpr uint32_t LivePanel = 0x49060005;
inline constexpr uint32_t NeedsPanel = 0x49064905;
inline constexpr uint32_t NeedBar = 0x4906500B;
inline constexpr uint32_t Portrait = 0x49060053;
inline constexpr uint32_t GameMenu = 0x0609A1C0;
inline constexpr uint32_t Constants = 0xCCD02691;
}  // namespace live_script

class LiveUi {
public:
    struct HitArea {
        UiRect rect;
        int kind = 0;
        int value = 0;
        const UiElement* element = nullptr;
        bool holds(simd_float2 p) const { return p.x >= rect.x0 && p.x < rect.x1 && p.y >= rect.y0 && p.y < rect.y1; }
    };
    // A need bar's samples and their running means, at most ten each.
    struct NeedBar {
        std::deque<int> samples;
        std::deque<int> means;
        void add(double value);
        int trend() const;
    };

    LiveUi(vm::VM& vm, const UiResources& resources, const FontLibrary& fonts, const std::filesystem::path& dataFolder);
    ~LiveUi();
    LiveUi(const LiveUi&) = delete;
    LiveUi& operator=(const LiveUi&) = delete;

    // --- Callbacks of the lot scene (an unset one is skipped) ----------------------
    std::function<bool(int16_t)> portraitLock;
    std::function<void(int16_t)> onSelectTavi;
    std::function<void(int16_t)> onCentreTavi;
    std::function<void(int16_t)> onFollowTavi;
    std::function<void(const std::string&)> playUiSound;
    std::function<std::optional<RgbaImage>(int16_t neighborId)> portraitLoader;
    std::function<void(int)> onMode;
    std::function<void()> onNeighborhood;
    std::function<void()> onQuit;
    std::function<void()> onSave;
    std::function<void(int)> onOptionsPage;
    std::function<void(int)> onFloorStep;
    std::function<void(int)> onZoomStep;
    std::function<void(int)> onRotationStep;
    std::function<void(int)> onWallMode;
    std::function<bool(simd_float2)> clickGate;

    bool loaded() const { return loaded_; }
    UiScreen screen(int32_t width, int32_t height);

    // --- Commands and hit areas ---------------------------------------------------
    bool handleClick(simd_float2 point, bool rightClick);
    bool isOverUi(simd_float2 point);
    bool isOverAnyUi(simd_float2 point);
    std::optional<UiRect> elementBounds(uint32_t containerId, uint32_t windowId);
    bool containsPoint(simd_float2 point, uint32_t containerId, uint32_t windowId);
    void selectTavi(int16_t id);
    std::vector<int16_t> householdTavis();
    void ensureHitAreas();
    // The size the hit areas are built for, and the pointer (the hovered queue entry).
    void setRequestedSize(int32_t width, int32_t height);
    void setMousePoint(simd_float2 point);

    // --- Clock, speed and images --------------------------------------------------
    void updateClock(double now);
    void setSpeed(int speed);
    void togglePause();
    void setSubpanel(int subpanel);
    const RgbaImage* portrait(int16_t taviId);
    void setPortrait(int16_t taviId, RgbaImage image);
    const RgbaImage* objectThumbnail(const vm::Object& object);
    void closeDescription();

    // --- State --------------------------------------------------------------------
    int currentMode = 0;  // 0 live, 1 buy, 2 build; the lot scene's
    // The screen is drawn again and its hit areas laid out again (after a mode switch).
    void requestRebuild() { markChanged(); }
    bool animating = false;
    int blinkItem = -1;
    double blinkStart = 0;
    int16_t selectedTavi() const { return selected_; }
    int16_t followedTavi() const { return followed_; }
    int subpanel() const { return subpanel_; }
    int wallMode() const { return wallMode_; }
    bool optionsOpen() const { return optionsOpen_; }
    bool wallFanOpen() const { return wallFanOpen_; }
    bool liveButtonEnabled() const { return liveButtonEnabled_; }
    bool descriptionOpen() const { return description_.open; }
    bool rebuildPending() const { return rebuild_; }
    const std::vector<HitArea>& hitAreas() const { return hitAreas_; }
    const std::vector<UiHitArea>& windowAreas() const { return windowAreas_; }
    const std::vector<UiRect>& opaqueRects() const { return opaque_; }
    const NeedBar& needBar(size_t i) const { return needBars_[i]; }
    LivePanels& panels() { return panels_; }
    const std::set<std::pair<int16_t, uint16_t>>& cancelled() const { return cancelled_; }
    double clock() const { return clock_; }
    // The description pop-up: the UI script `instance` with the texts and images put into
    // its windows of those ids, below the rectangle it describes (the tool-tip box when the
    // script is missing).
    void openDescription(uint32_t instance, const UiRect& rect, std::vector<std::pair<uint32_t, std::string>> texts,
                         std::vector<std::pair<uint32_t, RgbaImage>> images = {});
    // Where the open pop-up was drawn last: the rectangle a click must fall in to keep it.
    const UiRect& descriptionRect() const { return description_.rect; }

private:
    struct Pending {
        const UiElement* element;
        int kind;
        int value;
        bool opaque;
    };
    struct Description {
        bool open = false;
        double openedAt = 0;
        double minimum = 0.4;
        uint32_t instance = 0;
        UiRect about;  // what it describes
        UiRect rect;   // where it lies
        std::vector<std::pair<uint32_t, std::string>> texts;
        std::vector<std::pair<uint32_t, RgbaImage>> images;
    };
    struct Tooltip {
        UiRect rect;
        std::string text;
    };

    void play(const UiElement* element);
    void drawLivePanel(UiScreen& screen, UiDrawnRects& drawn, std::vector<Pending>& pending, float x, float y);
    void drawPanelArea(UiScreen& screen, UiDrawnRects& drawn, float x, float y);
    void drawPuck(UiScreen& screen, UiDrawnRects& drawn, std::vector<Pending>& pending, float x, float y);
    void drawGameMenu(UiScreen& screen, UiDrawnRects& drawn, std::vector<Pending>& pending, int32_t width,
                      int32_t height);
    void drawPortraits(UiScreen& screen, UiDrawnRects& drawn, std::vector<Pending>& pending, int32_t width);
    // A constant of the live UI's script; the fallback when absent or no finite number.
    float constant(const char* key, float fallback) const;
    void drawQueue(UiScreen& screen, float x, float y);
    void drawDescription(UiScreen& screen, int32_t width, int32_t height);
    void addArea(const UiRect& rect, int kind, int value, const UiElement* element);
    const RgbaImage* scaledPortrait(int16_t taviId, int32_t width, int32_t height);
    const RgbaImage* own(UiScreen& screen, RgbaImage image);
    bool cancelEntry(int16_t entryId);
    // What the screen shows of the VM (the clock, speed, funds, the household's moods, the
    // selected Tavi's needs, trends, data, relationships, wants and queue) as one number.
    uint64_t shownState() const;
    // The tooltip under the point, -1 for none.
    int tooltipAt(simd_float2 point) const;

    vm::VM& vm_;
    const UiResources& resources_;
    const FontLibrary& fonts_;
    std::unique_ptr<DbpfPackage> thumbnails_;
    bool loaded_ = true;
    std::optional<UiScriptTree> puck_, livePanel_, needsPanel_, needBarTemplate_, portraitTemplate_, gameMenu_;
    std::map<std::string, std::string> constants_;
    std::vector<UiScriptTree> needBarCopies_;
    LivePanels panels_;

    bool optionsOpen_ = false;
    bool liveButtonEnabled_ = true;
    int wallMode_ = 2;
    bool wallFanOpen_ = false;
    int16_t selected_ = 0;
    int16_t followed_ = 0;
    int subpanel_ = 0;
    std::vector<std::function<void()>> handlers_;
    double clock_ = 0;
    double lastSample_ = -1.0;
    Description description_;
    std::map<uint32_t, std::optional<UiScriptTree>> descriptionScripts_;
    std::map<int16_t, std::optional<RgbaImage>> portraits_;
    std::map<int16_t, RgbaImage> suppliedPortraits_;
    std::map<std::tuple<int16_t, int32_t, int32_t>, RgbaImage> scaledPortraits_;
    std::map<uint32_t, std::optional<RgbaImage>> thumbnailCache_;
    std::optional<std::map<uint32_t, const DbpfEntry*>> thumbnailIndex_;
    NeedBar needBars_[8];
    std::vector<HitArea> hitAreas_;
    std::vector<UiHitArea> windowAreas_;
    std::vector<UiRect> opaque_;
    std::vector<Tooltip> tooltips_;
    int hoveredTooltip_ = -1;
    uint64_t shown_ = 0;
    int hoveredEntry_ = -1;
    simd_float2 mouse_{-1, -1};
    std::set<std::pair<int16_t, uint16_t>> cancelled_;
    // The screen is to be drawn again; the hit areas are to be laid out again.
    bool rebuild_ = true;
    bool hitAreasStale_ = true;
    void markChanged() {
        rebuild_ = true;
        hitAreasStale_ = true;
    }
    int32_t askedWidth_ = 0, askedHeight_ = 0;
    int32_t builtWidth_ = 0, builtHeight_ = 0;
};

// The needs in bar order: window id, person data entry, caption number.
struct NeedSpec {
    uint32_t window;
    int dataIndex;
    int caption;
};
inline constexpr NeedSpec kNeeds[8] = {{161, 7, 2},  {162, 6, 6},  {163, 9, 14},  {164, 5, 4},
                                       {165, 15, 8}, {166, 14, 12}, {167, 8, 10}, {168, 13, 16}};

}  // namespace qvt
