/*
 * Turns a tree of UI script windows into draw items on a UiScreen, and answers where those windows
 * ended up. buildUiWindows starts a Builder, whose build places a window from its parent's corner,
 * records the rectangle, draws it by hook or by clsid and then goes down to the children. Captions
 * are split, wrapped if asked, drawn into one image and placed, with an optional cache that skips
 * all but the placing. The screen shares ownership of text images because its quads refer to them
 * by plain pointer. collectHitAreas and hitAreaRect work on the recorded rectangles, so they
 * belong after a build. drawTooltip is a separate path with its own wrapping and fallback
 * measures.
 */
#include "media/ui_windows.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "res/text_config.h"

namespace qvt {
namespace {

// A float holds every whole number up to 2^24 exactly, so window coordinates clamped to this range
// pass through Box::rect() without rounding.
constexpr int64_t kCoordinateLimit = int64_t{1} << 24;
// Text images larger than this are cut: no window is that large.
constexpr int32_t kMaxTextSide = 4096;

// A rectangle in screen pixels, with x1 and y1 just past the last column and row. It is 64 bits
// wide so that sums of 32-bit script values cannot overflow. An inverted box counts as empty: its
// width or height is 0, not negative.
struct Box {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int64_t width() const { return std::max<int64_t>(x1 - x0, 0); }
    int64_t height() const { return std::max<int64_t>(y1 - y0, 0); }
    UiRect rect() const {
        return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1)};
    }
};

