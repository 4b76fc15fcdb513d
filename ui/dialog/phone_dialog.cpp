// The phone books: the services to call (kind 1), the Tavis one can call as a list or a
// grid of portraits (kind 2), and the party's two lists of guests (kind 3).
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <optional>

#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "res/string_table.h"
#include "ui/dialog/dialog_elements.h"
#include "ui/dialog/dialog_window.h"
#include "vm/records/dialog_state.h"

namespace qvt {
namespace {

// Fills script windows with the entries of a phone dialog and records where a click means what.
// phoneEntries decides which entries appear and in what order, and phoneDialog uses that order for
// drawing as well as for the values stored in its hits, so a row number is meaningful only against
// the same ordering. The sort choices and page offset live in the options kept for the dialog, and
// the focused row of a party dialog in selectedIndex under the dialog's serial; both outlast a
// single layout. Rows and grid cells are built anew on each call, with ids computed from list and
// position.
constexpr uint32_t kServicesScript = 0x8C159243, kNeighborsScript = 0x8C159244, kPartyScript = 0x8C159242;
constexpr uint32_t kGridCellScript = 0x8C159245;
constexpr uint32_t kCallTextGroup = 0x7FA7DC7C, kCallTextTable = 171, kCallTextIndex = 15;
constexpr const char* kCallText = "Ligar para %s";
// 28 cells are four rows of seven, which make one page.
constexpr int32_t kGridColumns = 7, kGridCells = 28;
constexpr float kGridCell = 52;
constexpr double kDefaultRowHeight = 20;
constexpr uint32_t kRowTexts = 0x00F00000, kRowIcons = 0x00E00000;
constexpr uint32_t kAnswer0 = 0xAAAA, kAnswer1 = 0xBBBB;

using Colour = std::array<double, 4>;

// Defaults for values the script's constants table may override. Colours are fractions from 0 to
// 1, and the fourth component is not written out by colourAttribute.
struct PhoneConstants {
    double rowHeight = kDefaultRowHeight;
    Colour normal{0.02, 0.02, 0.44, 1};
    Colour selected{0, 1, 0, 1};
    Colour selectedRow{0.43, 0.65, 0.71, 1};
    uint32_t font = 0x8DE3D64F;
    uint32_t friendIcon = 0xA9590161;
    uint32_t enemyIcon = 0xA9590157;
    uint32_t crushIcon = 0xA9590166;
    uint32_t loveIcon = 0xA9590171;
};

// Returns the fallback as a whole when the key is missing or one of the three numbers cannot be
// read, so a half-read colour is never mixed with defaults. Text after the third number is
// ignored.
Colour colourConstant(const std::map<std::string, std::string>& constants, const char* key, const Colour& fallback) {
    const auto it = constants.find(key);
    if (it == constants.end()) return fallback;
    // "%d,%d,%d": blanks may stand before each number, a sign and digits make it.
    std::array<double, 3> values{};
    const std::string& text = it->second;
    size_t at = 0;
    for (size_t i = 0; i < 3; ++i) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        bool negative = false;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
        const size_t digits = at;
        long long value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') value = std::min<long long>(value * 10 + (text[at++] - '0'), INT32_MAX);
        if (at == digits) return fallback;
        values[i] = static_cast<double>(negative ? -value : value) / 255.0;
        // The comma must follow the digits directly: "5, 6,113" is read, while "5 ,6,113" gives
        // the fallback.
        if (i < 2 && (at >= text.size() || text[at++] != ',')) return fallback;
    }
    return {values[0], values[1], values[2], 1};
}

// Writes the first three components as "(r,g,b)". The default normal colour 0.02, 0.02, 0.44 is
// 5.1, 5.1, 112.2 and becomes (5,5,112).
std::string colourAttribute(const Colour& c) {
    // Truncated toward zero; a hair up so that a colour read as n/255 writes n again.
    const auto channel = [](double v) {
        // The clamp keeps huge values inside long long for the cast, and also short enough for the
        // text buffer below.
        return static_cast<long long>(std::trunc(std::clamp(v * 255.0 + (v >= 0 ? 1e-6 : -1e-6), -1e15, 1e15)));
    };
    char text[96];
    std::snprintf(text, sizeof text, "(%lld,%lld,%lld)", channel(c[0]), channel(c[1]), channel(c[2]));
    return text;
}

// Byte by byte: ASCII without case, bytes from 0x80 as signed values (before the letters).
int compareWithoutCase(const std::string& a, const std::string& b) {
    for (size_t i = 0;; ++i) {
        // A string that has ended counts as 0, so "ab" comes before "abc", but a continuation
        // starting with a byte from 0x80 is negative and comes before the shorter string.
        const int x = i < a.size() ? static_cast<signed char>(a[i]) : 0;
        const int y = i < b.size() ? static_cast<signed char>(b[i]) : 0;
        if (x == 0 && y == 0) return 0;
        // tolower is defined only for values of unsigned char and EOF, so negative bytes must
        // bypass it.
        const int fx = x >= 0 ? std::tolower(x) : x, fy = y >= 0 ? std::tolower(y) : y;
        if (fx != fy) return fx < fy ? -1 : 1;
    }
}

// Returns a reference into the entry, which must therefore outlive the result.
const std::string& displayName(const vm::DialogEntry& e) { return e.text2.empty() ? e.name : e.text2; }

bool byName(const vm::DialogEntry* a, const vm::DialogEntry* b) { return compareWithoutCase(a->name, b->name) < 0; }

// Orders by text3, then by the displayed name within equal text3.
bool byFamily(const vm::DialogEntry* a, const vm::DialogEntry* b) {
    const int family = compareWithoutCase(a->text3, b->text3);
    if (family != 0) return family < 0;
    return compareWithoutCase(displayName(*a), displayName(*b)) < 0;
}

// Entries with either of the two lowest flags come first, whatever their score; then the higher
// score wins, and equal scores fall back to byFamily.
bool byRelationship(const vm::DialogEntry* a, const vm::DialogEntry* b) {
    const bool ra = (a->relationshipFlags & 3) != 0, rb = (b->relationshipFlags & 3) != 0;
    if (ra != rb) return ra;
    if (a->relationshipScore != b->relationshipScore) return a->relationshipScore > b->relationshipScore;
    return byFamily(a, b);
}

// Any order other than 1 or 2 leaves the rows as they were gathered. Stable sorting keeps that
// sequence among equals too.
void sortBy(std::vector<const vm::DialogEntry*>& rows, int32_t order) {
    if (order == 1) std::stable_sort(rows.begin(), rows.end(), byFamily);
    if (order == 2) std::stable_sort(rows.begin(), rows.end(), byRelationship);
}

void setVisible(UiElement* element, bool visible) {
    if (element) element->setAttribute("winflag_visible", visible ? "yes" : "no");
}

// One list box to fill: box is the id of its script window, number goes into the row ids and hit
// values, and highlighted is the id of the entry to mark, if there is one.
struct ListRecord {
    uint32_t box = 0;
    int32_t number = 0;
    std::vector<const vm::DialogEntry*> entries;
    std::optional<uint16_t> highlighted;
};

}  // namespace

