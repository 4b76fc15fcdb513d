// Renderer: the one GPU renderer every view draws through. It owns the window's GPU
// device, the pipelines, samplers, textures and buffers, and what the views hand it: the
// models and instances it gives out by integer index, the light sets, shadows, effect
// draws, censor boxes, the camera and the UI overlay. A lot frame is the shadow pass, the
// mirror's reflection, the censor views and the main pass (scene, censor mosaic,
// particles, overlay); offscreen renders and screenshots reuse it. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/image.h"
#include "platform/window.h"
#include "render/censor_views.h"
#include "lot/effects/effect_draw.h"
#include "render/light_sets.h"
#include "render/lighting_state.h"
#include "render/mesh_build.h"
#include "render/shadow_table.h"
#include "scene/object_model.h"
#include "scene/vector_types.h"

namespace qvt {

class ResourceIndex;
struct RendererImpl;

// The colour frames clear to until a scene sets its own: a lot's sky by day.
inline constexpr simd_float4 kDaySkyColour{0.55f, 0.72f, 0.86f, 1.0f};

namespace platform::gpu {
struct Texture;
}

struct RenderInstance {
    int model = -1;
    int lightSet = 0;
    simd_float4x4 transform;
    uint32_t mask = 63;  // bit i clear: the model's shadow part i is hidden
};

// The view then the projection, column-major.
struct RenderCamera {
    simd_float4x4 view;
    simd_float4x4 projection;
};

class Renderer {
public:
    // The shaders' folder, the size of a window to make when none is given, the window.
    // Throws std::runtime_error "SDL_Init", "window", "GPU device", "claim window",
    // "pipeline", "particle pipeline", "ui pipeline" or a shader file's path.
    Renderer(const std::filesystem::path& shaderFolder, int width, int height, platform::Window* window = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // "opengl".
    const std::string& driverName() const;

    // Models and instances. Indices never change; setters ignore indices outside the lists.
    // Upload failures throw std::runtime_error "GPU buffer", "GPU texture of <w> by <h>: <the
    // device's reason>" or "GPU upload".
    int addModel(const ObjectModel& model, const ResourceIndex& index, bool dynamic);
    void replaceModel(int model, const ObjectModel& replacement, const ResourceIndex& index);
    // New positions and normals for the dynamic meshes of a model of the same parts.
    void updateModelMeshes(int model, const ObjectModel& posed);
    const ModelBounds* modelBounds(int model) const;
    int modelCount() const;
    int addInstance(int model, const simd_float4x4& transform);
    void setInstanceModel(int instance, int model);
    int instanceModel(int instance) const;
    void setInstanceTransform(int instance, const simd_float4x4& transform);
    void setInstanceLightSet(int instance, int lightSet);
    void setInstanceMask(int instance, uint32_t mask);
    int findInstanceOfModel(int model) const;
    std::optional<MeshBox> instanceBounds(int instance) const;
    const RenderInstance* instance(int instance) const;
    int instanceCount() const;

    // Textures.
    // Sets the named texture; the meshes drawn with it show the new picture, whatever its size.
    void setNamedTexture(const std::string& name, const RgbaImage& image);
    const platform::gpu::Texture* loadNamedTexture(const std::string& name, const ResourceIndex& index);
    void setLightMapTexture(int slot, const RgbaImage& image);
    void setLightMap(const RgbaImage& image);
    void setLightMapBlend(float value);
    // The UI image over the frame at that rectangle in pixels.
    void setOverlayImage(const RgbaImage& image, int x, int y, int width, int height);
    void setOverlayVisible(bool visible);

    // Per-frame inputs.
    void setLightSets(std::vector<LightSet> sets);
    void setLighting(const LightingState& state);
    static LightSet makeLightSet(const LightingState& state, bool forTavis) { return qvt::makeLightSet(state, forTavis); }
    void setEnvironmentColor(const simd_float3& rgb);
    const std::vector<LightSet>& lightSets() const;
    void setShadows(std::vector<ShadowDraw> shadows);
    // Copies of the draws; the index is where effect textures and shapes are found.
    void setEffectDraws(const std::vector<fx::EffectDraw>& draws, const ResourceIndex* index);
    void addEffectIcon(const std::string& name, const RgbaImage& image);
    void setCensorBoxes(std::vector<CensorBox> boxes);
    void setCameraPosition(const simd_float4& eye);
    const simd_float4& cameraPosition() const;
    void setViewMatrix(const simd_float4x4& view);
    void setLotBottom(float elevation);
    void setClearColor(const simd_float4& rgba);
    const simd_float4& clearColor() const;

    // Statistics of the last frame and of what is held.
    int shadowCount() const;
    int effectDrawCount() const;
    int objectLightCount() const;
    int taviLightCount() const;
    // The censor views of the last frame.
    int censorCount() const;

    // One frame to the window; false when it could not be recorded (no command buffer, or
    // the passes failed), true also when the window had no target to show it in.
    bool drawLotFrame(const simd_float4x4& viewProjection);
    // False when the last frame found no mirror; else its centre and normal (w 0).
    bool mirrorPlane(simd_float4& centre, simd_float4& normal) const;

    // A picture fitted into the window as one frame, on transparent black.
    bool presentImage(const RgbaImage& image);
    // The scene without the overlay into an image; empty for a size of 0 or on failure.
    RgbaImage renderToImage(int width, int height, const RenderCamera& camera, const simd_float4& clearColour);
    // The window's frame with the overlay as a PNG (and, for a path containing "mirror",
    // the reflection as "frame_reflection.png" beside it); false when nothing was
    // written. The PNG writer's FormatError passes.
    bool saveScreenshot(const std::filesystem::path& path, const simd_float4x4& viewProjection);
    // The picture fitted into the window's frame on opaque black, as a PNG.
    bool saveImageFrame(const std::filesystem::path& path, const RgbaImage& image);
    // What the window shows now, as the last frame left it (for checks); empty before one.
    RgbaImage shownFrame();

private:
    std::unique_ptr<RendererImpl> impl_;
};

// One frame of a 3D view: the playing movie's picture while a movie plays, else the lot
// frame. drawLotFrame's result either way.
bool presentFrame(Renderer& renderer, const simd_float4x4& viewProjection);
// The mirror's size is logged once a run; a test that looks for the line makes the next
// mirror log it again.
void resetMirrorSizeLogForTesting();

}  // namespace qvt
