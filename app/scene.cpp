/*
 * Translates between the command line and a Scene, in both directions. sceneFromArguments picks
 * the scene that the switches name, and argumentsForScene rewrites the list for the next scene so
 * that reading it again leads there. The switch tables drive this: the first two name what is
 * removed at a scene change, and the others serve unknownSwitches, which reports what no table
 * knows. No state is kept between calls. Two small lookups for scene names and key codes complete
 * it.
 */
#include "app/scene.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <string_view>

#include "app/app.h"
#include "app/scripted_steps.h"
#include "res/number_text.h"

namespace qvt {
namespace {

// Each of these is dropped with the element after it when the scene changes. The array size is
// explicit: one entry too many does not compile, while a size set too large leaves empty entries
// that would match an empty argument.
constexpr std::array<std::string_view, 33> kValueSwitches = {
    "--hood",          "--hood-lot",       "--hood-hover",         "--hood-select",      "--lot",
    "--ui",            "--pivot",          "--zoom",               "--orientation",      "--pie",
    "--pie-select",    "--mode",           "--menu-return",        "--menu-select",      "--ui-show",
    "--hood-panel",    "--hood-family",    "--hood-tool",          "--hood-lot-click",   "--hood-options-window",
    "--hood-package",  "--hood-friends",   "--hood-story",         "--hood-decor-sort",  "--hood-decor-pick",
    "--hood-decor-place", "--hood-place",  "--hood-place-at",      "--hood-place-click", "--hood-drag",
    "--morv-hood",     "--morv-return",    "--menu-learn"};
// Dropped at a scene change without touching the next element. A switch that takes a value must
// not be listed here, or its value would stay behind as a stray argument.
constexpr std::array<std::string_view, 3> kAloneSwitches = {"--vm", "--menu", "--morv"};
// The switches read outside the scene choice and the scripted steps: start-up's and the
// lot scene's. A switch a new reader takes belongs here, or it is reported as unknown.
constexpr std::array<std::string_view, 18> kOtherValueSwitches = {
    "--screenshot", "--movie",   "--sound-wav",         "--time",         "--frames",
    "--user-dir",   "--effect",  "--tilt",              "--vm-queue",     "--tavi-id",
    "--hood-render-heads",       "--loading-shot",      "--loading-at",
    // The neighborhood's, kept from scene to scene.
    "--hood-story-text", "--hood-lot-name", "--hood-lot-zone", "--hood-info", "--hood-turn"};
// Known to unknownSwitches but not to argumentsForScene, so it is carried from scene to scene.
constexpr std::array<std::string_view, 1> kOtherAloneSwitches = {"--no-audio"};
// Character creation's: its scene's and its mode's.
constexpr std::array<std::string_view, 27> kMorvValueSwitches = {
    "--morv-random",    "--morv-fitness", "--morv-name",      "--morv-click", "--morv-step",      "--morv-tab",
    "--morv-category",  "--morv-part",    "--morv-gender",    "--morv-age",   "--morv-skin",      "--morv-bio",
    "--morv-done",      "--morv-aspiration", "--morv-new",    "--morv-accept", "--morv-edit",     "--morv-tie",
    "--morv-baby-seed", "--morv-baby",    "--morv-zoom",      "--morv-zoom-hold", "--morv-turn",  "--morv-type",
    "--morv-out",       "--morv-size",    "--lighting"};
constexpr std::array<std::string_view, 1> kMorvAloneSwitches = {"--morv-no-studio"};

void append(std::vector<std::string>& out, std::initializer_list<std::string> args) {
    out.insert(out.end(), args.begin(), args.end());
}

template <size_t N>
bool isOneOf(const std::array<std::string_view, N>& names, std::string_view text) {
    // Compares whole strings, so "--hood" does not match "--hood-lot".
    return std::find(names.begin(), names.end(), text) != names.end();
}

// "--x" or "-x"; "-5" is a number.
bool looksLikeSwitch(const std::string& arg) {
    // The cast matters because std::isalpha is undefined for negative values, which a plain char
    // can hold. A lone "-" is too short to count.
    return arg.size() > 1 && arg[0] == '-' && (arg[1] == '-' || std::isalpha(static_cast<unsigned char>(arg[1])));
}

}  // namespace

// The tests run in order of precedence, so "--menu" wins even when "--hood" is present too. A
// "--hood-lot" without "--hood" is never looked at and the main menu results.
Scene sceneFromArguments(const std::vector<std::string>& args) {
    Scene scene;
    if (const auto target = findOption(args, "--menu-return")) {
        scene.returnFlag = true;
        scene.returnTarget = *target;
    }
    if (hasSwitch(args, "--menu")) {
        scene.kind = Scene::menuScene;
    } else if (hasSwitch(args, "--morv")) {
        scene.kind = Scene::morvScene;
        scene.neighborhood = findOption(args, "--morv-hood").value_or("");
        // Replaces the target that "--menu-return" may have set above; returnFlag is left as it
        // was.
        scene.returnTarget = findOption(args, "--morv-return").value_or("");
    } else if (const auto hood = findOption(args, "--hood")) {
        scene.neighborhood = *hood;
        if (const auto lot = findOption(args, "--hood-lot")) {
            scene.kind = Scene::lotScene;
            // For "--hood N001 --hood-lot 12" this yields the lot scene with lotId 12. Text that
            // is no number throws out of this function.
            scene.lotId = parseStoulU32(*lot);
        } else {
            scene.kind = Scene::hoodScene;
        }
    } else {
        scene.kind = Scene::menuScene;
    }
    return scene;
}

// Filters the old list first and appends the new switches last. With one step consumed and lot 5
// of N001 next, "quolvet --hood N001 --click A --no-audio" becomes "quolvet --no-audio --hood N001
// --hood-lot 5 --vm --ui live". The fields fromMenu and failure have no switch and are not carried
// by the list.
std::vector<std::string> argumentsForScene(const std::vector<std::string>& args, const Scene& next,
                                           uint64_t stepsConsumed) {
    std::vector<std::string> out;
    if (args.empty()) return out;
    out.push_back(args[0]);
    uint64_t step = 0;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (isScriptStepSwitch(arg) && i + 1 < args.size()) {
            // Steps are numbered from 0 in list order: with stepsConsumed 2, steps 0 and 1 are
            // dropped and step 2 is the first one kept.
            if (step++ >= stepsConsumed) {
                out.push_back(arg);
                out.push_back(args[i + 1]);
            }
            // Passes over the step's value, kept or not, so that it is not taken for a switch
            // itself.
            ++i;
        } else if (isOneOf(kValueSwitches, arg)) {
            ++i;
        } else if (!isOneOf(kAloneSwitches, arg)) {
            // Everything else stays in its order, including switches that no table knows.
            out.push_back(arg);
        }
    }
    switch (next.kind) {
        case Scene::menuScene:
            out.push_back("--menu");
            if (next.returnFlag) append(out, {"--menu-return", next.returnTarget});
            break;
        case Scene::hoodScene:
            append(out, {"--hood", next.neighborhood});
            break;
        case Scene::lotScene:
            append(out, {"--hood", next.neighborhood, "--hood-lot", std::to_string(next.lotId), "--vm", "--ui", "live"});
            break;
        case Scene::morvScene:
            out.push_back("--morv");
            if (!next.neighborhood.empty()) append(out, {"--morv-hood", next.neighborhood});
            if (!next.returnTarget.empty()) append(out, {"--morv-return", next.returnTarget});
            break;
        default:
            break;
    }
    return out;
}

