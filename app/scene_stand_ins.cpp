// The character-creation scene is not built yet: it says so and ends the run with exit
// code 1.
#include <cstdio>

#include "app/scenes.h"

namespace qvt {

SceneExit runMorv(App&, const Scene&) {
    std::fprintf(stderr, "quolvet: the morv scene is not built\n");
    SceneExit exit;
    exit.exitCode = 1;
    return exit;
}

}  // namespace qvt
