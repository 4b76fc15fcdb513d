// The message dialog laid out from code (a title, a framed portrait, the wrapped message,
// a text field and a centred row of buttons), the object dialog every other kind falls
// back to, and the naming dialog of its script.
#include <algorithm>
#include <climits>
#include <cmath>

#include "media/ui_text.h"
#include "ui/dialog/dialog_elements.h"
#include "ui/dialog/dialog_window.h"
#include "vm/records/dialog_state.h"

namespace qvt {
namespace {

// Turns a dialog record into a Layout for a screen of the given size. Windows in the tree are
// placed relative to the dialog's own corner, while hits and the caret are stored in screen
// coordinates, so x0 and y0 must be settled before those are added. nameObjectDialog starts from a
// window of the UI script and hands over to objectDialog when it finds none; objectDialog fills in
// a message and ends in genericDialog, which needs no script. genericDialog first measures the
// texts to fix the sizes, then builds the child windows from these numbers.
constexpr const char* kTitleFont = "GenHeader";
constexpr const char* kBodyFont = "GenDialogBody";
constexpr const char* kButtonFont = "GenButton";
constexpr const char* kNameFont = "NeighborhoodButton";
constexpr uint32_t kBackgroundImage = 0xA9500615;
constexpr uint32_t kButtonImage = 0xA9500630;
// Buttons count up from 16, which keeps them clear of the fixed ids 1 to 5 in the shared texts
// map.
constexpr uint32_t kTitleId = 1, kMessageId = 2, kPortraitId = 3, kFieldId = 4, kContinuationId = 5, kFirstButtonId = 16;
constexpr float kMaxTitleWidth = 750;
constexpr float kMinWidth = 128;
constexpr float kMinButton = 82;
constexpr float kButtonGap = 12;
constexpr float kButtonRow = 34;
constexpr float kMaxBodyWidth = 700;
constexpr uint32_t kNameScript = 0x2D91050A;
constexpr uint32_t kNameWindow = 0xCDC2CAA4;
constexpr uint32_t kTallNameWindow = 0xCDC2CAA6, kTallNameChild = 0x8DC2D562;
constexpr uint32_t kAccept = 0xA000, kCancel = 0xA001;

std::string areaOf(const UiArea& a) { return formatAreaString(a.x0, a.y0, a.x1, a.y1); }

// Widths within 20 pixels below a larger one take its width; none is narrower than 82.
void equalise(std::vector<float>& widths) {
    // A pass takes the largest width below upper, pulls up those less than 20 under it and lowers
    // upper to it, so the loop ends. For example 120, 105, 90, 60 becomes 120, 120, 90, 82: 105
    // joins 120, 90 is too far away, and 60 is raised to the minimum.
    float upper = 1e9f;
    while (true) {
        float v = 0;
        for (float w : widths)
            if (w < upper) v = std::max(v, w);
        if (v == 0) return;
        // With v at 0 the loop below lifts whatever is left to 82 in one go; the next pass finds
        // nothing under upper and returns.
        if (v < kMinButton) {
            v = 0;
            upper = kMinButton;
        } else {
            upper = v;
            v -= 20;
        }
        for (float& w : widths)
            if (w > v && w < upper) w = upper;
    }
}

}  // namespace

// Sizes depend on each other in order: the button row and title give the least width, the body
// width F follows from the words and the wrapping, and the window width and height come last.
// Coordinates in the tree start at 0; out.x0 and out.y0 are added for hits and the caret.
DialogWindow::Layout DialogWindow::genericDialog(const vm::Dialog& dialog, int32_t width, int32_t height) {
    Layout out;
    const bool titled = !dialog.title.empty();
    const float tw = titled ? std::min(textWidth(kTitleFont, dialog.title), kMaxTitleWidth) : 0;
    const float th = titled ? lineHeight(kTitleFont) : 0;

    // Holds the original indexes of the visible buttons, parallel to widths. A hidden first button
    // leaves a gap instead of renumbering the others, so answers keep their meaning.
    std::vector<size_t> shown;
    std::vector<float> widths;
    for (size_t i = 0; i < dialog.buttons.size(); ++i) {
        if (i == 0 && dialog.hideFirstButton) continue;
        shown.push_back(i);
        widths.push_back(std::round(textWidth(kButtonFont, dialog.buttons[i])) + 16);
    }
    equalise(widths);
    float sum = 0;
    for (float w : widths) sum += w;
    if (!widths.empty()) sum += kButtonGap * static_cast<float>(widths.size() - 1);
    const float R = widths.empty() ? 0 : kButtonRow;
    // 52 is a margin of 26 on both sides, added to the button row and to the title.
    const float wmin = std::max(sum + 52, titled && tw + 52 > kMinWidth ? tw + 52 : kMinWidth);

    float longest = 0;
    {
        // The extra blank ends the last word, so it is measured in the loop like the others.
        const std::string text = dialog.message + " ";
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\n' && text[i] != '\r' && text[i] != ' ') continue;
            longest = std::max(longest, textWidth(kBodyFont, std::string_view(text).substr(start, i - start)));
            start = i + 1;
        }
    }
    // Wide enough for the longest single word plus 8, so that wrapping need not split one.
    float F = std::max({tw > kMinWidth ? tw : kMinWidth, longest + 8, sum});
    const RgbaImage* icon = dialogIcon(dialog);
    const float iw = icon ? static_cast<float>(icon->width) : 0, ih = icon ? static_cast<float>(icon->height) : 0;
    // The portrait and its gap of 8 come out of the text width, but the text keeps at least 128.
    if (icon) F = std::max(F - iw - 8, kMinWidth);