// Collects pointers into dialog.entries, valid only while that vector is unchanged. For kind 3,
// list 1 holds the selected entries and any other number the remaining ones; for other kinds list
// is ignored and all entries are returned.
std::vector<const vm::DialogEntry*> DialogWindow::phoneEntries(const vm::Dialog& dialog, int32_t list) {
    std::vector<const vm::DialogEntry*> rows;
    const auto chosen = [&](uint16_t id) {
        // The selection stores ids as signed 16 bits, the entries as unsigned: id 40000 is found
        // as -25536. Comparing without the cast would miss ids above 32767.
        return std::find(dialog.selection.begin(), dialog.selection.end(), static_cast<int16_t>(id)) != dialog.selection.end();
    };
    if (dialog.kind == 3) {
        const DialogOptions& o = optionsOf(dialog);
        if (list == 1) {
            // Walking the selection on the outside keeps the order of selection when no sort is
            // set; ids without an entry add no row.
            for (int16_t id : dialog.selection)
                for (const vm::DialogEntry& e : dialog.entries)
                    if (e.id == static_cast<uint16_t>(id)) rows.push_back(&e);
            sortBy(rows, o.c);
        } else {
            for (const vm::DialogEntry& e : dialog.entries)
                if (!chosen(e.id)) rows.push_back(&e);
            sortBy(rows, o.b);
        }
        return rows;
    }
    for (const vm::DialogEntry& e : dialog.entries) rows.push_back(&e);
    if (dialog.kind == 2) {
        const int32_t mode = optionsOf(dialog).a;
        // Modes 2 and 5 are the list and the grid sorted by name; other modes sort by
        // relationship.
        std::stable_sort(rows.begin(), rows.end(), mode == 2 || mode == 5 ? byName : byRelationship);
    }
    return rows;
}

