/*
 * Turns a dialog record into a drawn window, and turns clicks and keys back into changes of that
 * record until its `result` is set. draw(), hover() and handleClick() each build the layout anew
 * from the dialog's kind and a window size, so they need the same size for the pointer and the
 * picture to agree. Focus, scroll offsets, options and similar choices that the record does not
 * hold are kept between calls under the dialog's serial. Buttons and closing keys end in answer(),
 * which can refuse, call a hook or ask for a confirmation first. Scripts, button frames and icons
 * are cached on first use.
 */
#include "ui/dialog/dialog_window.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "media/font.h"
#include "media/ui_resources.h"
#include "media/ui_screen.h"
#include "media/ui_windows.h"
#include "res/resource_key.h"
#include "res/warn_once.h"
#include "ui/dialog/dialog_elements.h"
#include "vm/records/dialog_state.h"

namespace qvt {
namespace {

constexpr int32_t kDefaultWidth = 1280, kDefaultHeight = 720;
constexpr std::array<float, 4> kCaretColour{5 / 255.0f, 6 / 255.0f, 113 / 255.0f, 1};
constexpr uint32_t kAspirationChoices = 0x0CDC0000;
// The three tabs have the ids from this one to this one plus 2, in the order of the clothing
// categories.
constexpr uint32_t kClothingTabs = 0xECC70000;
constexpr uint32_t kIconFrame = 0xE9000005, kIconOverlay = 0xE9000006, kIconMask = 0xE9000007;
constexpr int32_t kIconSquare = 40;
constexpr int32_t kChosenList = 0x10000;  // bit 16 of a phone book's focus
constexpr int32_t kPhoneGridPage = 28;
constexpr int32_t kFillStep = 10;
constexpr int32_t kCustomVanity = 0x310;

// The key of the per-dialog state: two dialogs with the same serial would share focus, scrolling,
// options and the cached icon.
int32_t keyOf(const vm::Dialog& dialog) { return static_cast<int32_t>(dialog.serial()); }

// A side of zero or less is replaced on its own, so 1024 by 0 becomes 1024 by 720.
void defaultSize(int32_t& width, int32_t& height) {
    if (width <= 0) width = kDefaultWidth;
    if (height <= 0) height = kDefaultHeight;
}

// Visits an element before its children, in child order. The depth limit bounds the recursion on a
// deeply nested tree: elements at kMaxUiScriptDepth and below are not visited.
template <class F>
void walkTree(const UiElement& element, F&& visit, size_t depth = 0) {
    if (depth >= kMaxUiScriptDepth) return;
    visit(element);
    for (const UiElement& child : element.children) walkTree(child, visit, depth + 1);
}

// `button` must be a valid index into the dialog's buttons, which both callers check or clamp
// beforehand. The strings are printed with explicit lengths, and the flush makes the line appear
// at once even when the output is buffered.
void logAnswer(const vm::Dialog& dialog, size_t button) {
    const std::string& label = dialog.buttons[button];
    std::printf("quolvet: dialog \"%.*s\": %.*s\n", static_cast<int>(dialog.title.size()), dialog.title.data(),
                static_cast<int>(label.size()), label.data());
    std::fflush(stdout);
}

// The length of the valid UTF-8 character at i, 0 when the byte starts none.
size_t validCharacter(std::string_view text, size_t i) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3Fu);
    }
    // Indexed by the length: the smallest code that needs that many bytes. It rejects overlong
    // forms, such as C0 80, which decodes to 0 although two bytes must give at least 0x80. Codes
    // above 0x10FFFF and the surrogates D800 to DFFF are refused as well.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Blends the source into the destination rectangle, nearest sample; alpha keeps the larger.
void blendInto(RgbaImage& destination, const RgbaImage& source, int32_t x, int32_t y, int32_t w, int32_t h) {
    // An empty source has no pixel to sample, and a width or height of zero would be a divisor
    // below.
    if (source.empty() || w <= 0 || h <= 0) return;
    for (int32_t i = 0; i < h; ++i) {
        const int32_t ty = y + i;
        // Pixels outside the destination are skipped one by one, so a rectangle that hangs over an
        // edge is cropped and its scale stays the same.
        if (ty < 0 || ty >= destination.height) continue;
        for (int32_t k = 0; k < w; ++k) {
            const int32_t tx = x + k;
            if (tx < 0 || tx >= destination.width) continue;
            // Nearest sample by integer division, in 64 bits so that the product cannot overflow:
            // a source 80 wide drawn 40 wide takes column 20 for k = 10. As k stays below w, the
            // result stays below the source width.
            const auto sx = static_cast<int32_t>(int64_t{k} * source.width / w);
            const auto sy = static_cast<int32_t>(int64_t{i} * source.height / h);
            const uint8_t* s = &source.pixels[(static_cast<size_t>(sy) * static_cast<size_t>(source.width) + static_cast<size_t>(sx)) * 4];
            uint8_t* d = &destination.pixels[(static_cast<size_t>(ty) * static_cast<size_t>(destination.width) + static_cast<size_t>(tx)) * 4];
            // Straight alpha: a destination of 100 under a source of 200 with alpha 51 (0.2)
            // becomes 100 * 0.8 + 200 * 0.2 = 120.
            const double a = s[3] / 255.0;
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(std::lround(d[c] * (1 - a) + s[c] * a));
            d[3] = std::max(d[3], s[3]);
        }
    }
}

