/*
 * Loads faces through FreeType, measures and draws text with them, and reads and writes the list
 * of named font styles. FontLibrary resolves a name or id to a style and a style to the first of
 * its faces that opens. measureText() and drawText() both set the size on the shared Impl and then
 * take glyphs from its cache, advancing the pen by the same rule. Since even measuring changes the
 * face's current size and the cache, one Font must not be used from two threads at once without a
 * lock.
 */
#include "media/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <stdexcept>
#include <unordered_map>

#include "res/ini_file.h"
#include "res/text_config.h"
#include "res/warn_once.h"

namespace qvt {
namespace fs = std::filesystem;

namespace {

// Larger face files are refused before they are read.
constexpr uintmax_t kMaxFaceBytes = uintmax_t{64} << 20;
// Glyphs kept per font before the cache starts over.
constexpr size_t kMaxCachedGlyphs = 4096;

// A rendered glyph copied out of FreeType's slot, which the next load overwrites. The coverage is
// 0..255 a pixel in rows of exactly width bytes; an empty glyph has no rows but may still have an
// advance.
struct Glyph {
    int32_t left = 0;     // from the pen to the bitmap's first column
    int32_t top = 0;      // from the baseline up to the bitmap's first row
    int32_t width = 0;
    int32_t rows = 0;
    int64_t advance = 0;  // 26.6
    std::vector<uint8_t> coverage;
};

struct FreetypeError {
    int code;
    const char* message;
};

#undef FTERRORS_H_
// The FreeType error header is included again below, and these macros turn its list into the rows
// of the table. They have to be defined before that include, and the guard undefined, or the
// header would add nothing.
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
constexpr FreetypeError kFreetypeErrors[] =
#include FT_ERRORS_H

std::string freetypeMessage(FT_Error error) {
    // The closing row has a null message, which must not be turned into a string.
    for (const FreetypeError& known : kFreetypeErrors)
        if (known.message && known.code == error) return known.message;
    return "FreeType error " + std::to_string(error);
}

}  // namespace

// Owns the library, the face and the font data. FreeType reads a memory face from the caller's
// buffer without copying it, so bytes must stay unchanged as long as the face is open.
struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<uint8_t> bytes;
    // The pixel size the face is set to; 0 before the first setSize().
    int32_t sizeSet = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    std::unordered_map<uint64_t, Glyph> glyphs;

