/*
 * Turns in-memory fixtures into package resources and font folders. Window builders nest into a
 * script tree, which becomes text and then the bytes of a resource; pictures go through the PNG
 * writer and texts through the string table builder. Those functions keep no state, while the font
 * functions read and write the disk and throw when a file is absent or cannot be written.
 */
#include "tests/support/ui_package.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "tests/support/string_table_builder.h"

namespace qvt::test {
namespace fs = std::filesystem;

UiScriptElement uiWindow(std::string name, std::vector<std::pair<std::string, std::string>> attributes,
                         std::vector<UiScriptElement> children) {
    return UiScriptElement{std::move(name), std::move(attributes), std::move(children)};
}

std::string uiScriptArea(int x0, int y0, int x1, int y1) {
    return "(" + std::to_string(x0) + "," + std::to_string(y0) + "," + std::to_string(x1) + "," + std::to_string(y1) + ")";
}

std::string uiImageRef(uint32_t instance) {
    // Two eight-digit numbers with braces, comma and terminator take 20 characters, so 32 leaves
    // room.
    char text[32];
    std::snprintf(text, sizeof text, "{%08x,%08x}", kUiImageGroup, instance);
    return text;
}

UiScriptElement uiLegacyWindow(const std::string& clsid, uint32_t id, int x0, int y0, int x1, int y1,
                               std::vector<std::pair<std::string, std::string>> more,
                               std::vector<UiScriptElement> children, bool visible) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", id);
    std::vector<std::pair<std::string, std::string>> attributes{
        {"clsid", clsid}, {"id", hex}, {"winflag_visible", visible ? "yes" : "no"}, {"area", uiScriptArea(x0, y0, x1, y1)}};
    // Further attributes are appended, never merged: a name already among the first four then
    // stands twice in the element.
    attributes.insert(attributes.end(), more.begin(), more.end());
    return uiWindow("LEGACY", std::move(attributes), std::move(children));
}

PackageResource uiScriptResource(uint32_t group, uint32_t instance, const UiScriptTree& tree) {
    const std::string text = writeUiScript(tree);
    // The resource holds just the characters of the text, with no terminating zero.
    return {{type::UI, group, instance, 0}, std::vector<uint8_t>(text.begin(), text.end())};
}

PackageResource uiImageResource(uint32_t group, uint32_t instance, const RgbaImage& image) {
    return {{type::IMG, group, instance, 0}, encodePng(image)};
}

PackageResource uiStringsResource(uint32_t group, uint32_t instance, const std::vector<std::string>& texts) {
    StringTableBuilder table;
    for (const std::string& text : texts) table.add(text);
    return {{type::STR, group, instance, 0}, table.build()};
}

RgbaImage solidImage(int32_t width, int32_t height, std::array<uint8_t, 4> rgba) {
    RgbaImage image{width, height, {}};
    // Four bytes a pixel; the sizes are widened before the product so that it is not computed in
    // 32 bits.
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4)
        for (size_t c = 0; c < 4; ++c) image.pixels[i + c] = rgba[c];
    return image;
}

void drawOnEachFrame(RgbaImage& strip, int frames, const std::vector<std::string_view>& rows, std::array<uint8_t, 3> rgb) {
    // Leaves before the division by the frame count and before the first row is read.
    if (frames <= 0 || rows.empty()) return;
    const int frameWidth = strip.width / frames, height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.front().size());
    // Centred by whole-number division: a 40 wide strip of 4 frames has frames of 10, so a picture
    // 6 wide starts at 2, and at 12 in the second frame.
    const int left = (frameWidth - width) / 2, top = (strip.height - height) / 2;
    for (int frame = 0; frame < frames; ++frame)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width && x < static_cast<int>(rows[static_cast<size_t>(y)].size()); ++x) {
                const int px = frame * frameWidth + left + x, py = top + y;
                // Clipping is against the strip. Three rows on a strip 1 high give a top of -1, so
                // just the middle row is drawn.
                if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] != '#' || px < 0 || py < 0 || px >= strip.width ||
                    py >= strip.height)
                    continue;
                uint8_t* p = &strip.pixels[(static_cast<size_t>(py) * static_cast<size_t>(strip.width) + static_cast<size_t>(px)) * 4];
                // The fourth byte, alpha, keeps the strip's value.
                p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2];
            }
}

fs::path dejaVuSansPath() {
    const fs::path path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Checked here so that a missing font stops with the package to install, not with a bare copy
    // error.
    if (!fs::is_regular_file(path)) throw std::runtime_error("no " + path.string() + ": install fonts-dejavu-core (tools/setup)");
    return path;
}

fs::path writeFontFolder(const fs::path& folder, const std::vector<FontStyle>& styles) {
    fs::create_directories(folder);
    // Overwriting lets the same folder be written again.
    fs::copy_file(dejaVuSansPath(), folder / "DejaVuSans.ttf", fs::copy_options::overwrite_existing);
    std::ofstream out(folder / "FontStyle.ini", std::ios::binary | std::ios::trunc);
    out << writeFontStyles(styles);
    // A stream that did not open stays failed through the write, so this also catches a failed
    // open.
    if (!out) throw std::runtime_error("cannot write " + (folder / "FontStyle.ini").string());
    return folder;
}

}  // namespace qvt::test
