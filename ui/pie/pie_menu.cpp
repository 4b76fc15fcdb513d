/*
 * Runs a ring of interactions around a clicked point, queues the chosen one on the controlled
 * person, and also draws that person's queue and any open dialog. openForClick fills entries_;
 * layout() is then worked out afresh from entries_, submenu_ and the screen size whenever it is
 * needed, so hit tests and drawing share one geometry. A click goes through itemAt to choose,
 * which enters a submenu or calls queueInteraction, and close resets the state. An open dialog
 * takes hover and clicks ahead of the menu. Changes that need a redraw set dirty, and draw builds
 * a whole new screen.
 */
#include "ui/pie/pie_menu.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "res/object_definition.h"
#include "res/string_table.h"
#include "res/warn_once.h"
#include "vm/object.h"
#include "vm/records/interaction_entry.h"
#include "vm/vm.h"

namespace qvt {
namespace {

// Red, green, blue and alpha from 0 to 1. For text only the first three count, since drawText
// writes full alpha.
constexpr std::array<float, 4> kDark{0, 0, 0, 0.55f};
constexpr std::array<float, 4> kWaiting{0.07f, 0.12f, 0.3f, 0.85f};
constexpr std::array<float, 4> kRunning{0.1f, 0.45f, 0.2f, 0.85f};
constexpr std::array<float, 4> kCancelled{0.35f, 0.35f, 0.35f, 0.85f};
constexpr std::array<float, 4> kDim{0, 0, 0, 0.35f};
constexpr std::array<float, 4> kButton{0.98f, 0.8f, 0.25f, 0.95f};
constexpr std::array<float, 4> kButtonText{0.05f, 0.08f, 0.25f, 1};
constexpr std::array<float, 4> kWhite{1, 1, 1, 1};
// Half the side of the centre square, which layoutOf keeps on screen and menuClick takes as
// "back". draw writes the same size out as 36 and 72, so they change together.
constexpr float kHeadHalf = 36;

// A colour channel as a byte: out-of-range values are clamped, not wrapped.
uint8_t channelByte(float value) {
    const float scaled = std::round(value * 255.0f);
    // The negated test also sends NaN to 0, since converting NaN to an integer is undefined. As an
    // example, 0.55 scales to 140.25 and gives 140.
    if (!(scaled > 0)) return 0;
    return scaled >= 255 ? 255 : static_cast<uint8_t>(scaled);
}

// std::stof's reading; non-finite values are no number for a pixel size.
std::optional<float> readFloat(const std::string& key, const std::string& text) {
    try {
        const float value = std::stof(text);
        // Thrown into the handler below, so "inf" and "nan" are reported like text that is no
        // number.
        if (!std::isfinite(value)) throw std::invalid_argument("stof");
        return value;
    } catch (const std::out_of_range&) {
        reportOnce("pie menu constant", key, "stof argument out of range");
    } catch (const std::invalid_argument&) {
        reportOnce("pie menu constant", key, "invalid stof argument");
    }
    // The caller keeps its default for this key.
    return std::nullopt;
}

// "%d,%d,%d" as scanf reads it; a number past int is no colour.
std::optional<std::array<float, 4>> readColour(const std::string& text) {
    std::array<float, 4> colour{0, 0, 0, 1};
    const char* p = text.c_str();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // The comma must directly follow the number, while strtol skips blanks before one: "1,
            // 2,3" reads and "1 ,2,3" does not.
            if (*p != ',') return std::nullopt;
            ++p;
        }
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
        // reject a good number.
        errno = 0;
        const long value = std::strtol(p, &end, 10);
        // long can be wider than int, so the int limits are tested as well as ERANGE.
        if (end == p || errno == ERANGE || value < std::numeric_limits<int>::min() ||
            value > std::numeric_limits<int>::max())
            return std::nullopt;
        // Not limited to 0..1 here: 300 becomes about 1.18, and channelByte clamps it when text is
        // drawn.
        colour[static_cast<size_t>(i)] = static_cast<float>(value) / 255.0f;
        p = end;
    }
    // Anything after the third number is ignored.
    return colour;
}

// Joins the parts from the given index on: {"A", "B", "C"} from 1 gives "B/C", and an index past
// the end gives an empty string.
std::string joined(const std::vector<std::string>& parts, size_t from) {
    std::string out;
    for (size_t i = from; i < parts.size(); ++i) {
        if (i > from) out += "/";
        out += parts[i];
    }
    return out;
}

// The right and bottom edges are outside, so a point on an edge shared by two boxes belongs to one
// of them only.
bool inside(const UiRect& r, simd_float2 p) { return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1; }

}  // namespace