    const float K = lineHeight(kBodyFont);
    std::vector<std::string> lines = wrapText(kBodyFont, dialog.message, F);
    if (lines.size() >= 2) {
        float budget = 64;
        // Widens the text by 32 a step while it is taller than the budget, which grows by 32 as
        // well. With a line height of 16, 8 lines (128) exceed 64; if the next wrap gives 7 lines
        // (112) against 96, another step raises the budget to 128 and the loop stops. The budget
        // ends at 500, after which the width limit stops it.
        while (budget < static_cast<float>(lines.size()) * K && F <= kMaxBodyWidth) {
            budget = std::min(budget + 32, 500.0f);
            F += 32;
            lines = wrapText(kBodyFont, dialog.message, F);
        }
    } else {
        // A single line shrinks the body to its own width; wmin below still keeps room for title
        // and buttons.
        F = (lines.empty() ? 0 : textWidth(kBodyFont, lines[0])) + 1;
    }
    const float L = K * static_cast<float>(std::max<size_t>(lines.size(), dialog.message.empty() ? 0 : 1));
    const float bx = icon ? iw + 34 : 26, by = titled ? th + 26 : 18;
    const float W = std::max(icon ? iw + F + 60 : F + 52, wmin);
    const float Wr = std::round(W);

    std::string first = dialog.message, rest;
    std::vector<std::string> restLines;
    // T is the height of the text window beside the portrait, Q that of the whole body including
    // the portrait.
    float T = L, Q = icon ? std::max(L, ih) : L;
    bool flows = false;
    if (icon) {
        // r is the number of whole lines that fit beside the portrait: a height of 128 and lines
        // of 16 give 132 / 16 = 8. Text flows on underneath only from r + 4 lines, here 12, and
        // the first r + 1 stay beside it. The divisor is kept at 1 or more against a zero line
        // height.
        const auto r = static_cast<size_t>(static_cast<int64_t>(ih + 4) / std::max<int64_t>(static_cast<int64_t>(K), 1));
        if (lines.size() > r + 3) {
            flows = true;
            const size_t cut = lineStartOffset(kBodyFont, dialog.message, F, r + 1);
            first = dialog.message.substr(0, cut);
            while (!first.empty() && (first.back() == ' ' || first.back() == '\n' || first.back() == '\r')) first.pop_back();
            rest = dialog.message.substr(cut);
            restLines = wrapText(kBodyFont, rest, Wr - 57);
            T = static_cast<float>(r + 1) * K;
            Q = T + K * static_cast<float>(restLines.size());
            lines = wrapText(kBodyFont, first, F);
            lines.insert(lines.end(), restLines.begin(), restLines.end());
        }
    }

    // The floor makes the window at least 132 high with or without buttons: 84 + 34 + 14, or 118 +
    // 0 + 14.
    const float ft = std::max(118 - R, by + Q + 12);
    // Type 3 adds a text field of K + 12 with 8 pixels below it.
    const float bt = dialog.type == 3 ? ft + K + 20 : ft;
    const float H = bt + R + 14;
    out.x0 = std::floor((static_cast<float>(width) - Wr) / 2);
    out.y0 = std::floor((static_cast<float>(height) - H) / 2);
    out.x1 = out.x0 + Wr;
    out.y1 = out.y0 + H;
    out.bodyLines = std::move(lines);