// The fill amount lowered, a unit at a time, while it is above the minimum and costs more
// than the funds (the fixed cost, and the price per 50 units above the minimum rounded up).
int32_t affordableAmount(const vm::Dialog& dialog, int64_t amount) {
    const int64_t minimum = dialog.fillParams[0], rate = dialog.fillParams[1], fixed = dialog.fillParams[2];
    const auto tooDear = [&](int64_t a) {
        // Adding 49 before the division rounds up to whole steps of 50. The sums are done in 128
        // bits so that large parameters cannot overflow.
        const __int128 cost = (static_cast<__int128>(a - minimum) * rate + 49) / 50;
        return static_cast<__int128>(dialog.funds) < fixed + cost;
    };
    if (amount > minimum && tooDear(amount)) {
        // The cost rises with the amount for a positive rate, so halving finds where the
        // one-by-one lowering stops; otherwise it goes all the way down.
        if (rate <= 0) {
            amount = minimum;
        } else {
            // `low` is affordable or the minimum itself, and `high` is too dear; the loop ends
            // when they are neighbours. With minimum 0, rate 10, fixed cost 5 and funds 15, an
            // amount of 100 costs 5 + 20 and is lowered to 50, which costs 5 + 10; 51 would cost 5
            // + 11. When even the minimum is too dear, the minimum is still the answer.
            int64_t low = minimum, high = amount;
            while (high - low > 1) {
                const int64_t mid = low + (high - low) / 2;
                (tooDear(mid) ? high : low) = mid;
            }
            amount = low;
        }
    }
    return static_cast<int32_t>(std::clamp<int64_t>(amount, INT32_MIN, INT32_MAX));
}

// The key as four signed numbers, the form in which the basket and the purchase hook hold it. The
// overload below turns it back with the same bits, so a key survives the round trip.
std::array<int32_t, 4> outfitKey(const ResourceKey& key) {
    return {static_cast<int32_t>(key.type), static_cast<int32_t>(key.group), static_cast<int32_t>(key.instance),
            static_cast<int32_t>(key.instanceHigh)};
}

ResourceKey outfitKey(const std::array<int32_t, 4>& key) {
    return {static_cast<uint32_t>(key[0]), static_cast<uint32_t>(key[1]), static_cast<uint32_t>(key[2]),
            static_cast<uint32_t>(key[3])};
}

}  // namespace

// Keeps both pointers without copying what they point to, so the two objects must outlive the
// window. Either may be null: draw() then shows nothing, and text is measured at a fixed width per
// character when there are no fonts.
DialogWindow::DialogWindow(const vm::VM&, const UiResources* resources, const FontLibrary* fonts)
    : resources_(resources), fonts_(fonts) {}

DialogWindow::~DialogWindow() = default;

// Picks the builder by the dialog's kind. Kinds without a case of their own, 5 among them, get the
// object dialog. A result whose root has an empty name counts as no layout, and the callers that
// draw or test fonts check for that.
DialogWindow::Layout DialogWindow::layout(const vm::Dialog& dialog, int32_t width, int32_t height) {
    switch (dialog.kind) {
        case 0: return genericDialog(dialog, width, height);
        case 1:
        case 2:
        case 3: return phoneDialog(dialog, width, height);
        case 4: return selectItemsDialog(dialog, width, height);
        case 6: return fillDialog(dialog, width, height);
        case 7:
        case 9: return clothingPurchaseDialog(dialog, width, height);
        case 8: return clothingDialog(dialog, width, height);
        case 10: return vanityDialog(dialog, width, height);
        case 11: return nameObjectDialog(dialog, width, height);
        case 12: return aspirationDialog(dialog, width, height);
        default: return objectDialog(dialog, width, height);
    }
}

// --- Drawing ---------------------------------------------------------------------------

void DialogWindow::draw(UiScreen& screen, const vm::Dialog& dialog, int32_t width, int32_t height) {
    defaultSize(width, height);
    const Layout built = layout(dialog, width, height);
    // drawLayout() dereferences both pointers without a check of its own, so this test has to come
    // before it.
    if (!resources_ || !fonts_ || built.root.name.empty()) return;
    // While the confirmation is up the pointer is over it, not over the purchase.
    const bool confirming = dialog.kind == 7 && purchaseState(dialog).confirming;
    drawLayout(screen, dialog, built, confirming ? -1 : hoverIndex);
    if (!confirming) return;
    // The question is a dialog of its own with its own layout. It is drawn second so that it lies
    // over the purchase, and hoverIndex counts its hits, since hover() lays out the same question
    // while it is up.
    const vm::Dialog question = purchaseConfirmation(dialog);
    const Layout over = layout(question, width, height);
    if (!over.root.name.empty()) drawLayout(screen, question, over, hoverIndex);
}

