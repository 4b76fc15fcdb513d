/*
 * Sets up the GPU device with its pipelines, samplers and white texture, and keeps the models,
 * instances, textures and lists that frames are drawn from. Public methods store into one
 * RendererImpl. Models become meshes that own their buffers and masks but borrow base textures
 * from the cache namedTextures. New poses are written to the meshes' vertices and marked dirty,
 * for uploadMeshVertices to send later. White stands in for whatever is empty or failed to load,
 * so it is shared and releaseTexture spares it. Indices handed out are positions in the model and
 * instance lists, which are only appended to here.
 */
#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "render/renderer_impl.h"
#include "res/resource_index.h"
#include "res/resource_key.h"
#include "scene/matrix.h"
#include "scene/part_textures.h"
#include "scene/render_material.h"
#include "scene/texture.h"

namespace qvt {
namespace {

// The first number is the stride, and each entry gives location, format and byte offset. The last
// offset, 40, plus a 4-byte uint makes 44, which must equal sizeof(LotVertex), the size the vertex
// buffers are filled by.
const gpu::VertexLayout kLotLayout{44,
                                   {{0, gpu::VertexFormat::float3, 0},
                                    {1, gpu::VertexFormat::float3, 12},
                                    {2, gpu::VertexFormat::float2, 24},
                                    {3, gpu::VertexFormat::float2, 32},
                                    {4, gpu::VertexFormat::uint1, 40}}};
// Two float2 and one float4 make 8 + 8 + 16 = 32 bytes, the size UiVertex must have.
const gpu::VertexLayout kUiLayout{
    32, {{0, gpu::VertexFormat::float2, 0}, {1, gpu::VertexFormat::float2, 8}, {2, gpu::VertexFormat::float4, 16}}};
// One float3, one float2 and one float4 make 12 + 8 + 16 = 36 bytes, the size ParticleVertex must
// have.
const gpu::VertexLayout kParticleLayout{
    36, {{0, gpu::VertexFormat::float3, 0}, {1, gpu::VertexFormat::float2, 12}, {2, gpu::VertexFormat::float4, 20}}};

using F = gpu::BlendFactor;

// The lot pipelines' blends by blend type (1 "blend" to 5 "multiply").
gpu::BlendState lotBlend(int blendType) {
    // Factors are source and destination for colour, then the same for alpha. Type 2 adds: source
    // 0.6 at alpha 0.5 over 0.2 gives 0.3 + 0.2 = 0.5. Type 5 multiplies: source 0.5 at alpha 1
    // over 0.8 gives 0.4 + 0 = 0.4. Type 0 falls to the default state.
    switch (blendType) {
        case 1: return {true, F::srcAlpha, F::oneMinusSrcAlpha, F::one, F::oneMinusSrcAlpha};
        case 2: return {true, F::srcAlpha, F::one, F::srcAlpha, F::one};
        case 3: return {true, F::one, F::one, F::one, F::one};
        case 4: return {true, F::one, F::oneMinusSrcAlpha, F::one, F::oneMinusSrcAlpha};
        case 5: return {true, F::dstColour, F::oneMinusSrcAlpha, F::zero, F::oneMinusSrcAlpha};
        default: return {};
    }
}

// Shader objects until the pipelines are made.
struct Shaders {
    gpu::Device& device;
    std::vector<gpu::Shader*> all;
    // Runs when the constructor ends and also when it throws, so a pipeline failure halfway does
    // not leak the shaders loaded so far.
    ~Shaders() {
        for (gpu::Shader* s : all) device.release(s);
    }
    // Reads the whole file and compiles it. Every failure throws with the path as its message; a
    // compile error is printed first, because the exception does not carry the device's text.
    gpu::Shader* load(const std::filesystem::path& path, gpu::ShaderStage stage) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error(path.string());
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) throw std::runtime_error(path.string());
        gpu::Shader* shader = device.createShader(stage, source);
        if (!shader) {
            std::fprintf(stderr, "quolvet: %s: %s\n", path.string().c_str(), device.lastError().c_str());
            throw std::runtime_error(path.string());
        }
        // Only shaders that were created get here, so the destructor meets no null.
        all.push_back(shader);
        return shader;
    }
};

