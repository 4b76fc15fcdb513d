// The cursor table, file lookup and loading. Loading and setting run under the offscreen
// driver, which makes no cursors, and once more under xvfb with x11, which does.
#include "app/cursors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "app/app.h"
#include "platform/cursor.h"
#include "platform/window.h"
#include "tests/support/cursor_builder.h"
#include "tests/support/image_builders.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

// Checks the path from a pointer situation to the cursor shown: cursorFrame turns a context into a
// number, cursorStem and cursorId turn that number into a file stem and an id, findCursorFile
// finds the file for a stem, and CursorTable loads the files and sets a cursor by number. The
// first three tests need no video driver. Those on the Cursors fixture start video and open a
// window first, and what they can expect of loading depends on the driver in use.
TEST(CursorFrame, FirstRuleThatAppliesGivesTheNumber) {
    struct Case {
        const char* name;
        CursorContext context;
        int number;
    };
    // Fields left out of a context keep their defaults, so each row names only what matters to it.
    // Several rows set two competing conditions to pin the order: busy beats being over UI, UI
    // beats panning, panning beats an edge, and an edge beats the mode's own cursor. Rotating
    // while holding in buy mode counts only when the object can be placed: with canPlace the row
    // gives 4, without it 2.
    const std::vector<Case> cases = {
        {"nothing", {}, 0},
        {"busy over UI", {.busy = true, .overUi = true}, 1},
        {"over UI while panning", {.mode = 1, .overUi = true, .panning = true}, 0},
        {"panning at an edge", {.edgeX = 1, .panning = true}, 24},
        {"edge up-left", {.edgeX = -1, .edgeY = 1}, 21},
        {"edge down-left", {.edgeX = -1, .edgeY = -1}, 23},
        {"edge left", {.edgeX = -1}, 16},
        {"edge up", {.edgeY = 1}, 18},
        {"edge down", {.edgeY = -1}, 19},
        {"edge up-right", {.edgeX = 1, .edgeY = 1}, 20},
        {"edge down-right", {.edgeX = 1, .edgeY = -1}, 22},
        {"edge right over a person", {.mode = 1, .edgeX = 1, .liveTarget = 1}, 17},
        {"live nothing", {.mode = 1}, 25},
        {"live person", {.mode = 1, .liveTarget = 1}, 26},
        {"live object with actions", {.mode = 1, .liveTarget = 2}, 27},
        {"live object without", {.mode = 1, .liveTarget = 3}, 28},
        {"live target out of range", {.mode = 1, .liveTarget = 4}, 0},
        {"buy holding, placeable, rotating", {.mode = 2, .holding = true, .canPlace = true, .rotating = true}, 4},
        {"buy holding, placeable", {.mode = 2, .holding = true, .canPlace = true}, 3},
        {"buy holding, not placeable", {.mode = 2, .holding = true, .rotating = true}, 2},
        {"buy hand over movable", {.mode = 2, .overMovable = true}, 2},
        {"buy hand", {.mode = 2}, 0},
        {"buy eyedropper", {.mode = 2, .buyTool = 1}, 5},
        {"buy design tool", {.mode = 2, .buyTool = 2}, 6},
        {"build tool 3", {.mode = 3, .buildTool = 3}, 11},
        {"build tool 6 holding", {.mode = 3, .holding = true, .buildTool = 6}, 2},
        {"build tool 7 may rotate", {.mode = 3, .buildTool = 7, .buildCanRotate = true}, 4},
        {"build tool 7", {.mode = 3, .buildTool = 7}, 0},
        {"hood move-in active", {.mode = 4, .hoodTool = 1, .hoodActive = true}, 29},
        {"hood move-in elsewhere", {.mode = 4, .hoodTool = 1}, 0},
        {"hood tool 4 placing", {.mode = 4, .hoodTool = 4, .hoodActive = true, .hoodPlacing = true}, 3},
        {"hood tool 7", {.mode = 4, .hoodTool = 7}, 5},
        {"hood rotating quadrant 1", {.mode = 4, .hoodRotating = true, .hoodPlacing = true, .hoodQuadrant = 1}, 14},
        {"hood rotating quadrant 3", {.mode = 4, .hoodRotating = true, .hoodPlacing = true, .hoodQuadrant = 3}, 13},
        {"hood rotating, no quadrant", {.mode = 4, .hoodRotating = true, .hoodPlacing = true}, 4},
        {"hood rotating, not placing", {.mode = 4, .hoodTool = 6, .hoodRotating = true}, 0},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, and the row's name tells
    // which rule failed.
    for (const Case& c : cases) EXPECT_EQ(cursorFrame(c.context), c.number) << c.name;
}

// 32 is the last number with an entry of its own, so 33 tests the first one past the end and -1
// the other side, where a check of the upper bound alone would not do.
TEST(CursorTable, NumbersBeyondTheTableAreTheArrow) {
    EXPECT_EQ(cursorStem(5), "eyedropperTool");
    EXPECT_EQ(cursorId(5), 56);
    EXPECT_EQ(cursorStem(32), "moveLotToCatalog");
    EXPECT_EQ(cursorId(32), 52);
    for (const int number : {33, -1, 1000}) {
        EXPECT_EQ(cursorStem(number), "arrow");
        EXPECT_EQ(cursorId(number), 1);
    }
}

// Creates the parent folders too, so callers can name a file in a folder that doesn't exist yet.
// Without bytes it leaves an empty file, enough where only the name matters.
void touch(const fs::path& path, const std::vector<uint8_t>& bytes = {}) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A suffixed name wins over the plain one: "arrow" gives Arrow_8.CUR although arrow.cur is there.
// The path comes back in the spelling on disk, not in that of the stem asked for.
TEST(FindCursorFile, TheFirstSuffixWinsWhateverTheCase) {
    const test::TempDir dir("qvt-cursors");
    const fs::path folder = dir / "Cursors";
    for (const char* name : {"arrow.cur", "Arrow_8.CUR", "HOURGLASS.cur", "hourglass_1.cur", "pan.ico", "left.cur.bak"})
        touch(folder / name);
    fs::create_directories(folder / "up_8.cur");  // a folder of the name is listed like a file
    EXPECT_EQ(findCursorFile(folder, "arrow"), folder / "Arrow_8.CUR");
    EXPECT_EQ(findCursorFile(folder, "hourglass"), folder / "hourglass_1.cur");
    EXPECT_EQ(findCursorFile(folder, "eyedropperTool"), fs::path());
    EXPECT_EQ(findCursorFile(folder, "pan"), fs::path());
    EXPECT_EQ(findCursorFile(folder, "left"), fs::path());
    // A folder that doesn't exist gives the same empty path as a missing file, not an exception.
    EXPECT_EQ(findCursorFile(dir / "Missing", "arrow"), fs::path());
}

class Cursors : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver already set in the environment, which is how the x11
        // run gets its own; overwriting it would make both runs offscreen.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_TRUE(platform::initVideo()) << platform::lastError();
        window = platform::Window::create("cursors", 64, 48);
        ASSERT_TRUE(window) << platform::lastError();
    }
    // The window goes before video is shut down, as it belongs to the video system.
    void TearDown() override {
        window.reset();
        platform::quitVideo();
    }
    // Relies on SetUp having set the variable: getenv would otherwise return null, from which no
    // string_view may be built.
    static bool makesCursors() { return std::string_view(std::getenv("SDL_VIDEODRIVER")) != "offscreen"; }

    // Arrow and hourglass good, tavismove in a bit count no one reads, tavisplace cut short,
    // tavisrotate no cursor at all; the rest missing.
    static void writeFolder(const fs::path& folder) {
        const RgbaImage picture = test::patternImage(8, 8);
        touch(folder / "arrow.cur", test::buildCursor(picture, 1, 1));
        touch(folder / "Hourglass_8.cur", test::buildCursor(picture, 4, 4));
        test::CursorImageSpec deep{.width = 2, .height = 1, .bitsPerPixel = 16, .pixels = {1, 2}};
        touch(folder / "tavismove.cur", test::buildCursor(test::CursorSpec{.images = {deep}}));
        std::vector<uint8_t> cut = test::buildCursor(picture, 0, 0);
        // Only the last 10 bytes go, so the file still begins like a good cursor and the loader
        // has to notice the early end.
        cut.resize(cut.size() - 10);
        touch(folder / "tavisplace.cur", cut);
        touch(folder / "tavisrotate.cur", {1, 2, 3, 4, 5, 6, 7, 8});
    }
    std::unique_ptr<platform::Window> window;
};