    out.root = makeUiWindow("VXWinGen", "IVXWinGen", 0, 0, Wr, H);
    std::vector<UiElement>& children = out.root.children;
    UiElement background = makeUiWindow("VXWinBMP", "IVXWinBMP", 0, 0, Wr, H);
    background.setAttribute("image", uiImageRef(kBackgroundImage));
    background.setAttribute("edgeimage", "yes");
    children.push_back(std::move(background));
    if (titled) {
        children.push_back(makeUiText(kTitleId, kTitleFont, 16, 8, tw + 27, th + 18));
        out.texts[kTitleId] = dialog.title;
    }
    if (icon) {
        const float py = titled ? th + 28 : 20;
        UiElement portrait = makeUiWindow("VXWinBMP", "IVXWinBMP", 26, py, iw + 26, py + ih);
        portrait.setAttribute("id", hexId(kPortraitId));
        children.push_back(std::move(portrait));
        out.images[kPortraitId] = icon;
    }
    // The window is 5 pixels larger than the text at the left, top and bottom and 6 at the right;
    // bx and by are where the text itself starts.
    children.push_back(makeUiText(kMessageId, kBodyFont, bx - 5, by - 5, bx + F + 6, by + T + 5));
    out.texts[kMessageId] = first;
    if (flows) {
        children.push_back(makeUiText(kContinuationId, kBodyFont, 21, by + T - 5, Wr - 21,
                                      by + T + K * static_cast<float>(restLines.size()) + 5));
        out.texts[kContinuationId] = rest;
    }
    if (dialog.type == 3) {
        UiElement box = makeUiWindow("VXWinFlatRect", "IVXWinFlatRect", 26, ft, W - 26, ft + K + 12);
        box.setAttribute("fillcolor", "(204,214,255)");
        box.setAttribute("outline", "yes");
        for (const char* edge : {"colorleft", "colortop", "colorright", "colorbottom"}) box.setAttribute(edge, "(5,6,113)");
        children.push_back(std::move(box));
        UiElement field = makeUiText(kFieldId, kBodyFont, 26, ft, W - 26, ft + K + 12);
        field.setAttribute("wrapped", "no");
        field.setAttribute("align", "leftcenter");
        children.push_back(std::move(field));
        out.texts[kFieldId] = dialog.enteredText;
        // The caret rectangle repeats the field's area, shifted to screen coordinates; change both
        // together.
        out.caret = {out.x0 + 26, out.y0 + ft, out.x0 + W - 26, out.y0 + ft + K + 12};
        out.caretText = dialog.enteredText;
        out.caretFont = kBodyFont;
    }
    // Wr is at least sum + 52, so the row starts no closer than 26 pixels to the edge.
    float x = std::floor((Wr - sum) / 2);
    for (size_t k = 0; k < shown.size(); ++k) {
        const size_t n = shown[k];
        const float w = widths[k];
        const auto id = static_cast<uint32_t>(kFirstButtonId + n);
        UiElement button = makeUiWindow("VXWinBtn", "IVXWinBtn", std::round(x), bt, std::round(x + w), bt + R);
        button.setAttribute("id", hexId(id));
        button.setAttribute("image", uiImageRef(kButtonImage));
        button.setAttribute("showcaption", "yes");
        button.setAttribute("font", kButtonFont);
        button.setAttribute("colorfontnormal", "(5,6,113)");
        button.setAttribute("colorfonthilited", "(5,6,113)");
        button.setAttribute("align", "center");
        children.push_back(std::move(button));
        out.texts[static_cast<int32_t>(id)] = dialog.buttons[n];
        out.buttonIds.push_back(static_cast<int32_t>(id));
        // The hit carries the index in dialog.buttons: with the first button hidden, the first one
        // shown has id 17 and value 1.
        out.hits.push_back({out.x0 + x, out.y0 + bt, out.x0 + x + w, out.y0 + bt + R, Hit::Button, static_cast<int32_t>(n)});
        x += w + kButtonGap;
    }
    return out;
}

