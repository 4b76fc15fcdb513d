// The GPU layer: a device on the one window with shaders, pipelines, samplers, buffers and
// textures, command buffers with render passes, the swapchain and readbacks, over an
// OpenGL 4.5 core context. Nothing above it sees GL.
//
// Conventions every user meets:
// - Pixel row 0 of every texture and target is the top row; clip space has y up and depth
//   0..1 (the clip control is upper-left, zero to one); viewports count from the top-left.
// - Front faces wind counter-clockwise as seen on the screen.
// - Uniform slots map to std140 block bindings: vertex slot n to binding n, fragment slot n
//   to binding kFragmentUniformBase + n; fragment texture slot n is texture unit n.
// - Uploads are copied before the call returns; readbacks wait on a fence.
// - The swapchain texture is an RGBA8 target of the window's drawable size, shown with a
//   flip at submit; there is none while the drawable has no area.
// Main thread only; one device at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace qvt::platform::gpu {

inline constexpr uint32_t kFragmentUniformBase = 4;
inline constexpr uint32_t kUniformSlots = 4;    // per stage
inline constexpr uint32_t kTextureSlots = 8;

enum class ShaderStage { vertex, fragment };
enum class TextureFormat { rgba8, depth32f };
enum class VertexFormat { float2, float3, float4, uint1 };
enum class BlendFactor { zero, one, srcAlpha, oneMinusSrcAlpha, dstColour };
enum class CompareOp { lessOrEqual, greater, always };
enum class CullMode { none, front, back };
enum class Filter { nearest, linear };
enum class AddressMode { repeat, clampToEdge };

struct Shader;
struct Pipeline;
struct Sampler;
struct Buffer;
struct Readback;

struct Texture {
    uint32_t object = 0;
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::rgba8;
};

struct VertexAttribute {
    uint32_t location = 0;
    VertexFormat format = VertexFormat::float3;
    uint32_t offset = 0;
};

struct VertexLayout {
    uint32_t stride = 0;
    std::vector<VertexAttribute> attributes = {};
};

// Colour and alpha both add.
struct BlendState {
    bool enabled = false;
    BlendFactor srcColour = BlendFactor::one;
    BlendFactor dstColour = BlendFactor::zero;
    BlendFactor srcAlpha = BlendFactor::one;
    BlendFactor dstAlpha = BlendFactor::zero;
    bool writeAlpha = true;  // false keeps the target's alpha
};

struct PipelineDesc {
    const Shader* vertexShader = nullptr;
    const Shader* fragmentShader = nullptr;
    VertexLayout layout = {};
    BlendState blend = {};
    CullMode cull = CullMode::none;
    TextureFormat colourFormat = TextureFormat::rgba8;
    bool depthTest = false;
    bool depthWrite = false;
    CompareOp depthCompare = CompareOp::lessOrEqual;
};

struct SamplerDesc {
    Filter filter = Filter::linear;      // min and mag
    Filter mipFilter = Filter::linear;   // over the one level there is
    AddressMode address = AddressMode::repeat;  // u, v and w
    std::optional<AddressMode> addressV = {};   // v, when it differs from u
};

struct Viewport {
    float x = 0, y = 0, width = 0, height = 0;
    float minDepth = 0, maxDepth = 1;
};

struct ColourTarget {
    Texture* texture = nullptr;
    float clear[4] = {0, 0, 0, 0};
};

struct DepthTarget {
    Texture* texture = nullptr;
    float clear = 1;
};

class Device;

// A pass on its targets, open until end(). Draw state (pipeline, buffers, textures,
// uniforms, the scissor) holds until it is set again; a pass begins without a scissor.
class RenderPass {
public:
    void bindPipeline(const Pipeline& pipeline);
    void setViewport(const Viewport& viewport);
    // Draws reach only the pixels of this rectangle (from the top-left) until the pass ends.
    void setScissor(int x, int y, int width, int height);
    // std140 bytes for the stage's slot, copied at once.
    void pushVertexUniform(uint32_t slot, const void* data, size_t size);
    void pushFragmentUniform(uint32_t slot, const void* data, size_t size);
    void bindTexture(uint32_t slot, const Texture& texture, const Sampler& sampler);
    void bindVertexBuffer(const Buffer& buffer);
    void bindIndexBuffer(const Buffer& buffer);  // 32-bit indices
    void draw(uint32_t vertexCount, uint32_t firstVertex);
    void drawIndexed(uint32_t indexCount);
    void end();

private:
    friend class CommandBuffer;
    explicit RenderPass(Device& device) : device_(device) {}
    Device& device_;
    const Pipeline* pipeline_ = nullptr;
    const Buffer* vertexBuffer_ = nullptr;
    const Buffer* indexBuffer_ = nullptr;
    bool open_ = false;
};

