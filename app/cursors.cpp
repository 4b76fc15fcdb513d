/*
 * Picks the cursor number for what the pointer is doing and shows the matching cursor from the
 * game's folder. A number is a position in kCursors, and the table of made cursors uses the same
 * positions. loadCursors fills one table for the whole process and then sets a number in it, so it
 * can be called every frame. A file that is missing or cannot be decoded leaves its slot empty,
 * and set then falls back on the system's default cursor.
 */
#include "app/cursors.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "media/cursor.h"
#include "platform/file_access.h"
#include "res/byte_reader.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

struct CursorKind {
    std::string_view stem;
    int id;
};

// cursorFrame returns positions in this table as plain numbers, so moving an entry changes what
// the tools show. The id is a separate numbering: position 5 is "eyedropperTool" with id 56.
constexpr std::array<CursorKind, kCursorCount> kCursors = {{
    {"arrow", 1},           {"hourglass", 15},     {"tavismove", 25},        {"tavisplace", 26},
    {"tavisrotate", 27},    {"eyedropperTool", 56}, {"designTool", 57},      {"railingtool", 58},
    {"tavisdelete", 21},    {"tavislevel", 22},    {"tavislower", 23},       {"tavisraise", 24},
    {"tavisrotatenw", 28},  {"tavisrotatene", 29}, {"tavisrotatesw", 30},    {"tavisrotatese", 31},
    {"left", 32},           {"right", 33},         {"up", 34},               {"down", 35},
    {"upright", 36},        {"upleft", 37},        {"downright", 38},        {"downleft", 39},
    {"pan", 42},            {"livenothing", 43},   {"liveperson", 44},       {"liveobjectavail", 45},
    {"liveobjectunavail", 46}, {"movein", 48},     {"bulldoze", 49},         {"evictFamily", 50},
    {"moveLotToCatalog", 52},
}};

// Changes only A to Z, whatever the locale; other bytes, such as those of UTF-8 names, stay as
// they are.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The folder's entry names, sorted so that names differing only in case are met in one order.
std::vector<std::string> listFolder(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened gives an empty list, and an error on the way ends the list
    // early; neither throws.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

fs::path findIn(const fs::path& folder, const std::vector<std::string>& names, std::string_view stem) {
    // The suffix is the outer loop, so its order decides before the name order does: with
    // "Arrow.cur" and "arrow_1.cur" present, "arrow" finds "arrow_1.cur". The path keeps the
    // entry's own spelling, which a case-sensitive file system needs.
    for (const char* suffix : {"_8.cur", "_1.cur", ".cur"}) {
        const std::string wanted = lowered(std::string(stem) + suffix);
        for (const std::string& name : names)
            if (lowered(name) == wanted) return folder / name;
    }
    return {};
}

std::optional<std::vector<uint8_t>> readWhole(const fs::path& path) {
    const std::unique_ptr<RandomAccessFile> file = diskFiles()->open(path);
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes(file->size());
    if (!file->readAt(0, bytes.data(), bytes.size())) return std::nullopt;
    return bytes;
}

std::unique_ptr<platform::Cursor> makeCursor(const fs::path& path) {
    const std::optional<std::vector<uint8_t>> bytes = readWhole(path);
    if (!bytes) return nullptr;
    try {
        const std::optional<CursorImage> image = decodeCursor(*bytes);
        if (!image) return nullptr;
        return platform::Cursor::create(image->image.width, image->image.height, image->image.pixels, image->hotX,
                                        image->hotY);
    } catch (const FormatError&) {
        return nullptr;
    }
}

CursorTable& processCursors() {
    static CursorTable table;
    return table;
}

}  // namespace

std::string_view cursorStem(int number) {
    return number >= 0 && number < static_cast<int>(kCursorCount) ? kCursors[static_cast<size_t>(number)].stem : "arrow";
}

int cursorId(int number) {
    return number >= 0 && number < static_cast<int>(kCursorCount) ? kCursors[static_cast<size_t>(number)].id : 1;
}

