// The scenes and the switches between them. The first scene comes from the command line;
// each scene runs its own frame loop and returns a SceneExit naming the next scene or
// none; between scenes the argument list is rewritten so that each scene finds exactly
// its own switches and the scripted steps it has not yet consumed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvt {

struct Scene {
    enum Kind { menuScene = 0, hoodScene = 1, lotScene = 2, morvScene = 3, packageScene = 4 };
    int kind = packageScene;
    std::string neighborhood;  // "N001" or a folder
    uint32_t lotId = 0;        // kind 2
    bool returnFlag = false;   // "--menu-return" had a value
    std::string returnTarget;  // the "--menu-return" or "--morv-return" value
    // A neighborhood chosen in the main menu (kind 1): a load that fails goes back to that
    // menu, its return flag and target above, and shows why there.
    bool fromMenu = false;
    // Kind 0 after such a failure: why `neighborhood` could not be loaded.
    std::string failure;

    bool operator==(const Scene&) const = default;
};

struct SceneExit {
    std::optional<Scene> next;  // none ends the scene loop
    uint64_t stepsConsumed = 0;
    int exitCode = 0;
};

// The scene the switches name: "--menu", else "--morv", else "--hood" (with "--hood-lot"
// a lot), else the main menu. A "--hood-lot" that is no unsigned number throws the
// standard "invalid stoul argument" or "stoul argument out of range".
Scene sceneFromArguments(const std::vector<std::string>& args);
// The list without the scene switches and the first `stepsConsumed` scripted steps, with
// the next scene's switches appended.
std::vector<std::string> argumentsForScene(const std::vector<std::string>& args, const Scene& next,
                                           uint64_t stepsConsumed);
// The elements from position 1 on that look like switches ("--x", "-x") and are none the
// program reads, each once, in order; the value after a known switch is never one.
std::vector<std::string> unknownSwitches(const std::vector<std::string>& args);
// "main menu", "neighborhood", "lot" or "morv".
const char* sceneName(int kind);

// The key code the scenes' UI key handlers take for an SDL scancode; 0xFFFF for none.
inline constexpr int kNoKey = 0xFFFF;
int keyCodeFor(int scancode);

}  // namespace qvt
