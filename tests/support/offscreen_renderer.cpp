/*
 * Picks SDL's video driver before constructing the renderer; the 0 in setenv keeps one the
 * environment already names.
 */
#include "tests/support/offscreen_renderer.h"

#include <cstdlib>

namespace qvt::test {

std::filesystem::path shaderFolder() { return QVT_SHADER_DIR; }

std::unique_ptr<Renderer> offscreenRenderer(int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return std::make_unique<Renderer>(shaderFolder(), width, height, nullptr);
}

}  // namespace qvt::test