int64_t clampCoordinate(int64_t v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

// An absent attribute counts as no, as does any value but "yes" in upper or lower case.
bool yes(const UiScriptElement& element, std::string_view key) {
    const std::string* value = element.attribute(key);
    return value && toLower(*value) == "yes";
}

std::array<float, 4> floats(std::array<uint8_t, 4> c) {
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
}

// The fallback serves both for a missing attribute and for one that does not parse, so a bad
// colour does not stop the drawing.
std::array<uint8_t, 4> colourOr(const UiScriptElement& element, std::string_view key, std::array<uint8_t, 4> fallback) {
    const std::string* value = element.attribute(key);
    if (!value) return fallback;
    return parseUiColour(*value).value_or(fallback);
}

enum class Place { Start, Centre, End };

struct Alignment {
    Place horizontal = Place::Start;
    Place vertical = Place::Start;
};

// The fallback applies only when there is no value. Once there is one, an axis it does not name is
// centred: "left" gives left and vertically centred, and "lefttop" gives the top left corner.
Alignment parseAlignment(const std::string* value, Alignment fallback) {
    if (!value || value->empty()) return fallback;
    const std::string text = toLower(*value);
    Alignment a{Place::Centre, Place::Centre};
    if (text.find("left") != std::string::npos) a.horizontal = Place::Start;
    else if (text.find("right") != std::string::npos) a.horizontal = Place::End;
    if (text.find("top") != std::string::npos) a.vertical = Place::Start;
    else if (text.find("bottom") != std::string::npos) a.vertical = Place::End;
    return a;
}

// The size may exceed the room, and the result then lies before the start: centring 40 in a room
// of 10 gives start - 15. Callers cut the overhang by clipping.
int64_t placeIn(int64_t start, int64_t room, int64_t size, Place place) {
    switch (place) {
        case Place::Start: return start;
        case Place::Centre: return start + (room - size) / 2;
        case Place::End: return start + room - size;
    }
    return start;
}

// Shrinks the box by "(left,top,right,bottom)" or by the short form "(x,y)", which serves both
// sides. A box 0,0,100,20 with "(4,2)" becomes 4,2,96,18. Malformed text leaves the box as it was.
Box insetByGutters(const UiScriptElement& element, Box box) {
    const std::string* value = element.attribute("gutters");
    if (!value) return box;
    std::string_view text = *value;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return box;
    text = text.substr(1, text.size() - 2);
    std::vector<int32_t> numbers;
    size_t start = 0;
    // The bound lets a fifth number be read, so that a list that is too long fails the size check
    // below instead of passing as its first four.
    while (numbers.size() <= 4) {
        const size_t comma = text.find(',', start);
        std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        int32_t n = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
        if (item.empty() || ec != std::errc() || end != item.data() + item.size()) return box;
        // Negative gutters are allowed and widen the box; the clamp only bounds how far.
        numbers.push_back(std::clamp(n, -100000, 100000));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (numbers.size() == 2) numbers = {numbers[0], numbers[1], numbers[0], numbers[1]};
    if (numbers.size() != 4) return box;
    return {box.x0 + numbers[0], box.y0 + numbers[1], box.x1 - numbers[2], box.y1 - numbers[3]};
}

// The quad of a drawn text cut at the clip box, its texture rectangle cut alike.
void addClipped(UiScreen& screen, const RgbaImage* image, Box quad, const Box& clip, std::array<float, 4> tint) {
    // The quad and its texture rectangle have to shrink together, or the text would be squeezed
    // instead of cut. A quad from 0 to 100 clipped at 60 uses the texture from 0 to 0.6.
    const Box cut{std::max(quad.x0, clip.x0), std::max(quad.y0, clip.y0), std::min(quad.x1, clip.x1), std::min(quad.y1, clip.y1)};
    // Leaving on an empty quad also keeps the divisions below from dividing by zero.
    if (cut.width() <= 0 || cut.height() <= 0 || quad.width() <= 0 || quad.height() <= 0) return;
    const float w = static_cast<float>(quad.width()), h = static_cast<float>(quad.height());
    const UiRect texture{static_cast<float>(cut.x0 - quad.x0) / w, static_cast<float>(cut.y0 - quad.y0) / h,
                         static_cast<float>(cut.x1 - quad.x0) / w, static_cast<float>(cut.y1 - quad.y0) / h};
    screen.addQuad(image, cut.rect(), tint, texture);
}

// A font with the pixel size to draw it at. A null font means that the text cannot be drawn, and
// it has to be tested before measuring.
struct TextStyle {
    const Font* font = nullptr;
    int32_t size = 0;
};

TextStyle textStyle(const FontLibrary& fonts, const std::string* name) {
    if (!name) return {};
    const FontStyle* style = fonts.style(*name);
    if (!style) return {};
    return {fonts.fontFor(*style), style->size};
}

// Empty lines are kept, so "a\n\nb" gives three entries and an empty text gives one. The carriage
// return of a CR LF ending is dropped, since it would otherwise be measured and drawn.
std::vector<std::u32string> splitParagraphs(std::u32string_view text) {
    std::vector<std::u32string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(U'\n', start);
        std::u32string line(text.substr(start, end == std::u32string_view::npos ? std::u32string_view::npos : end - start));
        if (!line.empty() && line.back() == U'\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::u32string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

// Greedy word wrapping at blanks; a word wider than the room keeps a line of its own.
std::vector<std::u32string> wrapLines(const TextStyle& style, const std::vector<std::u32string>& paragraphs, int64_t room) {
    std::vector<std::u32string> lines;
    for (const std::u32string& paragraph : paragraphs) {
        std::u32string line;
        size_t start = 0;
        // Tells a paragraph without words from one whose words are already placed. The former
        // still yields one empty line, which keeps blank lines in wrapped text.
        bool any = false;
        while (start <= paragraph.size()) {
            size_t end = paragraph.find(U' ', start);
            if (end == std::u32string::npos) end = paragraph.size();
            const std::u32string word = paragraph.substr(start, end - start);
            // For the last word end is the paragraph's size, so start goes one past it and ends
            // the loop.
            start = end + 1;
            // Runs of blanks give empty words; skipping them makes such a run count as a single
            // blank.
            if (word.empty()) continue;
            any = true;
            std::u32string candidate = line.empty() ? word : line + U' ' + word;
            // The width is tested only when the line already has a word. Without that, a word
            // wider than the room would push out an empty line first.
            if (!line.empty() && measureText(*style.font, candidate, style.size).width > room) {
                lines.push_back(std::move(line));
                line = word;
            } else {
                line = std::move(candidate);
            }
        }
        if (!line.empty() || !any) lines.push_back(std::move(line));
    }
    return lines;
}

// The lines drawn into one image, each placed in the block's width by the alignment.
UiTextCache::Entry drawLines(const TextStyle& style, const std::vector<std::u32string>& lines, std::array<uint8_t, 4> colour,
                             Place horizontal) {
    if (!style.font || lines.empty()) return {};
    std::vector<int32_t> widths;
    int32_t blockWidth = 0;
    // Keeps the measures of the last line after the loop; their ascent and descent then set the
    // height and baseline of all the lines.
    TextMetrics metrics;
    for (const std::u32string& line : lines) {
        metrics = measureText(*style.font, line, style.size);
        widths.push_back(metrics.width);
        blockWidth = std::max(blockWidth, metrics.width);
    }
    const int32_t lineHeight = std::max(metrics.ascent + metrics.descent, 1);
    const int64_t fullHeight = int64_t{lineHeight} * static_cast<int64_t>(lines.size());
    // Lines with no width, such as blank ones, give an entry without an image, which placeText
    // skips.
    if (blockWidth <= 0) return {};
    RgbaImage image;
    image.width = std::min(blockWidth, kMaxTextSide);
    image.height = static_cast<int32_t>(std::min<int64_t>(fullHeight, kMaxTextSide));
    // All zero bytes are fully transparent pixels, so only the glyphs show over what lies beneath.
    image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int64_t baseline = int64_t{lineHeight} * static_cast<int64_t>(i) + metrics.ascent;
        // Lines that start below a cut image are not drawn at all.
        if (baseline - metrics.ascent >= image.height) break;
        const int64_t x = placeIn(0, blockWidth, widths[i], horizontal);
        drawText(image, *style.font, lines[i], static_cast<int32_t>(x), static_cast<int32_t>(baseline), style.size, colour);
    }
    // The entry carries the uncut block size beside the possibly smaller image, so that alignment
    // goes by the whole text.
    return {std::make_shared<const RgbaImage>(std::move(image)), blockWidth, fullHeight};
}

// A drawn text placed in the box by the alignment and cut at the clip box.
void placeText(UiScreen& screen, const UiTextCache::Entry& text, Alignment align, const Box& box, const Box& clip,
               std::array<float, 4> tint) {
    if (!text.image) return;
    const int64_t left = placeIn(box.x0, box.width(), text.blockWidth, align.horizontal);
    const int64_t top = placeIn(box.y0, box.height(), text.fullHeight, align.vertical);
    // The quad added below holds only a plain pointer. The shared pointer stored here keeps the
    // image alive for the screen even when the cache is emptied.
    screen.images.push_back(text.image);
    ++screen.textImages;
    // The quad takes the image's own size, not the block's, so a cut image is not stretched over
    // the full text.
    addClipped(screen, text.image.get(), {left, top, left + text.image->width, top + text.image->height}, clip, tint);
}

// Draws without the cache and lets a FontError through, so the caller has to catch it.
void addText(UiScreen& screen, const TextStyle& style, const std::vector<std::u32string>& lines,
             std::array<uint8_t, 4> colour, Alignment align, const Box& box, const Box& clip, std::array<float, 4> tint) {
    placeText(screen, drawLines(style, lines, colour, align.horizontal), align, box, clip, tint);
}

// Everything the drawn image of a caption depends on; room is negative when not wrapped.
std::string textCacheKey(const TextStyle& style, const std::string& text, std::array<uint8_t, 4> colour, Place horizontal,
                         int64_t room) {
    // The font counts by its address, so a cached entry means something only while that font stays
    // where it is. Vertical alignment, clip and tint are left out, as they are applied when the
    // image is placed.
    std::string key(reinterpret_cast<const char*>(&style.font), sizeof style.font);
    key.append(reinterpret_cast<const char*>(colour.data()), colour.size());
    key += std::to_string(style.size) + ',' + std::to_string(static_cast<int>(horizontal)) + ',' + std::to_string(room) + ',';
    // The text comes last, after the fields that end in commas, so no caption can be mistaken for
    // part of another field.
    key += text;
    return key;
}

constexpr size_t kMaxCachedTexts = 1024;

// Finds or draws the image of a caption and places it. The box decides the alignment and the
// wrapping width, while the clip decides what stays visible. An unknown font style draws nothing.
void drawCaption(UiScreen& screen, const FontLibrary& fonts, UiTextCache* cache, const UiScriptElement& element,
                 const std::string& text, std::array<uint8_t, 4> colour, Alignment align, bool wrapped, const Box& box,
                 const Box& clip, std::array<float, 4> tint) {
    if (text.empty()) return;
    const TextStyle style = textStyle(fonts, element.attribute("font"));
    if (!style.font) return;
    std::string key;
    if (cache) {
        // A box's width is never negative, so -1 cannot clash with a wrapped caption, even one in
        // a box of width 0.
        key = textCacheKey(style, text, colour, align.horizontal, wrapped ? box.width() : -1);
        if (const auto it = cache->entries.find(key); it != cache->entries.end()) {
            placeText(screen, it->second, align, box, clip, tint);
            return;
        }
    }
    try {
        std::vector<std::u32string> lines = splitParagraphs(utf8ToUtf32(text));
        if (wrapped) lines = wrapLines(style, lines, box.width());
        // Entries without an image are cached too. A FontError leaves before the insertion, so
        // that caption is tried again at the next build.
        const UiTextCache::Entry drawn = drawLines(style, lines, colour, align.horizontal);
        if (cache) {
            // A full cache is emptied whole instead of entry by entry. The drawn entry is a local
            // copy and outlives this.
            if (cache->entries.size() >= kMaxCachedTexts) cache->entries.clear();
            cache->entries.emplace(std::move(key), drawn);
        }
        placeText(screen, drawn, align, box, clip, tint);
    } catch (const FontError&) {
        // A face that fails at this size leaves the text undrawn.
    }
}

const RgbaImage* elementImage(const UiScriptElement& element, const UiResources& resources,
                              const UiWidgetOverrides* overrides, bool* overridden) {
    *overridden = false;
    if (overrides)
        if (const auto it = overrides->images.find(&element); it != overrides->images.end()) {
            *overridden = true;
            // An override wins even when its image is null, which is how a caller can leave a
            // window without a picture. The flag tells the button code that this is not the
            // script's own image.
            return it->second;
        }
    const std::string* value = element.attribute("image");
    if (!value) return nullptr;
    const auto key = parseUiHexList(*value, type::IMG);
    return key ? resources.image(*key) : nullptr;
}

// Draws the image in nine parts: corners keep their size, edges stretch one way and the middle
// both ways. The image must not be empty, as its sides are divisors. In a box narrower than the
// image the corners are scaled down: an image 20 wide in a box 12 wide has corners 6 wide and no
// middle column.
void drawEdgeImage(UiScreen& screen, const RgbaImage* image, const Box& box, std::array<float, 4> tint) {
    const int64_t cw = std::min<int64_t>(image->width / 2, box.width() / 2);
    const int64_t ch = std::min<int64_t>(image->height / 2, box.height() / 2);
    const float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
    // The middle of the texture is what integer halving leaves over: nothing for an even width,
    // one column for an odd one. A width of 21 puts the cuts at 10/21 and 11/21.
    const float us[4] = {0, static_cast<float>(image->width / 2) / w, static_cast<float>(image->width - image->width / 2) / w, 1};
    const float vs[4] = {0, static_cast<float>(image->height / 2) / h, static_cast<float>(image->height - image->height / 2) / h, 1};
    const int64_t xs[4] = {box.x0, box.x0 + cw, box.x1 - cw, box.x1};
    const int64_t ys[4] = {box.y0, box.y0 + ch, box.y1 - ch, box.y1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Skips the middle strips when the two corners already fill the box.
            if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
            screen.addQuad(image, Box{xs[col], ys[row], xs[col + 1], ys[row + 1]}.rect(), tint,
                           {us[col], vs[row], us[col + 1], vs[row + 1]});
        }
}

// Carries what stays the same through the walk down the tree. It holds references only, so the
// resources, fonts and screen must outlive it.
struct Builder {
    const UiResources& resources;
    const FontLibrary& fonts;
    UiScreen& screen;
    const UiWidgetOverrides* overrides;

    // Overrides are keyed by the element's address, so they fit only the very tree being built,
    // not a copy of it. Callers test overrides themselves first, since naming one of its maps as
    // the argument would already dereference it.
    template <class Map>
    auto lookup(const Map& map, const UiScriptElement& element) const -> const typename Map::mapped_type* {
        if (!overrides) return nullptr;
        const auto it = map.find(&element);
        return it == map.end() ? nullptr : &it->second;
    }

    UiTextCache* textCache() const { return overrides ? overrides->textCache : nullptr; }

    // An override wins even when it is empty, so a caller can blank a caption.
    std::string textOf(const UiScriptElement& element) const {
        if (overrides)
            if (const std::string* text = lookup(overrides->texts, element)) return *text;
        return element.caption(resources);
    }

    // Places, records and draws one window and then its children. A window that is hidden or not
    // visible returns early and takes its whole subtree with it.
    void build(const UiScriptElement& element, int64_t left, int64_t top, bool root, size_t depth) {
        // The root has depth 0, so the levels 0 to kMaxUiScriptDepth - 1 are built; this bounds
        // the recursion for trees that did not come from the parser.
        if (depth >= kMaxUiScriptDepth) return;
        if (overrides && overrides->hidden.contains(&element)) return;
        // "shown" makes up for a missing visible flag, but the test above comes first, so an
        // element in both sets stays hidden.
        if (!yes(element, "winflag_visible") && !(overrides && overrides->shown.contains(&element))) return;
        const UiArea area = element.area();
        // The root goes where the caller says, and its own x0 and y0 count only towards its size.
        // An area (10,10,110,60) placed at x = 200 covers 200 to 300.
        const int64_t x0 = clampCoordinate(root ? left : left + area.x0);
        const int64_t y0 = clampCoordinate(root ? top : top + area.y0);
        // The subtraction is done in 64 bits, as the difference of two 32-bit coordinates can
        // overflow 32.
        const Box box{x0, y0, clampCoordinate(x0 + (int64_t{area.x1} - area.x0)), clampCoordinate(y0 + (int64_t{area.y1} - area.y0))};
        ++screen.windows;
        // Records the full box before drawing, so a window that draws nothing can still be hit,
        // and a parent is recorded ahead of its children.
        if (overrides && overrides->drawn) overrides->drawn->set(&element, box.rect());

        // Items from this index on belong to this window alone, because its children are built
        // later. That keeps the tint below off the children, and it relies on hooks only
        // appending.
        const size_t before = screen.items.size();
        const auto* hook = overrides ? lookup(overrides->drawHooks, element) : nullptr;
        // A hook replaces the window's own drawing, not that of its children. One that is present
        // but empty falls back to drawOwn.
        if (hook && *hook)
            (*hook)(screen, static_cast<int32_t>(box.x0), static_cast<int32_t>(box.y0), static_cast<int32_t>(box.width()),
                    static_cast<int32_t>(box.height()));
        else
            drawOwn(element, box);
        if (screen.items.size() > before) {
            ++screen.drawn;
            if (const auto* tint = overrides ? lookup(overrides->colours, element) : nullptr)
                for (size_t i = before; i < screen.items.size(); ++i) {
                    UiDrawItem& item = screen.items[i];
                    item.r *= (*tint)[0], item.g *= (*tint)[1], item.b *= (*tint)[2], item.a *= (*tint)[3];
                }
        }
        // Children are placed from this box's corner, as their areas are relative to the parent,
        // and their items follow the parent's in the list.
        for (const UiScriptElement& child : element.children) build(child, box.x0, box.y0, false, depth + 1);
    }

    // Chooses the drawing by the exact, case-sensitive clsid. A class not named here draws nothing
    // itself, though build still goes on to its children.
    void drawOwn(const UiScriptElement& element, const Box& box) {
        const std::string clsid = element.attributeOr("clsid", "");
        const std::array<float, 4> white{1, 1, 1, 1};
        if (clsid == "VXWinBMP") {
            bool overridden = false;
            const RgbaImage* image = elementImage(element, resources, overrides, &overridden);
            if (!image || image->empty() || box.width() <= 0 || box.height() <= 0) return;
            if (yes(element, "edgeimage"))
                drawEdgeImage(screen, image, box, white);
            else
                screen.addQuad(image, box.rect());
        } else if (clsid == "VXWinBtn") {
            const int32_t* stateValue = overrides ? lookup(overrides->states, element) : nullptr;
            // An out-of-range state is clamped to the nearest valid one, so the quarter chosen
            // below stays within the states the button knows.
            const int32_t state = stateValue ? std::clamp(*stateValue, kUiStateDisabled, kUiStateHover) : kUiStateNormal;
            bool overridden = false;
            const RgbaImage* image = elementImage(element, resources, overrides, &overridden);
            if (image && !image->empty() && box.width() > 0 && box.height() > 0) {
                // The script's button images hold four states side by side, and state 2 shows the
                // part from 0.5 to 0.75. An override image is a single picture and is drawn whole.
                if (overridden)
                    screen.addQuad(image, box.rect());
                else
                    screen.addQuad(image, box.rect(), white, {state / 4.0f, 0, (state + 1) / 4.0f, 1});
            }
            if (yes(element, "showcaption")) {
                const char* colourKey = state == kUiStateDisabled ? "colorfontdisabled"
                                        : state == kUiStateNormal ? "colorfontnormal"
                                                                  : "colorfonthilited";
                // A state without a usable colour of its own takes the normal one, and if that
                // fails too, opaque black.
                const auto colour = colourOr(element, colourKey, colourOr(element, "colorfontnormal", {0, 0, 0, 255}));
                drawCaption(screen, fonts, textCache(), element, textOf(element), colour,
                            parseAlignment(element.attribute("align"), {Place::Centre, Place::Centre}), false, box, box, white);
            }
        } else if (clsid == "VXWinText") {
            // The gutters set where the text is laid out and wrapped, but the clip is the full
            // box, so overlong text may run into the gutters but not out of the window.
            const Box inner = insetByGutters(element, box);
            drawCaption(screen, fonts, textCache(), element, textOf(element), colourOr(element, "forecolor", {0, 0, 0, 255}),
                        parseAlignment(element.attribute("align"), {Place::Start, Place::Start}), yes(element, "wrapped"),
                        inner, box, white);
        } else if (clsid == "VXWinFlatRect") {
            if (const std::string* fill = element.attribute("fillcolor"))
                if (const auto colour = parseUiColour(*fill)) screen.addRect(box.rect(), floats(*colour));
            if (yes(element, "outline") && box.width() > 0 && box.height() > 0) {
                const std::array<uint8_t, 4> black{0, 0, 0, 255};
                // Top and bottom take the full width, and the sides begin one row in from each, so
                // the sides do not paint the corners again; with a translucent colour that would
                // show.
                screen.addRect(Box{box.x0, box.y0, box.x1, box.y0 + 1}.rect(), floats(colourOr(element, "colortop", black)));
                screen.addRect(Box{box.x0, box.y1 - 1, box.x1, box.y1}.rect(), floats(colourOr(element, "colorbottom", black)));
                screen.addRect(Box{box.x0, box.y0 + 1, box.x0 + 1, box.y1 - 1}.rect(), floats(colourOr(element, "colorleft", black)));
                screen.addRect(Box{box.x1 - 1, box.y0 + 1, box.x1, box.y1 - 1}.rect(), floats(colourOr(element, "colorright", black)));
            }
        } else if (clsid == "VXWinTextEdit") {
            if (const std::string* fill = element.attribute("fillcolor"))
                if (const auto colour = parseUiColour(*fill)) screen.addRect(box.rect(), floats(*colour));
            std::string text;
            // Text set by the caller comes first, then the script's initial value, then the
            // caption. An override that is empty counts, so a field the user has cleared does not
            // fall back to its initial text.
            if (const std::string* override = overrides ? lookup(overrides->texts, element) : nullptr)
                text = *override;
            else if (const std::string* initial = element.attribute("initvalue"))
                text = *initial;
            else
                text = element.caption(resources);
            drawCaption(screen, fonts, textCache(), element, text, colourOr(element, "forecolor", {0, 0, 0, 255}),
                        {Place::Start, Place::Centre}, false, insetByGutters(element, box), box, white);
        }
    }
};

}  // namespace

// Setting an element again replaces its rectangle but keeps its place in the order, which decides
// between equal ids in hitAreaRect.
void UiDrawnRects::set(const UiScriptElement* element, const UiRect& rect) {
    if (const auto it = positions_.find(element); it != positions_.end()) {
        entries_[it->second].second = rect;
        return;
    }
    // The position is the size before the append, so these two lines have to stay in this order.
    positions_.emplace(element, entries_.size());
    entries_.emplace_back(element, rect);
}

// Null means the element was not recorded. The pointer goes into entries_, so it must not be kept
// past clear().
const UiRect* UiDrawnRects::find(const UiScriptElement* element) const {
    const auto it = positions_.find(element);
    return it == positions_.end() ? nullptr : &entries_[it->second].second;
}

void UiDrawnRects::clear() {
    entries_.clear();
    positions_.clear();
}

// Adds to what the screen already holds and does not clear it, so several trees can be built onto
// one screen.
void buildUiWindows(const UiScriptElement& root, int32_t x, int32_t y, const UiResources& resources,
                    const FontLibrary& fonts, UiScreen& screen, const UiWidgetOverrides* overrides) {
    Builder{resources, fonts, screen, overrides}.build(root, x, y, true, 0);
}

// Three or four decimal numbers from 0 to 255 in brackets, with blanks allowed around each.
// Without the fourth the alpha is 255, so "(255,128,0)" is opaque.
std::optional<std::array<uint8_t, 4>> parseUiColour(std::string_view value) {
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    if (value.size() < 2 || value.front() != '(' || value.back() != ')') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    std::array<uint8_t, 4> colour{0, 0, 0, 255};
    size_t count = 0, start = 0;
    while (true) {
        const size_t comma = value.find(',', start);
        std::string_view item = value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        unsigned n = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
        // The test for a full count comes before the store, so a fifth number is rejected instead
        // of written past the array. An empty item, as in "(1,2,)", and a minus sign fail as well.
        if (count == 4 || item.empty() || ec != std::errc() || end != item.data() + item.size() || n > 255) return std::nullopt;
        colour[count++] = static_cast<uint8_t>(n);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (count < 3) return std::nullopt;
    return colour;
}

// Reads the id from each recorded element, so the tree must still exist. An id of 0 stands for
// none and is left out.
std::vector<UiHitArea> collectHitAreas(const UiDrawnRects& drawn) {
    std::vector<UiHitArea> areas;
    for (const auto& [element, rect] : drawn.entries())
        if (element)
            if (const uint32_t id = element->id(); id != 0) areas.push_back({id, rect});
    return areas;
}

// The half pixel of slack on each side keeps tiny float differences from putting a child outside
// its container.
bool rectInside(const UiRect& a, const UiRect& b) {
    return a.x0 >= b.x0 - 0.5f && a.y0 >= b.y0 - 0.5f && a.x1 <= b.x1 + 0.5f && a.y1 <= b.y1 + 0.5f;
}

// Ids may repeat across windows, so the container picks the right one: the first match lying
// inside any area with the container's id wins. Without such a match the first window of that id
// is returned, and none only when the id does not occur.
std::optional<UiRect> hitAreaRect(const std::vector<UiHitArea>& areas, uint32_t windowId, uint32_t containerId) {
    std::optional<UiRect> first;
    for (const UiHitArea& area : areas) {
        if (area.windowId != windowId) continue;
        if (!first) first = area.rect;
        for (const UiHitArea& container : areas)
            if (container.windowId == containerId && rectInside(area.rect, container.rect)) return area.rect;
    }
    return first;
}

TooltipFont pickFont(const FontLibrary& fonts, std::string_view first, std::string_view second) {
    const FontStyle* style = fonts.style(first);
    if (!style) style = fonts.style(second);
    if (!style) return {};
    return {fonts.fontFor(*style), style->size};
}

int32_t textWidth(const TooltipFont& font, std::string_view text) {
    if (font.font) {
        try {
            return measureText(*font.font, utf8ToUtf32(text), font.size).width;
        } catch (const FontError&) {
        }
    }
    // Without a working font, six pixels per byte serve as an estimate, so "abcd" counts as 24.
    // The cap keeps the result within 32 bits.
    return static_cast<int32_t>(std::min<size_t>(text.size() * 6, INT32_MAX));
}

// The line is closed through flushLine, which leaves it empty, as addWrappedWord requires before
// it starts the next one.
void addWord(TooltipLines& lines, const TooltipFont& font, std::string_view word) {
    addWrappedWord(
        lines.line, word, [&](const std::string& candidate) { return textWidth(font, candidate) > kTooltipWidth; },
        [&] { flushLine(lines, font); });
}

void flushLine(TooltipLines& lines, const TooltipFont& font) {
    // The width is taken before the move, as the line's content is gone after it.
    lines.widest = std::max(lines.widest, textWidth(font, lines.line));
    lines.lines.push_back(std::move(lines.line));
    // A moved-from string has no specified content, so it is cleared explicitly.
    lines.line.clear();
}

// Sizes a box from the wrapped title and body, puts it near (x, y) within the screen, and draws
// background, border and text in that order.
void drawTooltip(UiScreen& screen, const UiResources&, const FontLibrary& fonts, std::string_view title,
                 std::string_view body, int32_t x, int32_t y) {
    constexpr int64_t kPadding = 6, kGap = 2, kOffset = 16;
    const std::array<uint8_t, 4> ink{5, 6, 113, 255};
    const TooltipFont titleFont = pickFont(fonts, "TooltipTitle", "GenBodyMedium");
    const TooltipFont bodyFont = pickFont(fonts, "Tooltip", "GenBodyMedium");
    const auto wrap = [](const TooltipFont& font, std::string_view text) {
        TooltipLines lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find_first_of(" \n", start);
            if (end == std::string_view::npos) end = text.size();
            if (end > start) addWord(lines, font, text.substr(start, end - start));
            // Only a line with words in it is closed, so unlike in captions repeated line breaks
            // leave no blank line: "a\n\nb" gives two lines.
            if (end < text.size() && text[end] == '\n' && !lines.line.empty()) flushLine(lines, font);
            start = end + 1;
        }
        if (!lines.line.empty()) flushLine(lines, font);
        return lines;
    };
    const auto lineHeight = [](const TooltipFont& font) -> int64_t {
        if (font.font) {
            try {
                // Measuring an empty text is enough, since only the ascent and descent are needed.
                const TextMetrics m = measureText(*font.font, U"", font.size);
                return std::max(m.ascent + m.descent, 1);
            } catch (const FontError&) {
            }
        }
        return 12;
    };
    const TooltipLines titleLines = wrap(titleFont, title);
    const TooltipLines bodyLines = wrap(bodyFont, body);
    if (titleLines.lines.empty() && bodyLines.lines.empty()) return;
    const int64_t titleHeight = lineHeight(titleFont) * static_cast<int64_t>(titleLines.lines.size());
    const int64_t bodyHeight = lineHeight(bodyFont) * static_cast<int64_t>(bodyLines.lines.size());
    // The gap is there only between two parts. One title line and two body lines at the fallback
    // height of 12 give 12 + 2 + 24 + 12 = 50 pixels.
    const int64_t gap = titleHeight > 0 && bodyHeight > 0 ? kGap : 0;
    const int64_t width = std::max(titleLines.widest, bodyLines.widest) + 2 * kPadding;
    const int64_t height = titleHeight + gap + bodyHeight + 2 * kPadding;
    int64_t left = int64_t{x} + kOffset, top = int64_t{y} + kOffset;
    // The right edge is dealt with first and the left one last, so a tooltip wider than the screen
    // starts at 0 and loses its end, not its beginning. At x = 700 on a screen 800 wide, a box 200
    // wide moves from 716 to 600.
    left = std::max<int64_t>(std::min(left, screen.width - width), 0);
    top = std::max<int64_t>(std::min(top, screen.height - height), 0);
    const Box box{left, top, left + width, top + height};
    screen.addRect(box.rect(), {204 / 255.0f, 214 / 255.0f, 1, 1});
    const std::array<float, 4> edge{5 / 255.0f, 6 / 255.0f, 113 / 255.0f, 1};
    screen.addRect(Box{box.x0, box.y0, box.x1, box.y0 + 1}.rect(), edge);
    screen.addRect(Box{box.x0, box.y1 - 1, box.x1, box.y1}.rect(), edge);
    screen.addRect(Box{box.x0, box.y0 + 1, box.x0 + 1, box.y1 - 1}.rect(), edge);
    screen.addRect(Box{box.x1 - 1, box.y0 + 1, box.x1, box.y1 - 1}.rect(), edge);
    const auto draw = [&](const TooltipFont& font, const TooltipLines& lines, int64_t at) {
        // Without a font the box still appears, sized by the estimates, but holds no text. A
        // FontError below has the same effect for its part.
        if (!font.font || lines.lines.empty()) return;
        std::vector<std::u32string> text;
        for (const std::string& line : lines.lines) text.push_back(utf8ToUtf32(line));
        const Box room{box.x0 + kPadding, at, box.x1 - kPadding, box.y1 - kPadding};
        try {
            // The lines are already wrapped, so they go straight to addText, past the caption
            // cache.
            addText(screen, {font.font, font.size}, text, ink, {Place::Start, Place::Start}, room, box, {1, 1, 1, 1});
        } catch (const FontError&) {
        }
    };
    draw(titleFont, titleLines, box.y0 + kPadding);
    draw(bodyFont, bodyLines, box.y0 + kPadding + titleHeight + gap);
}

}  // namespace qvt
