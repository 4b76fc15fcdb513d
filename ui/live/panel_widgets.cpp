/*
 * Supplies the drawing and text helpers that the live panels are built from. A panel fills a set
 * of overrides, for example with a composed bar or meter image, then draws its script element; the
 * draw records rectangles under element addresses, so reading a position back or registering an
 * area only works after it, with the same element. The single-window helpers take another path:
 * they build a temporary element from attribute text and record nothing. Memories come from the
 * VM's neighborhood and object library, and their icons are kept in one process-wide cache.
 * Missing context, resources or images mostly lead to a skipped draw or an empty result.
 */
#include "ui/live/panel_widgets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "res/object_definition.h"
#include "res/resource_index.h"
#include "res/string_table.h"
#include "vm/code_library.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Icons by memory GUID, built on first use and shared by all callers. A null entry means that
// loading was already tried and gave no image. The shared pointers keep an icon alive for entries
// still holding it after the cache is cleared.
std::map<uint32_t, std::shared_ptr<const RgbaImage>>& memoryIcons() {
    static std::map<uint32_t, std::shared_ptr<const RgbaImage>> icons;
    return icons;
}

}  // namespace

void PanelContext::drawAt(const UiElement& element, float x, float y, UiWidgetOverrides& overrides) {
    if (!screen || !resources || !fonts) return;
    // Must be set before the build: drawnRect and addElementArea find this element and its
    // children only through what the build records here.
    overrides.drawn = drawnRects;
    buildUiWindows(element, static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)), *resources,
                   *fonts, *screen, &overrides);
}

std::optional<UiRect> PanelContext::drawnRect(const UiElement* element) const {
    if (!element || !drawnRects) return std::nullopt;
    const UiRect* rect = drawnRects->find(element);
    return rect ? std::optional(*rect) : std::nullopt;
}

void PanelContext::addElementArea(const UiElement* element) {
    // An element that was not drawn, or a context without the callback, adds no area.
    if (const auto rect = drawnRect(element); rect && addPanelArea) addPanelArea(*rect);
}

const RgbaImage* PanelContext::elementImage(const UiElement* element) const {
    if (!element || !resources) return nullptr;
    const std::string* value = element->attribute("image");
    if (!value) return nullptr;
    // The attribute holds a resource key as hex text; with kUiImageType passed along for the
    // parse. Text that does not parse yields null, just like a missing attribute.
    const auto key = parseUiHexList(*value, kUiImageType);
    return key ? resources->image(*key) : nullptr;
}

void PanelContext::setBar(const UiElement* element, double value, double low, double high,
                          UiWidgetOverrides& overrides) {
    if (!element || !makeImage) return;
    const UiElement* frameElement = element->childById(3);
    const UiElement* fillElement = element->childById(4);
    const RgbaImage* frame = elementImage(frameElement);
    const RgbaImage* fill = elementImage(fillElement);
    // Leaving here keeps both children as the script defines them, since no override has been
    // written yet.
    if (!frame || !fill) return;
    const UiArea area = frameElement->area();
    // The frame is brought to the size of its window before the bar is composed, so the finished
    // image fits the area. A side of zero or less is raised to 1 pixel.
    RgbaImage sized = scaleImageNearest(*frame, std::max(area.width(), 1), std::max(area.height(), 1));
    if (sized.empty()) return;
    const bool horizontal = frame->width < fill->width || frame->height > frame->width;
    overrides.images[frameElement] = makeImage(makeBarImage(*fill, sized, value, low, high, horizontal));
    // The composed image already contains the fill, so drawing the fill's own window as well would
    // show it a second time.
    overrides.hidden.insert(fillElement);
}

void PanelContext::setMeter(const UiElement* element, double value, UiWidgetOverrides& overrides) {
    if (!element || !makeImage) return;
    const UiElement* child = element->childById(3);
    const RgbaImage* image = elementImage(child);
    if (!image) return;
    overrides.images[child] = makeImage(cutMeterImage(*image, value, 1000, 10));
}

