// The select-items dialog: a strip of item cells, one a dialog entry, paged an item at a
// time; the items the budget does not pay for cannot be picked.
#include <algorithm>
#include <cmath>

#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "res/resource_key.h"
#include "ui/dialog/dialog_elements.h"
#include "ui/dialog/dialog_window.h"
#include "vm/records/dialog_state.h"

namespace qvt {
namespace {

// Both scripts are optional: without the first the whole dialog is handed to objectDialog, without
// the second plain cells are built by hand.
constexpr uint32_t kWindowScript = 0x2CB242F6, kCellScript = 0x2CB242F7;
constexpr uint32_t kStrip = 0x1006, kPrevious = 0x1004, kNext = 0x1005, kAnswer0 = 0xA000, kAnswer1 = 0xA001;
constexpr float kDefaultCell = 44;
constexpr float kCellGap = 5;
// The cells go in at this index among the window's children, or at the end when there are fewer.
constexpr size_t kChildrenBeforeCells = 5;

}  // namespace

// Walks the children of the centred window once: the strip yields the cells and their Select hits,
// the arrows and answer buttons yield a hit each. The current picks and the saved scroll offset
// decide what each cell shows and whether it can be clicked.
DialogWindow::Layout DialogWindow::selectItemsDialog(const vm::Dialog& dialog, int32_t width, int32_t height) {
    const UiScriptTree* script = dialogScript(kWindowScript);
    if (!script || script->elements.empty()) return objectDialog(dialog, width, height);
    const UiElement& top = script->elements.front();
    Layout out = centredLayout(top, width, height);

    // The id is compared as a signed 16-bit number, so an entry with id 0xFFFE matches a selected
    // -2.
    const auto inSelection = [&](uint16_t id) {
        return std::find(dialog.selection.begin(), dialog.selection.end(), static_cast<int16_t>(id)) != dialog.selection.end();
    };
    int64_t spent = 0;
    for (const vm::DialogEntry& e : dialog.entries)
        if (inSelection(e.id)) spent += e.price;
    // A reference, so the clamp done at the strip is stored back and the next layout of the same
    // dialog starts from it.
    int32_t& offset = scroll[static_cast<int32_t>(dialog.serial())];

    std::vector<UiElement> cells;
    for (const UiElement& child : out.root.children) {
        const uint32_t id = child.id();
        const UiArea a = child.area();
        // Child areas are relative to the window; hits need the window's own corner added.
        const HitArea rect{out.x0 + static_cast<float>(a.x0), out.y0 + static_cast<float>(a.y0),
                           out.x0 + static_cast<float>(a.x1), out.y0 + static_cast<float>(a.y1)};
        if (id == kStrip) {
            const UiScriptTree* cellScript = dialogScript(kCellScript);
            const UiElement* templ = cellScript && !cellScript->elements.empty() ? &cellScript->elements.front() : nullptr;
            // A template's size below a pixel keeps the default.
            float cw = templ ? static_cast<float>(templ->area().x1) - static_cast<float>(templ->area().x0) : kDefaultCell;
            float ch = templ ? static_cast<float>(templ->area().y1) - static_cast<float>(templ->area().y0) : kDefaultCell;
            if (cw < 1) cw = kDefaultCell;
            if (ch < 1) ch = kDefaultCell;
            const float sw = static_cast<float>(a.x1) - static_cast<float>(a.x0);
            const float sh = static_cast<float>(a.y1) - static_cast<float>(a.y0);
            const float pitch = cw + kCellGap;
            // n cells need n widths but only n - 1 gaps, so one gap is added before dividing: a
            // strip of 240 with cells of 44 gives 245 / 49 = 5. A strip narrower than a cell still
            // shows one.
            const auto perPage = static_cast<int64_t>(std::max(1.0f, std::floor((sw + kCellGap) / pitch)));
            const auto count = static_cast<int64_t>(dialog.entries.size());
            // With 12 entries and 5 a page the offset stops at 7, so the last page is full; a list
            // shorter than a page is held at 0.
            offset = static_cast<int32_t>(std::clamp<int64_t>(offset, 0, std::max<int64_t>(0, count - perPage)));
            // Half of the width left over, which centres the row: a strip of 250 with five cells
            // of 44 leaves 10, so 5 on the left.
            const float margin = (sw - (static_cast<float>(perPage) * cw + static_cast<float>(perPage - 1) * kCellGap)) / 2;
            for (int64_t i = 0; i < perPage && offset + i < count; ++i) {
                const vm::DialogEntry& entry = dialog.entries[static_cast<size_t>(offset + i)];
                const float x = std::round(margin) + static_cast<float>(a.x0) + static_cast<float>(i) * pitch;
                const float y = std::round((sh - ch) / 2) + static_cast<float>(a.y0);
                const bool selected = inSelection(entry.id);
                // With selectFlag0 the picks share the funds: of 100 with 70 picked, 30 are left
                // and an entry of 40 is refused. Without it each price is held against the full
                // 100.
                const int64_t available = dialog.selectFlag0 ? int64_t{dialog.funds} - spent : int64_t{dialog.funds};
                // A picked entry stays selectable whatever is left, since its price is already in
                // the sum and it must keep its hit area. Without selectFlag1 prices are not
                // tested.
                const bool selectable = selected || !dialog.selectFlag1 || entry.price <= available;
                UiElement cell;
                if (templ) {
                    cell = *templ;
                } else {
                    cell = makeUiWindow("VXWinGen", "IVXWinGen", 0, 0, cw, ch);
                    UiElement picture = makeUiWindow("VXWinBMP", "IVXWinBMP", 2, 2, cw - 2, ch - 2);
                    picture.setAttribute("id", "0x00000002");
                    cell.children.push_back(std::move(picture));
                }
                cell.setAttribute("area", areaText(x, y, x + cw, y + ch));
                // The low byte is left free for the part's own id, so parts of different cells do
                // not collide: cell 2 is 0xD00200 and its part 2 becomes 0xD00202. The number is
                // the place on the page, not the entry's index.
                const uint32_t base = (0xD000u | static_cast<uint32_t>(i)) << 8;
                cell.setAttribute("id", hexId(base));
                for (UiElement& part : cell.children) {
                    const uint32_t own = part.id();
                    part.setAttribute("id", hexId(base | own));
                    if (own == 2 && portraitHook) {
                        if (const RgbaImage* picture = portraitHook(entry.id, 0)) out.images[static_cast<int32_t>(base + 2)] = picture;
                    } else if (own == 1) {
                        const RgbaImage* strip = nullptr;
                        if (const std::string* image = part.attribute("image"); image && resources_) {
                            if (const auto key = parseUiHexList(*image, type::IMG)) strip = resources_->image(*key);
                        }
                        const bool frames = strip && strip->width >= 4;
                        // The image holds four frames side by side, and part 1 shows the second
                        // when selectable, the first when not: a strip 176 wide gives 44 to 88 or
                        // 0 to 44. Without a usable strip the cell's width stands in.
                        const float fw = frames ? static_cast<float>(strip->width / 4) : cw;
                        const float fh = strip ? static_cast<float>(strip->height) : ch;
                        const float s = selectable ? 1 : 0;
                        part.setAttribute("imagerect", areaText(fw * s, 0, fw * (s + 1), fh));
                    } else if (own == 3) {
                        out.states[static_cast<int32_t>(base + 3)] = selected ? 2 : selectable ? 1 : 0;
                    }
                }
                cells.push_back(std::move(cell));
                // A cell that cannot be picked is still shown but gets no hit. The hit's value is
                // the index in dialog.entries, so the third cell at offset 3 carries 5.
                if (selectable) {
                    out.hits.push_back({out.x0 + x, out.y0 + y, out.x0 + x + cw, out.y0 + y + ch, Hit::Select,
                                        static_cast<int32_t>(offset + i)});
                }
            }
        } else if (id == kPrevious || id == kNext) {
            // The arrows get their hits even at the ends of the list; an offset beyond them is
            // brought back by the clamp above.
            HitArea hit = rect;
            hit.hit = id == kPrevious ? Hit::Previous : Hit::Next;
            out.hits.push_back(hit);
        } else if (id == kAnswer0 || id == kAnswer1) {
            HitArea hit = rect;
            hit.value = id == kAnswer0 ? 0 : 1;
            out.hits.push_back(hit);
            out.buttonIds.push_back(static_cast<int32_t>(id));
        }
    }
    // Inserted only after the loop, because the loop iterates over this same vector and an
    // insertion would invalidate it.
    std::vector<UiElement>& children = out.root.children;
    const size_t at = std::min(kChildrenBeforeCells, children.size());
    children.insert(children.begin() + static_cast<ptrdiff_t>(at), std::make_move_iterator(cells.begin()),
                    std::make_move_iterator(cells.end()));
    return out;
}

}  // namespace qvt