gpu::Pipeline* makeLotPipeline(gpu::Device& device, gpu::TextureFormat colourFormat, const gpu::Shader* vertex,
                               const gpu::Shader* fragment, int blendType, bool noCull, bool cullFront, bool depthTest,
                               bool depthWrite) {
    gpu::PipelineDesc desc;
    desc.vertexShader = vertex;
    desc.fragmentShader = fragment;
    desc.layout = kLotLayout;
    desc.blend = lotBlend(blendType);
    // noCull takes precedence over cullFront; with neither, back faces are culled.
    desc.cull = noCull ? gpu::CullMode::none : cullFront ? gpu::CullMode::front : gpu::CullMode::back;
    desc.colourFormat = colourFormat;
    desc.depthTest = depthTest;
    // Opaque pipelines always write the depth they test.
    desc.depthWrite = depthTest && (blendType == 0 || depthWrite);
    desc.depthCompare = gpu::CompareOp::lessOrEqual;
    gpu::Pipeline* pipeline = device.createPipeline(desc);
    if (!pipeline) {
        // The device's message is printed here because the exception says only which kind of
        // object failed.
        std::fprintf(stderr, "quolvet: lot pipeline: %s\n", device.lastError().c_str());
        throw std::runtime_error("pipeline");
    }
    return pipeline;
}

// False while the entry has no texture yet, so a true result also means that the texture can be
// dereferenced.
bool sameSize(const NamedTexture& t, const RgbaImage& image) {
    return t.texture && t.width == image.width && t.height == image.height;
}

}  // namespace

// ---- construction ----

Renderer::Renderer(const std::filesystem::path& shaderFolder, int width, int height, platform::Window* window)
    : impl_(std::make_unique<RendererImpl>()) {
    // impl_ already exists, so if anything below throws, its destructor releases what has been
    // made up to that point. That is why each object is stored in r as soon as it is created.
    RendererImpl& r = *impl_;
    if (!platform::initVideo()) throw std::runtime_error("SDL_Init");
    // Set only after initVideo succeeded, so the destructor calls quitVideo only for a start that
    // worked.
    r.videoStarted = true;
    r.window = window;
    // A window passed in is borrowed and must outlive the renderer; one created here is held by
    // ownWindow and destroyed with it.
    if (!r.window) {
        r.ownWindow = platform::Window::create("quolvet", width, height, true);
        if (!r.ownWindow) throw std::runtime_error("window");
        r.window = r.ownWindow.get();
    }
    std::string error;
    r.device = gpu::Device::create(r.window->handle(), error);
    if (!r.device) throw std::runtime_error(error);
    gpu::Device& device = *r.device;
    // Pipelines are made for one colour format. The offscreen pictures are created in the
    // swapchain's format too, so the same pipelines can draw into them.
    const gpu::TextureFormat format = device.swapchainFormat();

    Shaders shaders{device, {}};
    const gpu::Shader* lotVertex = shaders.load(shaderFolder / "lot.vert.glsl", gpu::ShaderStage::vertex);
    const gpu::Shader* lotFragment = shaders.load(shaderFolder / "lot.frag.glsl", gpu::ShaderStage::fragment);
    const gpu::Shader* uiVertex = shaders.load(shaderFolder / "ui.vert.glsl", gpu::ShaderStage::vertex);
    const gpu::Shader* uiFragment = shaders.load(shaderFolder / "ui.frag.glsl", gpu::ShaderStage::fragment);

    // The cull index is 0 for back faces culled, 1 for front faces and 2 for none. depthWrite is
    // passed as false but has no effect here, since blend type 0 writes depth whenever it tests
    // it.
    for (int cull = 0; cull < 3; ++cull)
        r.lotOpaque[cull] = makeLotPipeline(device, format, lotVertex, lotFragment, 0, cull == 2, cull == 1, true, false);
    // Indexed by blend type, cull and depth write. Type 0 is the opaque case above, so the types
    // start at 1, which makes 5 * 3 * 2 = 30 pipelines.
    for (int blend = 1; blend <= 5; ++blend)
        for (int cull = 0; cull < 3; ++cull)
            for (int write = 0; write < 2; ++write)
                r.lotBlended[blend][cull][write] =
                    makeLotPipeline(device, format, lotVertex, lotFragment, blend, cull == 2, cull == 1, true, write == 1);
    // Always rgba8 whatever the window's format, so it fits only targets of that format. It culls
    // nothing and both tests and writes depth.
    r.lotOffscreen = makeLotPipeline(device, gpu::TextureFormat::rgba8, lotVertex, lotFragment, 0, true, false, true, true);
    // With the depth test off, depth writing is off as well, whatever is passed last.
    r.lotNoDepth = makeLotPipeline(device, format, lotVertex, lotFragment, 0, true, false, false, false);

    const gpu::Shader* particleVertex = shaders.load(shaderFolder / "particle.vert.glsl", gpu::ShaderStage::vertex);
    const gpu::Shader* particleFragment = shaders.load(shaderFolder / "particle.frag.glsl", gpu::ShaderStage::fragment);
    const gpu::Shader* modulateFragment =
        shaders.load(shaderFolder / "particle_modulate.frag.glsl", gpu::ShaderStage::fragment);
    // The position in this array is the second index of r.particle, and the position in the blends
    // below is the first; whoever picks a pipeline must use the same order.
    const gpu::CompareOp depthTests[3] = {gpu::CompareOp::lessOrEqual, gpu::CompareOp::always, gpu::CompareOp::greater};
    // Alpha: zero and one, so that particles leave the target's alpha as it was.
    const gpu::BlendState particleBlends[3] = {{true, F::srcAlpha, F::oneMinusSrcAlpha, F::zero, F::one},
                                               {true, F::srcAlpha, F::one, F::zero, F::one},
                                               {true, F::dstColour, F::zero, F::zero, F::one}};
    for (int kind = 0; kind < 3; ++kind)
        for (int test = 0; test < 3; ++test) {
            gpu::PipelineDesc desc;
            desc.vertexShader = particleVertex;
            // Kind 2 multiplies the target by the particle's colour (destination colour times
            // source, plus nothing), and it alone uses the modulate shader.
            desc.fragmentShader = kind == 2 ? modulateFragment : particleFragment;
            desc.layout = kParticleLayout;
            desc.blend = particleBlends[kind];
            desc.colourFormat = format;
            desc.depthTest = true;
            // Particles are tested against the depth already drawn but leave it unchanged, so one
            // particle does not hide another behind it.
            desc.depthWrite = false;
            desc.depthCompare = depthTests[test];
            r.particle[kind][test] = device.createPipeline(desc);
            if (!r.particle[kind][test]) throw std::runtime_error("particle pipeline");
        }

    // Depth and cull settings are left at the description's defaults; only blending and the
    // window's format are chosen for UI quads.
    gpu::PipelineDesc ui;
    ui.vertexShader = uiVertex;
    ui.fragmentShader = uiFragment;
    ui.layout = kUiLayout;
    ui.blend = {true, F::srcAlpha, F::oneMinusSrcAlpha, F::one, F::oneMinusSrcAlpha};
    ui.colourFormat = format;
    r.ui = device.createPipeline(ui);
    if (!r.ui) throw std::runtime_error("ui pipeline");

    r.linearRepeat = device.createSampler({gpu::Filter::linear, gpu::Filter::linear, gpu::AddressMode::repeat});
    r.linearClamp = device.createSampler({gpu::Filter::linear, gpu::Filter::linear, gpu::AddressMode::clampToEdge});
    r.nearestClamp = device.createSampler({gpu::Filter::nearest, gpu::Filter::nearest, gpu::AddressMode::clampToEdge});
    // The two address modes are given as U, then V: this one clamps across and repeats down, and
    // the next does the opposite.
    r.linearClampU = device.createSampler(
        {gpu::Filter::linear, gpu::Filter::linear, gpu::AddressMode::clampToEdge, gpu::AddressMode::repeat});
    r.linearClampV = device.createSampler(
        {gpu::Filter::linear, gpu::Filter::linear, gpu::AddressMode::repeat, gpu::AddressMode::clampToEdge});
    RgbaImage white{1, 1, {255, 255, 255, 255}};
    r.white = device.createTexture(1, 1, gpu::TextureFormat::rgba8);
    if (!r.white) throw std::runtime_error("GPU texture");
    device.uploadTexture(*r.white, white.pixels.data());
}

