// Opens arbitrary bytes as a font face; only FontError may escape, from the face, the
// measuring and the drawing, which must keep within the image it draws into.
#include "media/font.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<qvt::Font> font;
    try {
        font = std::make_unique<qvt::Font>(std::vector<uint8_t>(data, data + size));
    } catch (const qvt::FontError&) {
        return 0;
    }
    std::u32string text = U"A\u00E9\u20AC\U0001F600\uFFFD ";
    text.push_back(char32_t{0x110000});  // no code point: the missing glyph
    qvt::RgbaImage image;
    image.width = 48, image.height = 24;
    image.pixels.assign(48 * 24 * 4, 0);
    for (const int32_t pixels : {1, 13, 40}) {
        try {
            const qvt::TextMetrics m = qvt::measureText(*font, text, pixels, 1);
            if (m.width < 0 || m.ascent < 0 || m.descent < 0) __builtin_trap();
            qvt::drawText(image, *font, text, -3, m.ascent, pixels, {10, 20, 30, 200});
        } catch (const qvt::FontError&) {
        }
    }
    if (image.pixels.size() != 48 * 24 * 4) __builtin_trap();
    return 0;
}