// Finds the elements that the layout names by id, gathers their texts, colours, images and states
// as overrides, and has the window tree drawn with them. Ids that the tree lacks are passed over.
// The blinking caret is added last, on top of the windows.
void DialogWindow::drawLayout(UiScreen& screen, const vm::Dialog& dialog, const Layout& built, int32_t hover) {
    UiWidgetOverrides overrides;
    std::map<int32_t, const UiElement*> byId;
    walkTree(built.root, [&](const UiElement& element) {
        // emplace keeps the first entry, so of several elements with the same id the first in
        // depth-first order gets the overrides.
        if (element.attribute("id")) byId.emplace(static_cast<int32_t>(element.id()), &element);
    });
    const auto element = [&](int32_t id) -> const UiElement* {
        const auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    };
    for (const auto& [id, text] : built.texts)
        if (const UiElement* e = element(id)) overrides.texts[e] = text;
    for (const auto& [id, colour] : built.colours)
        if (const UiElement* e = element(id)) overrides.colours[e] = colour;
    for (const auto& [id, image] : built.images)
        if (const UiElement* e = element(id)) {
            // An image needs both entries: the picture itself and the element's place in the shown
            // set.
            overrides.images[e] = image;
            overrides.shown.insert(e);
        }
    size_t n = 0;
    for (size_t i = 0; i < built.hits.size(); ++i) {
        const HitArea& hit = built.hits[i];
        if (hit.hit != Hit::Button && hit.hit != Hit::Choice) continue;
        // `n` counts the button and choice hits alone, while `i` counts all hits, as `hover` does.
        // The layout must therefore list buttonIds in the order of those hits: for the hits
        // Select, Button, Choice and a hover of 2, the second button id gets the hover state.
        const size_t which = n++;
        if (which >= built.buttonIds.size()) continue;
        const UiElement* e = element(built.buttonIds[which]);
        if (!e) continue;
        int32_t state = static_cast<int32_t>(i) == hover ? kUiStateHover : kUiStateNormal;
        // Value 0 is the accepting button; it looks disabled, even under the pointer, for as long
        // as answer() would refuse it.
        if (hit.value == 0 && !dialog.canAccept()) state = kUiStateDisabled;
        overrides.states[e] = state;
    }
    // States set by the layout come after the button states and replace them for the same element.
    for (const auto& [id, state] : built.states)
        if (const UiElement* e = element(id)) overrides.states[e] = state;
    if (dialog.kind == 12) {
        const auto chosen = static_cast<uint16_t>(dialog.chosenAspiration);
        for (const auto& [id, e] : byId) {
            const auto unsignedId = static_cast<uint32_t>(id);
            // The lower bound is tested first, because the unsigned subtraction would wrap around
            // for smaller ids.
            if (unsignedId < kAspirationChoices || unsignedId - kAspirationChoices > 0xFFFF) continue;
            // The low five bits of the id minus one give the bit that the choice stands for:
            // 0x0CDC0001 is bit 0, value 1, and 0x0CDC0005 is bit 4, value 16. The choice is
            // selected when that value equals the chosen one exactly.
            overrides.states[e] = (1u << ((unsignedId - 1) & 31)) == chosen ? kUiStateSelected : kUiStateNormal;
        }
    }
    if (dialog.kind == 8)
        if (const ClothingChoices* choices = clothingChoices(dialog))
            for (int32_t tab = 0; tab < 3; ++tab)
                if (const UiElement* e = element(static_cast<int32_t>(kClothingTabs + static_cast<uint32_t>(tab))))
                    overrides.states[e] = tab == choices->category ? kUiStateSelected : kUiStateNormal;

    const auto x = static_cast<int32_t>(std::lround(built.x0)), y = static_cast<int32_t>(std::lround(built.y0));
    buildUiWindows(built.root, x, y, *resources_, *fonts_, screen, &overrides);
    // A caret rectangle without width means that the layout has no caret.
    if (built.caret[2] <= built.caret[0]) return;
    const float textEnd = textWidth(built.caretFont, built.caretText);
    // A `clock` that is set replaces the steady clock, and both count in seconds. The caret shows
    // during the first half of each second: at 12.3 it is drawn, at 12.7 it is not.
    const double now = clock ? clock()
                             : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (now - std::floor(now) >= 0.5) return;
    // The text starts 5 right of the field's edge, and the caret stands one past its end: an edge
    // at 100 and a text 33 wide put it at 139. It is one unit wide and keeps 4 off the top and
    // bottom.
    const float left = std::round(built.caret[0] + 5 + textEnd + 1);
    screen.addRect({left, built.caret[1] + 4, left + 1, built.caret[3] - 4}, kCaretColour);
}

// Tells whether the layout could show text. One named font that loads is enough, and a layout that
// names no font passes too. Without a font library or a layout the answer is no.
bool DialogWindow::readable(const Layout& built) const {
    if (!fonts_ || built.root.name.empty()) return false;
    const auto loads = [&](const std::string& name) {
        const FontStyle* style = fonts_->style(name);
        return style && fonts_->fontFor(*style);
    };
    bool named = false, loaded = false;
    walkTree(built.root, [&](const UiElement& element) {
        const std::string* font = element.attribute("font");
        if (!font || loaded) return;
        named = true;
        loaded = loads(*font);
    });
    return loaded || !named;
}

// Answers a dialog that cannot be shown, so that whoever waits for its result is not stuck.
// Returns true when it has set the result. Without resources, or for a dialog that is already
// answered or has no buttons, it changes nothing. The result is set directly, so neither
// canAccept() nor the hooks of answer() come into play.
bool DialogWindow::closeIfUnshown(vm::Dialog& dialog, int32_t automaticAnswer) {
    if (!resources_ || dialog.result >= 0 || dialog.buttons.empty()) return false;
    if (readable(layout(dialog, kDefaultWidth, kDefaultHeight))) return false;
    // insert() tells whether the serial is new, which keeps the message to one per dialog.
    if (unshownReported_.insert(dialog.serial()).second) {
        std::fprintf(stderr, "quolvet: dialog \"%.*s\" not shown: no font\n", static_cast<int>(dialog.title.size()),
                     dialog.title.data());
    }
    const int32_t last = static_cast<int32_t>(dialog.buttons.size()) - 1;
    // With three buttons an automatic answer of 1 stays 1, 5 becomes 2, and a negative one picks
    // the last button, 2.
    dialog.result = automaticAnswer >= 0 ? std::min(automaticAnswer, last) : last;
    if (logAnswers) logAnswer(dialog, static_cast<size_t>(dialog.result));
    return true;
}