// Defined here, where RendererImpl is a complete type, because destroying the unique_ptr needs its
// destructor.
Renderer::~Renderer() = default;

RendererImpl::~RendererImpl() {
    // The device is null when construction failed before creating it; there is then nothing on the
    // GPU to release.
    if (device) {
        // This leaves the meshes' base textures alone; they are released once, through
        // namedTextures and replacedTextures.
        for (GpuModel& model : models) releaseMeshes(model.meshes);
        for (auto& [name, named] : namedTextures) releaseTexture(named.texture);
        for (gpu::Texture*& t : replacedTextures) releaseTexture(t);
        releaseTexture(overlayTexture);
        for (gpu::Texture*& t : lightMaps) releaseTexture(t);
        for (gpu::Texture** t : {&depthTarget, &shadowAtlas, &shadowDepth, &reflectionColour, &reflectionDepth,
                                 &censorAtlas, &censorDepth})
            releaseTexture(*t);
        releaseBuffer(censorQuad);
        releaseBuffer(particleBuffer);
        // effectTextures is not walked, as it also holds textures that belong to namedTextures;
        // only the icons made for it are released.
        for (gpu::Texture*& t : effectIcons) releaseTexture(t);
        for (auto& row : particle)
            for (gpu::Pipeline* p : row) device->release(p);
        releaseBuffer(overlayQuad);
        // Released directly through the device, since releaseTexture would pass over it.
        device->release(white);
        device->release(linearRepeat);
        device->release(linearClamp);
        device->release(nearestClamp);
        device->release(linearClampU);
        device->release(linearClampV);
        for (gpu::Pipeline* p : lotOpaque) device->release(p);
        device->release(lotOffscreen);
        device->release(lotNoDepth);
        device->release(ui);
        for (auto& blend : lotBlended)
            for (auto& cull : blend)
                for (gpu::Pipeline* p : cull) device->release(p);
        device.reset();
    }
    // The device was made from the window's handle, so the window goes after it, and the video
    // system last of all.
    ownWindow.reset();
    if (videoStarted) platform::quitVideo();
}

