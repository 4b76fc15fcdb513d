// The neighborhood and character-creation scenes are not built yet: each says so and ends
// the run with exit code 1.
#include <cstdio>

#include "app/scenes.h"

namespace qvt {
namespace {

SceneExit notBuilt(const char* name) {
    std::fprintf(stderr, "quolvet: the %s scene is not built\n", name);
    SceneExit exit;
    exit.exitCode = 1;
    return exit;
}

}  // namespace

SceneExit runHood(App&, const Scene&) { return notBuilt("neighborhood"); }

SceneExit runMorv(App&, const Scene&) { return notBuilt("morv"); }

}  // namespace qvt