// A person is titled by what follows the first " - " in the definition's name, so "X - Ana" gives
// "Ana". Without that separator, and for other objects, the definition's title is used, or its
// name if the title is empty. Null gives "?".
std::string objectTitle(const vm::Object* object) {
    if (!object) return "?";
    const std::string first = object->definition ? object->definition->name : std::string();
    if (object->isPerson()) {
        if (const size_t dash = first.find(" - "); dash != std::string::npos) return first.substr(dash + 3);
    }
    const std::string second = object->definition ? object->definition->title : std::string();
    return second.empty() ? first : second;
}

// Bounds over all parts in model space, with w 0. A model without positions gives two zero
// corners.
std::pair<simd_float4, simd_float4> modelBounds(const ObjectModel& model) {
    bool any = false;
    simd_float4 lo{}, hi{};
    for (const ObjectModel::Part& part : model.parts)
        for (const simd_float3& p : part.mesh.positions) {
            // Seeding both corners from the first point keeps the origin out of the box when the
            // model lies away from it.
            if (!any) {
                lo = hi = {p.x, p.y, p.z, 0};
                any = true;
                continue;
            }
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z), 0};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z), 0};
        }
    return {lo, hi};
}

// The dialog window gets a raw pointer to the font library, so fonts_ has to be made first. It
// gets no resources yet, and dialogs use the built-in box until setDialogResources is called.
PieMenu::PieMenu(vm::VM& vm, const std::filesystem::path& fontFolder)
    : PickTargets(&vm), vm_(vm), fonts_(std::make_unique<FontLibrary>(fontFolder)) {
    controlledTavi_ = vm.objectFromText("");
    dialogWindow_ = std::make_unique<DialogWindow>(vm, nullptr, fonts_.get());
}

PieMenu::~PieMenu() = default;

// Starts from the default settings and overrides only what the table gives in readable form;
// unknown keys are skipped.
PieMenuSettings PieMenu::loadSettings(const std::map<std::string, std::string>& table) {
    PieMenuSettings s;
    for (const auto& [key, value] : table) {
        if (key == "kItemRadius" || key == "kCancelBoundary" || key == "kGesturePickBoundary" ||
            key == "kHeadAreaInflateForItemOverlap") {
            const std::optional<float> number = readFloat(key, value);
            if (!number) continue;
            (key == "kItemRadius"        ? s.itemRadius
             : key == "kCancelBoundary"  ? s.cancelBoundary
             : key == "kGesturePickBoundary" ? s.gesturePickBoundary
                                         : s.headAreaInflateForItemOverlap) = *number;
        } else if (key == "kPieMenuTextColorNormal" || key == "kPieMenuTextColorHighlited") {
            if (const auto colour = readColour(value))
                (key == "kPieMenuTextColorNormal" ? s.textColourNormal : s.textColourHighlighted) = *colour;
        } else if (key == "kPieMenuFont" || key == "kMainButtonSound" || key == "kSubmenuButtonSound") {
            // An empty name would replace a usable default, so it is passed over.
            if (value.empty()) continue;
            (key == "kPieMenuFont" ? s.font : key == "kMainButtonSound" ? s.mainButtonSound : s.submenuButtonSound) =
                value;
        } else if (key == "kEnableItemAnimations") {
            // Only the exact text "true" turns animations on; "True" or "1" turns them off.
            s.enableItemAnimations = value == "true";
        }
    }
    return s;
}

// Tries the configured style first, then "piemenu", and moves on when either the style or its font
// is not found. The returned font can be null, so callers test it before measuring or drawing.
PieMenu::LabelFont PieMenu::labelFont() {
    for (const std::string& name : {settings.font, std::string("piemenu")}) {
        const FontStyle* style = fonts_->style(name);
        if (!style) continue;
        if (const Font* font = fonts_->fontFor(*style)) return {font, style->size};
    }
    // This runs for each label measured, so the flag keeps the message to one per menu.
    if (!fontNoted_) {
        fontNoted_ = true;
        std::fputs("quolvet: pie menu: no font; labels not drawn\n", stderr);
    }
    return {};
}

// Without a usable font the width is estimated at 7 pixels a byte, so "Call" takes 28 and the
// layout still works.
float PieMenu::labelWidth(const std::string& text) {
    const LabelFont f = labelFont();
    if (!f.font) return std::round(7.0f * static_cast<float>(text.size()));
    try {
        return std::round(static_cast<float>(measureText(*f.font, utf8ToUtf32(text), f.size).width));
    } catch (const FontError&) {
        return std::round(7.0f * static_cast<float>(text.size()));
    }
}

float PieMenu::textHeight() {
    const LabelFont f = labelFont();
    if (!f.font) return 14;
    try {
        // Measuring empty text makes the height the same for every label. The 2 added matches the
        // one-pixel border that drawText leaves on each side.
        const TextMetrics m = measureText(*f.font, U"", f.size);
        return std::ceil(static_cast<float>(m.ascent + m.descent)) + 2;
    } catch (const FontError&) {
        return 14;
    }
}