const std::string& Renderer::driverName() const { return impl_->device->driverName(); }

// ---- uploads ----

gpu::Buffer* RendererImpl::createBuffer(const void* bytes, size_t length) {
    gpu::Buffer* buffer = device->createBuffer(length ? bytes : nullptr, length);
    if (!buffer) throw std::runtime_error("GPU buffer");
    return buffer;
}

// The caller owns the result unless it is white, which is what an empty image gives. It should
// therefore be given back through releaseTexture, which knows the difference.
gpu::Texture* RendererImpl::createTexture(const RgbaImage& image) {
    if (image.empty()) return white;
    gpu::Texture* texture = device->createTexture(image.width, image.height, gpu::TextureFormat::rgba8);
    if (!texture) {
        throw std::runtime_error("GPU texture of " + std::to_string(image.width) + " by " +
                                 std::to_string(image.height) + ": " + device->lastError());
    }
    device->uploadTexture(*texture, image.pixels.data());
    return texture;
}

// Overwrites the pixels in place, so the pointers meshes hold stay good. An empty picture or one
// of another size is ignored without a message.
void RendererImpl::uploadTexturePixels(gpu::Texture& texture, const RgbaImage& image) {
    if (image.empty() || image.width != texture.width || image.height != texture.height) return;
    device->uploadTexture(texture, image.pixels.data());
}

// Sends the whole vertex array, not just the changed part. The dirty mark is cleared even when
// nothing was sent, so a static or empty mesh is not tried again each frame.
void RendererImpl::uploadMeshVertices(GpuMesh& mesh) {
    if (mesh.dynamic && !mesh.build.vertices.empty() && mesh.vertexBuffer)
        device->cycleBuffer(*mesh.vertexBuffer, mesh.build.vertices.data(), mesh.build.vertices.size() * sizeof(LotVertex));
    mesh.dirty = false;
}

void RendererImpl::releaseTexture(gpu::Texture*& texture) {
    // The white texture stands in for every missing one and lives as long as the renderer.
    if (texture && texture != white) device->release(texture);
    // The caller's pointer is nulled even for white, so a second release does nothing.
    texture = nullptr;
}

void RendererImpl::releaseBuffer(gpu::Buffer*& buffer) {
    if (buffer) device->release(buffer);
    buffer = nullptr;
}

// ---- models ----

std::vector<GpuMesh> RendererImpl::uploadMeshes(const ObjectModel& model, const ResourceIndex& index, bool dynamic) {
    // One mesh is made per entry that buildMeshes returns. The part supplies the indices and the
    // texture override, the build supplies the vertices, mask and default base texture.
    std::vector<GpuMesh> meshes;
    try {
        for (MeshBuild& build : buildMeshes(model)) {
            GpuMesh mesh;
            const ObjectModel::Part& part = model.parts[static_cast<size_t>(build.part)];
            // A Tavi's part may name its own base (its skin) and the layers to lay over it.
            const std::string& base = part.baseTextureOverride.empty() ? build.baseTexture : part.baseTextureOverride;
            if (base.empty()) {
                mesh.baseTexture = white;
            } else if (part.compositeTextures.empty()) {
                mesh.baseTexture = loadNamedTexture(base, index);
            } else {
                mesh.baseTexture = loadComposedTexture(base, part.compositeTextures, index);
            }
            // Each mesh owns its mask, unlike its base texture, so releaseMeshes releases it.
            if (!build.mask.empty()) mesh.maskTexture = createTexture(build.mask);
            mesh.shadowPart = shadowPartIndex(part.partName);
            mesh.dynamic = dynamic;
            mesh.indexCount = static_cast<uint32_t>(part.mesh.indices.size());
            // base may refer to a string inside build, so it must not be read after this move.
            mesh.build = std::move(build);
            meshes.push_back(std::move(mesh));
            // The mesh is put in the list before its buffers are made: if either createBuffer
            // throws, the catch below finds the mesh and releases its mask and any buffer it
            // already has.
            GpuMesh& placed = meshes.back();
            placed.vertexBuffer =
                createBuffer(placed.build.vertices.data(), placed.build.vertices.size() * sizeof(LotVertex));
            placed.indexBuffer = createBuffer(part.mesh.indices.data(), part.mesh.indices.size() * sizeof(uint32_t));
        }
    } catch (...) {
        releaseMeshes(meshes);
        throw;
    }
    return meshes;
}

void RendererImpl::releaseMeshes(std::vector<GpuMesh>& meshes) {
    for (GpuMesh& mesh : meshes) {
        releaseBuffer(mesh.vertexBuffer);
        releaseBuffer(mesh.indexBuffer);
        releaseTexture(mesh.maskTexture);
    }
    meshes.clear();
}

