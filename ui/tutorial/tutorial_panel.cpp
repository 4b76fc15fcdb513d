// The step panel: the panel script's copy filled with the step's texts and picture, grown
// to fit the text, placed in the top right corner and built into quads.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "media/ui_text.h"
#include "media/ui_windows.h"
#include "res/string_table.h"
#include "ui/tutorial/tutorial_guide.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Body lines break at 254 while the body area is 260 wide, so the text stays 6 units clear of the
// right edge. The side column keeps the same 6 units by wrapping at its own width less 6.
constexpr int32_t kBodyWrap = 254;
constexpr int32_t kBodyWidth = 260;
constexpr int32_t kUngrownTextHeight = 77;
constexpr int32_t kNoFontSize = 11;
constexpr int32_t kNoFontLineHeight = 14;
constexpr int32_t kPanelMargin = 6;
constexpr int32_t kPanelTop = 8;
constexpr size_t kCounterBytes = 127;

float widthOf(const Font& font, int32_t size, std::u32string_view text) {
    try {
        return static_cast<float>(measureText(font, text, size).width);
    } catch (const FontError&) {
        return 0;  // a face that cannot take the size wraps nothing
    }
}

// The paragraphs of the text: cut at every CR and LF, a CR LF counting as one break.
std::vector<std::u32string> paragraphsOf(const std::u32string& text) {
    // Starting with one empty paragraph means that empty text still yields one, which later
    // becomes one blank line. "a\r\n\nb" gives "a", "" and "b".
    std::vector<std::u32string> paragraphs(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\r' || c == U'\n') {
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            paragraphs.emplace_back();
        } else {
            paragraphs.back().push_back(c);
        }
    }
    return paragraphs;
}

// The newline goes between lines and not after the last, so a single line comes out unchanged and
// an empty list gives an empty string.
std::string joinLines(const std::vector<std::u32string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += utf32ToUtf8(lines[i]);
    }
    return text;
}

void append(std::vector<std::u32string>& to, std::vector<std::u32string> lines) {
    for (std::u32string& line : lines) to.push_back(std::move(line));
}

// A null element is passed over, because the panel's elements are looked up by id and a script may
// lack one.
void setArea(UiScriptElement* element, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (element) element->setAttribute("area", formatAreaString(x0, y0, x1, y1));
}

// Only the bottom edge moves; an element that must keep its height is shifted by both edges
// instead, as the counter is in buildPanel.
void growBottom(UiScriptElement* element, int32_t by) {
    if (!element) return;
    const UiArea a = element->area();
    setArea(element, a.x0, a.y0, a.x1, a.y1 + by);
}

// A conversion of the counter's format: "%", flags, a width, then d or i.
struct Conversion {
    bool left = false, plus = false, blank = false, zero = false;
    int width = 0;
};

// The format's literal pieces and conversions; none unless it has exactly two
// conversions, each of d or i.
std::optional<std::pair<std::vector<std::string>, std::vector<Conversion>>> parseCounterFormat(std::string_view format) {
    // There is one piece more than there are conversions at every point, the last being the one
    // still filling. With two conversions the caller can therefore read pieces 0, 1 and 2
    // unchecked.
    std::vector<std::string> pieces(1);
    std::vector<Conversion> conversions;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            pieces.back() += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            pieces.back() += '%';
            ++i;
            continue;
        }
        Conversion c;
        size_t j = i + 1;
        // Flags may come in any order and repeat. A '0' met here is a flag and not part of the
        // width, so "%05d" reads as zero padding with width 5. A '#' is accepted without effect.
        for (; j < format.size(); ++j) {
            const char f = format[j];
            if (f == '-') c.left = true;
            else if (f == '+') c.plus = true;
            else if (f == ' ') c.blank = true;
            else if (f == '0') c.zero = true;
            else if (f != '#') break;
        }
        // Capping after every digit keeps the product within int however long the digit run is,
        // and bounds the padding formatNumber may create.
        for (; j < format.size() && format[j] >= '0' && format[j] <= '9'; ++j) c.width = std::min(c.width * 10 + (format[j] - '0'), 1000);
        // A precision, a length modifier or a '%' at the end of the text rejects the whole format,
        // so "%ld" and "%.2d" both give nothing.
        if (j >= format.size() || (format[j] != 'd' && format[j] != 'i')) return std::nullopt;
        conversions.push_back(c);
        pieces.emplace_back();
        // Leaves i on the conversion letter; the loop's own increment steps past it.
        i = j;
    }
    if (conversions.size() != 2) return std::nullopt;
    return std::pair{std::move(pieces), std::move(conversions)};
}

