// Fonts: faces FreeType opens from bytes (TrueType, OpenType, Type 1; an ".mxf" font only
// when FreeType opens it as it is), text measuring and drawing, and the font library of
// a fonts folder with its "FontStyle.ini".
//
// FontStyle.ini is in the engine's own form, the INI form of the tuning files: one
// section a style, named by the style, with
//     id = 0x1A2B3C4D           ; hexadecimal, optional
//     size = 14                 ; pixels, 1 to kMaxFontPixelSize
//     faces = Body.ttf, Fallback.mxf   ; files of the fonts folder, tried in order
// Sizes are pixels. No FreeType error leaves this module but as FontError.
// A Font and the library are for one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "media/image.h"

namespace qvt {

class FontError : public std::runtime_error {
public:
    explicit FontError(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr int32_t kMaxFontPixelSize = 512;

class Font {
public:
    // FontError "font: ..." when FreeType cannot open the bytes as a face.
    explicit Font(std::vector<uint8_t> bytes);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

struct TextMetrics {
    int32_t width = 0;
    int32_t ascent = 0;   // above the baseline
    int32_t descent = 0;  // below it, positive
    friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

// The advances of the code points at the pixel size, `extraSpacing` pixels between each
// two, and the face's ascent and descent at that size. A code point the face lacks
// measures as its missing glyph. FontError for a size outside 1..kMaxFontPixelSize or one
// the face cannot be set to.
TextMetrics measureText(const Font& font, std::u32string_view text, int32_t pixelSize, int32_t extraSpacing = 0);

// Blends the glyphs into the image, the first glyph's origin at (x, baseline): coverage
// times the colour's alpha mixes the colour over each pixel, and the pixel's alpha rises
// by source-over (on an opaque pixel, a plain mix; on a transparent one, the colour with
// the coverage as alpha). Clipped to the image; FontError as for measureText.
void drawText(RgbaImage& image, const Font& font, std::u32string_view text, int32_t x, int32_t baseline,
              int32_t pixelSize, std::array<uint8_t, 4> rgba, int32_t extraSpacing = 0);

struct FontStyle {
    std::string name;
    uint32_t id = 0;
    int32_t size = 0;  // pixels
    std::vector<std::string> faces;
    friend bool operator==(const FontStyle&, const FontStyle&) = default;
};

// The styles of a FontStyle.ini text, by section name. A style whose size is not a whole
// number of pixels in 1..kMaxFontPixelSize is left out and reported once ("fonts").
std::vector<FontStyle> parseFontStyles(std::string_view text);
// FontStyle.ini text that parseFontStyles reads back as the styles (sorted by name);
// std::invalid_argument for a name or face the form cannot hold.
std::string writeFontStyles(const std::vector<FontStyle>& styles);

class FontLibrary {
public:
    // Reads folder/"FontStyle.ini"; without one the library has no styles (reported once).
    explicit FontLibrary(std::filesystem::path folder);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // By name in any case, or by "0x%08x" of its id (in any case); null when none.
    const FontStyle* style(std::string_view name) const;
    // The first of the style's faces that reads and opens, each read into memory once;
    // null when none does (each failure reported once, "fonts").
    const Font* fontFor(const FontStyle& style) const;
    const Font* fontFor(const FontStyle* style) const { return style ? fontFor(*style) : nullptr; }

    const std::vector<FontStyle>& styles() const { return styles_; }

private:
    std::filesystem::path folder_;
    std::vector<FontStyle> styles_;
    mutable std::map<std::string, std::unique_ptr<Font>> faces_;  // by face file name, null when it failed to load
};

}  // namespace qvt