TEST_F(Cursors, AMissingFolderListsNothing) {
    const test::TempDir dir("qvt-cursors");
    App app;
    app.dataFolder = dir.path();
    ::testing::internal::CaptureStdout();
    // The two calls together must print a single line, so the expected text also fails if both of
    // them report.
    loadCursors(app, 1);
    loadCursors(app, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "quolvet: 0 of 33 cursors\n");
}

TEST_F(Cursors, OnlyGoodFilesBecomeCursorsAndEachIsSetOnce) {
    const test::TempDir dir("qvt-cursors");
    writeFolder(dir / "Cursors");
    // A local of the test body, so it is destroyed before TearDown closes the window and quits
    // video.
    CursorTable table;
    const size_t made = table.load(dir / "Cursors");
    if (!makesCursors()) {
        EXPECT_EQ(made, 0u);
        EXPECT_FALSE(table.set(0)) << "no cursor and no default: nothing to set";
        return;
    }
    EXPECT_EQ(made, 2u);
    EXPECT_TRUE(table.has(0));
    EXPECT_TRUE(table.has(1));
    // 5 is eyedropperTool, which has no file in the folder; a missing file and an unreadable one
    // both leave the number empty.
    for (const int number : {2, 3, 4, 5}) EXPECT_FALSE(table.has(number)) << number;

    // The result tells whether the shown cursor changed, so the order of these calls matters: each
    // expectation depends on what the call before it left showing.
    EXPECT_TRUE(table.set(0));
    EXPECT_FALSE(platform::cursorShown(nullptr));
    EXPECT_FALSE(table.set(0)) << "set twice, set once";
    EXPECT_TRUE(table.set(1));
    // Empty numbers, and numbers past the table, all show the system default.
    EXPECT_TRUE(table.set(2));
    EXPECT_TRUE(platform::cursorShown(nullptr));
    EXPECT_FALSE(table.set(3));
    // False because the default is already showing. Had 40 fallen back to the arrow, as it would
    // in cursorStem, this would be a change and return true.
    EXPECT_FALSE(table.set(40));
    EXPECT_TRUE(table.set(0));
}

}  // namespace
}  // namespace qvt