// --- Pointer -------------------------------------------------------------------------

void DialogWindow::hover(const vm::Dialog& dialog, float x, float y, int32_t width, int32_t height) {
    defaultSize(width, height);
    Layout built;
    if (dialog.kind == 7 && purchaseState(dialog).confirming) {
        built = layout(purchaseConfirmation(dialog), width, height);
    } else {
        built = layout(dialog, width, height);
    }
    // -1 stays when no area contains the point. The index is valid for a layout of this dialog
    // state and size, which is what draw() builds.
    hoverIndex = -1;
    for (size_t i = built.hits.size(); i-- > 0;) {
        if (built.hits[i].contains(x, y)) {
            hoverIndex = static_cast<int32_t>(i);
            break;
        }
    }
}

// Finds the area under the point and applies it to the dialog or to the state kept for it. The
// click counts as handled in every case, even when it meets no area.
bool DialogWindow::handleClick(vm::Dialog& dialog, float x, float y, int32_t width, int32_t height) {
    defaultSize(width, height);
    // While the question is up it takes every click, so the purchase behind it cannot change. A
    // click beside its buttons does nothing, and button 0 means yes.
    if (dialog.kind == 7 && purchaseState(dialog).confirming) {
        const Layout question = layout(purchaseConfirmation(dialog), width, height);
        for (const HitArea& hit : question.hits) {
            if (hit.hit != Hit::Button || !hit.contains(x, y)) continue;
            confirmPurchase(dialog, hit.value == 0);
            break;
        }
        return true;
    }
    const Layout built = layout(dialog, width, height);
    const auto found = std::find_if(built.hits.begin(), built.hits.end(), [&](const HitArea& h) { return h.contains(x, y); });
    if (found == built.hits.end()) return true;
    const HitArea hit = *found;
    const int32_t key = keyOf(dialog);
    // Buttons of these kinds still go through the switch below to answer(); their other areas
    // carry values with a coding of their own.
    if ((dialog.kind == 7 || dialog.kind == 9) && hit.hit != Hit::Button) {
        clothingClick(dialog, hit);
        return true;
    }
    if (dialog.kind == 10 && hit.hit != Hit::Button) {
        vanityClick(dialog, hit);
        return true;
    }
    switch (hit.hit) {
        case Hit::Button:
        case Hit::Choice: answer(dialog, hit.value); break;
        case Hit::Select: {
            const auto index = static_cast<size_t>(static_cast<uint16_t>(hit.value));
            if (dialog.kind == 4) {
                if (index >= dialog.entries.size()) break;
                const auto id = static_cast<int16_t>(dialog.entries[index].id);
                const auto at = std::find(dialog.selection.begin(), dialog.selection.end(), id);
                // A second click on a chosen entry removes it. Otherwise selectFlag0 decides
                // whether the entry joins the selection or replaces it.
                if (at != dialog.selection.end()) {
                    dialog.selection.erase(at);
                } else if (dialog.selectFlag0) {
                    dialog.selection.push_back(id);
                } else {
                    dialog.selection = {id};
                }
            } else if (dialog.kind == 3) {
                // Here a click just moves the focus; Add and Remove then act on it. The value is
                // kept whole because bit 16 tells the two lists apart: 0x10003 is row 3 of the
                // chosen list, 3 is row 3 of the source list.
                selectedIndex[key] = hit.value;
            } else {
                const std::vector<const vm::DialogEntry*> rows = phoneEntries(dialog, 0);
                if (index < rows.size()) dialog.selection = {static_cast<int16_t>(rows[index]->id)};
            }
            break;
        }
        case Hit::Add: {
            const auto focus = selectedIndex.find(key);
            if (focus == selectedIndex.end() || focus->second < 0 || focus->second >= kChosenList) break;
            const std::vector<const vm::DialogEntry*> source = phoneEntries(dialog, 0);
            const auto row = static_cast<size_t>(focus->second);
            if (row >= source.size()) break;
            // A maximum of zero or less sets no limit.
            if (dialog.maxSelection > 0 && dialog.selection.size() >= static_cast<size_t>(dialog.maxSelection)) break;
            dialog.selection.push_back(static_cast<int16_t>(source[row]->id));
            // The source list is asked for again because the selection has just changed. The focus
            // stays on the same row, or moves to the last one left: row 4 becomes 3 when four rows
            // remain. With none left the focus is dropped.
            const size_t left = phoneEntries(dialog, 0).size();
            if (left == 0) {
                selectedIndex.erase(focus);
            } else {
                focus->second = static_cast<int32_t>(std::min(row, left - 1));
            }
            break;
        }
        case Hit::Remove: {
            const auto focus = selectedIndex.find(key);
            if (focus == selectedIndex.end() || (focus->second >> 16) != 1) break;
            const std::vector<const vm::DialogEntry*> chosen = phoneEntries(dialog, 1);
            const auto row = static_cast<size_t>(focus->second & 0xFFFF);
            if (row >= chosen.size() || row >= dialog.selection.size()) break;
            const auto id = static_cast<int16_t>(chosen[row]->id);
            dialog.selection.erase(std::find(dialog.selection.begin(), dialog.selection.end(), id));
            const size_t left = phoneEntries(dialog, 1).size();
            if (dialog.selection.empty() || left == 0) {
                selectedIndex.erase(focus);
            } else {
                // The row loses bit 16 when it is read, so the bit has to go back in, or the focus
                // would point into the source list.
                focus->second = static_cast<int32_t>(std::min(row, left - 1)) | kChosenList;
            }
            break;
        }
        case Hit::Field: dialog.focusedField = hit.value; break;
        case Hit::Option: {
            DialogOptions& o = optionsOf(dialog);
            if (dialog.kind == 2) {
                switch (hit.value) {
                    // `a` packs two choices into 1 to 6: the upper three mirror the lower three,
                    // so +3 and -3 switch the group while 0x1000 and 0x2000 pick within it. From
                    // 1, option 0x3000 gives 4, then 0x1000 gives 5, then 0x4000 gives 2.
                    case 0x1000: o.a = o.a > 3 ? 5 : 2; break;
                    case 0x2000: o.a = o.a > 3 ? 4 : 1; break;
                    case 0x3000:
                        if (o.a <= 3) o.a += 3;
                        break;
                    case 0x4000:
                        if (o.a > 3) o.a -= 3;
                        break;
                    default: break;
                }
            } else if (hit.value == 0x3000) {
                o.b = 1;
            } else if (hit.value == 0x4000) {
                o.b = 2;
            } else {
                o.c = hit.value == 0x7000 ? 1 : 2;
            }
            break;
        }
        // The low 16 bits are stored signed, so 0x8000 becomes -32768; drawLayout() casts back to
        // unsigned before it compares.
        case Hit::Bits: dialog.chosenAspiration = static_cast<int16_t>(hit.value & 0xFFFF); break;
        case Hit::Slider: fillClick(dialog, hit, y); break;
        case Hit::Tab:
        case Hit::Previous:
        case Hit::Next: {
            const bool forward = hit.hit == Hit::Next;
            if (dialog.kind == 4) {
                int32_t& first = scroll[key];
                // The offset stops at the ends of the integer range instead of overflowing; it is
                // not checked against the number of entries here.
                first = forward ? (first == INT32_MAX ? first : first + 1) : (first == INT32_MIN ? first : first - 1);
            } else if (dialog.kind == 2) {
                DialogOptions& o = optionsOf(dialog);
                o.d = static_cast<int32_t>(std::clamp<int64_t>(int64_t{o.d} + (forward ? kPhoneGridPage : -kPhoneGridPage), 0, INT32_MAX));
            } else if (dialog.kind == 6) {
                fillClick(dialog, hit, y);
            } else if (dialog.kind == 8) {
                auto it = clothingState.find(key);
                if (it == clothingState.end() || !it->second) break;
                ClothingChoices& choices = *it->second;
                if (hit.hit == Hit::Tab && hit.value >= 0 && hit.value < 3) choices.category = hit.value;
                // A tab click ends here, since it only switches the category. The range check
                // guards the arrays indexed by the category below.
                if (hit.hit == Hit::Tab || choices.category < 0 || choices.category > 2) break;
                const auto tab = static_cast<size_t>(choices.category);
                const auto count = static_cast<int64_t>(choices.lists[tab].size());
                if (count == 0) break;
                const int64_t step = forward ? 1 : -1;
                // Steps around the list in both directions. Going back from item 0 of 5 gives -1 %
                // 5 = -1, and adding the count before the second remainder makes it 4.
                choices.current[tab] = static_cast<int32_t>(((int64_t{choices.current[tab]} + step) % count + count) % count);
            }
            break;
        }
    }
    return true;
}

