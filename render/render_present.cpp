// Pictures shown in the window, offscreen renders and screenshots. Each waits for the GPU
// and leaves the renderer as it found it.
#include <cstring>

#include "media/movie/movie_playback.h"
#include "render/renderer_impl.h"
#include "scene/matrix.h"

namespace qvt {
namespace {

// What one offscreen frame needs and gives back at its end, whatever happens.
struct Offscreen {
    // A reference, so the renderer must outlive this object. The pointers are filled in as each
    // resource is made, and an early return gives back just what exists by then.
    RendererImpl& r;
    gpu::Texture* texture = nullptr;
    gpu::Readback* readback = nullptr;
    gpu::Readback* reflection = nullptr;
    gpu::Buffer* quad = nullptr;
    gpu::Texture* picture = nullptr;
    ~Offscreen() {
        r.device->release(readback);
        r.device->release(reflection);
        r.device->release(texture);
        // The quad and the picture go through the renderer's own release methods; releaseTexture
        // spares the shared white texture, which createTexture may have handed out as the picture.
        r.releaseBuffer(quad);
        r.releaseTexture(picture);
    }
};

// The readback's pixels as an image, every alpha 255 when asked.
bool imageOf(gpu::Device& device, gpu::Readback& readback, int width, int height, bool opaque, RgbaImage& image) {
    const uint8_t* bytes = device.mapReadback(readback);
    if (!bytes) return false;
    image.width = width;
    image.height = height;
    // Four bytes a pixel with no padding between rows: a 2 by 3 picture takes 2 * 3 * 4 = 24
    // bytes. They must be copied before the unmapping below.
    image.pixels.assign(bytes, bytes + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    device.unmapReadback(readback);
    // Alpha is the fourth byte of each pixel, at 3, 7, 11 and so on.
    if (opaque)
        for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return true;
}

}  // namespace

bool Renderer::presentImage(const RgbaImage& image) {
    RendererImpl& r = *impl_;
    std::unique_ptr<gpu::CommandBuffer> commands = r.device->acquireCommandBuffer();
    if (!commands) return false;
    gpu::Texture* target = commands->acquireSwapchainTexture();
    if (!target) {
        // Without a swapchain texture the command buffer is still submitted, with nothing drawn,
        // and the caller gets false.
        commands->submit();
        return false;
    }
    Offscreen held{r};
    std::vector<UiVertex> quad;
    // An empty picture makes neither texture nor quad, so the pass below only clears the window.
    if (!image.empty()) {
        held.picture = r.createTexture(image);
        quad = fittedQuad(target->width, target->height, image.width, image.height);
        held.quad = r.createBuffer(quad.data(), quad.size() * sizeof(UiVertex));
    }
    gpu::ColourTarget colour{target, {0, 0, 0, 0}};
    if (gpu::RenderPass* pass = commands->beginRenderPass(colour, nullptr)) {
        if (held.quad) r.drawUi(*pass, *held.quad, 6, *held.picture, *r.linearClamp, target->width, target->height);
        pass->end();
    }
    commands->submit();
    return true;
}

// Draws the scene as the given camera sees it and returns the pixels; any size, resource or
// submission failure returns an empty image. The window's size and the view set on the renderer
// play no part in the arguments used here.
RgbaImage Renderer::renderToImage(int width, int height, const RenderCamera& camera, const simd_float4& clearColour) {
    if (width <= 0 || height <= 0) return {};
    RendererImpl& r = *impl_;
    // Projection times view: a point is taken into the camera's space first and projected second.
    const simd_float4x4 viewProjection = m4::multiply(camera.projection, camera.view);
    r.uploadDirtyMeshes();
    r.buildEffectVertices(camera.view, viewProjection);
    r.prepareCensorViews(viewProjection, width, height);

    Offscreen held{r};
    held.texture = r.device->createTexture(width, height, r.device->swapchainFormat());
    held.readback = r.device->createReadback(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    std::unique_ptr<gpu::CommandBuffer> commands = r.device->acquireCommandBuffer();

    // The clear colour and overlay visibility belong to the window's frames. They are put back
    // before the result is looked at, so the failing return below leaves them restored as well.
    const simd_float4 savedClear = r.clearColour;
    const bool savedOverlay = r.overlayVisible;
    r.clearColour = clearColour;
    r.overlayVisible = false;
    // The chain stops at the first null, so renderScene runs only when the texture, the readback
    // and the command buffer all exist.
    const bool drawn = held.texture && held.readback && commands &&
                       r.renderScene(*commands, *held.texture, width, height, viewProjection);
    r.clearColour = savedClear;
    r.overlayVisible = savedOverlay;
    if (!drawn) {
        if (commands) commands->cancel();
        return {};
    }
    commands->download(*held.texture, *held.readback);
    RgbaImage image;
    // Alpha is kept as it was rendered, unlike in saveScreenshot, which makes every pixel opaque.
    if (!commands->submitAndWait() || !imageOf(*r.device, *held.readback, width, height, false, image)) return {};
    return image;
}

// Renders the scene again at the window's size instead of reading the window. The particles are
// built from the view last given to setViewMatrix, so viewProjection has to come from that same
// view.
bool Renderer::saveScreenshot(const std::filesystem::path& path, const simd_float4x4& viewProjection) {
    RendererImpl& r = *impl_;
    int width = 0, height = 0;
    r.device->windowSize(width, height);
    if (width <= 0 || height <= 0) return false;
    r.uploadDirtyMeshes();
    r.buildEffectVertices(r.view, viewProjection);
    r.prepareCensorViews(viewProjection, width, height);

    Offscreen held{r};
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    held.texture = r.device->createTexture(width, height, r.device->swapchainFormat());
    held.readback = r.device->createReadback(bytes);
    std::unique_ptr<gpu::CommandBuffer> commands = r.device->acquireCommandBuffer();
    if (!commands) return false;
    // The whole path is searched, folders included: both shots/mirror_1.png and mirror/a.png ask
    // for the reflection.
    const bool wantsReflection = path.string().find("mirror") != std::string::npos;
    // Must be set before renderScene, and is cleared straight after it so that later frames are
    // not affected.
    r.wholeReflection = wantsReflection;
    const bool rendered = held.texture && held.readback && r.renderScene(*commands, *held.texture, width, height, viewProjection);
    r.wholeReflection = false;
    if (!rendered) {
        commands->cancel();
        return false;
    }
    commands->download(*held.texture, *held.readback);
    // Only a reflection of this frame's size is this frame's.
    const bool withReflection = r.reflectionColour && wantsReflection &&
                                r.reflectionColour->width == width && r.reflectionColour->height == height;
    if (withReflection) {
        held.reflection = r.device->createReadback(bytes);
        // Both downloads go into the one command buffer, so a single wait covers them. If the
        // second readback cannot be made, only the main picture is written.
        if (held.reflection) commands->download(*r.reflectionColour, *held.reflection);
    }
    if (!commands->submitAndWait()) return false;
    RgbaImage image;
    if (!imageOf(*r.device, *held.readback, width, height, true, image)) return false;
    writePngFile(path, image);
    // The reflection keeps its alpha. Its file name is fixed, so mirror screenshots in the same
    // folder share one reflection file.
    if (held.reflection) {
        RgbaImage reflection;
        if (!imageOf(*r.device, *held.reflection, width, height, false, reflection)) return false;
        writePngFile(path.parent_path() / "frame_reflection.png", reflection);
    }
    return true;
}

// Draws the picture fitted to the window's size, as presentImage does, but into a texture of its
// own, so no swapchain image is needed. The part the quad leaves uncovered is opaque black.
bool Renderer::saveImageFrame(const std::filesystem::path& path, const RgbaImage& image) {
    RendererImpl& r = *impl_;
    int width = 0, height = 0;
    r.device->windowSize(width, height);
    if (width <= 0 || height <= 0 || image.empty()) return false;
    Offscreen held{r};
    held.picture = r.createTexture(image);
    const std::vector<UiVertex> quad = fittedQuad(width, height, image.width, image.height);
    held.quad = r.createBuffer(quad.data(), quad.size() * sizeof(UiVertex));
    held.texture = r.device->createTexture(width, height, r.device->swapchainFormat());
    held.readback = r.device->createReadback(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    std::unique_ptr<gpu::CommandBuffer> commands = r.device->acquireCommandBuffer();
    if (!held.texture || !held.readback || !commands) return false;
    gpu::ColourTarget colour{held.texture, {0, 0, 0, 1}};
    gpu::RenderPass* pass = commands->beginRenderPass(colour, nullptr);
    if (!pass) {
        // The command buffer is cancelled since no pass was recorded in it.
        commands->cancel();
        return false;
    }
    r.drawUi(*pass, *held.quad, 6, *held.picture, *r.linearClamp, width, height);
    pass->end();
    commands->download(*held.texture, *held.readback);
    if (!commands->submitAndWait()) return false;
    RgbaImage frame;
    if (!imageOf(*r.device, *held.readback, width, height, true, frame)) return false;
    writePngFile(path, frame);
    return true;
}

// Reads the swapchain itself rather than rendering again; a failed read gives an empty image, even
// if some fields were already filled.
RgbaImage Renderer::shownFrame() {
    RgbaImage image;
    if (!impl_->device->readSwapchain(image.pixels, image.width, image.height)) return {};
    return image;
}

bool presentFrame(Renderer& renderer, const simd_float4x4& viewProjection) {
    if (moviePlaying()) {
        // A playing movie may have no frame to give; the lot is drawn then, just as when no movie
        // plays.
        if (const RgbaImage* frame = moviePlayback().update()) return renderer.presentImage(*frame);
    }
    return renderer.drawLotFrame(viewProjection);
}

}  // namespace qvt
