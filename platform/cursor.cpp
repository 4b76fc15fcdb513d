/*
 * Wraps SDL colour cursors made from RGBA pixels, and shows or compares them. Each cursor carries
 * the number of the video session it was made in, and freeing, showing and comparing test that
 * number first, so a pointer SDL has already freed is not handed back to it. A null cursor stands
 * for the system's default.
 */
#include "platform/cursor.h"

#include <SDL2/SDL.h>

#include "platform/window.h"

namespace qvt::platform {

std::unique_ptr<Cursor> Cursor::create(int width, int height, std::span<const uint8_t> rgba, int hotX, int hotY) {
    // Widened to size_t before multiplying, so large sizes do not overflow int; a 32 x 32 cursor
    // needs exactly 4096 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        SDL_SetError("cursor: %d x %d pixels in %zu bytes", width, height, rgba.size());
        return nullptr;
    }
    // SDL copies the pixels into the cursor; the surface only lends them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
    if (!cursor) return nullptr;
    return std::unique_ptr<Cursor>(new Cursor(cursor, videoSession()));
}

Cursor::~Cursor() {
    if (live()) SDL_FreeCursor(cursor_);
}

// Session 0 never counts as live, even when both numbers are 0.
bool Cursor::live() const { return session_ != 0 && session_ == videoSession(); }

bool hasDefaultCursor() { return videoSession() != 0 && SDL_GetDefaultCursor() != nullptr; }

bool showCursor(const Cursor* cursor) {
    if (cursor ? !cursor->live() : !hasDefaultCursor()) return false;
    SDL_SetCursor(cursor ? cursor->cursor_ : SDL_GetDefaultCursor());
    return true;
}

bool cursorShown(const Cursor* cursor) {
    if (cursor ? !cursor->live() : !hasDefaultCursor()) return false;
    return SDL_GetCursor() == (cursor ? cursor->cursor_ : SDL_GetDefaultCursor());
}

}  // namespace qvt::platform
