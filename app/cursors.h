// The mouse cursors: the 33 numbered cursors of the game's "UI/Cursors" folder, read and
// decoded once and set by number, and the cursor number for what the pointer is over.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/cursor.h"
#include "platform/window.h"

namespace qvt {

struct App;

inline constexpr size_t kCursorCount = 33;

// The file stem and the game's cursor id of a cursor number; a number out of 0 to 32 is
// "arrow", id 1.
std::string_view cursorStem(int number);
int cursorId(int number);

// What the pointer is over and which tool is active; the scenes set what they know.
struct CursorContext {
    int mode = 0;  // 0 none, 1 live, 2 buy, 3 build, 4 neighborhood
    bool busy = false;
    bool overUi = false;
    int buyTool = 0;  // 0 hand, 1 eyedropper, 2 design tool
    bool holding = false;
    bool canPlace = false;
    bool rotating = false;
    bool overMovable = false;
    int edgeX = 0;  // edge-scroll direction: negative left or down, positive right or up
    int edgeY = 0;
    bool panning = false;
    int liveTarget = 0;  // 0 nothing, 1 a person, 2 an object with actions, 3 one without
    int buildTool = 0;
    bool buildCanRotate = false;
    int hoodTool = 0;
    bool hoodActive = false;
    bool hoodRotating = false;
    bool hoodPlacing = false;
    int hoodQuadrant = -1;
};

// The cursor number, 0 to 32, for the context.
int cursorFrame(const CursorContext& context);

// The file of the stem in the folder: the first of stem + "_8.cur", "_1.cur" and ".cur"
// that an entry's name equals, ASCII case ignored. Empty when none does or the folder
// cannot be listed.
std::filesystem::path findCursorFile(const std::filesystem::path& folder, std::string_view stem);

// The 33 cursors as the window system holds them, and which one was set last.
class CursorTable {
public:
    // Reads, decodes and makes every cursor of the folder; returns how many were made. A
    // missing, unreadable or malformed file leaves its number empty.
    size_t load(const std::filesystem::path& folder);
    // Loaded in this session of video: what SDL made in an earlier one is gone.
    bool loaded() const { return loaded_ && session_ == platform::videoSession(); }
    // Shows cursor `number`, or the system default where it is empty; false when there is
    // none to show or it is the one shown already, which is not set again.
    bool set(int number);
    // Whether cursor `number` was made.
    bool has(int number) const;

private:
    std::array<std::unique_ptr<platform::Cursor>, kCursorCount> cursors_;
    bool loaded_ = false;
    uint64_t session_ = 0;
    bool anySet_ = false;
    const platform::Cursor* lastSet_ = nullptr;  // null: the default
};

// Loads the cursors of the data folder's "UI/Cursors" on the first call of the run (of the
// video session, which a run of the program has one of: "quolvet: <n> of 33 cursors"),
// then sets cursor `number`.
void loadCursors(App& app, int number);

}  // namespace qvt
