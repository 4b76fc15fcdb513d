// The renderer's state and its inner operations, shared by the renderer's own sources.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/gpu.h"
#include "render/effect_particles.h"
#include "render/renderer.h"
#include "render/scene_draw.h"

namespace qvt {

namespace gpu = platform::gpu;

struct GpuMesh {
    gpu::Buffer* vertexBuffer = nullptr;
    gpu::Buffer* indexBuffer = nullptr;
    uint32_t indexCount = 0;
    gpu::Texture* baseTexture = nullptr;  // of the named-texture cache
    gpu::Texture* maskTexture = nullptr;  // owned; null: none
    int shadowPart = -1;                  // the shadow part it draws, or -1
    MeshBuild build;                      // the material values and the vertices
    bool dynamic = false;
    bool dirty = false;
};

struct GpuModel {
    std::vector<GpuMesh> meshes;
    ModelBounds bounds;
    MeshBox drawnBounds;
};

// What a pass can show of the scene: the part of its clip volume whose x and y lie within
// these bounds (normalised device coordinates), and, when `cut`, only what lies on the
// side of `plane` where plane · (p, 1) >= 0.
struct PassWindow {
    float left = -1, right = 1, bottom = -1, top = 1;
    bool cut = false;
    simd_float4 plane{};
};

struct NamedTexture {
    gpu::Texture* texture = nullptr;
    int width = 0, height = 0;
};

struct RendererImpl {
    std::unique_ptr<platform::Window> ownWindow;
    platform::Window* window = nullptr;
    std::unique_ptr<gpu::Device> device;
    bool videoStarted = false;

    // Pipelines: lotOpaque[cull], lotBlended[blend][cull][depthWrite] (row 0 empty).
    std::array<gpu::Pipeline*, 3> lotOpaque{};
    std::array<std::array<std::array<gpu::Pipeline*, 2>, 3>, 6> lotBlended{};
    gpu::Pipeline* lotOffscreen = nullptr;
    gpu::Pipeline* lotNoDepth = nullptr;
    gpu::Pipeline* ui = nullptr;
    std::array<std::array<gpu::Pipeline*, 3>, 3> particle{};  // [blend kind][depth test]

    gpu::Sampler* linearRepeat = nullptr;
    gpu::Sampler* linearClamp = nullptr;
    gpu::Sampler* nearestClamp = nullptr;
    gpu::Sampler* linearClampU = nullptr;  // u clamped, v repeated
    gpu::Sampler* linearClampV = nullptr;
    gpu::Texture* white = nullptr;

    simd_float3 environmentColour{1, 1, 1};
    simd_float4 clearColour = kDaySkyColour;

    bool overlayVisible = true;
    gpu::Texture* overlayTexture = nullptr;
    std::array<int, 4> overlayRect{};
    gpu::Buffer* overlayQuad = nullptr;

    gpu::Texture* depthTarget = nullptr;
    gpu::Texture* shadowAtlas = nullptr;
    gpu::Texture* shadowDepth = nullptr;
    gpu::Texture* reflectionColour = nullptr;
    gpu::Texture* reflectionDepth = nullptr;
    gpu::Texture* censorAtlas = nullptr;
    gpu::Texture* censorDepth = nullptr;

    bool mirrorFound = false;
    bool mirrorChosen = false;
    simd_float3 mirrorCentre{};
    simd_float3 mirrorNormal{0, 0, 1};
    simd_float4 mirrorPlaneValue{};
    int chosenInstance = -1, chosenMesh = -1;
    // A screenshot that keeps the reflection image reflects the whole view, not only the
    // pixels the mirror covers.
    bool wholeReflection = false;

    float lotBottom = -1e9f;

    std::vector<GpuModel> models;
    std::vector<RenderInstance> instances;
    std::map<std::string, NamedTexture> namedTextures;
    std::vector<gpu::Texture*> replacedTextures;
    std::array<gpu::Texture*, 2> lightMaps{};
    float lightMapBlend = 0;

