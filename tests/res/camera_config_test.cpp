/*
 * Feeds camera preset text to parseCameraConfig and loadCameraConfig and checks the presets, the
 * order they come in and the errors. Text is read top to bottom with one preset open at a time: a
 * camera line opens the next, and the keys after it fill that one. Includes are read at their
 * place into the same list, so they can add keys to the open preset or open another. Conditional
 * blocks decide which lines count. Errors met in a file carry its path and line, and limits on
 * loops, depth and number keep includes from running away.
 */
#include "res/camera_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

TEST(CameraConfig, PresetsAndTheirKeys) {
    // The first zoom stands before any camera line and so belongs to no preset. Keywords match in
    // any letter case, and the unknown key is passed over without an error.
    const auto list = parseCameraConfig(
        "zoom 9 (1)\n"
        "Camera Lot Live\n"
        "ZOOM 2 (10 20 40)\n"
        "fov (30 40)\n"
        "pitch (10 20) (50 60)\n"
        "clip 0.5 (100)\n"
        "orientation 3.9 (0 90 180 270)\n"
        "smoothing 3.9 -2\n"
        "slope 0.25\n"
        "wheel 2\n"
        "setparam PivotHeight 1.5\n"
        "pitch (30)\n"
        "unknown 1 2 3\n"
        "camera Build\n"
        "smoothing 0 5\n",
        ".");
    ASSERT_EQ(list.size(), 2u);
    const CameraConfig& lot = list[0];
    EXPECT_EQ(lot.name, "Lot");
    EXPECT_EQ(lot.mode, "Live");
    EXPECT_EQ(lot.defaultZoom, 2);
    EXPECT_EQ(lot.zoomLevels, (std::vector<float>{10, 20, 40}));
    EXPECT_EQ(lot.fov, (std::vector<float>{30, 40}));
    // The later "pitch (30)" has one list where a minimum and a maximum are needed, so it leaves
    // the earlier pair as it was.
    EXPECT_EQ(lot.pitchMin, (std::vector<float>{10, 20}));
    EXPECT_EQ(lot.pitchMax, (std::vector<float>{50, 60}));
    // A bare number and a list in parentheses both end up as a vector, here of one element each.
    EXPECT_EQ(lot.clipNear, (std::vector<float>{0.5f}));
    EXPECT_EQ(lot.clipFar, (std::vector<float>{100}));
    // Fractions are cut off, 3.9 to 3, and smoothing is then raised to at least 1, which turns -2
    // into 1.
    EXPECT_EQ(lot.defaultHeading, 3);
    EXPECT_EQ(lot.headings.size(), 4u);
    EXPECT_EQ(lot.zoomSmoothing, 3);
    EXPECT_EQ(lot.rotationSmoothing, 1);
    EXPECT_EQ(lot.slope, 0.25f);
    EXPECT_EQ(lot.wheel, 2.0f);
    EXPECT_EQ(lot.param("pivotheight", 0), 1.5f);
    EXPECT_EQ(lot.param("PIVOTHEIGHT", 0), 1.5f);
    EXPECT_EQ(lot.param("never", -7), -7.0f);

    const CameraConfig& build = list[1];
    EXPECT_EQ(build.name, "Build");
    EXPECT_EQ(build.mode, "");
    EXPECT_EQ(build.zoomSmoothing, 1);
    EXPECT_EQ(build.rotationSmoothing, 5);
    EXPECT_EQ(build.wheel, 1.0f);

    // The result points into the list it was given, so it is valid only as long as that list is
    // alive and unchanged.
    EXPECT_EQ(findCameraPreset(list, "lot"), &list[0]);
    EXPECT_EQ(findCameraPreset(list, "none"), nullptr);
}

TEST(CameraConfig, RepeatedKeysReplaceAndTheFirstOfTwoNamesWins) {
    // Names are compared without case, so "a" repeats "A". Both presets stay in the list and the
    // search stops at the first, while a repeated zoom replaces its whole list instead of adding
    // to it.
    const auto list = parseCameraConfig("camera A\nzoom 1 (1 2 3)\nzoom 4 (5)\ncamera a\n", ".");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].defaultZoom, 4);
    EXPECT_EQ(list[0].zoomLevels, (std::vector<float>{5}));
    EXPECT_EQ(findCameraPreset(list, "A"), &list[0]);
}

TEST(CameraConfig, MalformedNumberEndsTheLoad) {
    test::TempDir dir("qvt-camera");
    const std::filesystem::path file = dir.path() / "cameras.txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load.
    std::ofstream(file) << "camera A\nslope abc\n";
    // Adding the file and line keeps the exception's type, std::invalid_argument here.
    EXPECT_EQ(test::errorText<std::invalid_argument>([&] { loadCameraConfig(file); }),
              file.string() + ": line 2: invalid stof argument");
    // 1e40 is beyond the largest float, about 3.4e38. Text passed in directly has no file to name,
    // so the message is the bare reason.
    EXPECT_EQ(test::errorText<std::out_of_range>([] { parseCameraConfig("camera A\nwheel 1e40\n", "."); }),
              "stof argument out of range");
}