// Turns a click on the slider or its step buttons into a fill amount, then lowers that to what the
// funds allow.
void DialogWindow::fillClick(vm::Dialog& dialog, const HitArea& hit, float y) {
    const int64_t minimum = dialog.fillParams[0], maximum = dialog.fillParams[3];
    int64_t amount = dialog.fillValue;
    if (hit.hit == Hit::Slider) {
        // At least 1, so that a slider without height does not divide by zero.
        const float span = std::max(hit.y1 - hit.y0, 1.0f);
        const double t = std::clamp(static_cast<double>(hit.y1 - y) / span, 0.0, 1.0);
        // The fraction runs from the bottom edge up and is taken of the maximum, not of the range
        // above the minimum. On a slider from y 100 to 300 with maximum 200, a click at 150 gives
        // 0.75 and so 150; a click at the bottom gives the minimum.
        amount = std::max<int64_t>(minimum, std::llround(static_cast<double>(maximum) * t));
    } else {
        amount += hit.hit == Hit::Next ? kFillStep : -kFillStep;
        // The upper bound is raised to the minimum when the maximum is smaller, because std::clamp
        // needs its bounds in order.
        amount = std::clamp(amount, minimum, std::max(minimum, maximum));
    }
    dialog.fillValue = affordableAmount(dialog, amount);
}