// The index is returned only after everything was uploaded; if uploadMeshes throws, the model list
// is unchanged. Pass dynamic as true for a model that updateModelMeshes will pose.
int Renderer::addModel(const ObjectModel& model, const ResourceIndex& index, bool dynamic) {
    GpuModel gpuModel;
    gpuModel.bounds = ObjectModel::bounds(model);
    gpuModel.drawnBounds = drawnBounds(model);
    gpuModel.meshes = impl_->uploadMeshes(model, index, dynamic);
    impl_->models.push_back(std::move(gpuModel));
    return static_cast<int>(impl_->models.size() - 1);
}

void Renderer::replaceModel(int model, const ObjectModel& replacement, const ResourceIndex& index) {
    if (model < 0 || static_cast<size_t>(model) >= impl_->models.size()) return;
    // Uploaded before the old meshes are released, so a throw leaves the model as it was. The new
    // meshes are static, and instances follow by themselves because they hold the model's index.
    std::vector<GpuMesh> meshes = impl_->uploadMeshes(replacement, index, false);
    GpuModel& target = impl_->models[static_cast<size_t>(model)];
    impl_->releaseMeshes(target.meshes);
    target.meshes = std::move(meshes);
    target.bounds = ObjectModel::bounds(replacement);
    target.drawnBounds = drawnBounds(replacement);
}

void Renderer::updateModelMeshes(int model, const ObjectModel& posed) {
    if (model < 0 || static_cast<size_t>(model) >= impl_->models.size()) return;
    GpuModel& target = impl_->models[static_cast<size_t>(model)];
    target.drawnBounds = drawnBounds(posed);
    // Counts meshes, not parts: with parts A, B and C where B is not drawable, A goes to mesh 0
    // and C to mesh 1. The two tests below must skip the same parts that were left out when the
    // meshes were built.
    size_t k = 0;
    for (const ObjectModel::Part& part : posed.parts) {
        if (!partDrawable(posed, part)) continue;
        if (const auto m = posed.materials.find(part.materialName);
            m != posed.materials.end() && !renderMaterialFrom(m->second).drawn)
            continue;
        // A pose with more drawable parts than there are meshes is cut off here.
        if (k >= target.meshes.size()) break;
        GpuMesh& mesh = target.meshes[k++];
        std::vector<LotVertex>& vertices = mesh.build.vertices;
        // k has already moved on, so skipping a static mesh or one with a different vertex count
        // does not shift the parts that follow.
        if (!mesh.dynamic || vertices.size() != part.mesh.positions.size()) continue;
        // The passes cull by the box, so it follows the pose.
        mesh.build.box = {};
        // Only positions and normals are overwritten; the other vertex fields keep what the upload
        // gave them.
        for (size_t i = 0; i < vertices.size(); ++i) {
            const simd_float3& p = part.mesh.positions[i];
            vertices[i].position[0] = p.x, vertices[i].position[1] = p.y, vertices[i].position[2] = p.z;
            mesh.build.box.min = {std::min(mesh.build.box.min.x, p.x), std::min(mesh.build.box.min.y, p.y),
                                  std::min(mesh.build.box.min.z, p.z)};
            mesh.build.box.max = {std::max(mesh.build.box.max.x, p.x), std::max(mesh.build.box.max.y, p.y),
                                  std::max(mesh.build.box.max.z, p.z)};
            // A part may have fewer normals than positions; the remaining vertices keep their
            // previous normals.
            if (i < part.mesh.normals.size()) {
                const simd_float3& n = part.mesh.normals[i];
                vertices[i].normal[0] = n.x, vertices[i].normal[1] = n.y, vertices[i].normal[2] = n.z;
            }
        }
        // The GPU copy is still the old pose until the dirty meshes are uploaded, so that has to
        // happen before drawing.
        mesh.dirty = true;
    }
}

// These are the bounds from adding or replacing the model; posing does not change them. The
// pointer goes into the model list, so do not keep it past a call to addModel, which may move the
// list.
const ModelBounds* Renderer::modelBounds(int model) const {
    if (model < 0 || static_cast<size_t>(model) >= impl_->models.size()) return nullptr;
    return &impl_->models[static_cast<size_t>(model)].bounds;
}

int Renderer::modelCount() const { return static_cast<int>(impl_->models.size()); }

// The model index is not checked, so an instance may name no valid model; instanceBounds answers
// nothing for such a one.
int Renderer::addInstance(int model, const simd_float4x4& transform) {
    RenderInstance instance;
    instance.model = model;
    instance.transform = transform;
    impl_->instances.push_back(instance);
    return static_cast<int>(impl_->instances.size() - 1);
}