// Centres a script window by its size alone and moves its own area to the origin. The children's
// areas are relative to the window and stay as they are, so callers add x0 and y0 to get screen
// positions.
DialogWindow::Layout DialogWindow::centredLayout(const UiElement& window, int32_t width, int32_t height) {
    Layout out;
    const UiArea area = window.area();
    const float w = static_cast<float>(area.x1) - static_cast<float>(area.x0);
    const float h = static_cast<float>(area.y1) - static_cast<float>(area.y0);
    out.x0 = std::round((static_cast<float>(width) - w) / 2);
    out.y0 = std::round((static_cast<float>(height) - h) / 2);
    out.x1 = out.x0 + w;
    out.y1 = out.y0 + h;
    out.root = window;
    out.root.setAttribute("area", areaText(0, 0, w, h));
    return out;
}

// Works on a copy, so the caller's record stays unchanged. An empty message is replaced by the
// type name, or by the class name if that is empty too; the buttons, title and type are kept.
DialogWindow::Layout DialogWindow::objectDialog(const vm::Dialog& dialog, int32_t width, int32_t height) {
    vm::Dialog plain = dialog;
    plain.kind = 0;
    plain.className = "cDVObjectDialog";
    plain.layoutId = 0;
    if (plain.message.empty()) plain.message = !dialog.typeName.empty() ? dialog.typeName : dialog.className;
    return genericDialog(plain, width, height);
}

// Copies the script window and adjusts the copy, leaving the shared script tree alone. The window
// named by the dialog is tried first, then the default one.
DialogWindow::Layout DialogWindow::nameObjectDialog(const vm::Dialog& dialog, int32_t width, int32_t height) {
    const UiScriptTree* script = dialogScript(kNameScript);
    const UiElement* window = nullptr;
    if (script && !script->elements.empty()) {
        const UiElement& top = script->elements.front();
        window = top.childById(static_cast<uint32_t>(dialog.windowId));
        if (!window) window = top.childById(kNameWindow);
    }
    if (!window) return objectDialog(dialog, width, height);

    Layout out = centredLayout(*window, width, height);
    out.root.setAttribute("winflag_visible", "yes");
    const size_t fields = std::min<size_t>(dialog.names.size(), 4);
    for (UiElement& child : out.root.children) {
        const uint32_t d = child.id();
        for (size_t i = 0; i < fields; ++i) {
            const bool visible = dialog.names[i].flag;
            // Windows 26 + i and 42 + i are alternatives for name i: a set flag on names[1] shows
            // 27 and hides 43, a cleared one does the reverse.
            if (d == 26 + i) child.setAttribute("winflag_visible", visible ? "yes" : "no");
            if (d == 42 + i) child.setAttribute("winflag_visible", visible ? "no" : "yes");
        }
        const UiArea a = child.area();
        const HitArea rect{out.x0 + static_cast<float>(a.x0), out.y0 + static_cast<float>(a.y0),
                           out.x0 + static_cast<float>(a.x1), out.y0 + static_cast<float>(a.y1)};
        // Text edits 1 to 4 stand for names 0 to 3; an edit without a matching name gets no text
        // and no hit.
        if (child.attributeOr("clsid", "") == "VXWinTextEdit" && d >= 1 && d <= 4 && d - 1 < dialog.names.size()) {
            const auto field = static_cast<int32_t>(d - 1);
            const std::string& name = dialog.names[d - 1].name;
            out.texts[static_cast<int32_t>(d)] = name;
            HitArea hit = rect;
            hit.hit = Hit::Field;
            hit.value = field;
            out.hits.push_back(hit);
            if (field == dialog.focusedField) {
                out.caret = {rect.x0, rect.y0, rect.x1, rect.y1};
                out.caretText = name;
                out.caretFont = child.attributeOr("font", kNameFont);
            }
        }
        if (d == kAccept || d == kCancel) {
            out.buttonIds.push_back(static_cast<int32_t>(d));
            HitArea hit = rect;
            hit.hit = Hit::Button;
            // The answer is 0 for accept and 1 for cancel, not the window id.
            hit.value = d == kAccept ? 0 : 1;
            out.hits.push_back(hit);
        }
    }
    if (static_cast<uint32_t>(dialog.windowId) == kTallNameWindow) {
        if (UiElement* child = out.root.childById(kTallNameChild)) {
            UiArea a = child->area();
            // The sum is made in 64 bits and capped, so an area already near INT32_MAX cannot
            // overflow.
            a.y1 = static_cast<int32_t>(std::min<int64_t>(int64_t{a.y1} + 10, INT32_MAX));
            child->setAttribute("area", areaOf(a));
        }
    }
    return out;
}

}  // namespace qvt