int cursorFrame(const CursorContext& c) {
    // The first state that applies wins: busy, over the UI, panning, edge scrolling, and only then
    // the tool of the mode.
    if (c.busy) return 1;
    if (c.overUi) return 0;
    if (c.panning) return 24;
    if (c.edgeX != 0 || c.edgeY != 0) {
        // Edge X -1 with Y 1 gives 21, "upleft". When X is 0, Y cannot be 0 too, so two cases are
        // enough there.
        if (c.edgeX < 0) return c.edgeY > 0 ? 21 : c.edgeY < 0 ? 23 : 16;
        if (c.edgeX == 0) return c.edgeY > 0 ? 18 : 19;
        return c.edgeY > 0 ? 20 : c.edgeY < 0 ? 22 : 17;
    }
    switch (c.mode) {
        case 1:
            // Targets 0 to 3 follow each other in kCursors from 25 on: target 2 gives 27,
            // "liveobjectavail".
            return c.liveTarget >= 0 && c.liveTarget <= 3 ? 25 + c.liveTarget : 0;
        case 2:
            // A held object hides the buy tool, and its turning shows only where it can be placed.
            if (c.holding) return c.canPlace ? (c.rotating ? 4 : 3) : 2;
            if (c.buyTool == 0) return c.overMovable ? 2 : 0;
            return c.buyTool == 1 ? 5 : c.buyTool == 2 ? 6 : 0;
        case 3:
            switch (c.buildTool) {
                case 1: return 6;
                case 2: return 7;
                case 3: return 11;
                case 4: return 10;
                case 5: return 9;
                case 6: return c.holding ? 2 : 0;
                case 7: return c.buildCanRotate ? 4 : 0;
                default: return 0;
            }
        case 4:
            // Tools 6 and 7 have their cursor anywhere; tools 1 to 5 need hoodActive.
            if (!c.hoodRotating) {
                switch (c.hoodTool) {
                    case 1: return c.hoodActive ? 29 : 0;
                    case 2: return c.hoodActive ? 31 : 0;
                    case 3: return c.hoodActive ? 30 : 0;
                    case 5: return c.hoodActive ? 32 : 0;
                    case 4: return c.hoodActive ? (c.hoodPlacing ? 3 : 2) : 0;
                    case 6: return 2;
                    case 7: return 5;
                    default: return 0;
                }
            }
            if (c.hoodPlacing) {
                // The corner cursors are not in quadrant order: 0, 1, 2, 3 are northwest,
                // southwest, southeast, northeast. An unknown quadrant gets the plain rotate
                // cursor.
                switch (c.hoodQuadrant) {
                    case 0: return 12;
                    case 1: return 14;
                    case 2: return 15;
                    case 3: return 13;
                    default: return 4;
                }
            }
            return 0;
        default:
            return 0;
    }
}

fs::path findCursorFile(const fs::path& folder, std::string_view stem) { return findIn(folder, listFolder(folder), stem); }

size_t CursorTable::load(const fs::path& folder) {
    const std::vector<std::string> names = listFolder(folder);
    size_t made = 0;
    for (size_t i = 0; i < kCursorCount; ++i) {
        const fs::path path = findIn(folder, names, kCursors[i].stem);
        cursors_[i] = path.empty() ? nullptr : makeCursor(path);
        if (cursors_[i]) ++made;
    }
    // Set even when no cursor was made, so that a missing folder is not searched again on every
    // frame.
    loaded_ = true;
    session_ = platform::videoSession();
    // lastSet_ may point to a cursor just replaced, and a new one could get the same address;
    // forgetting it makes the next set go through.
    anySet_ = false;
    return made;
}

bool CursorTable::has(int number) const {
    return number >= 0 && number < static_cast<int>(kCursorCount) && cursors_[static_cast<size_t>(number)] &&
           cursors_[static_cast<size_t>(number)]->live();
}

bool CursorTable::set(int number) {
    const platform::Cursor* cursor = has(number) ? cursors_[static_cast<size_t>(number)].get() : nullptr;
    if (!cursor && !platform::hasDefaultCursor()) return false;
    // anySet_ tells "nothing shown yet" from the default cursor, as lastSet_ is null for both.
    if (anySet_ && cursor == lastSet_) return false;
    // A failure changes no state, so the next call tries again.
    if (!platform::showCursor(cursor)) return false;
    anySet_ = true;
    lastSet_ = cursor;
    return true;
}

void loadCursors(App& app, int number) {
    CursorTable& table = processCursors();
    if (!table.loaded()) {
        const size_t made = table.load(app.dataFolder / "UI" / "Cursors");
        std::printf("quolvet: %zu of %zu cursors\n", made, kCursorCount);
        std::fflush(stdout);
    }
    table.set(number);
}

}  // namespace qvt