// Pads as printf does: the value 7 in width 3 gives "  7", with the zero flag "007", with the left
// flag "7  ", and with plus and zero "+07". Left wins over zero, and plus over blank.
std::string formatNumber(const Conversion& c, int32_t value) {
    // The negation is done in 64 bits because the lowest int32_t has no positive counterpart in
    // 32.
    std::string digits = std::to_string(value < 0 ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
    const std::string sign = value < 0 ? "-" : c.plus ? "+" : c.blank ? " " : "";
    const size_t length = sign.size() + digits.size();
    const size_t pad = c.width > 0 && static_cast<size_t>(c.width) > length ? static_cast<size_t>(c.width) - length : 0;
    if (c.left) return sign + digits + std::string(pad, ' ');
    if (c.zero) return sign + std::string(pad, '0') + digits;
    return std::string(pad, ' ') + sign + digits;
}

}  // namespace

// Feeds the text word by word to addWrappedWord, which calls back to test a candidate line and to
// finish a full one. Without a font the test is false for any candidate, so width breaks nothing.
// The last line is pushed even when empty, so the result has at least one line.
std::vector<std::u32string> wrapText(const Font* font, int32_t size, std::u32string_view text, float maxWidth) {
    std::vector<std::u32string> lines;
    std::u32string line;
    size_t start = 0;
    while (true) {
        size_t end = text.find(U' ', start);
        const bool last = end == std::u32string_view::npos;
        if (last) end = text.size();
        addWrappedWord(
            line, text.substr(start, end - start),
            [&](const std::u32string& candidate) { return font && widthOf(*font, size, candidate) > maxWidth; },
            [&] {
                lines.push_back(std::move(line));
                // A moved-from string has an unspecified value, so it is cleared before the next
                // line is gathered.
                line.clear();
            });
        if (last) break;
        start = end + 1;
    }
    lines.push_back(std::move(line));
    return lines;
}

// A tutorial of fewer than two steps has no counter. Otherwise the number and the count fill the
// format in that order: "%d of %d" with 3 and 12 gives "3 of 12".
std::string tutorialCounterText(std::string_view format, int32_t number, int32_t count) {
    if (count < 2) return {};
    auto parsed = parseCounterFormat(format);
    // The fallback's result is read without a further check, so kTutorialCounterFormat must itself
    // hold exactly two d or i conversions.
    if (!parsed) parsed = parseCounterFormat(kTutorialCounterFormat);
    const auto& [pieces, conversions] = *parsed;
    std::string text = pieces[0] + formatNumber(conversions[0], number) + pieces[1] +
                       formatNumber(conversions[1], count) + pieces[2];
    if (text.size() > kCounterBytes) text.resize(kCounterBytes);
    return text;
}

