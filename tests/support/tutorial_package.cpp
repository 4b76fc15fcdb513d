/*
 * Builds the interface resources of a tutorial panel: a script tree of nested windows, the
 * pictures they show, a string table for the counter and a font style. Small helpers fill in the
 * attributes that the windows share, and tutorialPanelScript() nests the results into one panel.
 * tutorialUiResources() then packs that script with images painted pixel by pixel. Script and
 * resources meet only through shared ids and names, so a changed image id, string key or font name
 * has to change on both sides.
 */
#include "tests/support/tutorial_package.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "media/ui_resources.h"
#include "tests/support/ui_package.h"

namespace qvt::test {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

constexpr uint32_t kStrip = 0x0DE40002;
constexpr uint32_t kArrows[3] = {0x8CD80000, 0x8CD80001, 0x8CD80002};

std::string hexId(uint32_t id) {
    char text[16];
    // The text is always 10 characters and a NUL, for example 0x0DE40002, so it fits the buffer.
    std::snprintf(text, sizeof text, "0x%08X", id);
    return text;
}

UiScriptElement window(const std::string& clsid, uint32_t id, int x0, int y0, int x1, int y1, Attributes more = {},
                       std::vector<UiScriptElement> children = {}) {
    Attributes attributes{{"clsid", clsid}, {"id", hexId(id)}, {"winflag_visible", "yes"}, {"area", uiScriptArea(x0, y0, x1, y1)}};
    // The extra attributes are appended and replace nothing: a name already in the list above
    // would appear twice.
    attributes.insert(attributes.end(), more.begin(), more.end());
    return uiWindow("LEGACY", std::move(attributes), std::move(children));
}

UiScriptElement text(uint32_t id, int x0, int y0, int x1, int y1, const std::string& colour, Attributes more = {}) {
    Attributes attributes{{"font", "NeighborhoodBody"}, {"forecolor", colour}, {"align", "lefttop"}};
    attributes.insert(attributes.end(), more.begin(), more.end());
    return window("VXWinText", id, x0, y0, x1, y1, std::move(attributes));
}

UiScriptElement button(uint32_t id, int x0, int y0, int x1, int y1, const std::string& caption) {
    return window("VXWinBtn", id, x0, y0, x1, y1,
                  {{"image", uiImageRef(kStrip)},
                   {"caption", caption},
                   {"showcaption", "yes"},
                   {"font", "NeighborhoodBody"},
                   {"colorfontnormal", "(255,255,255)"},
                   {"colorfontdisabled", "(150,150,160)"},
                   {"btnclicksnd", "ui_button_click"}});
}

// Four frames side by side: switched off, normal, selected, under the pointer.
RgbaImage stripImage(int frameWidth, int height) {
    RgbaImage strip = solidImage(frameWidth * 4, height, {0, 0, 0, 255});
    const std::array<uint8_t, 4> colours[] = {{80, 80, 90, 255}, {40, 120, 70, 255}, {60, 170, 100, 255}, {70, 150, 90, 255}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < frameWidth * 4; ++x) {
            // Taking x modulo the frame width gives each frame its own two-pixel border. With
            // frames 64 wide, columns 62 and 63 close the first frame and 64 and 65 open the
            // second.
            const bool edge = y < 2 || y >= height - 2 || x % frameWidth < 2 || x % frameWidth >= frameWidth - 2;
            const auto& c = colours[x / frameWidth];
            uint8_t* p = &strip.pixels[(static_cast<size_t>(y) * static_cast<size_t>(strip.width) + static_cast<size_t>(x)) * 4];
            // Only the colour bytes are written; alpha keeps the 255 of the solid image. Border
            // pixels get half the colour, so 120 becomes 60.
            for (size_t k = 0; k < 3; ++k) p[k] = edge ? static_cast<uint8_t>(c[k] / 2) : c[k];
        }
    return strip;
}

// A yellow arrow on a transparent square, its tip towards the corner it points to: down
// and left (from above right), down and right (from above left), up (from below).
RgbaImage arrowImage(int which) {
    constexpr int kSize = 40;
    RgbaImage image{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4, 0)};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Coordinates turned so that the arrow always points to (0, 0) of (u, v).
            int u = x, v = kSize - 1 - y;        // tip at the bottom left
            if (which == 1) u = kSize - 1 - x;   // tip at the bottom right
            if (which == 2) u = x, v = y;        // tip at the top left: "up"
            // The head is the right-angled triangle at the tip, with legs of about 22 pixels. The
            // shaft is a band along the diagonal that ends near u + v = 68: the pixel (30, 30) is
            // in it, (35, 35) is not.
            const bool head = u + v < kSize * 0.55;
            const bool shaft = std::abs(u - v) <= 4 && u + v < kSize * 1.7;
            if (!head && !shaft) continue;
            // Darkens only the long side of the head, the last three or so diagonals before it
            // ends; u + v = 20 is dark, 10 is plain yellow.
            const bool edge = head && u + v >= kSize * 0.55 - 3;
            uint8_t* p = &image.pixels[static_cast<size_t>(y * kSize + x) * 4];
            p[0] = edge ? 120 : 255;
            p[1] = edge ? 80 : 220;
            p[2] = edge ? 0 : 40;
            // The image starts fully transparent, so just the pixels painted here become visible.
            p[3] = 255;
        }
    return image;
}

