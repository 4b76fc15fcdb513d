// The GPU renderer of the lot, neighborhood and movie frames, made on the one window.
// The GPU layer is not built yet: the renderer opens no device and presents nothing.
#pragma once

#include <filesystem>
#include <string>

#include "media/image.h"
#include "platform/window.h"
#include "render/render_scene.h"

namespace qvt {

// What it is handed to draw it keeps as its RenderScene.
class Renderer : public RenderScene {
public:
    // (the folder of the GLSL shaders, the frame size, the window to draw in)
    Renderer(std::filesystem::path shaderFolder, int width, int height, platform::Window& window);

    // Shows the image over the whole window as one frame; false when no frame could be
    // acquired (always, without a device).
    bool presentImage(const RgbaImage& image);
    // The name of the device's driver; empty without one.
    const std::string& deviceName() const { return deviceName_; }

private:
    std::string deviceName_;
};

}  // namespace qvt
