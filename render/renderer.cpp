#include "render/renderer.h"

namespace qvt {

Renderer::Renderer(std::filesystem::path, int, int, platform::Window&) {}

bool Renderer::presentImage(const RgbaImage&) { return false; }

}  // namespace qvt