// The step's picture: a sun over a green hill on blue.
RgbaImage stepPicture() {
    RgbaImage image = solidImage(64, 64, {90, 150, 230, 255});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &image.pixels[static_cast<size_t>(y * 64 + x) * 4];
            const int dx = x - 44, dy = y - 18;
            // A disc around (44, 18) with a radius just under 10.
            if (dx * dx + dy * dy < 100) p[0] = 250, p[1] = 220, p[2] = 60;
            // A parabola with its top at row 40 in column 24. It falls to row 50 at column 44, and
            // at column 63 it lies at row 78, below the picture, so no green is painted there.
            // Rows grow downwards, so y > hill is the ground.
            const int hill = 40 + (x - 24) * (x - 24) / 40;
            if (y > hill) p[0] = 60, p[1] = 160, p[2] = 70;
        }
    return image;
}

}  // namespace

UiScriptTree tutorialPanelScript(const std::string& counterCaptionRes) {
    Attributes counter;
    // With an empty reference the counter window gets no captionres attribute at all, instead of
    // an empty one.
    if (!counterCaptionRes.empty()) counter.push_back({"captionres", counterCaptionRes});
    // The step's picture and texts lie in the inner frame, below the title row.
    std::vector<UiScriptElement> inner;
    // These areas count from the inner frame's corner, not the panel's. The frame spans 4,30 to
    // 296,126, which is 292 by 96, so the picture at 6,4 lies at 10,34 of the panel.
    inner.push_back(window("VXWinBMP", 0xA9000003, 6, 4, 70, 68));
    inner.push_back(text(0xA900000B, 76, 4, 290, 68, "(255,255,255)"));
    inner.push_back(text(0xA9000004, 0, 70, 260, 94, "(255,255,255)", {{"gutters", "(8,0)"}}));
    std::vector<UiScriptElement> c;
    c.push_back(window("VXWinFlatRect", 0xA900000A, 0, 0, 300, 150,
                       {{"fillcolor", "(24,34,86)"}, {"outline", "yes"}, {"colortop", "(200,210,255)"},
                        {"colorleft", "(200,210,255)"}, {"colorbottom", "(10,14,40)"}, {"colorright", "(10,14,40)"}}));
    c.push_back(window("VXWinFlatRect", 0x4D90EFFC, 0, 0, 4, 150, {{"fillcolor", "(250,200,60)"}}));
    // The inner list is moved into the frame here, so it must be complete by now and is not to be
    // used afterwards.
    c.push_back(window("VXWinFlatRect", 0xA9000009, 4, 30, 296, 126, {{"fillcolor", "(36,50,120)"}}, std::move(inner)));
    c.push_back(text(0xA9000001, 10, 6, 160, 26, "(255,240,160)"));
    c.push_back(button(0xA9000005, 164, 4, 226, 26, "Voltar"));
    // The two escapes are the UTF-8 bytes of an o with an acute accent. A hex escape runs on
    // through following hex digits; the letter x after the second one ends it.
    c.push_back(button(0xA9000006, 230, 4, 294, 26, "Pr\xC3\xB3ximo"));
    c.push_back(text(0xA9000007, 10, 128, 200, 146, "(200,210,255)", counter));
    c.push_back(text(0xA9000008, 280, 128, 296, 146, "(255,0,0)", {{"caption", "x"}}));
    return UiScriptTree{{window("VXWinGen", 0x4D2B68A1, 0, 0, 300, 150, {}, std::move(c))}};
}

std::vector<PackageResource> tutorialUiResources(const std::string& counterFormat) {
    char reference[32];
    // The second number carries the instance in its upper 16 bits and 0 in the lower: an instance
    // of 0x0123 would read 01230000. The string table below is keyed by the same two constants, so
    // the counter's caption refers to it.
    std::snprintf(reference, sizeof reference, "{%08x,%08x}", kTutorialStringsGroup, kTutorialStringsInstance << 16);
    std::vector<PackageResource> out = {
        uiScriptResource(kUiScriptGroup, 0x2CDB7CBD, tutorialPanelScript(reference)),
        uiImageResource(kUiImageGroup, kStrip, stripImage(64, 22)),
        uiImageResource(kUiImageGroup, kTutorialStepPicture, stepPicture()),
        uiStringsResource(kTutorialStringsGroup, kTutorialStringsInstance, {counterFormat}),
    };
    // The index picks both the id and the direction, so the order of kArrows must match the cases
    // in arrowImage().
    for (int i = 0; i < 3; ++i) out.push_back(uiImageResource(kUiImageGroup, kArrows[i], arrowImage(i)));
    return out;
}

// The style name must equal the font attribute that text() and button() write.
std::vector<FontStyle> tutorialFontStyles() { return {{"NeighborhoodBody", 0, 12, {"DejaVuSans.ttf"}}}; }

}  // namespace qvt::test
