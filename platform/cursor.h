// Mouse cursors of the window system: colour cursors made from RGBA pixels, and the
// system's default. SDL frees every cursor when video stops, so a cursor made in one video
// session is left alone (never shown, never freed) after it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

struct SDL_Cursor;

namespace qvt::platform {

class Cursor {
public:
    // A cursor of width x height pixels, bytes R, G, B, A, rows from the top (a pitch of
    // 4 x width), with its hot spot. Null when the pixel count is wrong or the driver
    // makes no cursors (offscreen, dummy), with lastError().
    static std::unique_ptr<Cursor> create(int width, int height, std::span<const uint8_t> rgba, int hotX, int hotY);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // False once the video session it was made in has ended.
    bool live() const;

private:
    Cursor(SDL_Cursor* cursor, uint64_t session) : cursor_(cursor), session_(session) {}
    SDL_Cursor* cursor_;
    uint64_t session_;
    friend bool showCursor(const Cursor*);
    friend bool cursorShown(const Cursor*);
};

// Whether the driver has a default cursor; the offscreen and dummy drivers have none.
bool hasDefaultCursor();
// Shows the cursor, or the default one for null; false when that is a cursor no longer
// live or a default the driver does not have.
bool showCursor(const Cursor* cursor);
// Whether SDL shows that cursor now (null: the default).
bool cursorShown(const Cursor* cursor);

}  // namespace qvt::platform