// Work for the device, in order. Passes run as they are recorded; submit shows the
// swapchain texture when one was acquired.
class CommandBuffer {
public:
    ~CommandBuffer();
    CommandBuffer(const CommandBuffer&) = delete;
    CommandBuffer& operator=(const CommandBuffer&) = delete;

    // The window's target for this frame; null while the drawable has no area.
    Texture* acquireSwapchainTexture();
    // A pass on the colour target and, when given, the depth target, both cleared; null
    // when the targets cannot be drawn to (with the reason in Device::lastError).
    RenderPass* beginRenderPass(const ColourTarget& colour, const DepthTarget* depth);
    // Copies the texture's pixels (rows from the top) into the readback.
    void download(const Texture& texture, Readback& readback);
    // True when the work reached the device.
    bool submit();
    // Submits, then waits on a fence for the work to finish.
    bool submitAndWait();
    void cancel();

private:
    friend class Device;
    explicit CommandBuffer(Device& device) : device_(device), pass_(device) {}
    Device& device_;
    RenderPass pass_;
    bool swapchainAcquired_ = false;
    bool done_ = false;
};

class Device {
public:
    // A 4.5 core context on the window (made with SDL_WINDOW_OPENGL); null with the reason
    // in `error`, "GPU device" when the driver lacks what the layer needs.
    static std::unique_ptr<Device> create(SDL_Window* window, std::string& error);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // "opengl".
    const std::string& driverName() const { return driverName_; }
    // The renderer string of the driver, e.g. "llvmpipe (...)".
    const std::string& renderer() const { return renderer_; }
    TextureFormat swapchainFormat() const { return TextureFormat::rgba8; }
    const std::string& lastError() const { return lastError_; }

    // The window's size in its units, and its drawable size in pixels.
    void windowSize(int& width, int& height) const;
    void drawableSize(int& width, int& height) const;

    // GLSL source of that stage; null with the compiler's log in lastError.
    Shader* createShader(ShaderStage stage, const std::string& source);
    // Null with the linker's log in lastError.
    Pipeline* createPipeline(const PipelineDesc& desc);
    Sampler* createSampler(const SamplerDesc& desc);
    // A buffer of `size` bytes (at least 4), filled from `data` when given.
    Buffer* createBuffer(const void* data, size_t size);
    // Replaces the buffer's contents with fresh storage of that size (the old storage
    // stays with work already recorded).
    void cycleBuffer(Buffer& buffer, const void* data, size_t size);
    // One level, one layer; null when the size is 0 or beyond the driver's limit.
    Texture* createTexture(int width, int height, TextureFormat format);
    // RGBA bytes, rows from the top, over the whole texture.
    void uploadTexture(Texture& texture, const void* pixels);
    Readback* createReadback(size_t size);
    // The readback's bytes after a finished download; null when it cannot be mapped.
    const uint8_t* mapReadback(Readback& readback);
    void unmapReadback(Readback& readback);

    std::unique_ptr<CommandBuffer> acquireCommandBuffer();
    // The swapchain texture's pixels as last shown (rows from the top); false without one.
    bool readSwapchain(std::vector<uint8_t>& pixels, int& width, int& height);

    // Counting, for measuring overdraw: while on, each pass from the next one begun counts
    // the fragments its draws write (the samples that pass the depth test). False when the
    // driver cannot count.
    bool countFragments(bool on);
    // The counts of the passes ended since counting began or was last read, in order;
    // waits for their work.
    std::vector<uint64_t> countedFragments();

    void release(Shader* shader);
    void release(Pipeline* pipeline);
    void release(Sampler* sampler);
    void release(Buffer* buffer);
    void release(Texture* texture);
    void release(Readback* readback);

private:
    friend class RenderPass;
    friend class CommandBuffer;
    struct State;
    Device(SDL_Window* window, void* context);
    // Binds `size` bytes of uniform data at the binding, through the ring.
    void pushUniform(uint32_t binding, const void* data, size_t size);
    bool beginPass(const ColourTarget& colour, const DepthTarget* depth);
    void present();

    SDL_Window* window_;
    void* context_;
    std::string driverName_ = "opengl";
    std::string renderer_;
    std::string lastError_;
    std::unique_ptr<State> state_;
};

}  // namespace qvt::platform::gpu
