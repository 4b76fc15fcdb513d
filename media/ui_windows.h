// The window builder: a UI-script tree laid out at an origin into a UiScreen, by each
// window's "clsid", with per-draw overrides; the hit areas of what was drawn; the
// tool-tip box.
//
// What the windows draw (the script's attributes; colours "(r,g,b)" or "(r,g,b,a)" in
// 0..255):
// - every window: nothing unless "winflag_visible" is "yes" (or it is in the shown set);
//   a hidden window is not built, nor its children. A window's rectangle is its "area"
//   moved by its parent's top-left; children are built after it, in order (later on top).
// - "VXWinGen": nothing of its own.
// - "VXWinBMP": "image" stretched over the rectangle; with "edgeimage" "yes" as a frame:
//   the image cut at its middle into four corners kept at their size (shrunk to fit the
//   rectangle's halves), the edges and the centre stretched between them.
// - "VXWinBtn": one quarter of the four-frame strip "image" (0 disabled, 1 normal,
//   2 selected, 3 under the pointer; 1 by default), and with "showcaption" "yes" the
//   caption in "font", "colorfontnormal", "colorfonthilited" for states 2 and 3,
//   "colorfontdisabled" for state 0, aligned by "align" (centred by default).
// - "VXWinText": the caption in "font" and "forecolor" (black by default), aligned by
//   "align" ("lefttop" by default), inside the "gutters"; wrapped at word breaks to the
//   width inside them when "wrapped" is "yes".
// - "VXWinFlatRect": "fillcolor" over the rectangle, and with "outline" "yes" a one-pixel
//   edge in "colortop", "colorleft", "colorbottom" and "colorright".
// - "VXWinTextEdit": "fillcolor" when given, then its text (the overrides' text, else
//   "initvalue", else the caption) as a left-aligned, vertically centred text.
// "align": "left" or "right" in the value place the text horizontally, "top" or
// "bottom" vertically, centred otherwise ("center", "centertop", "rightbottom", ...).
// "gutters": "(h,v)" insets on both sides, or "(left,top,right,bottom)"; none otherwise.
// A "\n" in a caption always starts a line. Texts are cut at the window's rectangle.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "media/font.h"
#include "media/image.h"
#include "media/ui_screen.h"
#include "media/ui_script.h"

namespace qvt {

class UiResources;

// Where each element was drawn, in the order first drawn; drawing one again moves it.
class UiDrawnRects {
public:
    void set(const UiScriptElement* element, const UiRect& rect);
    const UiRect* find(const UiScriptElement* element) const;
    const std::vector<std::pair<const UiScriptElement*, UiRect>>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }
    void clear();

private:
    std::vector<std::pair<const UiScriptElement*, UiRect>> entries_;
    std::unordered_map<const UiScriptElement*, size_t> positions_;
};

inline constexpr int32_t kUiStateDisabled = 0;
inline constexpr int32_t kUiStateNormal = 1;
inline constexpr int32_t kUiStateSelected = 2;
inline constexpr int32_t kUiStateHover = 3;

// Texts drawn by earlier builds, kept by a caller that builds the same windows every frame
// so an unchanged caption is not drawn again. Keyed by the font's address: keep it no
// longer than the FontLibrary it was used with.
struct UiTextCache {
    struct Entry {
        std::shared_ptr<const RgbaImage> image;  // null when the text draws nothing
        int32_t blockWidth = 0;
        int64_t fullHeight = 0;
    };
    std::unordered_map<std::string, Entry> entries;
};

// Per-draw overrides, keyed by the elements of the tree being built.
struct UiWidgetOverrides {
    using DrawHook = std::function<void(UiScreen&, int32_t x, int32_t y, int32_t width, int32_t height)>;

    std::unordered_set<const UiScriptElement*> hidden;  // not built, nor their children
    std::unordered_set<const UiScriptElement*> shown;   // built whatever "winflag_visible" says
    std::unordered_map<const UiScriptElement*, const RgbaImage*> images;  // in place of "image"
    std::unordered_map<const UiScriptElement*, int32_t> states;           // kUiState...
    std::unordered_map<const UiScriptElement*, std::string> texts;        // in place of the caption
    std::unordered_map<const UiScriptElement*, std::array<float, 4>> colours;  // multiply the element's items
    std::unordered_map<const UiScriptElement*, std::function<void()>> handlers;  // the callers' own
    std::unordered_map<const UiScriptElement*, DrawHook> drawHooks;  // in place of the element's own drawing
    UiDrawnRects* drawn = nullptr;  // filled with every element built, when given
    UiTextCache* textCache = nullptr;  // reused and filled, when given
};

// Builds the element and its children into the screen, the element's area's top-left at
// (x, y) (so its own area gives only its size). Nothing throws for what the script holds:
// a missing image, font or string leaves that part undrawn.
void buildUiWindows(const UiScriptElement& root, int32_t x, int32_t y, const UiResources& resources,
                    const FontLibrary& fonts, UiScreen& screen, const UiWidgetOverrides* overrides);

// "(r,g,b)" or "(r,g,b,a)", each 0..255; none otherwise.
std::optional<std::array<uint8_t, 4>> parseUiColour(std::string_view value);

struct UiHitArea {
    uint32_t windowId = 0;
    UiRect rect;
    friend bool operator==(const UiHitArea&, const UiHitArea&) = default;
};

// The drawn elements whose "id" is not 0, in drawing order.
std::vector<UiHitArea> collectHitAreas(const UiDrawnRects& drawn);
// The first area of the window id lying inside an area of the container id (within 0.5
// on every side), else the first area of the window id; none when there is none.
std::optional<UiRect> hitAreaRect(const std::vector<UiHitArea>& areas, uint32_t windowId, uint32_t containerId);
// a lies inside b within 0.5 on every side.
bool rectInside(const UiRect& a, const UiRect& b);

// The tool-tip's line wrapping: lines at most kTooltipWidth wide, unless one word is wider.
inline constexpr int32_t kTooltipWidth = 260;
struct TooltipFont {
    const Font* font = nullptr;
    int32_t size = 0;
};
struct TooltipLines {
    std::vector<std::string> lines;
    std::string line;  // the line being filled
    int32_t widest = 0;
};
// The style of the first name, else of the second, with its font (null when none loads).
TooltipFont pickFont(const FontLibrary& fonts, std::string_view first, std::string_view second);
// The UTF-8 text's width in the font, or 6 pixels a byte without one.
int32_t textWidth(const TooltipFont& font, std::string_view text);
void addWord(TooltipLines& lines, const TooltipFont& font, std::string_view word);
void flushLine(TooltipLines& lines, const TooltipFont& font);

// A box near (x, y) (below and right of it, moved to stay inside the screen) holding the
// title (style "TooltipTitle", else "GenBodyMedium"), when not empty, over the body
// (style "Tooltip", else "GenBodyMedium"), both wrapped at kTooltipWidth.
void drawTooltip(UiScreen& screen, const UiResources& resources, const FontLibrary& fonts, std::string_view title,
                 std::string_view body, int32_t x, int32_t y);

}  // namespace qvt
