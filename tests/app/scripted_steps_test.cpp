/*
 * Checks how parseScriptedSteps turns the command line into an ordered list of steps, leaving out
 * those whose value cannot be read. The small builders make the expected steps, which are compared
 * whole, so a field that a switch does not use must keep its default. Reports of bad counts are
 * remembered for the whole process, so the tests that parse reset that memory first. The switch
 * names and the numbering of output paths are checked on their own.
 */
#include "app/scripted_steps.h"

#include <gtest/gtest.h>

#include "res/warn_once.h"

namespace qvt {
namespace {

using Args = std::vector<std::string>;

ScriptedStep point(int kind, float x, float y) {
    ScriptedStep s;
    s.kind = kind;
    s.x = x;
    s.y = y;
    return s;
}

// For "40:7" the count is 40 and the number 7; without a colon the number stays 0.
ScriptedStep counted(int kind, int count, int number = 0) {
    ScriptedStep s;
    s.kind = kind;
    s.count = count;
    s.number = number;
    return s;
}

ScriptedStep drag(float x, float y, float x2, float y2, bool ctrl, bool hold) {
    ScriptedStep s = point(ScriptedStep::drag, x, y);
    s.x2 = x2;
    s.y2 = y2;
    s.ctrl = ctrl;
    s.hold = hold;
    return s;
}

// A pie step keeps the part after the colon twice, as keyName and as a number: "eat:4" gives "4"
// and 4, "2:x" gives "x" and -1, and "3" gives an empty name and 0.
ScriptedStep texts(int kind, std::string text, std::string key, int number) {
    ScriptedStep s;
    s.kind = kind;
    s.text = std::move(text);
    s.keyName = std::move(key);
    s.number = number;
    return s;
}

TEST(ScriptedSteps, EachSwitchReadsItsValueAndBadValuesAreLeftOut) {
    resetReportOnceForTesting();
    struct Case {
        Args args;
        std::vector<ScriptedStep> steps;
    };
    // Numbers are read from the front and the rest is ignored, so "3,4px" is 3 and 4, and "-3
    // ticks" is -3, sign kept. A count too large for an int drops its step.
    const Case cases[] = {
        {{"q", "--click", "10,20", "--wait", "30"}, {point(0, 10, 20), counted(2, 30)}},
        {{"q", "--click", "abc", "--wait", "5"}, {counted(2, 5)}},
        {{"q", "--right-click", "1.5,2", "--hover", "3,4px"}, {point(1, 1.5f, 2), point(7, 3, 4)}},
        {{"q", "--click", "7"}, {}},
        {{"q", "--drag", "1,2,3,4,ctrl"}, {drag(1, 2, 3, 4, true, false)}},
        {{"q", "--drag", "1,2,3,4,hold"}, {drag(1, 2, 3, 4, false, true)}},
        {{"q", "--drag", "1,2,3,4"}, {drag(1, 2, 3, 4, false, false)}},
        {{"q", "--drag", "1,2,3"}, {}},
        {{"q", "--pie-step", "2:x"}, {texts(3, "2", "x", -1)}},
        {{"q", "--pie-step", "3"}, {texts(3, "3", "", 0)}},
        {{"q", "--pie-step", "eat:4"}, {texts(3, "eat", "4", 4)}},
        {{"q", "--tutorial-auto", "40:7"}, {counted(4, 40, 7)}},
        {{"q", "--tutorial-auto", " 12"}, {counted(4, 12)}},
        {{"q", "--tutorial-auto", "x"}, {}},
        {{"q", "--wait", "-3 ticks"}, {counted(2, -3)}},
        {{"q", "--wait", "99999999999"}, {}},
        {{"q", "--key", "escape"}, {texts(5, "", "escape", 0)}},
        {{"q", "--wait"}, {}},
        {{"--wait", "5"}, {}},  // argv[0] is never a step
        // The value of a rejected switch is looked at as a switch.
        {{"q", "--drag", "--wait", "9"}, {counted(2, 9)}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseScriptedSteps(c.args), c.steps) << testing::PrintToString(c.args);
}

TEST(ScriptedSteps, ABadCountIsReportedOncePerValue) {
    // The table above already parses a bad --tutorial-auto value; were that report still
    // remembered, its line would be missing here.
    resetReportOnceForTesting();
    testing::internal::CaptureStderr();
    parseScriptedSteps({"q", "--wait", "abc", "--wait", "abc", "--tutorial-auto", "x", "--wait", "1e99x"});
    parseScriptedSteps({"q", "--wait", "abc"});
    // "abc" is given three times over two calls but reported once. "1e99x" is no error: the
    // integer read stops at the "e" and gives 1.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quolvet: --wait (abc): invalid stoi argument\n"
              "quolvet: --tutorial-auto (x): invalid stoi argument\n");
}

TEST(ScriptedSteps, StepSwitches) {
    for (const char* name : {"--click", "--right-click", "--wait", "--pie-step", "--tutorial-auto", "--key", "--drag",
                             "--hover"}) {
        EXPECT_TRUE(isScriptStepSwitch(name)) << name;
    }
    EXPECT_FALSE(isScriptStepSwitch("--zoom"));
    EXPECT_FALSE(isScriptStepSwitch("--Click"));
}

TEST(ScriptedSteps, NumberedPaths) {
    // The number goes before the last dot of the file name, so 12 turns "shot.v2.png" into
    // "shot.v212.png". A dot in a folder name does not count, but a leading dot does: ".hidden"
    // becomes "2.hidden".
    const std::tuple<const char*, long long, const char*> cases[] = {
        {"frame.png", 3, "frame3.png"},       {"out/shot.v2.png", 12, "out/shot.v212.png"},
        {"out.d/frame", 1, "out.d/frame1"},   {"frame", 0, "frame0"},
        {".hidden", 2, "2.hidden"},
    };
    for (const auto& [name, n, expected] : cases) EXPECT_EQ(numberedPath(name, n), expected) << name;
}

}  // namespace
}  // namespace qvt