    ~Impl() {
        // The face goes before the library that made it. Members are destroyed after this body, so
        // the font data is still there while the face closes.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // Must succeed before glyph() is used, since that renders at the face's current size and puts
    // sizeSet in its key.
    void setSize(int32_t pixelSize) {
        if (pixelSize < 1 || pixelSize > kMaxFontPixelSize)
            throw FontError("font: pixel size " + std::to_string(pixelSize) + " out of range");
        if (sizeSet == pixelSize) return;
        FT_Error error = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
        // A face with fixed bitmap sizes can refuse a size it does not hold. Of two strikes
        // equally near, the earlier one wins.
        if (error && face->num_fixed_sizes > 0) {
            // A bitmap face: the strike nearest the size.
            int best = 0;
            for (int i = 1; i < face->num_fixed_sizes; ++i)
                if (std::abs(face->available_sizes[i].height - pixelSize) <
                    std::abs(face->available_sizes[best].height - pixelSize))
                    best = i;
            error = FT_Select_Size(face, best);
        }
        if (error) throw FontError("font: cannot set pixel size " + std::to_string(pixelSize) + ": " + freetypeMessage(error));
        sizeSet = pixelSize;
        // Metrics are in 1/64 pixel and rounded up, so 705 becomes (705 + 63) / 64 = 12. The
        // descender is negative below the baseline; its sign is turned, so descent counts
        // downwards as a positive number.
        ascent = static_cast<int32_t>(std::clamp<FT_Pos>((face->size->metrics.ascender + 63) / 64, 0, 4 * kMaxFontPixelSize));
        descent = static_cast<int32_t>(std::clamp<FT_Pos>((-face->size->metrics.descender + 63) / 64, 0, 4 * kMaxFontPixelSize));
    }

    // The glyph of a code point at the size set; an empty one when FreeType cannot load it.
    const Glyph& glyph(char32_t codePoint) {
        // Index 0 is the face's missing-glyph picture. Code points it does not map, and values
        // beyond Unicode, share that one entry.
        const FT_UInt index = codePoint <= 0x10FFFF ? FT_Get_Char_Index(face, codePoint) : 0;
        // The size fills the upper 32 bits and the glyph index the lower, so one glyph at two
        // sizes has two entries.
        const uint64_t key = static_cast<uint64_t>(sizeSet) << 32 | index;
        if (const auto it = glyphs.find(key); it != glyphs.end()) return it->second;
        if (glyphs.size() >= kMaxCachedGlyphs) glyphs.clear();
        Glyph g;
        // A failed load is cached as well, as a glyph without picture or advance, and is not tried
        // again while the entry lasts.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            g.advance = std::clamp<FT_Pos>(slot->advance.x, 0, int64_t{4} * kMaxFontPixelSize * 64);
            const FT_Bitmap& bitmap = slot->bitmap;
            const bool grey = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
            const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
            // A bitmap in another pixel mode or of excessive size is left out, but its advance
            // still counts, so the text after it keeps its place.
            if ((grey || mono) && bitmap.buffer && bitmap.width > 0 && bitmap.rows > 0 &&
                bitmap.width <= 8u * kMaxFontPixelSize && bitmap.rows <= 8u * kMaxFontPixelSize) {
                g.left = slot->bitmap_left;
                g.top = slot->bitmap_top;
                g.width = static_cast<int32_t>(bitmap.width);
                g.rows = static_cast<int32_t>(bitmap.rows);
                g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
                // Scales grey levels to 255: with 17 levels the divisor is 16, and level 8 becomes
                // 8 * 255 / 16 = 127.
                const int levels = grey && bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
                for (int32_t row = 0; row < g.rows; ++row) {
                    // The pitch is the step to the next row down. It can include padding or be
                    // negative, so the width cannot replace it.
                    const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
                    for (int32_t col = 0; col < g.width; ++col) {
                        const int value = grey ? line[col] * 255 / levels : (line[col >> 3] >> (7 - (col & 7)) & 1) * 255;
                        g.coverage[static_cast<size_t>(row) * static_cast<size_t>(g.width) + static_cast<size_t>(col)] =
                            static_cast<uint8_t>(std::min(value, 255));
                    }
                }
            }
        }
        return glyphs.emplace(key, std::move(g)).first->second;
    }
};

Font::Font(std::vector<uint8_t> bytes) : impl_(std::make_unique<Impl>()) {
    // The data must sit in its final place before the face is opened on it. If anything below
    // throws, impl_ is already built and its destructor releases what was opened.
    impl_->bytes = std::move(bytes);
    if (const FT_Error error = FT_Init_FreeType(&impl_->library))
        throw FontError("font: cannot start FreeType: " + freetypeMessage(error));
    if (impl_->bytes.empty()) throw FontError("font: no data");
    // Face index 0 takes the first face when the data is a collection.
    if (const FT_Error error = FT_New_Memory_Face(impl_->library, impl_->bytes.data(),
                                                  static_cast<FT_Long>(impl_->bytes.size()), 0, &impl_->face)) {
        impl_->face = nullptr;
        throw FontError("font: " + freetypeMessage(error));
    }
}

Font::~Font() = default;