// Copies the script's window, sets texts, states and images by window id, then adds rows or cells
// and finally the hits of the fixed buttons. Without a usable script it falls back to
// objectDialog. The layout is not a pure function of the dialog: it may correct the page offset
// and create the focus entry.
DialogWindow::Layout DialogWindow::phoneDialog(const vm::Dialog& dialog, int32_t width, int32_t height) {
    const uint32_t instance = dialog.kind == 1 ? kServicesScript : dialog.kind == 2 ? kNeighborsScript : kPartyScript;
    const UiScriptTree* script = dialogScript(instance);
    if (!script || script->elements.empty()) return objectDialog(dialog, width, height);

    const UiElement& top = script->elements.front();
    Layout out = centredLayout(top, width, height);
    UiElement& root = out.root;
    for (UiElement& child : root.children) {
        // Picture windows without an image become plain rectangles; only direct children of the
        // window are converted.
        if (child.attributeOr("clsid", "") != "VXWinBMP" || child.attribute("image")) continue;
        child.setAttribute("clsid", "VXWinFlatRect");
        child.setAttribute("iid", "IVXWinFlatRect");
    }

    const uint16_t selectedId = dialog.selection.empty() ? 0 : static_cast<uint16_t>(dialog.selection.front());
    const vm::DialogEntry* selected = nullptr;
    for (const vm::DialogEntry& e : dialog.entries)
        if (e.id == selectedId) selected = &e;

    const auto callText = [&](const std::string& given, const std::string& name) {
        std::string format = given;
        // The dialog's own format comes first, then the string table, then the built-in text, so a
        // missing resource still gives a caption.
        if (format.empty() && resources_) {
            format = resources_->string({kCallTextTable, kCallTextGroup, kCallTextIndex}, uiLanguageCode()).value_or("");
        }
        if (format.empty()) format = kCallText;
        return replaceFirstPercentS(format, name);
    };
    switch (dialog.kind) {
        case 1:
            if (!dialog.title.empty()) out.texts[0x1000] = dialog.title;
            // For kind 1 the message is the format of the call line, whereas kind 2 takes it from
            // the title and shows the message as heading. Without a selected entry the line is
            // emptied.
            out.texts[0x2000] = selected ? callText(dialog.message, selected->name) : "";
            break;
        case 2:
            if (!dialog.message.empty()) out.texts[0xA000] = dialog.message;
            out.texts[0x6000] = selected ? callText(dialog.title, selected->name) : "";
            out.texts[0x7000] = selected ? selected->text : "";
            break;
        default:
            if (!dialog.title.empty()) out.texts[0xA000] = dialog.title;
            if (!dialog.message.empty()) out.texts[0xB000] = dialog.message;
            if (!dialog.text2.empty()) out.texts[0xD000] = dialog.text2;
            if (UiElement* further = findWindow(root, 0xC000, 0, 0)) {
                if (!dialog.text1.empty()) {
                    out.texts[0xC000] = dialog.text1;
                } else {
                    // With no text for it the window is hidden, so that the text from the script
                    // does not show.
                    setVisible(further, false);
                }
            }
            break;
    }

    const std::map<std::string, std::string> table = script->constantsTable("Constants Table");
    PhoneConstants k;
    const auto number = [&](const char* key, uint64_t fallback) { return scriptNumber(table, key, fallback, instance); };
    k.rowHeight = static_cast<double>(number("kListBoxRowHeight", 20));
    // A height of 0 would let any number of rows pass the fit test below, so anything under 1 goes
    // back to 20.
    if (k.rowHeight < 1) k.rowHeight = kDefaultRowHeight;
    k.normal = colourConstant(table, "kListBoxTextColorNormal", k.normal);
    k.selected = colourConstant(table, "kListBoxTextColorSelected", k.selected);
    k.selectedRow = colourConstant(table, "kListBoxSelectedRowColor", k.selectedRow);
    k.font = static_cast<uint32_t>(number("kListBoxFont", k.font));
    k.friendIcon = static_cast<uint32_t>(number("kListBoxIconFriend", k.friendIcon));
    k.enemyIcon = static_cast<uint32_t>(number("kListBoxIconEnemy", k.enemyIcon));
    k.crushIcon = static_cast<uint32_t>(number("kListBoxIconCrush", k.crushIcon));
    k.loveIcon = static_cast<uint32_t>(number("kListBoxIconLove", k.loveIcon));
    const std::string listFont = hexId(k.font);

    const int32_t key = static_cast<int32_t>(dialog.serial());
    DialogOptions& o = optionsOf(dialog);
    // emplace leaves an existing focus alone; a dialog laid out for the first time starts on row 0
    // of list 0.
    if (dialog.kind == 3) selectedIndex.emplace(key, 0);
    const bool grid = dialog.kind == 2 && o.a > 3;

    std::vector<ListRecord> lists;
    if (dialog.kind == 1) lists.push_back({0x4000, 0, phoneEntries(dialog, 0), selectedId});
    if (dialog.kind == 2 && !grid) lists.push_back({0x8001, 0, phoneEntries(dialog, 0), selectedId});
    if (dialog.kind == 3) {
        lists.push_back({0x5000, 0, phoneEntries(dialog, 0), std::nullopt});
        lists.push_back({0x6000, 1, phoneEntries(dialog, 1), std::nullopt});
        // The focus packs the list in the upper 16 bits and the row in the lower: 65539 is list 1,
        // row 3. A negative value or a row past the end highlights nothing. Otherwise the focused
        // entry also replaces selected, which decides the portrait below.
        const int32_t focus = selectedIndex[key];
        if (focus >= 0) {
            ListRecord& list = lists[(focus >> 16) == 1 ? 1 : 0];
            const auto row = static_cast<size_t>(focus & 0xFFFF);
            if (row < list.entries.size()) {
                list.highlighted = list.entries[row]->id;
                selected = list.entries[row];
            }
        }
    }

    if (dialog.kind == 2) {
        const bool byNames = o.a == 2 || o.a == 5;
        // State 2 marks the choice in force and 1 the other of its pair.
        out.states[0x1000] = byNames ? 2 : 1;
        out.states[0x2000] = byNames ? 1 : 2;
        out.states[0x3000] = grid ? 2 : 1;
        out.states[0x4000] = grid ? 1 : 2;
        setVisible(findWindow(root, 0x8000, 0, 0), !grid);
        setVisible(findWindow(root, 0x9000, 0, 0), grid);
    }

    // Takes a rectangle relative to the dialog and stores it in screen coordinates, so callers
    // must not add x0 and y0 themselves.
    const auto screenHit = [&](const std::array<float, 4>& r, Hit hit, int32_t value) {
        out.hits.push_back({out.x0 + r[0], out.y0 + r[1], out.x0 + r[2], out.y0 + r[3], hit, value});
    };

    if (grid) {
        std::array<float, 4> panelRect{}, cellsRect{};
        UiElement* panel = findWindow(root, 0x9000, 0, 0, &panelRect);
        // The panel's corner is passed on as offset, which makes cellsRect relative to the dialog
        // rather than to the panel.
        UiElement* cells = panel ? findWindow(*panel, 0x1006, panelRect[0], panelRect[1], &cellsRect) : nullptr;
        if (cells) {
            const std::vector<const vm::DialogEntry*> entries = phoneEntries(dialog, 0);
            const auto n = static_cast<int64_t>(entries.size());
            // Start of the last page: 60 entries give 28 * (59 / 28) = 56. The clamped offset is
            // written back to the options, so a stale one does not leave the grid empty after
            // entries have gone.
            const int64_t last = n == 0 ? 0 : kGridCells * ((n - 1) / kGridCells);
            o.d = static_cast<int32_t>(std::clamp<int64_t>(o.d, 0, last));
            cells->setAttribute("winflag_visible", "yes");
            cells->setAttribute("style", "nofill");
            const UiScriptTree* cellScript = dialogScript(kGridCellScript);
            for (int32_t c = 0; c < kGridCells && o.d + c < n; ++c) {
                const vm::DialogEntry& entry = *entries[static_cast<size_t>(o.d + c)];
                const RgbaImage* picture = portraitHook ? portraitHook(0, entry.id) : nullptr;
                if (!cellScript || cellScript->elements.empty()) break;
                UiElement cell = cellScript->elements.front();
                const float cx = static_cast<float>(c % kGridColumns) * kGridCell;
                const float cy = static_cast<float>(c / kGridColumns) * kGridCell;
                cell.setAttribute("area", areaText(cx, cy, cx + kGridCell, cy + kGridCell));
                // All cells are copies of one template, so the cell number is mixed into the ids:
                // child 2 of cell 9 becomes 0xC00902. Without this the cells would overwrite each
                // other's images and states.
                const uint32_t base = (0xC000u | static_cast<uint32_t>(c)) << 8;
                const int32_t flags = entry.relationshipFlags;
                for (UiElement& child : cell.children) {
                    const uint32_t own = child.id();
                    switch (own) {
                        case 0:
                            // A portrait hides child 0 and takes the place of the script's image
                            // in child 1; without one, both stay as the template has them.
                            if (picture) setVisible(&child, false);
                            break;
                        case 1:
                            if (picture) {
                                child.setAttribute("image", "");
                                out.images[static_cast<int32_t>(base | 1)] = picture;
                            }
                            break;
                        case 2: out.states[static_cast<int32_t>(base | 2)] = entry.id == selectedId ? 2 : 1; break;
                        case 3: setVisible(&child, (flags & 0x30) != 0); break;
                        // Child 4 needs flag 0x80 with neither bit of 0x30, so it is not shown
                        // together with child 3; child 6 gives way to child 5 in the same manner.
                        case 4: setVisible(&child, (flags & 0xB0) == 0x80); break;
                        case 5: setVisible(&child, (flags & 2) != 0); break;
                        case 6: setVisible(&child, (flags & 3) == 1); break;
                        default: break;
                    }
                    // The id is replaced last, because the switch and the keys above work with the
                    // template's own number.
                    child.setAttribute("id", hexId(base | own));
                }
                cells->children.push_back(std::move(cell));
                // The value is the index in the whole sorted list, not in the page: cell 3 of the
                // page starting at 28 gives 31.
                screenHit({cellsRect[0] + cx, cellsRect[1] + cy, cellsRect[0] + cx + kGridCell, cellsRect[1] + cy + kGridCell},
                          Hit::Select, o.d + c);
            }
            std::array<float, 4> r{};
            if (findWindow(*panel, 0x1004, panelRect[0], panelRect[1], &r)) screenHit(r, Hit::Previous, 0);
            if (findWindow(*panel, 0x1005, panelRect[0], panelRect[1], &r)) screenHit(r, Hit::Next, 0);
        }
    }

    if (dialog.kind == 3) {
        // Options b and c are the sort orders of list 0 and list 1, the same values phoneEntries
        // passes to sortBy. With 0 neither button of a pair is marked.
        out.states[0x3000] = o.b == 1 ? 2 : 1;
        out.states[0x4000] = o.b == 2 ? 2 : 1;
        out.states[0x7000] = o.c == 1 ? 2 : 1;
        out.states[0x8000] = o.c == 2 ? 2 : 1;
    }

    if (selected && portraitHook) {
        if (dialog.kind == 1) {
            // Kind 1 passes the id as the first argument of the hook, the other kinds as the
            // second.
            out.images[0x3001] = portraitHook(selected->id, 0);
        } else {
            out.images[dialog.kind == 2 ? 0x5002 : 0x9002] = portraitHook(0, selected->id);
        }
    }

    // Appends to root.children, which may move the elements, so pointers obtained from findWindow
    // must not be kept across a call. A missing or zero-width image adds nothing.
    const auto icon = [&](uint32_t instance2, bool highlighted, uint32_t id, float x, float rowY) {
        const RgbaImage* image = buttonImage(instance2, highlighted ? 1 : 0);
        if (!image || image->width <= 0) return;
        const float iw = static_cast<float>(image->width), ih = static_cast<float>(image->height);
        // Centres the icon in the row: a height of 16 in a row of 20 starts 2 pixels down.
        const float y = std::floor((static_cast<float>(k.rowHeight) - ih) / 2) + rowY;
        UiElement element = makeUiWindow("VXWinBMP", "IVXWinBMP", x, y, x + iw, y + ih);
        element.setAttribute("id", hexId(id));
        root.children.push_back(std::move(element));
        out.images[static_cast<int32_t>(id)] = image;
    };
    for (const ListRecord& list : lists) {
        std::array<float, 4> box{};
        if (!findWindow(root, list.box, 0, 0, &box)) continue;
        const float bx = box[0], by = box[1], X = box[2] - box[0], H = box[3] - box[1];
        const auto R = static_cast<float>(k.rowHeight);
        const float tx = dialog.kind == 1 ? bx + 4 : bx + 3;
        // Kind 1 has 4 pixels free on both sides; the other kinds start at 3 and leave the last 30
        // pixels for two icons.
        const float tw = dialog.kind == 1 ? X - 8 : X - 33;
        // Only whole rows are laid out, with half a pixel of tolerance: a box 100 high holds 5
        // rows of 20. Entries beyond that get neither text nor hit.
        for (size_t n = 0; n < list.entries.size() && static_cast<double>(n + 1) * k.rowHeight <= H + 0.5; ++n) {
            const vm::DialogEntry& entry = *list.entries[n];
            const float y = by + static_cast<float>(n) * R;
            const bool highlighted = list.highlighted && entry.id == *list.highlighted;
            if (highlighted) {
                UiElement row = makeUiWindow("VXWinFlatRect", "IVXWinFlatRect", bx, y, bx + X, y + R);
                row.setAttribute("fillcolor", colourAttribute(k.selectedRow));
                root.children.push_back(std::move(row));
            }
            // Row 3 of list 1 becomes 0x00F01003. The list number sits above 12 bits, so rows of
            // different lists stay apart up to 4096 rows.
            const uint32_t textId = kRowTexts | static_cast<uint32_t>(list.number) << 12 | static_cast<uint32_t>(n);
            UiElement text;
            text.name = "LEGACY";
            text.setAttribute("clsid", "VXWinText");
            text.setAttribute("iid", "IVXWinText");
            text.setAttribute("area", areaText(tx, y, tx + tw, y + R));
            text.setAttribute("winflag_visible", "yes");
            text.setAttribute("id", hexId(textId));
            text.setAttribute("font", listFont);
            text.setAttribute("align", "leftcenter");
            text.setAttribute("forecolor", colourAttribute(highlighted ? k.selected : k.normal));
            root.children.push_back(std::move(text));
            out.texts[static_cast<int32_t>(textId)] = ellipsize(listFont, entry.name, tw);
            if (dialog.kind != 1 && resources_) {
                const int32_t flags = entry.relationshipFlags;
                // Two ids per row: row 3 of list 1 uses 0x00E01006 for the romance icon and
                // 0x00E01007 for the friendship icon.
                const uint32_t iconBase = kRowIcons | static_cast<uint32_t>(list.number) << 12 | static_cast<uint32_t>(2 * n);
                const uint32_t romance = flags & 2 ? k.loveIcon : flags & 1 ? k.crushIcon : 0;
                const uint32_t friendship = flags & 0x30 ? k.friendIcon : flags & 0x80 ? k.enemyIcon : 0;
                if (romance) icon(romance, highlighted, iconBase, bx + X - 30, y);
                if (friendship) icon(friendship, highlighted, iconBase + 1, bx + X - 15, y);
            }
            // Uses the packing in which selectedIndex is read above, so both must change together.
            screenHit({bx, y, bx + X, y + R}, Hit::Select, static_cast<int32_t>(n) | list.number << 16);
        }
    }

    // Script windows are optional: an id that is not found gets no hit, and the result lets the
    // caller leave it out of buttonIds as well.
    const auto fixed = [&](uint32_t id, Hit hit, int32_t value) {
        std::array<float, 4> r{};
        if (!findWindow(root, id, 0, 0, &r)) return false;
        screenHit(r, hit, value);
        return true;
    };
    if (fixed(kAnswer0, Hit::Button, 0)) out.buttonIds.push_back(static_cast<int32_t>(kAnswer0));
    if (fixed(kAnswer1, Hit::Button, 1)) out.buttonIds.push_back(static_cast<int32_t>(kAnswer1));
    if (dialog.kind == 3) {
        fixed(0x2000, Hit::Add, 0);
        fixed(0x1000, Hit::Remove, 0);
        // Option hits carry the window id itself as their value, which tells the four buttons
        // apart.
        for (uint32_t id : {0x3000u, 0x4000u, 0x7000u, 0x8000u}) fixed(id, Hit::Option, static_cast<int32_t>(id));
    }
    if (dialog.kind == 2)
        for (uint32_t id : {0x1000u, 0x2000u, 0x3000u, 0x4000u}) fixed(id, Hit::Option, static_cast<int32_t>(id));
    return out;
}

}  // namespace qvt