namespace {
// Null for an index out of range, which the setters below take as nothing to do. The pointer holds
// only until the next addInstance, which may move the list.
RenderInstance* instanceAt(RendererImpl& r, int index) {
    return index >= 0 && static_cast<size_t>(index) < r.instances.size() ? &r.instances[static_cast<size_t>(index)]
                                                                          : nullptr;
}
}  // namespace

void Renderer::setInstanceModel(int instance, int model) {
    if (RenderInstance* i = instanceAt(*impl_, instance)) i->model = model;
}

// The answer -1 can mean an unknown instance as well as one whose model was set to -1.
int Renderer::instanceModel(int instance) const {
    const RenderInstance* i = this->instance(instance);
    return i ? i->model : -1;
}

void Renderer::setInstanceTransform(int instance, const simd_float4x4& transform) {
    if (RenderInstance* i = instanceAt(*impl_, instance)) i->transform = transform;
}

void Renderer::setInstanceLightSet(int instance, int lightSet) {
    // Negative sets become 0, so -3 selects the first set. There is no upper check here.
    if (RenderInstance* i = instanceAt(*impl_, instance)) i->lightSet = std::max(lightSet, 0);
}

void Renderer::setInstanceMask(int instance, uint32_t mask) {
    if (RenderInstance* i = instanceAt(*impl_, instance)) i->mask = mask;
}

// A linear search; when several instances place the model, the lowest index is returned.
int Renderer::findInstanceOfModel(int model) const {
    for (size_t i = 0; i < impl_->instances.size(); ++i)
        if (impl_->instances[i].model == model) return static_cast<int>(i);
    return -1;
}

// Moves the eight corners of the model's drawn box into the world and returns the upright box
// around them. The drawn box follows the pose. After a rotation the result can be larger than the
// shape: a unit square turned by 45 degrees spans about 1.41.
std::optional<MeshBox> Renderer::instanceBounds(int instance) const {
    const RenderInstance* i = this->instance(instance);
    if (!i || i->model < 0 || static_cast<size_t>(i->model) >= impl_->models.size()) return std::nullopt;
    const MeshBox& box = impl_->models[static_cast<size_t>(i->model)].drawnBounds;
    if (box.empty()) return std::nullopt;
    MeshBox world;
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of corner choose the side on x, y and z: 5 is 101 in binary and takes the
        // largest x, the smallest y and the largest z.
        const simd_float3 p{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                            corner & 4 ? box.max.z : box.min.z};
        const simd_float3 w = m4::point(i->transform, p);
        world.min = {std::min(world.min.x, w.x), std::min(world.min.y, w.y), std::min(world.min.z, w.z)};
        world.max = {std::max(world.max.x, w.x), std::max(world.max.y, w.y), std::max(world.max.z, w.z)};
    }
    return world;
}

const RenderInstance* Renderer::instance(int instance) const {
    return instance >= 0 && static_cast<size_t>(instance) < impl_->instances.size()
               ? &impl_->instances[static_cast<size_t>(instance)]
               : nullptr;
}

int Renderer::instanceCount() const { return static_cast<int>(impl_->instances.size()); }

// ---- textures ----

void Renderer::setNamedTexture(const std::string& name, const RgbaImage& image) {
    // Returning before the map is touched keeps an empty picture from creating an entry for its
    // name.
    if (image.empty()) return;
    RendererImpl& r = *impl_;
    NamedTexture& named = r.namedTextures[name];
    // White is shared, so it must not be written to. A name that failed to load is recorded as
    // white at 1 by 1; without the second test, a 1 by 1 picture for it would recolour every use
    // of white.
    if (sameSize(named, image) && named.texture != r.white) {
        r.uploadTexturePixels(*named.texture, image);
        return;
    }
    gpu::Texture* const old = named.texture;
    // If createTexture throws, the entry still holds its old texture.
    named = {r.createTexture(image), image.width, image.height};
    // Meshes drawing white are not moved to the new texture: many names can share white, so the
    // pointer does not tell which meshes meant this one.
    if (!old || old == r.white) return;
    // A picture of another size is a new texture: the meshes drawn with the old one follow.
    r.replacedTextures.push_back(old);
    // The old texture is kept until the renderer is destroyed instead of being released, as
    // effectTextures may still hold its pointer.
    for (GpuModel& model : r.models)
        for (GpuMesh& mesh : model.meshes)
            if (mesh.baseTexture == old) mesh.baseTexture = named.texture;
}

// Reports trouble through failure instead of throwing standard exceptions. The caller passes
// failure in empty; afterwards it is empty exactly when the image has pixels.
RgbaImage RendererImpl::loadNamedImage(const std::string& name, const ResourceIndex& index, std::string& failure) {
    RgbaImage image;
    try {
        if (const auto ref = index.findByName(name, type::TXTR))
            image = loadTextureImage(index.readEntry(*ref), &index);
        else
            failure = "not found";
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure.empty() && image.empty()) failure = "no pixels";
    if (!failure.empty()) image = {};
    return image;
}

