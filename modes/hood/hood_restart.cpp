/*
 * Rewrites the program's argument list and starts the program over with it. Both restart lists are
 * made by first filtering out the switches that would contradict the new destination or replay
 * scripted steps, then appending the new ones, so none of the appended pairs meets an older copy
 * of itself. The finished list goes to restartProgram, which does not come back to its caller.
 */
#include "modes/hood/hood_restart.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/process.h"

namespace qvt {
namespace {

bool named(const std::vector<std::string_view>& names, const std::string& text) {
    return std::find(names.begin(), names.end(), text) != names.end();
}

}  // namespace

Arguments filterArguments(const Arguments& arguments, const std::vector<std::string_view>& withValue,
                          const std::vector<std::string_view>& alone) {
    Arguments out;
    if (arguments.empty()) return out;
    out.push_back(arguments[0]);
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (named(withValue, arguments[i])) {
            // Together with the loop's own step this passes over the value unread, even if it
            // looks like a switch. A switch standing last simply ends the loop.
            ++i;
        } else if (!named(alone, arguments[i])) {
            out.push_back(arguments[i]);
        }
    }
    return out;
}

bool containsArgument(const Arguments& arguments, std::string_view text) {
    // The size test comes first because begin() + 1 is not a valid position in an empty list.
    return arguments.size() > 1 && std::find(arguments.begin() + 1, arguments.end(), text) != arguments.end();
}

Arguments lotRestartArguments(const Arguments& arguments, const std::string& hood, uint32_t lotId) {
    Arguments out = filterArguments(
        arguments,
        {"--hood",           "--hood-lot",          "--hood-hover",     "--hood-select",       "--screenshot",
         "--pivot",          "--zoom",              "--orientation",    "--lot",               "--hood-panel",
         "--hood-family",    "--hood-tool",         "--hood-lot-click", "--hood-place",        "--hood-place-at",
         "--hood-place-click", "--hood-turn",       "--hood-drag",      "--hood-lot-name",     "--hood-lot-zone",
         "--hood-info",      "--hood-options-window", "--hood-package", "--hood-friends",      "--hood-story",
         "--hood-story-text", "--hood-decor-sort",  "--hood-decor-pick", "--hood-decor-place"},
        {});
    out.insert(out.end(), {"--hood", hood, "--hood-lot", std::to_string(lotId)});
    if (!containsArgument(out, "--vm")) out.push_back("--vm");
    // An --ui already given keeps its value; "live" is only the default.
    if (!containsArgument(out, "--ui")) out.insert(out.end(), {"--ui", "live"});
    return out;
}

Arguments hoodRestartArguments(const Arguments& arguments, const std::string& hood) {
    Arguments out = filterArguments(arguments,
                                    {"--hood", "--hood-lot", "--hood-hover", "--hood-select", "--screenshot", "--pivot",
                                     "--zoom", "--orientation", "--lot", "--ui"},
                                    {"--vm"});
    out.insert(out.end(), {"--hood", hood});
    return out;
}

void restartProgram(const Arguments& arguments) {
    // Text still in the buffer would be lost with the replaced process.
    std::fflush(stdout);
    // The running executable's own path, never argv[0] searched along PATH.
    const std::string error =
        arguments.empty() ? std::string("no arguments") : platform::replaceProcess(platform::executablePath(), arguments);
    // Reached only when the replacement failed or there were no arguments.
    std::fprintf(stderr, "quolvet: restart: %s\n", error.c_str());
    std::exit(1);
}

}  // namespace qvt
