// The neighborhood scene is not built yet: it says so and ends the run with exit code 1.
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

}  // namespace qvt