// Element 0 is the program's name and is skipped. An unknown switch does not consume what follows:
// "--foo 5" reports "--foo", and "--foo --bar" reports both.
std::vector<std::string> unknownSwitches(const std::vector<std::string>& args) {
    std::vector<std::string> unknown;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (isScriptStepSwitch(arg) || isOneOf(kValueSwitches, arg) || isOneOf(kOtherValueSwitches, arg) ||
            isOneOf(kMorvValueSwitches, arg)) {
            ++i;  // its value, whatever it is
        } else if (isOneOf(kAloneSwitches, arg) || isOneOf(kOtherAloneSwitches, arg) ||
                   isOneOf(kMorvAloneSwitches, arg)) {
            continue;
        } else if (looksLikeSwitch(arg) && std::find(unknown.begin(), unknown.end(), arg) == unknown.end()) {
            unknown.push_back(arg);
        }
    }
    return unknown;
}

const char* sceneName(int kind) {
    switch (kind) {
        case Scene::menuScene:
            return "main menu";
        case Scene::hoodScene:
            return "neighborhood";
        case Scene::lotScene:
            return "lot";
        default:
            // Also the answer for packageScene and for numbers outside the enum.
            return "morv";
    }
}

// Scancodes stand for key positions, not for the characters of the user's layout. Keys without a
// case, most letters and the digits among them, give kNoKey; their characters reach the
// character-creation mode as text events.
int keyCodeFor(int scancode) {
    switch (scancode) {
        case 27: return 7;     // X
        case 28: return 16;    // Y
        case 29: return 6;     // Z
        case 40:               // Return
        // Shares its result with Return, so handlers cannot tell the two keys apart.
        case 88: return 36;    // keypad Enter
        case 41: return 53;    // Escape
        case 42: return 51;    // Backspace
        case 43: return 48;    // Tab
        case 54: return 43;    // comma
        case 55: return 47;    // period
        case 74: return 115;   // Home
        case 76: return 117;   // Delete
        case 77: return 119;   // End
        case 79: return 124;   // Right
        case 80: return 123;   // Left
        case 81: return 125;   // Down
        case 82: return 126;   // Up
        default: return kNoKey;
    }
}

}  // namespace qvt