void PanelContext::drawImage(const RgbaImage* image, float x0, float y0, float x1, float y1) {
    if (!screen || !image || image->empty()) return;
    screen->addQuad(image, {x0, y0, x1, y1});
}

const RgbaImage* PanelContext::uiIcon(uint32_t id) const {
    if (id == 0 || !resources) return nullptr;
    return resources->image(kUiImageType, kUiImageGroup, id);
}

std::string PanelContext::uiString(uint32_t instance, uint32_t index) const {
    return resources ? qvt::uiString(*resources, instance, index) : std::string();
}

// The icon width is rounded down: a strip 100 pixels wide with n = 3 gives icons of 33 pixels,
// icon 2 starts at column 66, and the last column belongs to no icon. An index outside 0..n-1, or
// more icons than pixels across, gives an empty image.
RgbaImage iconFromStrip(const RgbaImage& strip, int i, int n) {
    if (strip.empty()) return {};
    n = std::max(n, 1);
    const int32_t width = strip.width / n;
    if (width <= 0 || i < 0 || i >= n) return {};
    RgbaImage icon{width, strip.height, std::vector<uint8_t>(static_cast<size_t>(width) * strip.height * 4)};
    // Rows are copied one by one because the strip's rows are longer than the icon's; each pixel
    // takes 4 bytes.
    for (int32_t y = 0; y < strip.height; ++y)
        std::copy_n(&strip.pixels[(static_cast<size_t>(y) * strip.width + static_cast<size_t>(i) * width) * 4],
                    static_cast<size_t>(width) * 4, &icon.pixels[static_cast<size_t>(y) * width * 4]);
    return icon;
}

std::string uiString(const UiResources& resources, uint32_t instance, uint32_t index) {
    // Indexes count from 1, so 0 means no text; without this test, index - 1 would wrap round to
    // the largest unsigned value.
    if (index == 0) return "";
    return resources.string({instance, kUiStringGroup, index - 1}, uiLanguageCode()).value_or("");
}

std::string gradeText(const UiResources* resources, int value) {
    static constexpr int kThresholds[] = {97, 93, 90, 87, 83, 80, 77, 73, 70, 67, 63, 60};
    static constexpr const char* kGrades[] = {"A+", "A", "A-", "B+", "B", "B-", "C+",
                                              "C",  "C-", "D+", "D", "D-", "F"};
    int grade = 12;
    // The thresholds descend, so the first one reached is the best grade. A value of 88 misses 97,
    // 93 and 90 and meets 87, giving grade 3, "B+"; below 60 the loop finds nothing and grade
    // stays at 12, "F".
    for (int g = 0; g < 12; ++g)
        if (value >= kThresholds[g]) {
            grade = g;
            break;
        }
    // The localized grades start at index 6 of table 139, so "B+" asks for index 9. The built-in
    // letters stand in when that text is empty.
    const std::string text = resources ? uiString(*resources, 139, static_cast<uint32_t>(grade + 6)) : "";
    return text.empty() ? kGrades[grade] : text;
}

std::string hourText(int hour) {
    // The second remainder handles negative hours, for which % gives a negative result: -1 becomes
    // 23, and 25 becomes 1.
    const int h = ((hour % 24) + 24) % 24;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:00", h);
    return text;
}

std::string expandPlaceholder(std::string text, std::string_view value) {
    // A "%s" wins even when a "%d" stands before it, and only one placeholder is replaced. Text
    // without either comes back unchanged.
    size_t at = text.find("%s");
    if (at == std::string::npos) at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

std::string formatColour(const std::array<uint8_t, 3>& colour) {
    return "(" + std::to_string(colour[0]) + "," + std::to_string(colour[1]) + "," + std::to_string(colour[2]) + ")";
}

namespace {
// The element lives only for this call: it is not recorded among the drawn elements.
void drawOneWindow(PanelContext& context, float x, float y, const UiElement& element) {
    if (!context.screen || !context.resources || !context.fonts) return;
    buildUiWindows(element, static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)),
                   *context.resources, *context.fonts, *context.screen, nullptr);
}
}  // namespace