gpu::Texture* RendererImpl::loadNamedTexture(const std::string& name, const ResourceIndex& index) {
    if (name.empty()) return white;
    // An entry can exist without a texture, because setNamedTexture creates it before making the
    // texture; white is given for that case.
    if (const auto found = namedTextures.find(name); found != namedTextures.end())
        return found->second.texture ? found->second.texture : white;
    std::string failure;
    const RgbaImage image = loadNamedImage(name, index, failure);
    if (!failure.empty()) {
        std::fprintf(stderr, "quolvet: texture %s: %s\n", name.c_str(), failure.c_str());
        // Recording the failure means that a missing texture is read and reported once, not for
        // every mesh that names it.
        namedTextures[name] = {white, 1, 1};
        return white;
    }
    gpu::Texture* texture = createTexture(image);
    namedTextures[name] = {texture, image.width, image.height};
    return texture;
}

gpu::Texture* RendererImpl::loadComposedTexture(const std::string& base, const std::vector<std::string>& layers,
                                                const ResourceIndex& index) {
    // The name is built from the base and all the layers, so parts with the same combination share
    // one texture.
    const std::string name = composedTextureName(base, layers);
    if (const auto found = namedTextures.find(name); found != namedTextures.end())
        return found->second.texture ? found->second.texture : white;
    std::string failure;
    RgbaImage image = loadNamedImage(base, index, failure);
    if (!failure.empty()) {
        // Without its base there is nothing to lay the layers on: the base as a missing one.
        namedTextures[name] = {loadNamedTexture(base, index), 1, 1};
        return namedTextures[name].texture;
    }
    std::vector<RgbaImage> loaded;
    loaded.reserve(layers.size());
    for (const std::string& layer : layers) {
        std::string reason;
        // A layer that failed is added as an empty image, and the rest are still laid over the
        // base.
        loaded.push_back(loadNamedImage(layer, index, reason));
        // The test keeps one report per layer, and it also protects a texture already registered
        // under that name from being replaced by white.
        if (!reason.empty() && !namedTextures.count(layer)) {
            std::fprintf(stderr, "quolvet: texture %s: %s\n", layer.c_str(), reason.c_str());
            namedTextures[layer] = {white, 1, 1};
        }
    }
    // Pointers are taken only once loaded is complete, so its elements no longer move. It must
    // live until layTexturesOver has returned.
    std::vector<const RgbaImage*> over;
    for (const RgbaImage& layer : loaded) over.push_back(&layer);
    image = layTexturesOver(std::move(image), over);
    gpu::Texture* texture = createTexture(image);
    namedTextures[name] = {texture, image.width, image.height};
    return texture;
}

const gpu::Texture* Renderer::loadNamedTexture(const std::string& name, const ResourceIndex& index) {
    return impl_->loadNamedTexture(name, index);
}

void Renderer::setLightMapTexture(int slot, const RgbaImage& image) {
    // An empty picture leaves the slot's present map in place.
    if (slot < 0 || slot > 1 || image.empty()) return;
    RendererImpl& r = *impl_;
    r.releaseTexture(r.lightMaps[static_cast<size_t>(slot)]);
    r.lightMaps[static_cast<size_t>(slot)] = r.createTexture(image);
}

void Renderer::setLightMap(const RgbaImage& image) {
    setLightMapTexture(0, image);
    // Dropping the second map leaves slot 0 alone. This happens even when the picture was empty
    // and slot 0 kept its old map.
    impl_->releaseTexture(impl_->lightMaps[1]);
}

void Renderer::setLightMapBlend(float value) { impl_->lightMapBlend = value; }

void Renderer::setOverlayImage(const RgbaImage& image, int x, int y, int width, int height) {
    RendererImpl& r = *impl_;
    // Made before the old texture is released, so a failure here leaves the present overlay as it
    // was.
    gpu::Texture* texture = r.createTexture(image);
    r.releaseTexture(r.overlayTexture);
    r.overlayTexture = texture;
    r.overlayRect = {x, y, width, height};
    const std::vector<UiVertex> quad = rectangleQuad(static_cast<float>(x), static_cast<float>(y),
                                                     static_cast<float>(width), static_cast<float>(height));
    r.releaseBuffer(r.overlayQuad);
    r.overlayQuad = r.createBuffer(quad.data(), quad.size() * sizeof(UiVertex));
}

void Renderer::setOverlayVisible(bool visible) { impl_->overlayVisible = visible; }

// ---- per-frame lists ----

void RendererImpl::rebuildLightTables() {
    lightTables.clear();
    for (const LightSet& set : lightSets) lightTables.push_back(packLightTable(set));
    // At least one table must exist, as objectLightCount reads table 0 without checking.
    if (lightTables.empty()) lightTables.push_back(emptyLightTable());
}