// Handles the areas of kinds 7 and 9 other than their buttons. Kind 7 collects items in a basket,
// while kind 9 puts the clicked item straight into the outfit. Categories 0 and 1 are the two
// halves of an outfit, and 2 is a whole one.
void DialogWindow::clothingClick(vm::Dialog& dialog, const HitArea& hit) {
    ClothingPurchaseState& s = purchaseState(dialog);
    if (s.category < 0 || s.category > 2) s.category = 2;
    const auto category = static_cast<size_t>(s.category);
    const std::vector<ClothingItem>& items = catalogueList(dialog, s, s.category);
    const auto valid = [](int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; };
    switch (hit.hit) {
        case Hit::Select:
            // Values from 0x10000 on are basket rows: 0x10002 selects row 2. Smaller ones are rows
            // of the catalogue list.
            if (hit.value >= 0x10000 || hit.value < 0) {
                s.basketSelected = hit.value & 0xFFFF;
            } else if (dialog.kind == 7) {
                s.selected = hit.value;
            } else if (valid(hit.value, items.size())) {
                s.slots[category] = items[static_cast<size_t>(hit.value)].name;
                // A whole outfit and the halves exclude each other: answer() passes on the whole
                // one whenever slot 2 is filled, so choosing one side must empty the other.
                if (category == 2) {
                    s.slots[0].clear();
                    s.slots[1].clear();
                } else if (!s.slots[2].empty()) {
                    // A half replaces the whole outfit: the other half is filled in.
                    s.slots[2].clear();
                    for (int32_t half = 0; half < 2; ++half) {
                        std::string& slot = s.slots[static_cast<size_t>(half)];
                        if (!slot.empty()) continue;
                        for (const ClothingItem& item : catalogueList(dialog, s, half))
                            if (item.isDefault || slot.empty()) slot = item.name;
                    }
                }
            }
            break;
        case Hit::Add:
            if (valid(s.selected, items.size())) {
                const ClothingItem item = items[static_cast<size_t>(s.selected)];
                // The basket and the dialog's purchases grow together, one entry each. The same
                // item can be added more than once.
                s.basket.push_back(item);
                dialog.purchases.push_back(outfitKey(item.key));
            }
            break;
        case Hit::Remove:
            if (valid(s.basketSelected, s.basket.size())) {
                // Copied before the erase, which destroys the basket entry it comes from. One
                // purchase with an equal key goes with it, so an item that was added twice stays
                // in both lists once.
                const std::array<int32_t, 4> key = s.basket[static_cast<size_t>(s.basketSelected)].key;
                s.basket.erase(s.basket.begin() + s.basketSelected);
                const auto same = std::find_if(dialog.purchases.begin(), dialog.purchases.end(),
                                               [&](const ResourceKey& k) { return outfitKey(k) == key; });
                if (same != dialog.purchases.end()) dialog.purchases.erase(same);
                s.basketSelected = -1;
            }
            break;
        case Hit::Tab:
            if (hit.value >= 0 && hit.value < 3) s.category = hit.value;
            // `selected` is a row of the list just left and would point at an unrelated item in
            // the new one. The filters below drop it likewise.
            s.selected = -1;
            break;
        case Hit::Previous:
        case Hit::Next: {
            const int64_t sign = hit.hit == Hit::Next ? 1 : -1;
            // A value other than 0 pages the basket, and 0 pages the catalogue of the current
            // category. The offset stops at 0, and no upper end from the list's length is applied
            // here.
            int32_t& first = hit.value != 0 ? s.basketFirst : s.first[category];
            const int64_t page = hit.value != 0 ? 6 : category == 0 ? 6 : 8;
            first = static_cast<int32_t>(std::clamp<int64_t>(int64_t{first} + sign * page, 0, INT32_MAX));
            break;
        }
        case Hit::Bits:
            // Bits 8 to 11 name the setting and the low byte holds its value: 0x203 sets filterB
            // to 3.
            switch (hit.value & 0xF00) {
                case 0x100:
                    s.filterA = hit.value & 0xFF;
                    s.selected = -1;
                    break;
                case 0x200:
                    s.filterB = hit.value & 0xFF;
                    s.selected = -1;
                    break;
                case 0x400: s.basketShown = hit.value & 1; break;
                default: break;
            }
            break;
        default: break;
    }
}

// Handles the areas of kind 10 other than its buttons. Changing the page, paging a list and
// entering the custom mode return early; a real pick goes on to the hook at the end.
void DialogWindow::vanityClick(vm::Dialog& dialog, const HitArea& hit) {
    VanityState& v = vanityStates[keyOf(dialog)];
    int32_t first = 0, second = 0;
    switch (hit.hit) {
        case Hit::Tab: v.page = hit.value; return;
        case Hit::Previous:
        case Hit::Next: {
            const int32_t key = hit.value;
            // The step depends on the list: 4 for lists 1 to 4, 15 for 5 and 6, and 12 for the
            // rest. Each list keeps its own offset under its key.
            const int64_t step = key == 0 || key == 11 ? 12 : key >= 1 && key <= 4 ? 4 : key == 5 || key == 6 ? 15 : 12;
            int32_t& shown = v.first[key];
            shown = static_cast<int32_t>(std::clamp<int64_t>(int64_t{shown} + (hit.hit == Hit::Next ? step : -step), 0, INT32_MAX));
            return;
        }
        case Hit::Bits:
            if (hit.value == kCustomVanity) {
                v.customMode = 1;
                // Drops the offset of list 11, so that it starts from the beginning again.
                v.first.erase(11);
                return;
            }
            v.customMode = 0;
            first = hit.value & 0xFF;
            second = 10;
            break;
        case Hit::Select:
            // The low 16 bits and the bits above them are two numbers: 0x30007 gives first 7 and
            // second 3.
            first = hit.value & 0xFFFF;
            second = hit.value >> 16;
            break;
        default: return;
    }
    if (vanityPickHook) vanityPickHook(dialog.personId, first, second);
    // The cached lists are emptied after the hook has run, so what they held before the pick is
    // not used again.
    v.lists.clear();
}

// --- Keys and answers ----------------------------------------------------------------

bool DialogWindow::handleKey(vm::Dialog& dialog, uint16_t key, std::string_view text) {
    if (dialog.kind == 7 && purchaseState(dialog).confirming) {
        if (key == kDialogKeyReturn || key == kDialogKeyEnter || key == kDialogKeyEscape) {
            confirmPurchase(dialog, key != kDialogKeyEscape);
        }
        return true;
    }
    const auto buttons = static_cast<int32_t>(dialog.buttons.size());
    if (key == kDialogKeyReturn || key == kDialogKeyEnter) {
        answer(dialog, 0);
        return true;
    }
    if (key == kDialogKeyEscape) {
        // Escape takes the last button. Outside kind 0 that needs at least two buttons, so a lone
        // button, which is the accepting one, is not pressed by it.
        if (buttons >= (dialog.kind == 0 ? 1 : 2)) answer(dialog, buttons - 1);
        return true;
    }
    if (dialog.hasEntriesOrType3()) {
        typeText(dialog, key, text);
        return true;
    }
    if (key == kDialogKeySpace && dialog.kind == 0 && dialog.type != 1 && dialog.type != 2) answer(dialog, 0);
    return true;
}