void drawFlatRect(PanelContext& context, float x0, float y0, float x1, float y1, const std::array<uint8_t, 3>& colour) {
    UiElement element;
    element.name = "LEGACY";
    // The window is described in the same attribute text a UI script would use. Its area starts at
    // 0,0 because the position is passed separately to the draw.
    element.attributes = {{"clsid", "VXWinFlatRect"},
                          {"fillcolor", formatColour(colour)},
                          {"winflag_visible", "yes"},
                          {"area", formatAreaString(0, 0, static_cast<int32_t>(std::lround(x1 - x0)),
                                                    static_cast<int32_t>(std::lround(y1 - y0)))}};
    drawOneWindow(context, x0, y0, element);
}

void drawPanelText(PanelContext& context, float x, float y, float width, float height, const std::string& text,
                   const std::array<uint8_t, 3>& colour, const std::string& alignment) {
    UiElement element;
    element.name = "LEGACY";
    element.attributes = {{"clsid", "VXWinText"},
                          {"caption", text},
                          {"font", "LiveModePanelPuck"},
                          {"forecolor", formatColour(colour)},
                          {"align", alignment},
                          {"winflag_visible", "yes"},
                          {"area", formatAreaString(0, 0, static_cast<int32_t>(std::lround(width)),
                                                    static_cast<int32_t>(std::lround(height)))}};
    drawOneWindow(context, x, y, element);
}

namespace {

// One text from an object's catalog table in the UI language. A missing index, a missing resource
// and a table that fails to load or parse all give "", so one bad object does not stop the list of
// memories.
std::string catalogEntry(vm::CodeLibrary& library, uint32_t group, uint16_t instance, size_t index) {
    constexpr uint32_t kCatalogText = 0x43545353;
    try {
        if (!library.index()) return "";
        const auto bytes = library.index()->load({kCatalogText, group, instance, 0});
        if (!bytes) return "";
        return parseStringTable(*bytes).get(index, uiLanguageCode());
    } catch (const std::exception&) {
        return "";
    }
}

// The token must not be empty, because the search position moves on by the token's length.
void replaceAll(std::string& text, std::string_view token, const std::string& value) {
    // One pass: a value holding the token is not expanded again.
    std::string out;
    size_t from = 0;
    for (size_t at; (at = text.find(token, from)) != std::string::npos; from = at + token.size()) {
        out.append(text, from, at - from);
        out += value;
    }
    out.append(text, from);
    text = std::move(out);
}

}  // namespace