TextMetrics measureText(const Font& font, std::u32string_view text, int32_t pixelSize, int32_t extraSpacing) {
    Font::Impl& impl = font.impl();
    impl.setSize(pixelSize);
    int64_t pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        pen += impl.glyph(text[i]).advance;
        // Extra spacing goes between characters and not after the last; drawText() has to keep the
        // same rule or drawn text would not match its measured width.
        if (i + 1 < text.size()) pen += int64_t{extraSpacing} * 64;
    }
    // Rounds once at the end, so fractions of the advances add up: 352 units are 5.5 pixels and
    // give 6. Strongly negative spacing ends at 0.
    const int64_t width = std::clamp<int64_t>((pen + 32) / 64, 0, INT32_MAX);
    return {static_cast<int32_t>(width), impl.ascent, impl.descent};
}

void drawText(RgbaImage& image, const Font& font, std::u32string_view text, int32_t x, int32_t baseline,
              int32_t pixelSize, std::array<uint8_t, 4> rgba, int32_t extraSpacing) {
    Font::Impl& impl = font.impl();
    // Set before the early return, so a size out of range throws even when there is nothing to
    // draw.
    impl.setSize(pixelSize);
    if (image.empty() || rgba[3] == 0) return;
    int64_t pen = int64_t{x} * 64;
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = impl.glyph(text[i]);
        // The pen stays in 1/64 pixel and is rounded for each glyph separately, so rounding errors
        // do not build up along the line. Positions are 64-bit, so text far outside the image is
        // clipped without overflow.
        const int64_t originX = (pen + 32) / 64 + g.left, originY = int64_t{baseline} - g.top;
        for (int32_t row = 0; row < g.rows; ++row) {
            const int64_t py = originY + row;
            if (py < 0 || py >= image.height) continue;
            for (int32_t col = 0; col < g.width; ++col) {
                const int64_t px = originX + col;
                if (px < 0 || px >= image.width) continue;
                const uint32_t coverage = g.coverage[static_cast<size_t>(row) * static_cast<size_t>(g.width) + static_cast<size_t>(col)];
                // Coverage and text alpha multiply with rounding: 128 of each gives (16384 + 127)
                // / 255 = 64.
                const uint32_t a = (coverage * rgba[3] + 127) / 255;
                if (a == 0) continue;
                uint8_t* p = image.pixels.data() + (static_cast<size_t>(py) * static_cast<size_t>(image.width) + static_cast<size_t>(px)) * 4;
                // With a = 128 over an opaque pixel, outA is 128 * 255 + 255 * 127 = 65025, and
                // white over black gives 128. Over a transparent pixel the old colour has no
                // weight and the text colour comes through unchanged. outA cannot be 0, because a
                // is not.
                const uint32_t da = p[3];
                // Source-over of straight alpha, in 0..255 squared units.
                const uint32_t outA = a * 255 + da * (255 - a);
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<uint8_t>((rgba[c] * a * 255 + p[c] * da * (255 - a) + outA / 2) / outA);
                p[3] = static_cast<uint8_t>((outA + 127) / 255);
            }
        }
        pen += g.advance;
        if (i + 1 < text.size()) pen += int64_t{extraSpacing} * 64;
    }
}

std::vector<FontStyle> parseFontStyles(std::string_view text) {
    std::vector<FontStyle> styles;
    const hood::IniFile ini(text);
    for (const auto& [name, entries] : ini.sections()) {
        if (name.empty()) continue;
        FontStyle style;
        style.name = name;
        if (const auto id = ini.value(name, "id")) {
            std::string_view digits = *id;
            // from_chars in base 16 takes no 0x prefix. A bare "0x" keeps it and then fails the
            // test for leftover characters.
            if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.remove_prefix(2);
            uint32_t value = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
            // The whole text has to be a number: "12G" leaves the id at its default, and the style
            // is still kept.
            if (ec == std::errc() && end == digits.data() + digits.size()) style.id = value;
        }
        const std::string size = ini.value(name, "size").value_or("");
        int32_t pixels = 0;
        const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), pixels);
        // A style without a usable size is reported and left out, unlike one with a bad id. Text
        // after the number, as in "12px", counts as bad.
        if (ec != std::errc() || end != size.data() + size.size() || pixels < 1 || pixels > kMaxFontPixelSize) {
            reportOnce("fonts", name, "font style " + name + ": bad size \"" + size + "\"");
            continue;
        }
        style.size = pixels;
        style.faces = hood::splitList(ini.value(name, "faces").value_or(""));
        // Drops empty names, which would otherwise be looked up as the folder itself.
        std::erase(style.faces, std::string());
        styles.push_back(std::move(style));
    }
    return styles;
}