// Renders the text into an image of its own and places that as a quad, with position as the
// image's top left corner.
void PieMenu::drawText(UiScreen& screen, simd_float2 position, const std::string& text,
                       const std::array<float, 4>& colour) {
    const LabelFont f = labelFont();
    if (!f.font || text.empty()) return;
    try {
        const std::u32string codes = utf8ToUtf32(text);
        const TextMetrics m = measureText(*f.font, codes, f.size);
        const int32_t width = m.width + 2, height = m.ascent + m.descent + 2;
        // Also bounds the allocation below: 8192 by 8192 pixels of four bytes are 256 MiB.
        if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return;
        RgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0)};
        // The baseline lies one ascent below the one-pixel border, hence x 1 and y ascent + 1.
        qvt::drawText(image, *f.font, codes, 1, m.ascent + 1, f.size,
                      {channelByte(colour[0]), channelByte(colour[1]), channelByte(colour[2]), 255});
        // Whole-pixel positions keep the image's pixels aligned with the screen's, so the glyphs
        // stay sharp.
        const float x = std::round(position.x), y = std::round(position.y);
        // The image is local, so the screen takes it over and the quad refers to the screen's
        // copy.
        const RgbaImage* owned = screen.own(std::move(image));
        // White, because the colour is already in the pixels.
        screen.addQuad(owned, {x, y, x + static_cast<float>(width), y + static_cast<float>(height)}, kWhite);
        ++screen.textImages;
    } catch (const FontError&) {
        // A face that cannot draw at the size draws nothing.
    }
}

// Gives one path for each entry in the same order, so the indices in PieItem::entries point into
// entries_. An entry without a path counts as one level named by its text. A submenu's ring is
// centred on the item that opened it.
PieLayout PieMenu::layout() {
    std::vector<std::vector<std::string>> paths;
    paths.reserve(entries_.size());
    for (const vm::InteractionName& entry : entries_)
        paths.push_back(entry.path.empty() ? std::vector<std::string>{entry.text} : entry.path);
    return layoutOf(paths, submenu_, submenu_.empty() ? centre_ : submenuCentre_, settings.itemRadius,
                    [this](const std::string& label) { return labelWidth(label); }, screenWidth, screenHeight);
}

// Works in three steps: group the paths into items, set the items around the circle, then move the
// whole ring onto the screen. It depends only on its arguments, so equal input gives equal
// geometry.
PieLayout PieMenu::layoutOf(const std::vector<std::vector<std::string>>& paths, const std::string& submenu,
                            simd_float2 c, float r, const std::function<float(const std::string&)>& width,
                            int32_t screenW, int32_t screenH) {
    PieLayout result;
    for (size_t e = 0; e < paths.size(); ++e) {
        const std::vector<std::string>& path = paths[e];
        std::string label;
        if (!submenu.empty()) {
            // Inside a submenu only the paths below it count, each as its own item labelled with
            // the remaining levels.
            if (path.size() < 2 || path[0] != submenu) continue;
            label = joined(path, 1);
        } else {
            label = path.empty() ? std::string() : path[0];
            if (path.size() >= 2) {
                // Paths sharing a first level become one item: Talk/Joke, Eat and Talk/Gossip give
                // Talk with entries 0 and 2, and Eat with entry 1. The size test keeps a plain
                // "Talk" apart from a group of that name; checking the front entry is enough
                // because only paths of two or more levels are merged.
                const auto group = std::find_if(result.items.begin(), result.items.end(), [&](const PieItem& item) {
                    return item.label == label && paths[item.entries.front()].size() >= 2;
                });
                if (group != result.items.end()) {
                    group->entries.push_back(e);
                    continue;
                }
            }
        }
        PieItem item;
        item.label = label;
        item.entries.push_back(e);
        result.items.push_back(std::move(item));
    }

    result.centre = c;
    const size_t n = result.items.size();
    for (size_t i = 0; i < n; ++i) {
        PieItem& item = result.items[i];
        const float tw = width(item.label);
        // Item 0 is at the top and the rest follow clockwise, y growing downwards. Of four items,
        // number 1 has the angle pi/2 and lands at (c.x + r, c.y). With no items the loop does not
        // run, so n is not zero here.
        const double a = static_cast<double>(i) * 2 * std::numbers::pi / static_cast<double>(n);
        const float ax = static_cast<float>(std::round(std::sin(a) * r + c.x));
        const float ay = static_cast<float>(std::round(c.y - std::cos(a) * r));
        const double d = a * 180 / std::numbers::pi;
        float left, base;
        // Labels grow away from the ring: on the right side they start 14 left of the anchor, on
        // the left side they end 14 right of it, and at the top and bottom they are centred. The
        // base varies by sector to spread neighbouring labels vertically.
        if (d < 0.001) {
            left = ax - (tw + 28) / 2, base = ay - 48;
        } else if (d < 45) {
            left = ax - 14, base = ay - 26;
        } else if (d <= 135) {
            left = ax - 14, base = ay - 21;
        } else if (d <= 165) {
            left = ax - 14, base = ay - 16;
        } else if (d < 195) {
            left = ax - (tw + 28) / 2, base = ay - 21;
        } else if (d < 225) {
            left = ax - tw - 14, base = ay - 16;
        } else if (d <= 315) {
            left = ax - tw - 14, base = ay - 21;
        } else {
            left = ax - tw - 14, base = ay - 26;
        }
        item.left = std::round(left);
        // The 28 is 14 of padding on each side of the text.
        item.right = item.left + tw + 28;
        // At 90 degrees the base is ay - 21, so the box runs from ay - 12 to ay + 12, centred on
        // the anchor.
        item.top = std::round(base + 9);
        item.bottom = item.top + 24;
        item.anchorX = ax;
        item.anchorY = ay;
    }

    // A size of zero means the screen is not known, and the ring stays where it is.
    if (screenW > 0 && screenH > 0) {
        float x0 = c.x - kHeadHalf, y0 = c.y - kHeadHalf, x1 = c.x + kHeadHalf, y1 = c.y + kHeadHalf;
        for (const PieItem& item : result.items) {
            x0 = std::min(x0, item.left), y0 = std::min(y0, item.top);
            x1 = std::max(x1, item.right), y1 = std::max(y1, item.bottom);
        }
        // The far edge is corrected first and the near edge last, so the near edge wins when the
        // ring is too large. For lo 50, hi 900 and size 800, delta is first -100, which would put
        // lo at -50; it becomes -50, so lo ends at 0.
        const auto shift = [](float lo, float hi, float size) {
            float delta = hi > size ? size - hi : 0;
            if (lo + delta < 0) delta = -lo;
            return delta;
        };
        const float dx = shift(x0, x1, static_cast<float>(screenW));
        const float dy = shift(y0, y1, static_cast<float>(screenH));
        for (PieItem& item : result.items) {
            item.left += dx, item.right += dx, item.anchorX += dx;
            item.top += dy, item.bottom += dy, item.anchorY += dy;
        }
        // The centre moves with the items, so callers must draw and test against this one, not the
        // one they passed.
        result.centre = {c.x + dx, c.y + dy};
    }
    return result;
}