// A damaged file ends the load with its own name, the line and the reason, also when it is
// reached through an include.
TEST(CameraConfig, ErrorsNameTheFileAndLineWithTheReason) {
    struct Case {
        const char* text;
        std::string reason;
    };
    // The unterminated values run to the end of the text, and the blank line in the third case
    // still counts as a line.
    const Case cases[] = {
        {"camera Live Live\nzoom 1 (12 24 48)\nsmoothing 4 1e309\n", "line 3: stof argument out of range"},
        {"camera Live Live\nfov (40)\norientation 0 (4", "line 3: config: unterminated '('"},
        {"camera Live Live\n\nsetparam key \"1", "line 3: config: unterminated string"},
        {"camera Live Live\nwheel x\n", "line 2: invalid stof argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::TempDir dir("qvt-camera");
        const fs::path file = dir.write("cameras.txt", c.text);
        EXPECT_EQ(test::errorText([&] { loadCameraConfig(file); }), file.string() + ": " + c.reason);
        // sinclude forgives only an absent file; a damaged one fails as with include. The message
        // keeps the inner file's position and doesn't mention the outer one.
        const fs::path outer = dir.write("outer.txt", "camera A\nsinclude cameras.txt\n");
        EXPECT_EQ(test::errorText([&] { loadCameraConfig(outer); }), file.string() + ": " + c.reason);
        EXPECT_EQ(test::errorText([&] { parseCameraConfig("include cameras.txt", dir.path()); }),
                  (dir.path() / "cameras.txt").string() + ": " + c.reason);
    }
}

// Values read from text never reach an integer conversion that overflows: NaN is 0, then
// the value is clamped to the 32-bit range.
TEST(CameraConfig, FloatToIntegerConversionsAreSafe) {
    // In C++ a float outside the range of the integer type makes the conversion undefined.
    // INT32_MAX itself has no exact float and rounds up to 2147483648, so clamping to it as a
    // float would still overflow.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* line;
        int32_t zoom, heading, zoomSmoothing, rotationSmoothing;
    };
    // Each row sets one key and leaves the others at their defaults 0, 0, 1, 1. Smoothing has the
    // floor of 1 after the clamp: nan becomes 0 and then 1, and -inf ends at 1, where zoom and
    // heading keep kMin.
    const Case cases[] = {
        {"zoom nan (1)", 0, 0, 1, 1},
        {"zoom inf (1)", kMax, 0, 1, 1},
        {"zoom -inf (1)", kMin, 0, 1, 1},
        {"zoom 1e30 (1)", kMax, 0, 1, 1},
        {"zoom -2.9 (1)", -2, 0, 1, 1},
        {"orientation nan (1)", 0, 0, 1, 1},
        {"orientation -1e30 (1)", 0, kMin, 1, 1},
        {"smoothing nan 7", 0, 0, 1, 7},
        {"smoothing 1e30 -inf", 0, 0, kMax, 1},
        {"smoothing (nan) 2.5", 0, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto list = parseCameraConfig(std::string("camera A\n") + c.line, ".");
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].defaultZoom, c.zoom);
        EXPECT_EQ(list[0].defaultHeading, c.heading);
        EXPECT_EQ(list[0].zoomSmoothing, c.zoomSmoothing);
        EXPECT_EQ(list[0].rotationSmoothing, c.rotationSmoothing);
    }
}

TEST(CameraConfigDirectives, ConditionalBlocks) {
    // The directive word matches in any case but maxVersion does not, so the MAXVERSION block is
    // skipped and wheel stays 2. The inner condition of the third block would hold alone, yet it
    // can't revive lines inside a block that is off. Surplus endifs, the version line and a block
    // still open at the end of the text raise no error.
    const auto list = parseCameraConfig(
        "camera A\n"
        "IF maxVersion() >= 2\n"
        "wheel 2\n"
        "endif\n"
        "if MAXVERSION() >= 2\n"
        "wheel 3\n"
        "endif\n"
        "if maxVersion() >= 4\n"
        "  if maxVersion() >= 1\n"
        "  wheel 4\n"
        "  endif\n"
        "slope 4\n"
        "endif\n"
        "endif\n"
        "endif\n"
        "version 9 whatever\n"
        "if maxVersion() >= 3\n"
        "slope 1\n",
        ".");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].wheel, 2.0f);
    EXPECT_EQ(list[0].slope, 1.0f);
}

TEST(CameraConfigDirectives, ConditionWithHugeNumberIsFalse) {
    // The number doesn't fit in 64 bits. The condition is then false instead of throwing, and
    // wheel keeps its default of 1.
    const auto list = parseCameraConfig("camera A\nif maxVersion() >= 99999999999999999999\nwheel 5\nendif\n", ".");
    EXPECT_EQ(list.at(0).wheel, 1.0f);
}

