// Renderers for tests and benchmarks: real frames through SDL's offscreen video driver and
// Mesa's software rasteriser, with the source tree's shaders. Without a GL context the
// renderer's constructor throws, so a test that needs one fails instead of passing blind.
#pragma once

#include <filesystem>
#include <memory>

#include "render/renderer.h"

namespace qvt::test {

std::filesystem::path shaderFolder();
// Sets SDL_VIDEODRIVER=offscreen (unless set) and makes a renderer with a window of its own.
std::unique_ptr<Renderer> offscreenRenderer(int width = 64, int height = 64);

}  // namespace qvt::test
