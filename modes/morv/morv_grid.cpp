// Chooser grids of the editing steps: paged cells of images, texts or sliders over an
// element of a step window, and the face-modifier sliders they offer.
#include <algorithm>
#include <cmath>

#include "media/ui_text.h"
#include "modes/morv/morv_mode.h"
#include "scene/part_filters.h"

namespace qvt {
namespace {

// kFrame serves two purposes in layoutGrid: the 2-pixel border round a selected image tile, and
// the whole background of a selected text or slider cell.
constexpr std::array<float, 4> kFrame{1, 0.95f, 0.55f, 1};
constexpr std::array<float, 4> kImageSelected{0.3f, 0.4f, 0.75f, 1};
constexpr std::array<float, 4> kImageTile{0.16f, 0.22f, 0.45f, 1};
constexpr std::array<float, 4> kTextTile{0.8f, 0.84f, 0.98f, 1};
constexpr std::array<float, 4> kLabel{0.02f, 0.03f, 0.4f, 1};
constexpr std::array<float, 4> kBar{0.25f, 0.3f, 0.6f, 1};
constexpr std::array<float, 4> kBarFill{0.45f, 0.85f, 1, 1};
constexpr std::array<float, 4> kWhite{1, 1, 1, 1};
constexpr const char* kCellSound = "ui_secondary_button";
constexpr uint32_t kUiImageType = 0x856DDBAC;
constexpr uint32_t kModifierImageGroup = 0x499DB772;

// Gives 0 for a missing font, an empty text or text that cannot be converted or measured.
// layoutGrid compares the result with the cell width, so 0 reads as "it fits" and the label stays
// on one line.
float textWidth(const Font* font, int32_t size, const std::string& text) {
    if (!font || text.empty()) return 0;
    try {
        return static_cast<float>(measureText(*font, utf8ToUtf32(text), size).width);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

// Without a parent element or a cell area there is no grid. The two page arrows may be missing:
// their pointers are then null and layoutGrid adds no button for them. The grid holds plain
// pointers into the script tree, so that tree must outlive it.
std::optional<MorvMode::Grid> MorvMode::makeGrid(const UiScriptElement* under, std::string name, int32_t columns,
                                                 int32_t rows, std::vector<GridItem> items, uint32_t cellsId,
                                                 uint32_t previousId, uint32_t nextId) {
    if (!under) return std::nullopt;
    const UiScriptElement* cells = under->findById(cellsId);
    if (!cells) return std::nullopt;
    Grid grid;
    grid.cells = cells;
    grid.name = std::move(name);
    grid.columns = columns;
    grid.rows = rows;
    grid.items = std::move(items);
    grid.previous = under->findById(previousId);
    grid.next = under->findById(nextId);
    return grid;
}

// A grid that was never laid out counts as being on page 0, and asking does not create an entry.
int MorvMode::gridPage(const std::string& name) const {
    const auto it = gridPages_.find(name);
    return it == gridPages_.end() ? 0 : it->second;
}

// Draws one page of the grid and registers its click areas in buttons_. The handlers run long
// after this call has returned, so they capture copies of what they need and no reference to the
// grid, its items or the layout context.
void MorvMode::layoutGrid(LayoutContext& c, const UiDrawnRects& rects, const Grid& grid) {
    const UiRect* area = grid.cells ? rects.find(grid.cells) : nullptr;
    if (!area) return;
    // A script's nonsense counts give one cell rather than none or a division by zero.
    const int32_t columns = std::max(1, grid.columns), rows = std::max(1, grid.rows);
    const size_t perPage = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    // Rounds up: 10 items at 4 per page give (10 + 3) / 4 = 3 pages. An empty list gives 0, which
    // is raised to 1 so that the clamp below has a valid range.
    const int pages = std::max<int>(1, static_cast<int>((grid.items.size() + perPage - 1) / perPage));
    // A reference into the map, so the clamped page is stored back. When the item list has shrunk
    // since the last layout, the grid falls back to its last page instead of showing nothing.
    int& page = gridPages_[grid.name];
    page = std::clamp(page, 0, pages - 1);
    const float w = area->width() / static_cast<float>(columns), h = area->height() / static_cast<float>(rows);
    const auto addButton = [this](UiRect rect, std::function<void(simd_float2)> handler, std::string sound) {
        buttons_.push_back({rect, std::move(handler), std::move(sound)});
    };
    const auto drawImage = [&c](const std::shared_ptr<const RgbaImage>& image, const UiRect& rect) {
        // addQuad gets a bare pointer, so the screen also stores the shared pointer to keep an
        // owned image alive while the quad refers to it.
        c.screen.images.push_back(image);
        c.screen.addQuad(image.get(), rect, kWhite);
    };

    for (size_t k = 0; k < perPage; ++k) {
        const size_t at = static_cast<size_t>(page) * perPage + k;
        if (at >= grid.items.size()) break;
        const GridItem& item = grid.items[at];
        const float column = static_cast<float>(k % static_cast<size_t>(columns));
        const float row = static_cast<float>(k / static_cast<size_t>(columns));
        // Cells are inset by 3 on every side: in a column 100 wide the cell starts 3 in and is 94
        // wide, which leaves a gap of 6 between neighbours.
        const float left = area->x0 + column * w + 3, right = left + w - 6;
        const float top = area->y0 + row * h + 3, bottom = top + h - 6;
        const UiRect cell{left, top, right, bottom};
        const std::function<void()> click = item.onClick;
        const auto clickHandler = [click](simd_float2) {
            if (click) click();
        };
        // NaN in the slider field marks a cell without a slider; any number, 0 included, makes it
        // one.
        const bool isSlider = !std::isnan(item.slider);
        if (item.image && !isSlider) {
            // The image is drawn in the largest centred square: a 94 by 60 cell gets a side of 60,
            // starting 17 in from the left. The click area below is still the whole cell.
            const float side = std::min(right - left, bottom - top);
            const float sx = (left + right - side) / 2, sy = (top + bottom - side) / 2;
            // Must come before the tile: the tile covers the middle of this larger rectangle and
            // leaves a border of 2.
            if (item.selected) c.fillRect(sx - 2, sy - 2, sx + side + 2, sy + side + 2, kFrame);
            c.fillRect(sx, sy, sx + side, sy + side, item.selected ? kImageSelected : kImageTile);
            drawImage(item.image, {sx, sy, sx + side, sy + side});
            addButton(cell, clickHandler, kCellSound);
            continue;
        }
        c.fillRect(left, top, right, bottom, item.selected ? kFrame : kTextTile);
        if (!isSlider) {
            const float centre = (top + bottom) / 2;
            const float width = right - left;
            size_t split = std::string::npos;
            if (textWidth(c.font, c.fontSize, item.label) > width - 6) {
                // Breaks at the last space at or before a little past the middle, counted in
                // bytes. "long sleeved summer shirt" has 25 bytes, so the limit is 16 and the
                // space at 12 is taken, giving "long sleeved" and "summer shirt". With no space in
                // that range the label stays on one line.
                const size_t limit = item.label.size() / 2 + 4;
                split = item.label.rfind(' ', limit);
            }
            if (split != std::string::npos) {
                c.drawText(left + 3, centre - 14, width - 6, item.label.substr(0, split), kLabel);
                c.drawText(left + 3, centre, width - 6, item.label.substr(split + 1), kLabel);
            } else {
                c.drawText(left + 3, centre - 7, width - 6, item.label, kLabel);
            }
            addButton(cell, clickHandler, kCellSound);
            continue;
        }
        const std::function<void(float)> slide = item.onSlide;
        const float value = item.slider;
        float barLeft, barRight, barTop, barBottom;
        if (item.lowImage && item.highImage) {
            // End images take a quarter of the cell width, but no more than the height less 8, and
            // never a negative size in a very low cell.
            const float s = std::max(0.0f, std::min(0.25f * (right - left), bottom - top - 8));
            const float iy = (top + bottom - s) / 2;
            const UiRect low{left + 4, iy, left + 4 + s, iy + s}, high{right - 4 - s, iy, right - 4, iy + s};
            drawImage(item.lowImage, low);
            drawImage(item.highImage, high);
            for (const auto& [rect, delta] : {std::pair{low, -0.1f}, std::pair{high, 0.1f}}) {
                // The step starts from the value at layout time and is held within 0 to 1, so a
                // click on the low image at 0.05 gives 0.
                addButton(rect, [slide, value, delta = delta](simd_float2) {
                    if (slide) slide(std::clamp(value + delta, 0.0f, 1.0f));
                }, kCellSound);
            }
            barLeft = left + 10 + s;
            barRight = right - 10 - s;
            barTop = (top + bottom) / 2 - 4;
            barBottom = (top + bottom) / 2 + 4;
        } else {
            c.drawText(left + 4, top + 4, right - left - 8, item.label, kLabel);
            barLeft = left + 8;
            barRight = right - 8;
            barTop = bottom - 18;
            barBottom = bottom - 10;
        }
        const float barWidth = barRight - barLeft;
        const float knob = barLeft + std::clamp(value, 0.0f, 1.0f) * barWidth;
        const float middle = (barLeft + barRight) / 2;
        c.fillRect(barLeft, barTop, barRight, barBottom, kBar);
        // The fill runs between the middle and the knob, so 0.5 shows no fill and 0.25 fills the
        // second quarter of the bar.
        c.fillRect(std::min(middle, knob), barTop, std::max(middle, knob), barBottom, kBarFill);
        c.fillRect(knob - 3, barTop - 4, knob + 3, barBottom + 4, kWhite);
        // A bar of no width takes no click: there is no position to read off it.
        if (barWidth > 0) {
            // The click area reaches 6 past both ends of the bar, so the handler can get values
            // outside 0 to 1: on a bar 100 wide, a click 6 before its start gives -0.06. Slide
            // callbacks have to clamp, as the one in modifierItems does. The empty name makes
            // mouseDown play no sound.
            addButton({barLeft - 6, barTop - 8, barRight + 6, barBottom + 8}, [slide, barLeft, barWidth](simd_float2 p) {
                if (slide) slide((p.x - barLeft) / barWidth);
            }, "");
        }
    }

    const std::string name = grid.name;
    if (grid.previous)
        if (const UiRect* r = rects.find(grid.previous))
            addButton(*r, [this, name](simd_float2) { gridPages_[name] = std::max(gridPages_[name] - 1, 0); },
                      uiSoundNameOf(*grid.previous, "btnclicksnd"));
    if (grid.next)
        if (const UiRect* r = rects.find(grid.next))
            addButton(*r, [this, name, pages](simd_float2) { gridPages_[name] = std::min(gridPages_[name] + 1, pages - 1); },
                      uiSoundNameOf(*grid.next, "btnclicksnd"));
}

// Makes one slider per group 3 part whose groupindex matches, for the edited character's age and
// gender. Weights are stored under the part's family; a family without an entry counts as weight
// 0.
std::vector<MorvMode::GridItem> MorvMode::modifierItems(uint32_t group) {
    std::vector<GridItem> out;
    const Character& c = edited_.character;
    for (const BodyPart* part : morv::group3PartsForAgeGender(catalog_, c.age, c.gender)) {
        if (property_set::uintField(part->properties, "groupindex") != group) continue;
        const std::string family = morv::partFamily(*part);
        const auto stored = c.face.modifiers.find(family);
        const float weight = stored == c.face.modifiers.end() ? 0 : stored->second;
        GridItem item;
        item.label = property_set::name(part->properties);
        // Gives null when the part names no image or it cannot be found. layoutGrid needs both end
        // images, so with one missing it draws the label above the bar instead.
        const auto endImage = [this, part](const char* key) -> std::shared_ptr<const RgbaImage> {
            const uint32_t instance = property_set::uintField(part->properties, key);
            if (instance == 0 || !uiResources_) return nullptr;
            const RgbaImage* image = uiResources_->image(kUiImageType, kModifierImageGroup, instance);
            // The UI resources keep their images for the mode's life.
            return image ? std::shared_ptr<const RgbaImage>(std::shared_ptr<void>{}, image) : nullptr;
        };
        item.lowImage = endImage("image0id");
        item.highImage = endImage("image1id");
        const float negative = property_set::floatField(part->properties, "negativelimit", -1.5f);
        const float positive = property_set::floatField(part->properties, "positivelimit", 1.5f);
        const float span = positive - negative;
        // Equal or unreadable limits leave the slider at 0 and every weight at the lower limit.
        const bool usable = std::isfinite(span) && span != 0 && std::isfinite(negative);
        // Maps the weight from its limits to 0 to 1: with limits -1.5 and 1.5, weight 0 gives 0.5
        // and 0.75 gives 0.75. A weight outside the limits is not clamped here; layoutGrid clamps
        // it when it places the knob.
        const float value = usable ? (weight - negative) / span : 0;
        item.slider = std::isfinite(value) ? value : 0;
        item.onSlide = [this, family, negative, span, usable](float t) {
            t = std::clamp(std::isnan(t) ? 0.0f : t, 0.0f, 1.0f);
            // Has to precede the change, so that the snapshot holds the old weight.
            pushUndo();
            float weight = usable ? negative + span * t : (std::isfinite(negative) ? negative : 0);
            // Snaps to exactly 0 near the neutral point: with the default limits, 0.51 gives 0.03,
            // which becomes 0.
            if (std::fabs(weight) < 0.05f) weight = 0;
            edited_.character.face.modifiers[family] = weight;
            memberChanged();
        };
        out.push_back(std::move(item));
    }
    return out;
}

void MorvMode::memberChanged() {
    dirty_ = true;
    rebuildPreview();
    renderHairThumbnails();
}

}  // namespace qvt