void DialogWindow::typeText(vm::Dialog& dialog, uint16_t key, std::string_view text) {
    const bool naming = dialog.kind == 11;
    const auto fields = static_cast<int32_t>(dialog.names.size());
    if (key == kDialogKeyTab && naming && fields > 0) {
        // Moves to the next field and wraps: with three fields 2 goes to 0. The second remainder
        // keeps the result in range even when the focus was negative. Tab returns before any text
        // is touched, so moving the focus clears nothing.
        dialog.focusedField = static_cast<int32_t>(((int64_t{dialog.focusedField} + 1) % fields + fields) % fields);
        return;
    }
    std::string& typed = dialog.textField();
    // -1 stands for a dialog without name fields. The clamp keeps an out-of-range focus from
    // naming a field that does not exist.
    const int32_t field = naming && fields > 0 ? std::clamp(dialog.focusedField, 0, fields - 1) : -1;
    // True for the first keystroke in another dialog or name field than the last one typed into.
    // When that keystroke is Backspace, the name is cleared and there is nothing left to remove.
    if (keyOf(dialog) != textDialogId || (naming && field != textFieldIndex)) {
        textDialogId = keyOf(dialog);
        textFieldIndex = field;
        // The first keystroke replaces a default name.
        if (naming) typed.clear();
    }
    if (key == kDialogKeyBackspace) {
        while (!typed.empty() && (static_cast<uint8_t>(typed.back()) & 0xC0) == 0x80) typed.pop_back();
        if (!typed.empty()) typed.pop_back();
        return;
    }
    // Whole valid characters only, and only while they fit: a saved name stays UTF-8.
    const size_t limit = naming ? kDialogNameBytes : kDialogTextBytes;
    for (size_t i = 0; i < text.size();) {
        const size_t length = validCharacter(text, i);
        if (length == 0) {
            // A bad byte is skipped alone, so the valid character after it is still taken.
            ++i;
            continue;
        }
        const auto byte = static_cast<uint8_t>(text[i]);
        if (length == 1 && (byte <= 31 || byte == 127)) {
            ++i;
            continue;
        }
        // The limit counts bytes, not characters. Input stops at the first character that does not
        // fit, since a shorter one after it would otherwise be joined to the wrong neighbour.
        if (typed.size() + length > limit) break;
        typed.append(text.substr(i, length));
        i += length;
    }
}

// Every answer by click or key ends here, where an index outside the buttons is ignored. For
// button 0 the checks and the hooks run before the result is set, so a refusal leaves the dialog
// open.
void DialogWindow::answer(vm::Dialog& dialog, int32_t button) {
    if (button < 0 || button >= static_cast<int32_t>(dialog.buttons.size())) return;
    if (button == 0) {
        if (!dialog.canAccept()) return;
        // An index outside the list, as with an empty list, gives an empty name instead of reading
        // past the end.
        const auto nameAt = [](const auto& list, int32_t index) {
            return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].name
                                                                          : std::string();
        };
        if (dialog.kind == 8 && outfitChosenHook) {
            if (const ClothingChoices* c = clothingChoices(dialog)) {
                // The hook gets either the whole outfit or the two halves; the side not chosen is
                // passed as empty strings.
                if (c->category == 2) {
                    outfitChosenHook(dialog.personId, dialog.outfitCategory, "", "", nameAt(c->lists[2], c->current[2]));
                } else {
                    outfitChosenHook(dialog.personId, dialog.outfitCategory, nameAt(c->lists[0], c->current[0]),
                                     nameAt(c->lists[1], c->current[1]), "");
                }
            }
        }
        if (dialog.kind == 9 && outfitChosenHook) {
            const ClothingPurchaseState& s = purchaseState(dialog);
            if (!s.slots[2].empty()) {
                outfitChosenHook(dialog.personId, 1024, "", "", s.slots[2]);
            } else {
                outfitChosenHook(dialog.personId, 1024, s.slots[0], s.slots[1], "");
            }
        }
        if (dialog.kind == 7 && purchaseHook) {
            ClothingPurchaseState& s = purchaseState(dialog);
            if (!s.confirmed) {
                std::vector<std::array<int32_t, 4>> keys;
                for (const ResourceKey& k : dialog.purchases) keys.push_back(outfitKey(k));
                // When the hook returns false the question goes up and the result stays unset, so
                // the dialog remains open. Once `confirmed` is set, the hook is not called again
                // and the answer goes through.
                if (!purchaseHook(dialog.personId, dialog.outfitCategory, keys)) {
                    s.confirming = true;
                    return;
                }
            }
        }
    }
    // Called for any button, with true for the accepting one, so that a cancelled change is
    // reported as well.
    if (dialog.kind == 10 && vanityClosedHook) vanityClosedHook(dialog.personId, button == 0);
    dialog.result = button;
    if (logAnswers) logAnswer(dialog, static_cast<size_t>(button));
}

// --- Shared builders -----------------------------------------------------------------

DialogOptions& DialogWindow::optionsOf(const vm::Dialog& dialog) { return options[keyOf(dialog)]; }