std::string writeFontStyles(const std::vector<FontStyle>& styles) {
    std::string out = "; font styles: id, size in pixels, face files in the order tried\n";
    // Accepts text that can stand in the file without being mistaken for its syntax: not empty,
    // none of the given characters, no space at either end.
    const auto plain = [](const std::string& text, const char* bad) {
        return !text.empty() && text.find_first_of(bad) == std::string::npos && text.front() != ' ' && text.back() != ' ';
    };
    for (const FontStyle& style : styles) {
        if (!plain(style.name, "[];\r\n")) throw std::invalid_argument("font styles: bad style name \"" + style.name + "\"");
        char id[16];
        std::snprintf(id, sizeof id, "0x%08X", style.id);
        out += "\n[" + style.name + "]\nid = " + id + "\nsize = " + std::to_string(style.size) + "\nfaces = ";
        for (size_t i = 0; i < style.faces.size(); ++i) {
            // The comma separates faces, so it is barred here though a style name may contain it.
            // An exception leaves the caller with no partial text.
            if (!plain(style.faces[i], ",;\r\n")) throw std::invalid_argument("font styles: bad face \"" + style.faces[i] + "\"");
            out += (i ? ", " : "") + style.faces[i];
        }
        out += "\n";
    }
    return out;
}

FontLibrary::FontLibrary(fs::path folder) : folder_(std::move(folder)) {
    const fs::path path = folder_ / "FontStyle.ini";
    try {
        styles_ = parseFontStyles(readTextFile(path));
    } catch (const std::exception& e) {
        // A file that cannot be read leaves the list of styles empty, and the library then finds
        // no style instead of failing to construct.
        reportOnce("fonts", path.string(), e.what());
    }
}

FontLibrary::~FontLibrary() = default;

const FontStyle* FontLibrary::style(std::string_view name) const {
    // Names are compared without regard to case and come before ids, so a style named like
    // another's id wins. The first of duplicate names is returned.
    const std::string wanted = toLower(name);
    for (const FontStyle& style : styles_)
        if (toLower(style.name) == wanted) return &style;
    char idText[16];
    for (const FontStyle& style : styles_) {
        // The id matches as text in its full form: 0x0000000A is found, 0xA is not.
        std::snprintf(idText, sizeof idText, "0x%08x", style.id);
        if (wanted == idText) return &style;
    }
    return nullptr;
}

// Opens faces on first use and keeps them under the name written in the style, so styles that list
// the same face share one Font. The library owns it; the caller gets a plain pointer.
const Font* FontLibrary::fontFor(const FontStyle& style) const {
    for (const std::string& face : style.faces) {
        auto it = faces_.find(face);
        if (it == faces_.end()) {
            const fs::path path = folder_ / face;
            const std::string key = path.string();
            std::unique_ptr<Font> font;
            try {
                std::error_code error;
                const uintmax_t size = fs::file_size(path, error);
                // When the size cannot be read, this check is passed over and the read below is
                // left to deal with the file.
                if (!error && size > kMaxFaceBytes) throw FontError("font: " + key + " is too large");
                const std::string bytes = readTextFile(path);
                font = std::make_unique<Font>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            } catch (const std::exception& e) {
                reportOnce("fonts", key, e.what());
            }
            // A face that failed is stored as null, so its file is not opened again on later calls
            // and the next face in the list is tried.
            it = faces_.emplace(face, std::move(font)).first;
        }
        if (it->second) return it->second.get();
    }
    return nullptr;
}

}  // namespace qvt
