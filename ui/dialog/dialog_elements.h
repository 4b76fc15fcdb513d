// The element makers and formats the dialog layouts share: generated windows ("LEGACY"),
// element ids "0x%08X", UI image references "{499db772,%08x}", the window search by id
// with its rectangle, captions and the dialogs' "%s".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "media/ui_script.h"

namespace qvt {

class UiResources;

// A window named "LEGACY": "clsid", "iid", "area" (rounded), "winflag_visible" "yes".
UiElement makeUiWindow(std::string_view clsid, std::string_view iid, float x0, float y0, float x1, float y1);
// A text window with the dialogs' text attributes: id, font, left-top, wrapped, the
// dialog blue, gutters of 5.
UiElement makeUiText(uint32_t id, std::string_view font, float x0, float y0, float x1, float y1);
std::string hexId(uint32_t id);
// A coordinate rounded to the nearest integer, kept to 32 bits.
int32_t roundedAreaCoordinate(float value);
// "(x0,y0,x1,y1)" of the coordinates rounded.
std::string areaText(float x0, float y0, float x1, float y1);
std::string uiImageRef(uint32_t instance);

// Without leading and trailing spaces and tabs.
std::string trimBlanks(std::string_view text);

// The first descendant of the id (depth first, in child order), or null; `out`, when
// given, gets its area moved by the origin and by the areas of the windows between.
const UiElement* findWindow(const UiElement& parent, uint32_t id, float originX, float originY,
                            std::array<float, 4>* out = nullptr);
UiElement* findWindow(UiElement& parent, uint32_t id, float originX, float originY, std::array<float, 4>* out = nullptr);

// The window's "caption", or its "captionres" string in the UI language when that resolves.
std::string captionText(const UiResources* resources, const UiElement& element);
// The first "%s" replaced by the value; a text of one character or none is kept.
std::string replaceFirstPercentS(std::string_view text, std::string_view value);

}  // namespace qvt