// Where boxes overlap, the item with the lowest index wins; -1 means no item.
int PieMenu::itemAt(const PieLayout& layout, simd_float2 point) {
    for (size_t i = 0; i < layout.items.size(); ++i) {
        const PieItem& item = layout.items[i];
        if (inside({item.left, item.top, item.right, item.bottom}, point)) return static_cast<int>(i);
    }
    return -1;
}

namespace {
// Gives dialogs a usable size while the screen size is still unset.
int32_t orDefault(int32_t value, int32_t fallback) { return value > 0 ? value : fallback; }
}  // namespace

void PieMenu::hover(simd_float2 point) {
    if (vm::Dialog* dialog = findOpenDialog()) {
        dialogWindow_->hover(*dialog, point.x, point.y, orDefault(screenWidth, 1280), orDefault(screenHeight, 720));
        dirty = true;
        return;
    }
    if (!open_) return;
    const int h = itemAt(layout(), point);
    // Redraws only when the highlight moves, not on each mouse movement.
    if (h != highlighted_) {
        highlighted_ = h;
        dirty = true;
    }
}

// Returns whether the click was used up. An open dialog uses up every click, even one beside its
// buttons, so nothing behind it reacts.
bool PieMenu::click(simd_float2 point, bool keepOpen) {
    if (vm::Dialog* dialog = findOpenDialog()) {
        const int32_t width = orDefault(screenWidth, 1280), height = orDefault(screenHeight, 720);
        if (uiResources_) {
            dialogWindow_->handleClick(*dialog, point.x, point.y, width, height);
        } else {
            // The built-in box's own buttons take the click.
            const BuiltInDialog built = builtInDialog(*dialog, width, height);
            // The button's index is the answer. The boxes come from the same function that
            // drawBuiltInDialog uses, so they match the picture when both get the same size.
            for (size_t i = 0; i < built.buttons.size(); ++i)
                if (inside(built.buttons[i], point)) dialogWindow_->answer(*dialog, static_cast<int32_t>(i));
        }
        dirty = true;
        return true;
    }
    if (!open_) return false;
    // A click through here counts as a plain pick. The drag rules apply only when menuClick is
    // called directly while gesture_ is still set by openForClick.
    gesture_ = false;
    return menuClick(point, keepOpen);
}