    std::vector<LightSet> lightSets;
    std::vector<LightTable> lightTables{emptyLightTable(), emptyLightTable()};
    simd_float4 eye{0, 0, 0, 1};
    std::vector<ShadowDraw> shadows;
    RecordTable shadowTable = emptyShadowTable();
    int shadowCount = 0;

    std::vector<CensorBox> censorBoxes;
    CensorViews censorViews;
    gpu::Buffer* censorQuad = nullptr;
    uint32_t censorVertexCount = 0;

    std::vector<HeldEffectDraw> effectDraws;
    const ResourceIndex* effectIndex = nullptr;
    std::map<std::string, gpu::Texture*> effectTextures;
    std::vector<gpu::Texture*> effectIcons;
    std::map<std::string, std::unique_ptr<EffectShape>> effectShapes;  // null: none

    simd_float4x4 view;
    std::vector<ParticleBatch> particleBatches;
    std::vector<ParticleVertex> particleVertices;
    gpu::Buffer* particleBuffer = nullptr;

    // The pass being drawn.
    int targetWidth = 0, targetHeight = 0;

    ~RendererImpl();

    // Uploads (synchronous). createTexture gives the white texture for an image that is
    // not width × height × 4 bytes.
    gpu::Buffer* createBuffer(const void* bytes, size_t length);
    gpu::Texture* createTexture(const RgbaImage& image);
    void uploadTexturePixels(gpu::Texture& texture, const RgbaImage& image);
    void uploadMeshVertices(GpuMesh& mesh);
    void releaseTexture(gpu::Texture*& texture);  // never the white texture
    void releaseBuffer(gpu::Buffer*& buffer);

    std::vector<GpuMesh> uploadMeshes(const ObjectModel& model, const ResourceIndex& index, bool dynamic);
    void releaseMeshes(std::vector<GpuMesh>& meshes);
    gpu::Texture* loadNamedTexture(const std::string& name, const ResourceIndex& index);
    // The base texture with the layers laid over it in order, cached under the joined
    // names; a layer that does not load is reported as a missing texture and left out.
    gpu::Texture* loadComposedTexture(const std::string& base, const std::vector<std::string>& layers,
                                      const ResourceIndex& index);
    // The TXTR of that name; empty, with the reason in `failure`, when it cannot be had.
    RgbaImage loadNamedImage(const std::string& name, const ResourceIndex& index, std::string& failure);
    gpu::Texture* effectTexture(const std::string& name);
    const EffectShape* effectShape(const std::string& name);
    void rebuildLightTables();

    // The frame.
    void uploadDirtyMeshes();
    void buildEffectVertices(const simd_float4x4& viewMatrix, const simd_float4x4& viewProjection);
    void prepareCensorViews(const simd_float4x4& viewProjection, int width, int height);
    bool renderScene(gpu::CommandBuffer& commands, gpu::Texture& target, int width, int height,
                     const simd_float4x4& viewProjection);
    void shadowPass(gpu::CommandBuffer& commands);
    void drawSceneMeshes(gpu::RenderPass& pass, const simd_float4x4& viewProjection, const simd_float4& eyePosition,
                         bool reflection, const gpu::Texture& slot4, const PassWindow& window = {});
    bool ensureTarget(gpu::Texture*& texture, int width, int height, gpu::TextureFormat format);
    // The base texture's sampler by its addressing.
    const gpu::Sampler* baseSampler(bool clampU, bool clampV) const {
        if (clampU && clampV) return linearClamp;
        if (clampU) return linearClampU;
        if (clampV) return linearClampV;
        return linearRepeat;
    }
    gpu::Pipeline* lotPipelineFor(int blendType, bool noCull, bool reflection, bool depthWrite) const;
    // Draws a UI quad list (in a begun pass) with the texture and sampler.
    void drawUi(gpu::RenderPass& pass, const gpu::Buffer& quad, uint32_t vertices, const gpu::Texture& texture,
                const gpu::Sampler& sampler, int width, int height);
};

}  // namespace qvt
