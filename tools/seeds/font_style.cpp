// FontStyle.ini seeds from writeFontStyles, and one with the INI form's comments and
// repeated sections.
#include "media/font.h"
#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(font_style) {
    const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    return {
        bytes(qvt::writeFontStyles({{"GenBodyMedium", 0x2A1B3C4D, 14, {"DejaVuSans.ttf", "Fallback.mxf"}},
                                    {"MORVText", 0x10, 12, {"morv.mxf"}},
                                    {"Empty", 0, 1, {}}})),
        bytes("; styles\n[A]\nsize = 12 ; px\nfaces = a.ttf,, b.ttf,\n[A]\nid = 0x1\n[B]\nsize=0\n"),
    };
}