TEST(CameraConfigDirectives, IncludesAddAtTheirPlace) {
    test::TempDir dir("qvt-camera");
    dir.write("sub/more.txt", "wheel 3\ncamera Inner\nif maxVersion() >= 9\n");
    // The absent file is named twice without harm: sinclude passes over it, and the plain include
    // sits in a block that is off. The slope line goes to Inner, the preset the included file left
    // open. The last line has no newline.
    const fs::path main = dir.write("cameras.txt",
                                    "camera Outer\n"
                                    "include sub/more.txt\n"
                                    "slope 2\n"
                                    "sinclude absent.txt\n"
                                    "if maxVersion() >= 9\n"
                                    "include absent.txt\n"
                                    "endif\n"
                                    "camera Last");
    const auto list = loadCameraConfig(main);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Outer");
    EXPECT_EQ(list[0].wheel, 3.0f);  // the included file's keys go to the open preset
    EXPECT_EQ(list[1].name, "Inner");
    EXPECT_EQ(list[1].slope, 2.0f);  // the included file's open block ended with it
    EXPECT_EQ(list[2].name, "Last");

    EXPECT_EQ(test::errorText([&] { parseCameraConfig("include absent.txt", dir.path()); }),
              "camera config: missing include " + (dir.path() / "absent.txt").string());
    EXPECT_TRUE(parseCameraConfig("", dir.path()).empty());
}

TEST(CameraConfigDirectives, AFileMayBeIncludedAgainAfterItEnded) {
    test::TempDir dir("qvt-camera");
    dir.write("one.txt", "camera One\n");
    // The loop check looks only at files still being read, so a second include of a finished file
    // adds its presets again.
    const auto list = parseCameraConfig("include one.txt\ninclude one.txt\n", dir.path());
    EXPECT_EQ(list.size(), 2u);
}

TEST(CameraConfigDirectives, IncludeLoopsFail) {
    test::TempDir dir("qvt-camera");
    const fs::path self = dir.write("self.txt", "camera A\ninclude self.txt\n");
    EXPECT_EQ(test::errorText([&] { loadCameraConfig(self); }),
              self.string() + ": line 2: camera config: include loop at " + self.string());

    dir.write("a.txt", "include b.txt\n");
    // "./a.txt" is recognised as the a.txt being read although it is spelt differently; the
    // message keeps the spelling of the include line.
    dir.write("b.txt", "include ./a.txt\n");
    EXPECT_EQ(test::errorText([&] { parseCameraConfig("include a.txt", dir.path()); }),
              (dir.path() / "b.txt").string() + ": line 1: camera config: include loop at " +
                  (dir.path() / "./a.txt").string());
}

// Files that include the next many times would be read to the power of their depth.
TEST(CameraConfigDirectives, OneLoadReadsAtMostSoManyIncludes) {
    test::TempDir dir("qvt-camera");
    std::string many;
    // One pass through a.txt costs 41 includes, itself and 40 of b.txt, so 40 passes would be
    // 1640. After 24 passes 984 are used, and the limit of 1024 is passed during the 25th, which
    // is why the error is placed in a.txt.
    for (int i = 0; i < 40; ++i) many += "include a.txt\n";
    const fs::path main = dir.write("cameras.txt", many);
    std::string more;
    for (int i = 0; i < 40; ++i) more += "include b.txt\n";
    const fs::path a = dir.write("a.txt", more);
    dir.write("b.txt", "camera B\n");
    const std::string error = test::errorText([&] { loadCameraConfig(main); });
    EXPECT_TRUE(error.starts_with(a.string() + ": line ")) << error;
    EXPECT_TRUE(error.ends_with(": camera config: more than 1024 includes at " + (dir.path() / "b.txt").string())) << error;

    // As many as that are read.
    dir.write("a.txt", "include b.txt\n");
    many.clear();
    // Each line now costs two includes, a.txt and b.txt, so half the limit in lines uses it up
    // exactly, with one preset for each line.
    for (size_t i = 0; i < kMaxIncludes / 2; ++i) many += "include a.txt\n";
    dir.write("cameras.txt", many);
    EXPECT_EQ(loadCameraConfig(main).size(), kMaxIncludes / 2);
}

TEST(CameraConfigDirectives, IncludesNestAtMostSixteenDeep) {
    test::TempDir dir("qvt-camera");
    // f0 includes f1 ... f15 includes f16: sixteen levels below f0.
    for (int i = 0; i < 16; ++i) {
        dir.write("f" + std::to_string(i) + ".txt", "include f" + std::to_string(i + 1) + ".txt\n");
    }
    dir.write("f16.txt", "camera Deep\n");
    const auto list = loadCameraConfig(dir.path() / "f0.txt");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Deep");

    // f16 now includes a file instead of holding a preset, which makes f17 the seventeenth level.
    // The error is placed in f16, whose include went too deep.
    dir.write("f16.txt", "include f17.txt\n");
    dir.write("f17.txt", "camera TooDeep\n");
    EXPECT_EQ(test::errorText([&] { loadCameraConfig(dir.path() / "f0.txt"); }),
              (dir.path() / "f16.txt").string() + ": line 1: camera config: includes nested deeper than 16 at " +
                  (dir.path() / "f17.txt").string());
}

}  // namespace
}  // namespace qvt