bool PieMenu::menuClick(simd_float2 point, bool keepOpen) {
    if (!open_) return false;
    const PieLayout current = layout();
    const int h = itemAt(current, point);
    // Ends the press that opened the menu. With boundaries of 20 and 60, a release 10 away leaves
    // the menu open for ordinary clicks, one 40 away closes it, and one 80 away picks the item
    // under it or closes if there is none.
    if (gesture_) {
        gesture_ = false;
        // Measured from the clicked point, not from the shifted centre, because that is where the
        // drag began.
        const float d = std::hypot(point.x - centre_.x, point.y - centre_.y);
        if (d <= settings.cancelBoundary) return true;
        if (d >= settings.gesturePickBoundary && h >= 0) {
            choose(current, h, keepOpen);
        } else {
            close();
        }
        return true;
    }
    if (h >= 0) {
        choose(current, h, keepOpen);
    } else if (!submenu_.empty() && std::fabs(point.x - current.centre.x) <= kHeadHalf &&
               std::fabs(point.y - current.centre.y) <= kHeadHalf) {
        // A click on the centre square goes back to the top level; at the top level the same click
        // closes the menu.
        submenu_.clear();
        highlighted_ = -1;
        dirty = true;
    } else {
        close();
    }
    return true;
}

// The item must be a valid index into a layout made from the present state, since its entries
// index entries_.
void PieMenu::choose(const PieLayout& current, int item, bool keepOpen) {
    const PieItem& chosen = current.items[static_cast<size_t>(item)];
    const size_t entry = chosen.entries.front();
    // Only the top level opens submenus. Deeper levels are already joined into the label, as in
    // "B/C", so a pick inside a submenu is queued directly.
    if (submenu_.empty() && entries_[entry].path.size() >= 2) {
        submenu_ = chosen.label;
        // The anchor is the shifted one, so the submenu opens around the item as it is shown.
        submenuCentre_ = {chosen.anchorX, chosen.anchorY};
        highlighted_ = -1;
        if (soundHook) soundHook(settings.submenuButtonSound);
        dirty = true;
        return;
    }
    if (soundHook) soundHook(settings.mainButtonSound);
    // Must come before close, which empties entries_.
    queueInteraction(entry);
    if (!keepOpen) close();
    dirty = true;
}

void PieMenu::close() {
    // Testing open_ makes repeated calls harmless: the objects are released once for each opening.
    // The hook runs before the second id is cleared, as it needs that id.
    if (open_ && releaseHook) {
        releaseHook(objectId_);
        if (secondObjectId_ != 0) releaseHook(secondObjectId_);
    }
    secondObjectId_ = 0;
    entries_.clear();
    submenu_.clear();
    gesture_ = false;
    highlighted_ = -1;
    chosen_ = -1;
    open_ = false;
    dirty = true;
}

// Picks by index into entries_ instead of by position. The menu stays open with chosen_ set, so
// draw shows the item lit.
bool PieMenu::chooseEntry(size_t index) {
    if (!open_ || index >= entries_.size()) return false;
    // Back to the top level first, so that layout() below holds the group's item and its anchor.
    submenu_.clear();
    if (entries_[index].path.size() >= 2) {
        const std::string group = entries_[index].path[0];
        for (const PieItem& item : layout().items)
            if (item.label == group) {
                submenuCentre_ = {item.anchorX, item.anchorY};
                break;
            }
        submenu_ = group;
    }
    chosen_ = static_cast<int>(index);
    gesture_ = false;
    queueInteraction(index);
    dirty = true;
    return true;
}

// Prefers the controlled person, then the VM's active one, and gives 0 if neither id is a person.
// The result is stored back, so an id that has stopped being a person is replaced on the next
// call.
int16_t PieMenu::selectedTavi() {
    const auto isPerson = [&](int id) {
        const vm::Object* object = vm_.objectById(id);
        return object && object->isPerson();
    };
    int16_t id = 0;
    if (isPerson(controlledTavi_)) {
        id = controlledTavi_;
    } else if (isPerson(vm_.globals[vm::global::ActiveTavi])) {
        id = vm_.globals[vm::global::ActiveTavi];
    }
    if (id != controlledTavi_) {
        controlledTavi_ = id;
        dirty = true;
    }
    return id;
}

// The id is not checked here; selectedTavi does that whenever the person is needed.
void PieMenu::setControlledTavi(int16_t id) {
    if (id == controlledTavi_) return;
    controlledTavi_ = id;
    dirty = true;
}