// Old rectangles and texts are cleared before the early return, so a hidden panel leaves no button
// areas behind. Then the text is laid out, the panel grown by what the text needs, the overrides
// filled and the quads built; the button rectangles can be read only after that last step.
void TutorialGuide::buildPanel(UiScreen& screen, int32_t width, int32_t) {
    panelRect_ = nextRect_ = backRect_ = {};
    panelTexts_ = {};
    const vm::TutorialState& step = vm_.tutorial;
    if (!scriptLoaded_ || !step.panelShown) return;
    // Growth is written into a copy, so each build starts again from the script's own sizes. The
    // pointers found below also serve as keys of the overrides.
    UiScriptElement root = script_.elements.front();
    UiScriptElement* title = root.findById(tutorial_panel::Title);
    UiScriptElement* pictureElement = root.findById(tutorial_panel::Picture);
    UiScriptElement* body = root.findById(tutorial_panel::Body);
    UiScriptElement* side = root.findById(tutorial_panel::Side);
    UiScriptElement* back = root.findById(tutorial_panel::Back);
    UiScriptElement* next = root.findById(tutorial_panel::Next);
    UiScriptElement* counter = root.findById(tutorial_panel::Counter);
    UiScriptElement* hidden = root.findById(tutorial_panel::AlwaysHidden);

    // Picture 0 means none. A picture that cannot be found gives null too, and both cases use the
    // layout without a picture.
    const RgbaImage* picture =
        step.stepPicture != 0 ? resources_.image(kTutorialImageType, kUiImageGroup, step.stepPicture) : nullptr;

    const FontStyle* style = fonts_.style(kTutorialFontStyle);
    const Font* font = fonts_.fontFor(style);
    const int32_t size = style ? style->size : kNoFontSize;
    int32_t lineHeight = kNoFontLineHeight;
    if (font) {
        try {
            // Measuring an empty string is enough to get the ascent and descent. If the face fails
            // here the font is dropped, so the text is left unwrapped and the line height stays at
            // its default.
            const TextMetrics metrics = measureText(*font, U"", size);
            // A face without ascent and descent would give lines of no height.
            lineHeight = std::max<int32_t>(1, static_cast<int32_t>(std::lround(metrics.ascent + metrics.descent)));
        } catch (const FontError&) {
            font = nullptr;
        }
    }

    const std::vector<std::u32string> paragraphs = paragraphsOf(utf8ToUtf32(step.stepText));
    std::vector<std::u32string> sideLines, bodyLines;
    int32_t textHeight = 0;
    // Without a picture, or without a side column, the whole text goes to the body. Six lines of
    // 14 units end at 94.
    if (!picture || !side) {
        if (body) {
            for (const std::u32string& p : paragraphs) append(bodyLines, wrapText(font, size, p, kBodyWrap));
            const auto lines = static_cast<int32_t>(bodyLines.size());
            setArea(body, 0, 2, kBodyWidth, lines * lineHeight + 10);
            textHeight = lines * lineHeight + 10;
        }
    } else {
        const UiArea s = side->area();
        // At least one line is assumed to fit, however small the column. A column 100 units high
        // with lines of 14 holds (100 - 6) / 14 = 6 lines. The division relies on the line height
        // being at least 1.
        const size_t room = static_cast<size_t>(std::max<int32_t>(1, (s.y1 - s.y0 - 6) / lineHeight));
        const float sideWidth = static_cast<float>(s.x1 - s.x0 - 6);
        for (const std::u32string& p : paragraphs) {
            // Once the column is full, later paragraphs go straight to the body at its full width.
            if (sideLines.size() >= room) {
                append(bodyLines, wrapText(font, size, p, kBodyWrap));
                continue;
            }
            std::vector<std::u32string> lines = wrapText(font, size, p, sideWidth);
            size_t taken = 0;
            while (taken < lines.size() && sideLines.size() < room) sideLines.push_back(std::move(lines[taken++]));
            if (taken < lines.size()) {
                // The lines left over were broken for the narrow column, so they are joined with
                // spaces and wrapped again for the body. If 6 of 9 lines fit, the last 3 are
                // rejoined.
                std::u32string rest;
                for (size_t i = taken; i < lines.size(); ++i) {
                    if (i > taken) rest += U' ';
                    rest += lines[i];
                }
                append(bodyLines, wrapText(font, size, rest, kBodyWrap));
            }
        }
        if (body) {
            const auto S = static_cast<int32_t>(sideLines.size()), B = static_cast<int32_t>(bodyLines.size());
            const int32_t pictureBottom = pictureElement ? pictureElement->area().y1 : 0;
            // The body starts 4 units below the side text or the picture, whichever reaches lower.
            // With 3 side lines of 14 from y 10 and a picture ending at 70, top is max(58, 70) + 4
            // = 74; two body lines then end at 110.
            const int32_t top = std::max(S * lineHeight + s.y0 + 6, pictureBottom) + 4;
            setArea(side, s.x0, s.y0, s.x1, S * lineHeight + s.y0 + 8);
            setArea(body, 0, top, kBodyWidth, B * lineHeight + top + 8);
            textHeight = B > 0 ? B * lineHeight + top + 8 : top - 4;
        }
    }

    // Text up to 77 units high leaves the panel at its scripted size; a height of 94 grows it by
    // 17. The frames and the root stretch by this amount, while the counter moves down whole to
    // keep its distance from the bottom.
    const int32_t growth = std::max(textHeight - kUngrownTextHeight, 0);
    for (const uint32_t id : tutorial_panel::Frames) growBottom(root.findById(id), growth);
    growBottom(&root, growth);
    if (counter) {
        const UiArea a = counter->area();
        setArea(counter, a.x0, a.y0 + growth, a.x1, a.y1 + growth);
    }

    UiWidgetOverrides overrides;
    if (title) overrides.texts[title] = step.stepTitle;
    if (side) overrides.texts[side] = joinLines(sideLines);
    if (body) overrides.texts[body] = joinLines(bodyLines);
    if (counter) {
        // The built-in format stands unless the counter's caption reference parses and has a
        // string in the current language. A string with unsuitable conversions is still caught by
        // tutorialCounterText.
        std::string format = kTutorialCounterFormat;
        if (const std::string* reference = counter->attribute("captionres"))
            if (const std::optional<UiStringRef> ref = parseCaptionRef(*reference))
                if (std::optional<std::string> text = resources_.string(*ref, uiLanguageCode())) format = std::move(*text);
        overrides.texts[counter] = tutorialCounterText(format, step.stepNumber, step.stepCount);
    }
    if (pictureElement) {
        if (picture)
            overrides.images[pictureElement] = picture;
        else
            overrides.hidden.insert(pictureElement);
    }
    if (hidden) overrides.hidden.insert(hidden);
    // Being shown and being in state 1 are separate questions: expectsAny decides the first and
    // expects the second, so a button can be visible in state 0. Back is also hidden on a step
    // whose Next closes the panel.
    const bool nextShown = controller_.expectsAny(kTutorialPanelScreen, kTutorialNextButton);
    const bool backShown = !step.nextClosesPanel && controller_.expectsAny(kTutorialPanelScreen, kTutorialBackButton);
    if (back) {
        if (!backShown) overrides.hidden.insert(back);
        overrides.states[back] = controller_.expects(kTutorialPanelScreen, kTutorialBackButton) ? 1 : 0;
    }
    if (next) {
        if (!nextShown) overrides.hidden.insert(next);
        overrides.states[next] = controller_.expects(kTutorialPanelScreen, kTutorialNextButton) ? 1 : 0;
    }
    UiDrawnRects drawn;
    overrides.drawn = &drawn;
    panelTexts_ = {side ? overrides.texts[side] : std::string(), body ? overrides.texts[body] : std::string(),
                   counter ? overrides.texts[counter] : std::string(), side ? side->area() : UiArea{},
                   body ? body->area() : UiArea{}, growth, lineHeight};

    // Read after the growth, so panelRect_ covers the grown height. A screen 800 wide and a panel
    // 280 wide put the left edge at 800 - 280 - 6 = 514.
    const UiArea r = root.area();
    const int32_t panelWidth = r.x1 - r.x0;
    const int32_t left = width - panelWidth - kPanelMargin;
    buildUiWindows(root, left, kPanelTop, resources_, fonts_, screen, &overrides);
    panelRect_ = {static_cast<float>(left), static_cast<float>(kPanelTop), static_cast<float>(left + panelWidth),
                  static_cast<float>(r.y1 - r.y0 + kPanelTop)};
    // The first rectangle drawn for each button is kept and later ones with the same id are
    // ignored. A button that is not shown keeps its empty rectangle.
    bool nextFound = false, backFound = false;
    for (const auto& [element, rect] : drawn.entries()) {
        if (element->id() == tutorial_panel::Next && nextShown && !nextFound) nextRect_ = rect, nextFound = true;
        if (element->id() == tutorial_panel::Back && backShown && !backFound) backRect_ = rect, backFound = true;
    }
}

}  // namespace qvt
