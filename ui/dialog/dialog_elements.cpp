/*
 * Builds, finds and formats the window elements that dialog layouts are made of. Windows carry
 * their geometry and ids as text attributes, so the makers go through areaText and hexId, which
 * turn numbers into that text. Both findWindow forms share one recursive search that adds up
 * parent offsets along the way. The caption helpers fetch a window's text and fill in its
 * placeholder.
 */
#include "ui/dialog/dialog_elements.h"

#include <cmath>
#include <climits>
#include <cstdio>

#include "media/ui_resources.h"
#include "media/ui_text.h"
#include "res/string_table.h"

namespace qvt {
namespace {

// Depth-first search that serves const and mutable trees alike. A child is tested before its own
// subtree, and that subtree before the next sibling, so with duplicate ids the first in this order
// wins. The parent itself is not tested, and the depth limit stops the recursion.
template <class Element>
Element* findIn(Element& parent, uint32_t id, float originX, float originY, std::array<float, 4>* out, size_t depth) {
    if (depth >= kMaxUiScriptDepth) return nullptr;
    for (auto& child : parent.children) {
        const UiArea area = child.area();
        if (child.id() == id) {
            // Written only on a match; a failed search leaves the caller's rectangle unchanged.
            if (out) {
                *out = {originX + static_cast<float>(area.x0), originY + static_cast<float>(area.y0),
                        originX + static_cast<float>(area.x1), originY + static_cast<float>(area.y1)};
            }
            return &child;
        }
        // Areas are relative to the parent, so each level adds its corner: origin 10, a child at 5
        // and a grandchild at 3 give 18.
        if (Element* found = findIn(child, id, originX + static_cast<float>(area.x0),
                                    originY + static_cast<float>(area.y0), out, depth + 1)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

UiElement makeUiWindow(std::string_view clsid, std::string_view iid, float x0, float y0, float x1, float y1) {
    UiElement element;
    element.name = "LEGACY";
    element.setAttribute("clsid", clsid);
    element.setAttribute("iid", iid);
    element.setAttribute("area", areaText(x0, y0, x1, y1));
    element.setAttribute("winflag_visible", "yes");
    return element;
}

UiElement makeUiText(uint32_t id, std::string_view font, float x0, float y0, float x1, float y1) {
    UiElement element = makeUiWindow("VXWinText", "IVXWinText", x0, y0, x1, y1);
    element.setAttribute("id", hexId(id));
    element.setAttribute("font", font);
    element.setAttribute("align", "lefttop");
    element.setAttribute("wrapped", "yes");
    element.setAttribute("forecolor", "(5,6,113)");
    element.setAttribute("gutters", "(5,5)");
    return element;
}

int32_t roundedAreaCoordinate(float value) {
    const float r = std::round(value);
    // The comparison is written so that NaN fails it too. Both limits are tested before the cast,
    // which would be undefined out of range.
    if (!(r >= -2147483648.0f)) return INT32_MIN;  // also NaN
    if (r >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(r);
}

std::string areaText(float x0, float y0, float x1, float y1) {
    return formatAreaString(roundedAreaCoordinate(x0), roundedAreaCoordinate(y0), roundedAreaCoordinate(x1), roundedAreaCoordinate(y1));
}

std::string hexId(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", id);
    return text;
}

std::string uiImageRef(uint32_t instance) {
    char text[32];
    std::snprintf(text, sizeof text, "{499db772,%08x}", instance);
    return text;
}

std::string trimBlanks(std::string_view text) {
    // Only spaces and tabs count as blanks; line breaks stay.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

const UiElement* findWindow(const UiElement& parent, uint32_t id, float originX, float originY, std::array<float, 4>* out) {
    return findIn(parent, id, originX, originY, out, 0);
}

UiElement* findWindow(UiElement& parent, uint32_t id, float originX, float originY, std::array<float, 4>* out) {
    return findIn(parent, id, originX, originY, out, 0);
}

std::string captionText(const UiResources* resources, const UiElement& element) {
    std::string caption = element.attributeOr("caption", "");
    if (!resources) return caption;
    // A string resource named by captionres wins over the plain caption, which remains the
    // fallback when the reference does not parse or has no text.
    if (const std::string* value = element.attribute("captionres")) {
        if (const std::optional<UiStringRef> ref = parseCaptionRef(*value)) {
            if (std::optional<std::string> text = resources->string(*ref, uiLanguageCode())) return std::move(*text);
        }
    }
    return caption;
}

// Only the first %s is replaced, and the inserted value is not searched again. Text without one
// comes back unchanged and the value is dropped.
std::string replaceFirstPercentS(std::string_view text, std::string_view value) {
    const size_t at = text.size() > 1 ? text.find("%s") : std::string_view::npos;
    if (at == std::string_view::npos) return std::string(text);
    std::string out(text.substr(0, at));
    out += value;
    out += text.substr(at + 2);
    return out;
}

}  // namespace qvt