// Returns whether a menu opened. A false result leaves the menu closed, including one that was
// open before, because close runs first. An id of 0 stands for no object.
bool PieMenu::openForClick(int16_t objectId, simd_float2 point, int16_t secondObjectId) {
    close();
    const int16_t tavi = selectedTavi();
    if (tavi == 0) return false;
    // A hook that returns true has handled the click itself, so no menu is built.
    if (clickHook && clickHook(tavi)) return false;
    for (const int16_t id : {objectId, secondObjectId}) {
        if (id == 0) continue;
        for (vm::InteractionName& entry : vm_.menuInteractions(tavi, id, vm::MenuOptions{})) {
            // Filtering happens before the entries are stored, so each index in entries_ refers to
            // something that can be shown and picked.
            if (entry.hidden || entry.checkMark || entry.notForPerson) continue;
            if (entry.checkCode != 0 && entry.checkCode != 1) continue;
            entries_.push_back(std::move(entry));
        }
    }
    if (entries_.empty()) return false;
    objectId_ = objectId;
    secondObjectId_ = secondObjectId;
    // The title comes from the first entry's target, which is the second object when the first one
    // offers nothing.
    title_ = objectTitle(vm_.objectById(entries_.front().targetId));
    centre_ = point;
    open_ = true;
    // The opening press may be dragged straight to an item; menuClick judges its release.
    gesture_ = true;
    dirty = true;
    return true;
}

// Asks the VM to turn the menu entry into a queue entry and pushes it for the selected person. It
// does nothing if the index is out of range, the person is gone or the VM returns no entry.
void PieMenu::queueInteraction(size_t index) {
    if (index >= entries_.size()) return;
    const int16_t tavi = selectedTavi();
    vm::Object* person = vm_.objectById(tavi);
    if (!person) return;
    try {
        std::optional<vm::InteractionEntry> entry = vm_.describeMenuInteraction(entries_[index]);
        if (!entry) return;
        entry->callerId = tavi;
        // Name and action are copied for the message because the entry is moved away by the push.
        const std::string name = entry->name;
        const unsigned action = entry->ttaIndex;
        vm_.pushInteraction(tavi, std::move(*entry));
        std::printf("quolvet: queued \"%s\" (%s, TTA %u) for %s\n", name.c_str(), title_.c_str(), action,
                    objectTitle(person).c_str());
    } catch (const std::exception& error) {
        // A failure while describing or pushing is printed and goes no further, so the menu keeps
        // running.
        std::fprintf(stderr, "quolvet: %s\n", error.what());
    }
    std::fflush(stdout);
}

void PieMenu::labelBox(UiScreen& screen, const UiRect& box, const std::array<float, 4>& background,
                       const std::string& text, const std::array<float, 4>& colour) {
    screen.addRect(box, background);
    // Centres the text by height; the 8 to its left is the padding that callers allow for in the
    // box width.
    const float h = textHeight();
    drawText(screen, {box.x0 + 8, box.y0 + std::round((box.y1 - box.y0 - h) / 2)}, text, colour);
}

void PieMenu::drawQueue(UiScreen& screen) {
    vm::Object* tavi = vm_.objectById(selectedTavi());
    if (!tavi || !tavi->isPerson()) return;
    const std::string title = "Fila de " + objectTitle(tavi);
    // The right edge is the label's width plus 28: 12 for the left margin and 8 on each side of
    // the text.
    labelBox(screen, {12, 12, labelWidth(title) + 28, 36}, kDark, title, kWhite);
    const vm::PersonRecord& record = *tavi->person;
    if (record.queue.empty()) {
        labelBox(screen, {12, 40, labelWidth("(vazia)") + 28, 64}, kWaiting, "(vazia)", kWhite);
        return;
    }
    const float h = textHeight();
    for (size_t i = 0; i < record.queue.size(); ++i) {
        const vm::InteractionEntry& entry = record.queue[i];
        // A target that is gone shows as "?", and an unnamed interaction by its number, such as
        // "#12".
        const std::string label = objectTitle(vm_.objectById(entry.targetId)) + ": " +
                                  (entry.name.empty() ? "#" + std::to_string(entry.ttaIndex) : entry.name);
        // Rows are 24 high with a gap of 4: the first starts at 40 and the second at 68.
        const float y = 40 + 28 * static_cast<float>(i);
        // Cancelled is tested first, so a running entry that was cancelled shows as cancelled.
        const auto& colour = entry.cancelled ? kCancelled
                             : static_cast<int>(i) == record.activeIndex ? kRunning
                                                                         : kWaiting;
        screen.addRect({12, y, labelWidth(label) + 28, y + 24}, colour);
        drawText(screen, {20, y + std::round((24 - h) / 2)}, label, kWhite);
    }
}

