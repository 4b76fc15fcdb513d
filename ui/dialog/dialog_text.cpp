// The dialogs' text services: widths in a font style, wrapping, line starts, shortening.
#include <algorithm>
#include <cmath>

#include "media/font.h"
#include "media/ui_text.h"
#include "ui/dialog/dialog_window.h"

namespace qvt {
namespace {

constexpr float kPixelsPerCharacter = 7;
constexpr float kLineHeightWithoutFont = 16;

struct StyleFont {
    const Font* font = nullptr;
    int32_t size = 0;
};

StyleFont resolve(const FontLibrary* fonts, std::string_view name) {
    if (!fonts) return {};
    const FontStyle* style = fonts->style(name);
    if (!style) return {};
    return {fonts->fontFor(*style), style->size};
}

float measure(const StyleFont& style, std::u32string_view text) {
    if (style.font) {
        try {
            return static_cast<float>(measureText(*style.font, text, style.size).width);
        } catch (const FontError&) {
            // A face that cannot take the size measures as if there were none.
        }
    }
    return kPixelsPerCharacter * static_cast<float>(text.size());
}

// Calls onLine(number, start offset, bytes) for every wrapped line, in order, until it
// returns false. Paragraphs end at "\n", "\r" is dropped; a paragraph is cut at every space
// into words, and a word joins the line unless the line with it is wider than the width.
// A space is a code point of its own, so the words of the paragraph's bytes and of its
// code points match one for one, and a line is a stretch of either.
template <class OnLine>
void walkLines(const StyleFont& style, std::string_view text, float maxWidth, OnLine&& onLine) {
    std::string kept;           // the paragraph without its "\r"
    std::vector<size_t> where;  // each kept byte's offset in the text
    size_t number = 0;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        kept.clear();
        where.clear();
        for (size_t i = start; i < end; ++i) {
            if (text[i] == '\r') continue;
            kept.push_back(text[i]);
            where.push_back(i);
        }
        const std::u32string points = utf8ToUtf32(kept);
        const std::u32string_view all(points);
        const auto offsetOf = [&](size_t k) { return k < where.size() ? where[k] : end; };
        size_t lineBegin = 0, lineEnd = 0;  // kept bytes of the line
        size_t pointBegin = 0;              // its first code point
        size_t lineOffset = start;
        size_t w = 0, wp = 0;  // the word's first byte and code point
        while (true) {
            size_t we = kept.find(' ', w);
            if (we == std::string::npos) we = kept.size();
            size_t wpe = all.find(U' ', wp);
            if (wpe == std::u32string_view::npos) wpe = all.size();
            if (lineEnd == lineBegin) {
                lineBegin = w;
                lineEnd = we;
                pointBegin = wp;
            } else if (measure(style, all.substr(pointBegin, wpe - pointBegin)) > maxWidth) {
                if (!onLine(number++, lineOffset, std::string_view(kept).substr(lineBegin, lineEnd - lineBegin))) return;
                lineBegin = w;
                lineEnd = we;
                pointBegin = wp;
                lineOffset = offsetOf(w);
            } else {
                lineEnd = we;
            }
            if (we >= kept.size()) break;
            w = we + 1;
            wp = wpe + 1;
        }
        if (!onLine(number++, lineOffset, std::string_view(kept).substr(lineBegin, lineEnd - lineBegin))) return;
        if (last) return;
        start = end + 1;
    }
}

bool continuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

}  // namespace

float DialogWindow::textWidth(std::string_view style, std::string_view text) const {
    return measure(resolve(fonts_, style), utf8ToUtf32(text));
}

std::vector<std::string> DialogWindow::wrapText(std::string_view style, std::string_view text, float maxWidth) const {
    std::vector<std::string> lines;
    walkLines(resolve(fonts_, style), text, maxWidth, [&](size_t, size_t, std::string_view line) {
        lines.emplace_back(line);
        return true;
    });
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

size_t DialogWindow::lineStartOffset(std::string_view style, std::string_view text, float maxWidth, size_t line) const {
    if (line == 0) return 0;
    size_t found = text.size();
    walkLines(resolve(fonts_, style), text, maxWidth, [&](size_t number, size_t offset, std::string_view) {
        if (number != line) return true;
        found = std::min(offset, text.size());
        return false;
    });
    return found;
}

float DialogWindow::lineHeight(std::string_view style) const {
    const StyleFont font = resolve(fonts_, style);
    if (!font.font) return kLineHeightWithoutFont;
    try {
        const TextMetrics metrics = measureText(*font.font, U"", font.size);
        return std::round(static_cast<float>(metrics.ascent + metrics.descent));
    } catch (const FontError&) {
        return kLineHeightWithoutFont;
    }
}

std::string DialogWindow::ellipsize(std::string_view style, std::string_view text, float maxWidth) const {
    const StyleFont font = resolve(fonts_, style);
    const auto fits = [&](std::string_view shown) {
        std::u32string candidate = utf8ToUtf32(shown);
        candidate += U"...";
        return measure(font, candidate) <= maxWidth;
    };
    if (measure(font, utf8ToUtf32(text)) <= maxWidth) return std::string(text);
    // Each step drops the last character (its continuation bytes, then one byte) and the
    // spaces before it. The widths only fall as the text gets shorter, so the longest
    // shortening that fits is found by halving.
    std::vector<size_t> cuts;  // lengths the steps leave, shortest first
    for (size_t i = 0; i < text.size(); ++i)
        if (!continuation(text[i])) cuts.push_back(i);
    const auto shortened = [&](size_t cut) {
        std::string_view rest = text.substr(0, cut);
        while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
        return rest;
    };
    size_t low = 0, high = cuts.size();  // the answer lies in cuts[low, high)
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (fits(shortened(cuts[mid]))) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low == 0) return "...";
    const std::string_view rest = shortened(cuts[low - 1]);
    return rest.empty() ? std::string("...") : std::string(rest) + "...";
}

}  // namespace qvt
