// The lot scene's overlay while there is no live UI: the first large image that a UI
// script shows.
#pragma once

#include <cstdint>

#include "media/image.h"

namespace qvt {

class ResourceIndex;
class UiResources;

// Every UI script (type 0) of the index in index order, each window depth first (a window,
// then its children): the first with an "image" that decodes to at least 64 by 64 and an
// own rectangle at least 64 wide and high. Its image, with x, y, w, h set to the window's
// left, top, width and height; null, the outputs unchanged, when none. Scripts that do not
// read or parse are passed over.
const RgbaImage* findUiScriptImage(const UiResources& resources, const ResourceIndex& index, int32_t& x, int32_t& y,
                                   int32_t& w, int32_t& h);

}  // namespace qvt