// Paints from back to front: the queue, the menu, then the dialog over both.
UiScreen PieMenu::draw(int32_t width, int32_t height) {
    UiScreen screen;
    screen.width = width;
    screen.height = height;
    if (showQueue) drawQueue(screen);
    if (open_) {
        const PieLayout current = layout();
        const simd_float2 c = current.centre;
        if (portrait_) {
            const float x = std::round(c.x - 36), y = std::round(c.y - 36);
            // The quad takes a pointer to this menu's own image, unlike text images, which the
            // screen owns. The 144-pixel portrait is shown at half size.
            screen.addQuad(&*portrait_, {x, y, x + 72, y + 72}, kWhite);
        } else {
            screen.addRect({c.x - 18, c.y - 18, c.x + 18, c.y + 18}, kDark);
        }
        const float h = textHeight();
        for (size_t i = 0; i < current.items.size(); ++i) {
            const PieItem& item = current.items[i];
            screen.addRect({item.left, item.top, item.right, item.bottom}, kDark);
            // A chosen_ of -1 converts to the largest size_t, which matches no entry.
            const bool lit = static_cast<int>(i) == highlighted_ ||
                             std::find(item.entries.begin(), item.entries.end(), static_cast<size_t>(chosen_)) !=
                                 item.entries.end();
            drawText(screen, {item.left + 14, item.top + std::round((item.bottom - item.top - h) / 2)}, item.label,
                     lit ? settings.textColourHighlighted : settings.textColourNormal);
        }
    }
    vm::Dialog* dialog = findOpenDialog();
    // A dialog that the window would show with no font to read it by is answered at once.
    while (dialog && uiResources_ && dialogWindow_->closeIfUnshown(*dialog, vm_.dialogs.automaticAnswer)) {
        // Another dialog may be waiting behind the one just closed.
        dialog = findOpenDialog();
    }
    if (dialog) {
        // Covers the whole screen before the dialog is drawn, so the queue and the menu are dimmed
        // but the dialog is not.
        screen.addRect({0, 0, static_cast<float>(width), static_cast<float>(height)}, kDim);
        if (uiResources_) {
            dialogWindow_->draw(screen, *dialog, width, height);
        } else {
            drawBuiltInDialog(screen, *dialog, width, height);
        }
    }
    return screen;
}

// Computes the box, the wrapped lines and the button places without drawing, for click and
// drawBuiltInDialog alike.
PieMenu::BuiltInDialog PieMenu::builtInDialog(const vm::Dialog& dialog, int32_t width, int32_t height) {
    BuiltInDialog out;
    const float bw = std::min(static_cast<float>(width) - 40, 480.0f);
    std::string paragraph;
    // Fills each line with as many words as fit in the box less 16 on each side. A word wider than
    // that gets a line to itself instead of being split.
    const auto wrap = [&](const std::string& text) {
        std::string line;
        size_t start = 0;
        // The "<=" lets an empty paragraph run once and add an empty line, which keeps blank lines
        // inside the message.
        while (start <= text.size()) {
            size_t end = text.find(' ', start);
            if (end == std::string::npos) end = text.size();
            const std::string word = text.substr(start, end - start);
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && labelWidth(candidate) > bw - 32) {
                out.lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            start = end + 1;
        }
        out.lines.push_back(line);
    };
    for (const char ch : dialog.message) {
        if (ch == '\r') continue;
        if (ch == '\n') {
            wrap(paragraph);
            paragraph.clear();
        } else {
            paragraph += ch;
        }
    }
    // The last paragraph has no newline after it, so it is wrapped here.
    wrap(paragraph);
    while (!out.lines.empty() && out.lines.back().empty()) out.lines.pop_back();

    const float t = dialog.title.empty() ? 4 : 24;
    // Must agree with drawBuiltInDialog: text starts t + 12 down, which is 36 with a title and 16
    // without, each line takes 20, and the rest holds the buttons and their margins. Three lines
    // under a title give 60 + 36 + 16 + 24 + 16 = 152.
    const float bh = 20 * static_cast<float>(out.lines.size()) + (t + 12) + 16 + 24 + 16;
    const float left = std::round((static_cast<float>(width) - bw) / 2);
    const float top = std::round((static_cast<float>(height) - bh) / 2);
    out.box = {left, top, left + bw, top + bh};
    float row = 0;
    for (const std::string& button : dialog.buttons) {
        out.widths.push_back(std::max(labelWidth(button) + 16, 100.0f));
        row += out.widths.back();
    }
    // The test matters because size() - 1 on an empty list would wrap to a huge unsigned number.
    if (!out.widths.empty()) row += 12 * static_cast<float>(out.widths.size() - 1);
    // Centres the row: two buttons of 100 with the gap of 12 make 212, so in a box 480 wide the
    // first starts 134 from the left.
    float x = std::round(left + (bw - row) / 2);
    for (const float w : out.widths) {
        out.buttons.push_back({x, out.box.y1 - 40, x + w, out.box.y1 - 16});
        x += w + 12;
    }
    return out;
}

