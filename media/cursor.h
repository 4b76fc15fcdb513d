// Cursor and icon files (the .cur / .ico layout): a directory of images, each a bitmap
// header, a palette, colour rows and a one-bit mask, rows stored bottom-up.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "media/image.h"

namespace qvt {

struct CursorImage {
    RgbaImage image;
    int32_t hotX = 0;  // within the image
    int32_t hotY = 0;
};

// The best image of the file: the highest bit count, then the largest area, of those
// 1 to 256 wide and 1 to 256 high. None when the bytes are no cursor or icon, hold no
// such image or the chosen one is not 1, 4, 8, 24 or 32 bits. FormatError "cursor: ..."
// when the chosen image's palette or rows run past the data.
std::optional<CursorImage> decodeCursor(std::span<const uint8_t> bytes);

}  // namespace qvt
