/*
 * Turns pairs of a switch and its value in an argument list into step records. A switch's place in
 * one table is also the kind of its step, and the kind decides which fields the parser fills from
 * the value. A value that fails to parse yields no step, and the scan then goes on with the next
 * argument.
 */
#include "app/scripted_steps.h"

#include <array>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "res/number_text.h"
#include "res/warn_once.h"

namespace qvt {
namespace {

// Index equals ScriptedStep::Kind: "--tutorial-auto" stands at 4 because tutorialAuto is 4. Moving
// an entry without its enumerator makes its values parse as another kind.
constexpr std::array<std::string_view, 8> kSwitches = {"--click",         "--right-click", "--wait", "--pie-step",
                                                       "--tutorial-auto", "--key",         "--drag", "--hover"};

// Text after the second number is ignored: "640,360px" gives 640 and 360, while "640" alone fails.
bool readPoint(const std::string& value, ScriptedStep& step) {
    return std::sscanf(value.c_str(), "%f,%f", &step.x, &step.y) == 2;
}

// A base-10 integer at the start of the text; a failure is reported once under the switch.
std::optional<int> readCount(std::string_view option, const std::string& value, const std::string& text) {
    try {
        return parseStoi(text);
    } catch (const std::logic_error& error) {
        reportOnce(option, value, error.what());
        return std::nullopt;
    }
}

std::optional<ScriptedStep> parseStep(int kind, const std::string& value) {
    ScriptedStep step;
    step.kind = kind;
    switch (kind) {
        case ScriptedStep::click:
        case ScriptedStep::rightClick:
        case ScriptedStep::hover:
            if (!readPoint(value, step)) return std::nullopt;
            break;
        case ScriptedStep::wait: {
            const auto count = readCount("--wait", value, value);
            if (!count) return std::nullopt;
            step.count = *count;
            break;
        }
        case ScriptedStep::pieStep: {
            // "Talk:3" gives text "Talk", keyName "3" and number 3; "Talk:x" gives number -1.
            // Without a colon the whole value is the text and number stays 0. This kind accepts
            // every value.
            const size_t colon = value.find(':');
            step.text = value.substr(0, colon);
            if (colon != std::string::npos) {
                step.keyName = value.substr(colon + 1);
                try {
                    step.number = parseStoi(step.keyName);
                } catch (const std::logic_error&) {
                    step.number = -1;
                }
            }
            break;
        }
        case ScriptedStep::tutorialAuto: {
            const auto count = readCount("--tutorial-auto", value, value);
            if (!count) return std::nullopt;
            step.count = *count;
            // The first count stops at the colon, so "2:5" gives count 2 and number 5. Without a
            // colon number stays 0, but a colon with no number after it drops the whole step.
            if (const size_t colon = value.find(':'); colon != std::string::npos) {
                const auto number = readCount("--tutorial-auto", value, value.substr(colon + 1));
                if (!number) return std::nullopt;
                step.number = *number;
            }
            break;
        }
        case ScriptedStep::key:
            step.keyName = value;
            break;
        case ScriptedStep::drag: {
            char word[16] = {};
            const int n = std::sscanf(value.c_str(), "%f,%f,%f,%f,%15s", &step.x, &step.y, &step.x2, &step.y2, word);
            // The fifth field is optional: with four numbers alone word stays empty and neither
            // flag is set.
            if (n < 4) return std::nullopt;
            step.ctrl = std::string_view(word) == "ctrl";
            step.hold = std::string_view(word) == "hold";
            break;
        }
        default:
            return std::nullopt;
    }
    return step;
}

}  // namespace

bool isScriptStepSwitch(std::string_view text) {
    for (std::string_view name : kSwitches) {
        if (text == name) return true;
    }
    return false;
}

std::vector<ScriptedStep> parseScriptedSteps(const std::vector<std::string>& args) {
    std::vector<ScriptedStep> steps;
    size_t i = 1;
    // A switch that is the last argument has no value and makes no step.
    while (i + 1 < args.size()) {
        int kind = -1;
        for (size_t k = 0; k < kSwitches.size(); ++k) {
            if (args[i] == kSwitches[k]) kind = static_cast<int>(k);
        }
        if (kind >= 0) {
            if (auto step = parseStep(kind, args[i + 1])) {
                steps.push_back(std::move(*step));
                i += 2;
                continue;
            }
        }
        // Moves by one, not two, so a refused value is itself tried as a switch: in "--wait
        // --click 5,6" the wait is dropped and the click still counts.
        ++i;
    }
    return steps;
}

std::string numberedPath(const std::string& name, long long n) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    const std::string digits = std::to_string(n);
    // A dot before the last slash belongs to a folder: "out.d/frame" with 3 becomes
    // "out.d/frame3".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        return name.substr(0, dot) + digits + name.substr(dot);
    }
    return name + digits;
}

}  // namespace qvt