// Draws what builtInDialog laid out; built.widths, built.buttons and dialog.buttons share one
// index.
void PieMenu::drawBuiltInDialog(UiScreen& screen, const vm::Dialog& dialog, int32_t width, int32_t height) {
    const BuiltInDialog built = builtInDialog(dialog, width, height);
    const UiRect& box = built.box;
    screen.addRect(box, kWaiting);
    if (!dialog.title.empty()) labelBox(screen, {box.x0, box.y0, box.x1, box.y0 + 24}, kDark, dialog.title, kWhite);
    float y = box.y0 + (dialog.title.empty() ? 16 : 36);
    for (const std::string& line : built.lines) {
        drawText(screen, {box.x0 + 16, y}, line, kWhite);
        y += 20;
    }
    for (size_t i = 0; i < built.buttons.size(); ++i) {
        const UiRect& button = built.buttons[i];
        screen.addRect(button, kButton);
        drawText(screen, {button.x0 + std::round((built.widths[i] - labelWidth(dialog.buttons[i])) / 2), button.y0 + 2},
                 dialog.buttons[i], kButtonText);
    }
}

// Cuts a square from the image, scales it into a disc 144 pixels wide and adds a ring in the
// normal text colour. That colour is baked in, so a later change of settings shows only after
// another call. An empty image leaves the present portrait in place.
void PieMenu::roundPortrait(const RgbaImage& image) {
    if (image.empty()) return;
    const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    // The square's side is 0.7 of the shorter side, centred 48% across and 42% down. An image of
    // 100 by 200 gives a side of 70 starting at (13, 49).
    const float s = 0.7f * std::min(w, h);
    const float x0 = 0.48f * w - s / 2, y0 = 0.42f * h - s / 2;
    RgbaImage round{144, 144, std::vector<uint8_t>(144 * 144 * 4, 0)};
    const std::array<uint8_t, 3> ring{channelByte(settings.textColourNormal[0]), channelByte(settings.textColourNormal[1]),
                                      channelByte(settings.textColourNormal[2])};
    for (int r = 0; r < 144; ++r)
        for (int c = 0; c < 144; ++c) {
            // The added 0.5 measures from pixel centres, which keeps the disc symmetric about 72.
            const float dx = static_cast<float>(c) + 0.5f - 72, dy = static_cast<float>(r) + 0.5f - 72;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Pixels outside the circle stay fully transparent from the zero fill.
            if (d > 72) continue;
            uint8_t* out = &round.pixels[static_cast<size_t>((r * 144 + c) * 4)];
            // The outer 3 pixels form the ring.
            if (d > 69) {
                out[0] = ring[0], out[1] = ring[1], out[2] = ring[2];
            } else {
                // Takes the nearest source pixel; the clamp keeps rounding from reading outside
                // the image.
                const int sx = std::clamp(static_cast<int>((static_cast<float>(c) + 0.5f) * s / 144 + x0), 0, image.width - 1);
                const int sy = std::clamp(static_cast<int>((static_cast<float>(r) + 0.5f) * s / 144 + y0), 0, image.height - 1);
                const uint8_t* in = &image.pixels[static_cast<size_t>((sy * image.width + sx) * 4)];
                out[0] = in[0], out[1] = in[1], out[2] = in[2];
            }
            // Fades the outermost pixel for a smooth edge: a distance of 71.5 gives 0.5 and so
            // 128, and anything up to 71 is opaque.
            out[3] = static_cast<uint8_t>(std::round(std::clamp(72 - d, 0.0f, 1.0f) * 255));
        }
    portrait_ = std::move(round);
    dirty = true;
}

// A negative result marks a dialog still waiting for its answer; the first one in the container's
// order is taken. The pointer leads into the VM's container and holds only as long as that entry
// does, so callers fetch it afresh.
vm::Dialog* PieMenu::findOpenDialog() {
    for (auto& [owner, dialog] : vm_.dialogs.open)
        if (dialog.result < 0) return &dialog;
    return nullptr;
}

bool PieMenu::dialogHasEntries() {
    const vm::Dialog* dialog = findOpenDialog();
    return dialog && dialog->hasEntriesOrType3();
}

// Keys go only to an open dialog; the menu's items do not react to them.
void PieMenu::dialogKey(uint16_t key, std::string_view text) {
    if (vm::Dialog* dialog = findOpenDialog()) dialogWindow_->handleKey(*dialog, key, text);
    dirty = true;
}

void PieMenu::setDialogResources(ResourceIndex& index, const std::filesystem::path& dataFolder) {
    // Once this is set, click and draw use the dialog window in place of the built-in box.
    uiResources_ = std::make_unique<UiResources>(index, dataFolder, localeName());
    // The hooks live on the window being replaced, so they are saved here and handed to the new
    // one; otherwise portraits and the clock would be lost.
    DialogWindow::PortraitHook portrait = dialogWindow_ ? dialogWindow_->portraitHook : DialogWindow::PortraitHook{};
    std::function<double()> clock = dialogWindow_ ? dialogWindow_->clock : std::function<double()>{};
    dialogWindow_ = std::make_unique<DialogWindow>(vm_, uiResources_.get(), fonts_.get());
    dialogWindow_->portraitHook = std::move(portrait);
    dialogWindow_->clock = std::move(clock);
    dirty = true;
}

}  // namespace qvt