std::vector<MemoryEntry> memoryEntries(vm::VM& vm, const UiResources* resources, int16_t neighborId) {
    std::vector<MemoryEntry> list;
    const auto found = vm.neighborhood.neighbors.find(neighborId);
    if (found == vm.neighborhood.neighbors.end()) return list;
    // The loop walks a copy, so it does not depend on the neighbor's own list staying unchanged.
    // Going through it backwards puts the newest memory first.
    const std::vector<std::array<uint32_t, 7>> records = found->second.memories;
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        const uint32_t guid = (*record)[0], subject = (*record)[1], kind = (*record)[2];
        const auto ref = vm.library.findObjdByGuid(guid);
        if (!ref) continue;
        const Objd* objd = vm.library.objd(ref->group, ref->instance);
        // The size test comes first because word 7, the object type, needs at least 8 words.
        // Objects of a type other than 15 are left out of the list.
        if (!objd || objd->words.size() < 8 || objd->word(7) != 15) continue;
        MemoryEntry entry;
        entry.id = guid;
        entry.good = kind != 4 && kind != 5 && kind != 6;
        bool female = false;
        if (subject != 0) {
            const auto neighbor = vm.neighborhood.neighbors.find(static_cast<int16_t>(subject));
            // The subject is either a neighbor id or an object GUID. The range test is needed
            // because the cast drops the high bits: 0x10005 would otherwise be taken for neighbor
            // 5. A subject that is no known neighbor is looked up as an object and named by its
            // catalog title, with female left false.
            if (subject <= 0x7FFF && neighbor != vm.neighborhood.neighbors.end()) {
                entry.subjectName = neighbor->second.firstName;
                female = neighbor->second.genderFlag == 1;
            } else if (const auto other = vm.library.findObjdByGuid(subject)) {
                if (const Objd* od = vm.library.objd(other->group, other->instance))
                    entry.subjectName = catalogEntry(vm.library, other->group, od->word(39), 0);
            }
        }
        const uint16_t c = objd->word(39);
        const auto text = [&](uint16_t table, size_t index) { return catalogEntry(vm.library, ref->group, table, index); };
        std::string texts[2][2];
        // Entry 0 is the title and entry 1 the description. Table c + 1 serves female subjects and
        // also fills entries that are empty in table c, so it is read first.
        for (size_t i = 0; i < 2; ++i) {
            texts[1][i] = text(static_cast<uint16_t>(c + 1), i);
            texts[0][i] = text(c, i);
            if (texts[0][i].empty()) texts[0][i] = texts[1][i];
        }
        const int set = female ? 1 : 0;
        entry.title = texts[set][0];
        entry.description = texts[set][1];
        replaceAll(entry.title, "$Subject", entry.subjectName);
        replaceAll(entry.description, "$Subject", entry.subjectName);

        static std::mutex iconLock;
        // Held until the end of this iteration, so the lookup, the decoding and the store are one
        // step, and two threads cannot decode the same icon at once.
        std::lock_guard lock(iconLock);
        auto& icons = memoryIcons();
        if (const auto cached = icons.find(guid); cached != icons.end()) {
            entry.icon = cached->second;
        } else {
            std::shared_ptr<const RgbaImage> icon;
            try {
                const ResourceKey key{kUiImageType, ref->group, 1, 0};
                std::optional<std::vector<uint8_t>> bytes;
                if (vm.library.index()) bytes = vm.library.index()->load(key);
                if (bytes)
                    if (std::optional<RgbaImage> image = decodeImage(*bytes)) icon = std::make_shared<const RgbaImage>(std::move(*image));
            } catch (const std::exception&) {
                icon.reset();
            }
            // A null result is stored too, so an icon that is absent or fails to decode is not
            // loaded again for every draw.
            icons[guid] = icon;
            entry.icon = icon;
        }
        (void)resources;
        list.push_back(std::move(entry));
    }
    return list;
}

// Turns two day counts, a done out of b, into the progress shown for a life stage; an unlisted
// stage returns valid = false. Stage 3 with a = 2 and b = 8 leaves 6, so the fraction is 0.75, the
// value 2 and the icon 45. Stage 51 shows what is left instead, here 6, always with icon 52.
AgeProgress ageProgress(int stage, int a, int b) {
    int base = 0;
    switch (stage) {
        case 2: base = 47; break;
        case 3: base = 46; break;
        case 16: base = 45; break;
        case 19: base = 44; break;
        case 51: base = 52; break;
        default: return {};
    }
    const int total = std::max(b, 0), done = std::max(a, 0);
    // The clamp gives 0 left once a exceeds b. With b at zero or below the total is 0, and the
    // fraction is set to 0 rather than dividing by it.
    const int left = std::clamp(total - done, 0, total);
    AgeProgress p;
    p.valid = true;
    p.fraction = b > 0 ? static_cast<float>(left) / static_cast<float>(total) : 0;
    p.value = stage == 51 ? left : done;
    p.icon = stage == 51 ? base : a == 1 ? base + 3 : base - 1;
    return p;
}

void resetMemoryIconsForTesting() { memoryIcons().clear(); }

}  // namespace qvt