// Loads a script once and remembers failures too: an empty entry stays in the cache, so a script
// that cannot be read is reported once and gives null from then on.
const UiScriptTree* DialogWindow::dialogScript(uint32_t instance) {
    if (!resources_) return nullptr;
    auto it = scripts_.find(instance);
    if (it == scripts_.end()) {
        std::optional<UiScriptTree> tree;
        try {
            tree = resources_->script(kUiScriptGroup, instance);
        } catch (const std::exception& error) {
            reportOnce("dialog script", hexId(instance), error.what());
            tree.reset();
        }
        it = scripts_.emplace(instance, std::move(tree)).first;
    }
    return it->second ? &*it->second : nullptr;
}

const RgbaImage* DialogWindow::buttonImage(uint32_t instance, uint32_t state) {
    if (!resources_) return nullptr;
    // The state has two bits, so each instance has its own block of 256 keys: instance 1 with
    // state 2 is 258. The product is 64 bits wide because it would not fit in 32.
    const int64_t key = int64_t{instance} * 256 + (state & 3);
    auto it = buttonImages_.find(key);
    if (it == buttonImages_.end()) {
        std::unique_ptr<RgbaImage> frame;
        const RgbaImage* strip = resources_->image(type::IMG, kUiImageGroup, instance);
        if (strip && strip->width >= 4 && strip->height > 0) {
            // The image holds four states side by side. A strip 120 wide gives frames 30 wide, and
            // state 2 starts at column 60; columns left over by the division are ignored.
            const int32_t width = strip->width / 4;
            frame = std::make_unique<RgbaImage>();
            frame->width = width;
            frame->height = strip->height;
            frame->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(strip->height) * 4);
            const size_t column = static_cast<size_t>(width) * (state & 3);
            for (int32_t row = 0; row < strip->height; ++row) {
                const uint8_t* from = &strip->pixels[(static_cast<size_t>(row) * static_cast<size_t>(strip->width) + column) * 4];
                std::copy(from, from + static_cast<size_t>(width) * 4,
                          frame->pixels.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(row) * static_cast<size_t>(width) * 4));
            }
        }
        // A missing or too narrow image is stored as null, so it is not looked up again.
        it = buttonImages_.emplace(key, std::move(frame)).first;
    }
    return it->second.get();
}

// Puts the dialog's portrait together with a frame, an overlay and a mask, once per dialog. The
// outcome is cached even when it is null, so a later change of the dialog's icon fields has no
// effect. An image id takes precedence over the portrait hook.
const RgbaImage* DialogWindow::dialogIcon(const vm::Dialog& dialog) {
    const int32_t key = keyOf(dialog);
    if (const auto cached = icons_.find(key); cached != icons_.end()) return cached->second.get();
    const RgbaImage* portrait = nullptr;
    if (dialog.iconImageId != 0 && resources_) {
        portrait = resources_->image(type::IMG, kUiImageGroup, dialog.iconImageId);
    } else if ((dialog.iconObjectId != 0 || dialog.iconPersonId != 0) && portraitHook) {
        portrait = portraitHook(dialog.iconObjectId, dialog.iconPersonId);
    }
    std::unique_ptr<RgbaImage> icon;
    const RgbaImage* frame = resources_ ? resources_->image(type::IMG, kUiImageGroup, kIconFrame) : nullptr;
    if (portrait && !portrait->empty() && frame && !frame->empty()) {
        icon = std::make_unique<RgbaImage>(*frame);
        // The portrait is scaled to 40 by 40 and centred: in a frame 60 wide it starts at column
        // 10.
        blendInto(*icon, *portrait, (frame->width - kIconSquare) / 2, (frame->height - kIconSquare) / 2, kIconSquare, kIconSquare);
        const RgbaImage* overlay = resources_->image(type::IMG, kUiImageGroup, kIconOverlay);
        // The overlay and the mask must match the frame's size. For the mask this also keeps the
        // loop below within its pixels, since both are walked with the same index.
        if (overlay && overlay->width == frame->width && overlay->height == frame->height) {
            blendInto(*icon, *overlay, 0, 0, frame->width, frame->height);
        }
        const RgbaImage* mask = resources_->image(type::IMG, kUiImageGroup, kIconMask);
        if (mask && mask->width == frame->width && mask->height == frame->height) {
            // Just the alpha byte of every pixel is replaced, after all blending, so the mask
            // alone decides the icon's outline.
            for (size_t i = 3; i < icon->pixels.size(); i += 4) icon->pixels[i] = mask->pixels[i];
        }
    }
    return icons_.emplace(key, std::move(icon)).first->second.get();
}

// Reads a number from a script's constants. A missing key gives the fallback silently, while a
// malformed or too large value is reported first.
uint64_t DialogWindow::scriptNumber(const std::map<std::string, std::string>& constants, const std::string& key,
                                    uint64_t fallback, uint32_t instance) const {
    const auto it = constants.find(key);
    if (it == constants.end()) return fallback;
    // A constant that is no number keeps its default rather than ending the layout.
    try {
        // Base 0 lets the prefix choose: "0x20" is 32, and "040" is octal and also 32. Reading
        // stops at the first character that does not belong to the number, so "12px" gives 12.
        return std::stoul(it->second, nullptr, 0);
    } catch (const std::invalid_argument&) {
        reportOnce("dialog script", hexId(instance) + " " + key, "invalid stoul argument");
    } catch (const std::out_of_range&) {
        reportOnce("dialog script", hexId(instance) + " " + key, "stoul argument out of range");
    }
    return fallback;
}

}  // namespace qvt
