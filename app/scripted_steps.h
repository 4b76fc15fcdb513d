// Scripted input steps: headless runs replace the player's input by steps given on the
// command line ("--click 640,360", "--wait 300", …). A scene executes them in order and
// reports how many it used up; the argument rewrite between scenes drops those.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvt {

struct ScriptedStep {
    enum Kind { click = 0, rightClick = 1, wait = 2, pieStep = 3, tutorialAuto = 4, key = 5, drag = 6, hover = 7 };
    int kind = click;
    float x = 0, y = 0;    // a point; the start of a drag
    float x2 = 0, y2 = 0;  // the end of a drag
    bool ctrl = false;     // a drag with the control key
    bool hold = false;     // a drag that holds the button
    int count = 0;         // "--wait" ticks; the first number of "--tutorial-auto"
    std::string text;      // "--pie-step": before the colon
    int number = 0;        // "--pie-step": after it as a number; "--tutorial-auto": after it
    std::string keyName;   // "--key": the key; "--pie-step": after the colon as text

    bool operator==(const ScriptedStep&) const = default;
};

// The steps of an argument list in argument order; argv[0] is never a step. A value that
// does not parse leaves its step out ("--wait" and "--tutorial-auto" report it once).
std::vector<ScriptedStep> parseScriptedSteps(const std::vector<std::string>& args);
// True for the eight step switches.
bool isScriptStepSwitch(std::string_view text);
// "frame.png", 3 -> "frame3.png"; a name without an extension gets the number appended.
std::string numberedPath(const std::string& name, long long n);

}  // namespace qvt