void Renderer::setLightSets(std::vector<LightSet> sets) {
    // Sets beyond the limit are dropped from the end.
    if (sets.size() > kMaxLightSets) sets.resize(kMaxLightSets);
    impl_->lightSets = std::move(sets);
    impl_->rebuildLightTables();
}

void Renderer::setLighting(const LightingState& state) {
    impl_->environmentColour = state.environmentColor;
    // Works on a copy: sets 0 and 1, whose lights are counted for objects and for Tavis, are made
    // anew from the state, while later sets are kept. Handing the copy to setLightSets also
    // repacks the tables.
    std::vector<LightSet> sets = impl_->lightSets;
    if (sets.size() < 2) sets.resize(2);
    sets[0] = qvt::makeLightSet(state, false);
    sets[1] = qvt::makeLightSet(state, true);
    setLightSets(std::move(sets));
}

void Renderer::setEnvironmentColor(const simd_float3& rgb) { impl_->environmentColour = rgb; }

const std::vector<LightSet>& Renderer::lightSets() const { return impl_->lightSets; }

void Renderer::setShadows(std::vector<ShadowDraw> shadows) { impl_->shadows = std::move(shadows); }

// Copies the draws along with their shape names, as the pointer in a draw need not outlive the
// call. The index is only borrowed and must stay alive while effects are being built from it.
void Renderer::setEffectDraws(const std::vector<fx::EffectDraw>& draws, const ResourceIndex* index) {
    RendererImpl& r = *impl_;
    r.effectDraws.clear();
    r.effectDraws.reserve(draws.size());
    for (const fx::EffectDraw& draw : draws) {
        // named tells a draw with no shape from one whose shape name is empty; the string is empty
        // in both cases.
        HeldEffectDraw held{draw, draw.shape ? std::string(draw.shape) : std::string(), draw.shape != nullptr};
        held.draw.shape = nullptr;  // the held name is the one to read
        r.effectDraws.push_back(std::move(held));
    }
    r.effectIndex = index;
}

void Renderer::addEffectIcon(const std::string& name, const RgbaImage& image) {
    RendererImpl& r = *impl_;
    // The first entry under a name stays. That includes a white one recorded for a failure, so
    // adding the icon again does not retry it.
    if (r.effectTextures.count(name) || image.width == 0 || image.height == 0) return;
    try {
        gpu::Texture* texture = r.createTexture(image);
        // Only a texture made here is listed for release; white belongs to the renderer.
        if (texture != r.white) r.effectIcons.push_back(texture);
        r.effectTextures[name] = texture;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: effect icon %s: %s\n", name.c_str(), error.what());
        r.effectTextures[name] = r.white;
    }
}

void Renderer::setCensorBoxes(std::vector<CensorBox> boxes) { impl_->censorBoxes = std::move(boxes); }

// The w passed in is ignored and set to 1, which marks a point rather than a direction.
void Renderer::setCameraPosition(const simd_float4& eye) { impl_->eye = {eye.x, eye.y, eye.z, 1}; }

const simd_float4& Renderer::cameraPosition() const { return impl_->eye; }

// Keep it in step with the view-projection used for drawing, since saveScreenshot builds its
// particles from this matrix.
void Renderer::setViewMatrix(const simd_float4x4& view) { impl_->view = view; }

void Renderer::setLotBottom(float elevation) { impl_->lotBottom = elevation; }

void Renderer::setClearColor(const simd_float4& rgba) { impl_->clearColour = rgba; }
const simd_float4& Renderer::clearColor() const { return impl_->clearColour; }

int Renderer::shadowCount() const { return impl_->shadowCount; }

int Renderer::effectDrawCount() const { return static_cast<int>(impl_->effectDraws.size()); }

// The packed table's header carries the light count in w, converted here back to an integer.
int Renderer::objectLightCount() const { return static_cast<int>(impl_->lightTables[0].header.w); }

int Renderer::taviLightCount() const {
    // With fewer than two tables there is none for Tavis, and the count is 0.
    return impl_->lightTables.size() < 2 ? 0 : static_cast<int>(impl_->lightTables[1].header.w);
}

// Counts the prepared views, not the boxes given to setCensorBoxes, so the number can differ from
// what was handed in.
int Renderer::censorCount() const { return static_cast<int>(impl_->censorViews.views.size()); }

bool Renderer::mirrorPlane(simd_float4& centre, simd_float4& normal) const {
    const RendererImpl& r = *impl_;
    // Without a mirror both outputs are left untouched, so the caller must check the result before
    // reading them.
    if (!r.mirrorFound) return false;
    centre = {r.mirrorCentre.x, r.mirrorCentre.y, r.mirrorCentre.z, 0};
    normal = {r.mirrorNormal.x, r.mirrorNormal.y, r.mirrorNormal.z, 0};
    return true;
}

}  // namespace qvt
