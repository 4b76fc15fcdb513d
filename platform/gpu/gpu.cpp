/*
 * Carries out devices, command buffers and render passes on one OpenGL 4.5 context. Nothing is
 * recorded: the calls of a command buffer reach GL as they are made, and submit only presents and
 * flushes. Drawing for the window goes to a texture of the device's own, which present blits to
 * the window before swapping. Passes share the device's state: cached framebuffers and programs,
 * the uniform ring, and a record of what texture units and uniform bindings hold. A caller
 * acquires a command buffer, begins a pass, binds a pipeline and buffers, pushes uniforms, draws
 * and submits.
 */
#include "platform/gpu/gpu.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <utility>

#include "platform/gpu/gl_functions.h"
#include "platform/gpu/uniform_ring.h"

namespace qvt::platform::gpu {

struct Shader {
    GLuint object = 0;
    // Unique for the life of the device. GL may give a deleted shader's object name to a new one,
    // so programs are keyed by serials, not by names.
    uint64_t serial = 0;
};

// The vertex array belongs to this pipeline alone, while the program may be shared with others
// made from the same two shaders. The key is kept to find the program's user count again at
// release.
struct Pipeline {
    GLuint program = 0;
    std::pair<uint64_t, uint64_t> programKey;
    GLuint vertexArray = 0;
    PipelineDesc desc;  // without its shaders
};

struct Sampler {
    GLuint object = 0;
};

struct Buffer {
    GLuint object = 0;
    size_t size = 0;
};

struct Readback {
    GLuint object = 0;
    // The size asked for. The storage behind it is at least 4 bytes, so mapping has to apply the
    // same minimum.
    size_t size = 0;
};

namespace {

// The uniform ring: pushes go to consecutive aligned ranges of one persistently mapped
// buffer. It is cut in segments; a segment is fenced when the ring leaves it and waited
// for before it is written again, so no push overwrites data a queued draw still reads.
constexpr size_t kRingSize = size_t{16} << 20;
constexpr size_t kRingSegments = 4;
// 16 MiB in 4 segments gives 4 MiB each, which is also the largest single push accepted.
constexpr size_t kSegmentSize = kRingSize / kRingSegments;

GLenum blendFactor(BlendFactor factor) {
    switch (factor) {
        case BlendFactor::zero: return GL_ZERO;
        case BlendFactor::one: return GL_ONE;
        case BlendFactor::srcAlpha: return GL_SRC_ALPHA;
        case BlendFactor::oneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::dstColour: return GL_DST_COLOR;
    }
    // Reached only by a value outside the enumeration.
    return GL_ONE;
}

GLenum compareOp(CompareOp op) {
    switch (op) {
        case CompareOp::lessOrEqual: return GL_LEQUAL;
        case CompareOp::greater: return GL_GREATER;
        case CompareOp::always: return GL_ALWAYS;
    }
    return GL_LEQUAL;
}

// Waits a second at a time until the fence is signalled or the wait fails, then deletes it, so the
// caller must drop its handle. The flush bit sends the fence to the GPU first; an unflushed fence
// might never be signalled.
void waitFence(GLsync fence) {
    while (gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) == GL_TIMEOUT_EXPIRED) {
    }
    gl.DeleteSync(fence);
}

// GL's length counts the terminating null and is 0 when there is no log. A log of 10 characters
// reports 11 and is cut back to 10; a length of 0 gives one null byte, cut to an empty string.
std::string shaderLog(GLuint shader) {
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    gl.GetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

std::string programLog(GLuint program) {
    GLint length = 0;
    gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    gl.GetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

}  // namespace

// What outlives a single command buffer. The records here must agree with the context, so code
// that binds or deletes an object they mention has to update them too.
struct Device::State {
    GLuint ring = 0;
    uint8_t* ringBytes = nullptr;
    // Offset of the next free byte, kept a multiple of ringAlignment by rounding each push up.
    size_t ringHead = 0;
    size_t ringAlignment = 256;
    std::array<GLsync, kRingSegments> segmentFences{};
    uint64_t nextSerial = 1;
    // A linked program and the number of pipelines using it; it is deleted when the last of them
    // is released.
    struct Program {
        GLuint object = 0;
        int users = 0;
    };
    std::map<std::pair<uint64_t, uint64_t>, Program> programs;
    std::map<std::pair<GLuint, GLuint>, GLuint> framebuffers;  // (colour, depth) -> object
    // What each uniform binding and texture unit holds, so that a draw repeating its
    // neighbour's state costs nothing. The uniform bytes are forgotten when the ring moves
    // to another segment.
    std::array<std::vector<uint8_t>, kFragmentUniformBase + kUniformSlots> pushed;
    // The (texture, sampler) objects bound to each unit, 0 for none.
    std::array<std::pair<GLuint, GLuint>, kTextureSlots> units{};
    // The texture drawn to in place of the window's own buffer. It keeps its contents after being
    // presented, which is what lets readSwapchain fetch the frame later.
    Texture* swapchain = nullptr;
    GLint maxTextureSize = 0;
    // Fragment counting: the query of the open pass, those of the passes ended, and spares.
    bool counting = false;
    // 0 whenever no counted pass is open; end() relies on this to know whether there is a query to
    // close.
    GLuint passQuery = 0;
    std::vector<GLuint> endedQueries;
    std::vector<GLuint> spareQueries;
};

// ---- render pass ----

void RenderPass::bindPipeline(const Pipeline& pipeline) {
    // The full blend, mask, cull and depth state is set on each bind, so nothing carries over from
    // the pipeline bound before.
    const PipelineDesc& d = pipeline.desc;
    gl.UseProgram(pipeline.program);
    gl.BindVertexArray(pipeline.vertexArray);
    if (d.blend.enabled) {
        gl.Enable(GL_BLEND);
        gl.BlendEquation(GL_FUNC_ADD);
        gl.BlendFuncSeparate(blendFactor(d.blend.srcColour), blendFactor(d.blend.dstColour),
                             blendFactor(d.blend.srcAlpha), blendFactor(d.blend.dstAlpha));
    } else {
        gl.Disable(GL_BLEND);
    }
    // With writeAlpha off, the target keeps the alpha it already has while colour is still blended
    // in.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, d.blend.writeAlpha ? GL_TRUE : GL_FALSE);
    if (d.cull == CullMode::none) {
        gl.Disable(GL_CULL_FACE);
    } else {
        gl.Enable(GL_CULL_FACE);
        gl.CullFace(d.cull == CullMode::front ? GL_FRONT : GL_BACK);
    }
    if (d.depthTest) {
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(compareOp(d.depthCompare));
    } else {
        gl.Disable(GL_DEPTH_TEST);
    }
    // Depth is written only by pipelines that also test it; depthWrite without depthTest has no
    // effect.
    gl.DepthMask(d.depthTest && d.depthWrite ? GL_TRUE : GL_FALSE);
    pipeline_ = &pipeline;
    // Buffers bound before stay bound, as the pass's state.
    if (vertexBuffer_) bindVertexBuffer(*vertexBuffer_);
    // Buffer attachments live in the vertex array, and each pipeline has its own. Without
    // attaching them again, a pipeline bound after the buffers would draw from whatever its array
    // last held.
    if (indexBuffer_) bindIndexBuffer(*indexBuffer_);
}

// Fractions are cut off, not rounded: an x of 10.7 becomes 10.
void RenderPass::setViewport(const Viewport& v) {
    gl.Viewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
                static_cast<GLsizei>(v.height));
    gl.DepthRange(v.minDepth, v.maxDepth);
}

void RenderPass::setScissor(int x, int y, int width, int height) {
    gl.Enable(GL_SCISSOR_TEST);
    // GL refuses a negative size and would keep the former rectangle. Clamped to 0, an inverted
    // rectangle such as a width of -5 clips everything away, as a caller intersecting rectangles
    // would expect.
    gl.Scissor(x, y, std::max(width, 0), std::max(height, 0));
}

// A slot out of range is dropped, which keeps the index into the device's pushed records within
// bounds.
void RenderPass::pushVertexUniform(uint32_t slot, const void* data, size_t size) {
    if (slot < kUniformSlots) device_.pushUniform(slot, data, size);
}

void RenderPass::pushFragmentUniform(uint32_t slot, const void* data, size_t size) {
    // Vertex and fragment uniforms share GL's one set of binding points, so fragment slot 2
    // becomes binding kFragmentUniformBase + 2.
    if (slot < kUniformSlots) device_.pushUniform(kFragmentUniformBase + slot, data, size);
}

void RenderPass::bindTexture(uint32_t slot, const Texture& texture, const Sampler& sampler) {
    if (slot >= kTextureSlots) return;
    // The record belongs to the device, not the pass, so a texture still bound from an earlier
    // pass or command buffer is not bound again.
    std::pair<GLuint, GLuint>& unit = device_.state_->units[slot];
    if (unit.first != texture.object) gl.BindTextureUnit(slot, texture.object);
    if (unit.second != sampler.object) gl.BindSampler(slot, sampler.object);
    unit = {texture.object, sampler.object};
}

// Works before or after bindPipeline: without a pipeline the buffer is only remembered, and
// bindPipeline attaches it. The pointer is kept until the pass ends, so the buffer must live that
// long. The stride comes from the pipeline's layout.
void RenderPass::bindVertexBuffer(const Buffer& buffer) {
    vertexBuffer_ = &buffer;
    if (pipeline_)
        gl.VertexArrayVertexBuffer(pipeline_->vertexArray, 0, buffer.object, 0,
                                   static_cast<GLsizei>(pipeline_->desc.layout.stride));
}

void RenderPass::bindIndexBuffer(const Buffer& buffer) {
    indexBuffer_ = &buffer;
    if (pipeline_) gl.VertexArrayElementBuffer(pipeline_->vertexArray, buffer.object);
}

void RenderPass::draw(uint32_t vertexCount, uint32_t firstVertex) {
    // An incomplete setup or an empty count draws nothing and reports no error.
    if (!pipeline_ || !vertexBuffer_ || vertexCount == 0) return;
    gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(firstVertex), static_cast<GLsizei>(vertexCount));
}

void RenderPass::drawIndexed(uint32_t indexCount) {
    if (!pipeline_ || !vertexBuffer_ || !indexBuffer_ || indexCount == 0) return;
    // The null pointer is an offset here: indices are read from the start of the index buffer
    // attached to the vertex array, as 32-bit values.
    gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT, nullptr);
}

void RenderPass::end() {
    open_ = false;
    Device::State& s = *device_.state_;
    // The query has to end with its pass, as GL allows only one samples query at a time and the
    // next pass may begin its own. Its result is left for countedFragments.
    if (s.passQuery) {
        gl.EndQuery(GL_SAMPLES_PASSED);
        s.endedQueries.push_back(s.passQuery);
        s.passQuery = 0;
    }
    pipeline_ = nullptr;
    vertexBuffer_ = nullptr;
    indexBuffer_ = nullptr;
    // Unbinding the array keeps later buffer calls from altering the last pipeline's attachments.
    gl.BindVertexArray(0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // Clears, blits and the next pass cover their whole targets.
    gl.Disable(GL_SCISSOR_TEST);
}

// ---- command buffer ----

CommandBuffer::~CommandBuffer() {
    // The open pass may hold a running query and bindings in the shared context, which must not
    // outlast this object.
    if (pass_.open_) pass_.end();
}

// Gives null while the window has no drawable area. The texture is kept from frame to frame and
// remade only when the drawable size changes; releasing the old one also drops the framebuffers
// cached for it. Acquiring it is what makes submit present.
Texture* CommandBuffer::acquireSwapchainTexture() {
    int width = 0, height = 0;
    device_.drawableSize(width, height);
    Device::State& s = *device_.state_;
    if (width <= 0 || height <= 0) return nullptr;
    if (s.swapchain && (s.swapchain->width != width || s.swapchain->height != height)) {
        device_.release(s.swapchain);
        s.swapchain = nullptr;
    }
    if (!s.swapchain) s.swapchain = device_.createTexture(width, height, TextureFormat::rgba8);
    if (s.swapchain) swapchainAcquired_ = true;
    return s.swapchain;
}

// There is one pass object per command buffer. Beginning another pass ends the open one, and a
// pointer returned earlier then refers to the new pass. Null means the buffer is already submitted
// or cancelled, or the targets were refused.
RenderPass* CommandBuffer::beginRenderPass(const ColourTarget& colour, const DepthTarget* depth) {
    if (pass_.open_) pass_.end();
    if (done_ || !device_.beginPass(colour, depth)) return nullptr;
    pass_.open_ = true;
    return &pass_;
}

void CommandBuffer::download(const Texture& texture, Readback& readback) {
    if (pass_.open_) pass_.end();
    // Four bytes a pixel: 640 by 480 needs 1,228,800. A depth texture or a readback too small for
    // the image leaves the readback unwritten.
    const size_t bytes = static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * 4;
    if (texture.format != TextureFormat::rgba8 || bytes > readback.size) return;
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, readback.object);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a pack buffer bound, the null pointer means offset 0 in that buffer, and the copy is
    // queued on the GPU instead of stalling here.
    gl.GetTextureImage(texture.object, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(readback.size), nullptr);
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

bool CommandBuffer::submit() {
    // A second submit, or one after cancel, does nothing and returns false, so a frame is
    // presented at most once.
    if (done_) return false;
    if (pass_.open_) pass_.end();
    done_ = true;
    // Only a buffer that acquired the swapchain swaps the window, so off-screen work can be
    // submitted without showing a frame.
    if (swapchainAcquired_) device_.present();
    gl.Flush();
    return true;
}

bool CommandBuffer::submitAndWait() {
    if (!submit()) return false;
    // Placed after all of the buffer's commands, so its signal means they have finished, including
    // a download into a readback.
    GLsync fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence) return false;
    waitFence(fence);
    return true;
}

// Calls already made have gone to GL and are not undone; cancelling only prevents the present and
// any further pass.
void CommandBuffer::cancel() {
    if (pass_.open_) pass_.end();
    done_ = true;
}

// ---- device ----

std::unique_ptr<Device> Device::create(SDL_Window* window, std::string& error) {
    // The attributes must be set before the context is created, as SDL reads them then.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = "GPU device";
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        SDL_GL_DeleteContext(context);
        error = "claim window";
        return nullptr;
    }
    GLint major = 0, minor = 0;
    // Needs the context made current above. When a function is missing the version is not queried,
    // because gl may still hold null pointers.
    const char* missing = loadGlFunctions();
    if (!missing) {
        gl.GetIntegerv(GL_MAJOR_VERSION, &major);
        gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    }
    // glClipControl is what makes the top-left, 0..1 conventions hold.
    if (missing || major * 10 + minor < 45) {
        SDL_GL_DeleteContext(context);
        error = "GPU device";
        return nullptr;
    }
    return std::unique_ptr<Device>(new Device(window, context));
}

// Sets the conventions that hold for the whole life of the context, then makes the uniform ring.
// If mapping fails, ringBytes stays null and pushUniform drops every push.
Device::Device(SDL_Window* window, void* context) : window_(window), context_(context), state_(new State) {
    if (const GLubyte* name = gl.GetString(GL_RENDERER)) renderer_ = reinterpret_cast<const char*>(name);
    gl.ClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    gl.FrontFace(GL_CCW);
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &state_->maxTextureSize);
    GLint alignment = 256;
    gl.GetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    // The driver's requirement, but at least 16: a reported 64 is used as it is, a reported 4
    // becomes 16.
    state_->ringAlignment = static_cast<size_t>(std::max(alignment, 16));
    // Persistent lets the buffer stay mapped while draws read from it; coherent makes the writes
    // visible to the GPU without explicit flushes.
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    gl.CreateBuffers(1, &state_->ring);
    gl.NamedBufferStorage(state_->ring, kRingSize, nullptr, flags);
    state_->ringBytes = static_cast<uint8_t*>(gl.MapNamedBufferRange(state_->ring, 0, kRingSize, flags));
}

// Deletes what the device made for itself; objects handed out by the create methods are not
// tracked. They must be released before this runs, since release needs both the state and the
// context.
Device::~Device() {
    State& s = *state_;
    for (GLsync& fence : s.segmentFences)
        if (fence) gl.DeleteSync(fence);
    for (const std::vector<GLuint>* queries : {&s.endedQueries, &s.spareQueries})
        if (!queries->empty()) gl.DeleteQueries(static_cast<GLsizei>(queries->size()), queries->data());
    if (s.ringBytes) gl.UnmapNamedBuffer(s.ring);
    gl.DeleteBuffers(1, &s.ring);
    // Goes through release while the framebuffer map is still intact, so that its entries are
    // removed there and not deleted a second time below.
    if (s.swapchain) release(s.swapchain);
    for (auto& [key, object] : s.framebuffers) gl.DeleteFramebuffers(1, &object);
    for (auto& [key, program] : s.programs) gl.DeleteProgram(program.object);
    // The context goes last because every deletion above needs it current. The window is left to
    // its owner.
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

void Device::windowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void Device::drawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

Shader* Device::createShader(ShaderStage stage, const std::string& source) {
    const GLuint object = gl.CreateShader(stage == ShaderStage::vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    gl.ShaderSource(object, 1, &text, &length);
    gl.CompileShader(object);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(object, GL_COMPILE_STATUS, &ok);
    // An empty source is refused whatever the compiler says of it, with a message of its own.
    if (!ok || source.empty()) {
        lastError_ = source.empty() ? std::string("empty shader") : shaderLog(object);
        gl.DeleteShader(object);
        return nullptr;
    }
    return new Shader{object, state_->nextSerial++};
}

// Pipelines made from the same two shaders share one linked program, so variants that differ only
// in blending, culling or depth cost no second link.
Pipeline* Device::createPipeline(const PipelineDesc& desc) {
    if (!desc.vertexShader || !desc.fragmentShader) {
        lastError_ = "pipeline without shaders";
        return nullptr;
    }
    const std::pair<uint64_t, uint64_t> key{desc.vertexShader->serial, desc.fragmentShader->serial};
    // Inserts an empty entry when the pair is new, which is why a failed link has to erase it
    // again. The reference stays valid, as a map does not move its elements.
    State::Program& program = state_->programs[key];
    if (!program.object) {
        const GLuint object = gl.CreateProgram();
        gl.AttachShader(object, desc.vertexShader->object);
        gl.AttachShader(object, desc.fragmentShader->object);
        gl.LinkProgram(object);
        // Once linked, the program no longer needs the shaders. Detached, they can be freed as
        // soon as they are released.
        gl.DetachShader(object, desc.vertexShader->object);
        gl.DetachShader(object, desc.fragmentShader->object);
        GLint ok = GL_FALSE;
        gl.GetProgramiv(object, GL_LINK_STATUS, &ok);
        if (!ok) {
            lastError_ = programLog(object);
            gl.DeleteProgram(object);
            state_->programs.erase(key);
            return nullptr;
        }
        program.object = object;
    }
    ++program.users;

    auto* pipeline = new Pipeline;
    pipeline->program = program.object;
    pipeline->programKey = key;
    pipeline->desc = desc;
    // The shaders may be released before the pipeline, so no pointers to them are kept.
    pipeline->desc.vertexShader = nullptr;
    pipeline->desc.fragmentShader = nullptr;
    gl.CreateVertexArrays(1, &pipeline->vertexArray);
    for (const VertexAttribute& a : desc.layout.attributes) {
        gl.EnableVertexArrayAttrib(pipeline->vertexArray, a.location);
        switch (a.format) {
            case VertexFormat::float2:
                gl.VertexArrayAttribFormat(pipeline->vertexArray, a.location, 2, GL_FLOAT, GL_FALSE, a.offset);
                break;
            case VertexFormat::float3:
                gl.VertexArrayAttribFormat(pipeline->vertexArray, a.location, 3, GL_FLOAT, GL_FALSE, a.offset);
                break;
            case VertexFormat::float4:
                gl.VertexArrayAttribFormat(pipeline->vertexArray, a.location, 4, GL_FLOAT, GL_FALSE, a.offset);
                break;
            case VertexFormat::uint1:
                gl.VertexArrayAttribIFormat(pipeline->vertexArray, a.location, 1, GL_UNSIGNED_INT, a.offset);
                break;
        }
        // All attributes read from binding 0, the one bindVertexBuffer attaches to.
        gl.VertexArrayAttribBinding(pipeline->vertexArray, a.location, 0);
    }
    return pipeline;
}

Sampler* Device::createSampler(const SamplerDesc& desc) {
    GLuint object = 0;
    gl.CreateSamplers(1, &object);
    const bool linear = desc.filter == Filter::linear;
    // Textures have one level and the level of detail is held at 0, so the mip filter
    // cannot change a sample: leaving it out spares the driver its level selection.
    gl.SamplerParameteri(object, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    gl.SamplerParameteri(object, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = desc.address == AddressMode::repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.SamplerParameteri(object, GL_TEXTURE_WRAP_S, wrap);
    // The vertical mode follows the horizontal one unless the description gives its own.
    const GLint wrapV = !desc.addressV ? wrap : *desc.addressV == AddressMode::repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.SamplerParameteri(object, GL_TEXTURE_WRAP_T, wrapV);
    gl.SamplerParameteri(object, GL_TEXTURE_WRAP_R, wrap);
    gl.SamplerParameterf(object, GL_TEXTURE_MIN_LOD, 0);
    gl.SamplerParameterf(object, GL_TEXTURE_MAX_LOD, 0);
    return new Sampler{object};
}

Buffer* Device::createBuffer(const void* data, size_t size) {
    size = std::max<size_t>(size, 4);
    GLuint object = 0;
    gl.CreateBuffers(1, &object);
    // Takes an error left by an earlier call, so that the check below speaks of this allocation.
    gl.GetError();
    gl.NamedBufferData(object, static_cast<GLsizeiptr>(size), data, GL_DYNAMIC_DRAW);
    if (gl.GetError() != GL_NO_ERROR) {
        gl.DeleteBuffers(1, &object);
        lastError_ = "out of memory";
        return nullptr;
    }
    return new Buffer{object, size};
}

void Device::cycleBuffer(Buffer& buffer, const void* data, size_t size) {
    size = std::max<size_t>(size, 4);
    // Replaces the whole storage under the same object name. Draws already queued keep the old
    // contents, and vertex arrays that refer to the buffer need no change.
    gl.NamedBufferData(buffer.object, static_cast<GLsizeiptr>(size), data, GL_DYNAMIC_DRAW);
    buffer.size = size;
}

Texture* Device::createTexture(int width, int height, TextureFormat format) {
    if (width <= 0 || height <= 0 || width > state_->maxTextureSize || height > state_->maxTextureSize) {
        lastError_ = "texture size (at most " + std::to_string(state_->maxTextureSize) + " a side)";
        return nullptr;
    }
    GLuint object = 0;
    gl.CreateTextures(GL_TEXTURE_2D, 1, &object);
    gl.GetError();
    gl.TextureStorage2D(object, 1, format == TextureFormat::rgba8 ? GL_RGBA8 : GL_DEPTH_COMPONENT32F, width, height);
    if (gl.GetError() != GL_NO_ERROR) {
        gl.DeleteTextures(1, &object);
        lastError_ = "out of memory";
        return nullptr;
    }
    // One level only: sampling it is complete only when the texture says so.
    gl.TextureParameteri(object, GL_TEXTURE_BASE_LEVEL, 0);
    gl.TextureParameteri(object, GL_TEXTURE_MAX_LEVEL, 0);
    return new Texture{object, width, height, format};
}

void Device::uploadTexture(Texture& texture, const void* pixels) {
    if (texture.format != TextureFormat::rgba8 || !pixels) return;
    // Rows are taken as tightly packed; pixels must hold width * height * 4 bytes.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TextureSubImage2D(texture.object, 0, 0, 0, texture.width, texture.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

Readback* Device::createReadback(size_t size) {
    GLuint object = 0;
    gl.CreateBuffers(1, &object);
    gl.GetError();
    // GL rejects storage of zero bytes, hence the minimum. The contents can be filled only by GL
    // commands such as download, as the flags permit mapping for reading alone.
    gl.NamedBufferStorage(object, static_cast<GLsizeiptr>(std::max<size_t>(size, 4)), nullptr, GL_MAP_READ_BIT);
    if (gl.GetError() != GL_NO_ERROR) {
        gl.DeleteBuffers(1, &object);
        return nullptr;
    }
    return new Readback{object, size};
}

// Null when the mapping fails. A successful mapping is to be ended by unmapReadback, after which
// the pointer is no longer valid.
const uint8_t* Device::mapReadback(Readback& readback) {
    return static_cast<const uint8_t*>(
        gl.MapNamedBufferRange(readback.object, 0, static_cast<GLsizeiptr>(std::max<size_t>(readback.size, 4)),
                               GL_MAP_READ_BIT));
}

void Device::unmapReadback(Readback& readback) { gl.UnmapNamedBuffer(readback.object); }

std::unique_ptr<CommandBuffer> Device::acquireCommandBuffer() {
    return std::unique_ptr<CommandBuffer>(new CommandBuffer(*this));
}

// Copies the last swapchain texture into pixels, top row first. On failure the three outputs are
// left as they were.
bool Device::readSwapchain(std::vector<uint8_t>& pixels, int& width, int& height) {
    Texture* swapchain = state_->swapchain;
    if (!swapchain) return false;
    const size_t size = static_cast<size_t>(swapchain->width) * static_cast<size_t>(swapchain->height) * 4;
    Readback* readback = createReadback(size);
    if (!readback) return false;
    // This buffer never acquires the swapchain, so submitting it reads the frame without
    // presenting it again.
    CommandBuffer commands(*this);
    commands.download(*swapchain, *readback);
    bool ok = commands.submitAndWait();
    const uint8_t* bytes = ok ? mapReadback(*readback) : nullptr;
    if (bytes) {
        pixels.assign(bytes, bytes + size);
        width = swapchain->width;
        height = swapchain->height;
        unmapReadback(*readback);
    }
    release(readback);
    return bytes != nullptr;
}

// Takes effect from the next pass begun. Turning it off leaves the finished queries in place, so
// their counts can still be fetched.
bool Device::countFragments(bool on) {
    State& s = *state_;
    if (!on) {
        s.counting = false;
        return true;
    }
    // A driver that cannot count refuses the query.
    GLuint probe = 0;
    gl.GenQueries(1, &probe);
    // Errors queue up per kind, so all are drained before the probe; one left over would look like
    // a refusal.
    while (gl.GetError() != GL_NO_ERROR) {
    }
    gl.BeginQuery(GL_SAMPLES_PASSED, probe);
    const bool counts = gl.GetError() == GL_NO_ERROR;
    if (counts) gl.EndQuery(GL_SAMPLES_PASSED);
    gl.DeleteQueries(1, &probe);
    s.counting = counts;
    return counts;
}

// Gives one count for each counted pass, in the order they ended, and each only once. Asking for a
// result waits until the GPU has it, so calling this right after a submit can stall.
std::vector<uint64_t> Device::countedFragments() {
    State& s = *state_;
    std::vector<uint64_t> counts;
    for (const GLuint query : s.endedQueries) {
        GLuint64 n = 0;
        gl.GetQueryObjectui64v(query, GL_QUERY_RESULT, &n);
        counts.push_back(n);
        s.spareQueries.push_back(query);
    }
    s.endedQueries.clear();
    return counts;
}

void Device::release(Shader* shader) {
    if (!shader) return;
    gl.DeleteShader(shader->object);
    delete shader;
}

void Device::release(Pipeline* pipeline) {
    if (!pipeline) return;
    gl.DeleteVertexArrays(1, &pipeline->vertexArray);
    const auto found = state_->programs.find(pipeline->programKey);
    // Other pipelines may still use the program; only the last user deletes it.
    if (found != state_->programs.end() && --found->second.users <= 0) {
        gl.DeleteProgram(found->second.object);
        state_->programs.erase(found);
    }
    delete pipeline;
}

void Device::release(Sampler* sampler) {
    if (!sampler) return;
    // GL unbinds a deleted sampler and may reuse its name. A stale record would make bindTexture
    // skip binding a new sampler that got the same name.
    for (std::pair<GLuint, GLuint>& unit : state_->units)
        if (unit.second == sampler->object) unit.second = 0;
    gl.DeleteSamplers(1, &sampler->object);
    delete sampler;
}

void Device::release(Buffer* buffer) {
    if (!buffer) return;
    gl.DeleteBuffers(1, &buffer->object);
    delete buffer;
}

void Device::release(Texture* texture) {
    if (!texture) return;
    // Cached framebuffers are keyed by texture name, so those using this texture as colour or
    // depth must go with it; a later texture given the same name would otherwise find one of them.
    for (auto it = state_->framebuffers.begin(); it != state_->framebuffers.end();) {
        if (it->first.first == texture->object || it->first.second == texture->object) {
            gl.DeleteFramebuffers(1, &it->second);
            it = state_->framebuffers.erase(it);
        } else {
            ++it;
        }
    }
    for (std::pair<GLuint, GLuint>& unit : state_->units)
        if (unit.first == texture->object) unit.first = 0;
    gl.DeleteTextures(1, &texture->object);
    delete texture;
}

void Device::release(Readback* readback) {
    if (!readback) return;
    gl.DeleteBuffers(1, &readback->object);
    delete readback;
}

void Device::pushUniform(uint32_t binding, const void* data, size_t size) {
    State& s = *state_;
    if (!s.ringBytes || size == 0 || size > kSegmentSize) return;
    // Rounded up so the next push starts aligned: with an alignment of 256, 100 bytes take 256 and
    // 300 take 512.
    const size_t aligned = (size + s.ringAlignment - 1) / s.ringAlignment * s.ringAlignment;
    const RingPlace place = placeInRing(s.ringHead, aligned, kRingSize, kSegmentSize);
    const size_t segment = place.left, at = place.at;
    const size_t next = at / kSegmentSize;
    std::vector<uint8_t>& last = s.pushed[binding];
    // The same bytes are still bound and lie in the current segment, so nothing is written. When
    // this push would enter another segment it is written anyway, because the earlier copy lies in
    // the segment being left.
    if (next == segment && last.size() == size && std::memcmp(last.data(), data, size) == 0) return;
    if (next != segment) {
        // Every binding's bytes are forgotten, so each is copied afresh into the new segment at
        // its next push and no later draw depends on the old one for long.
        for (std::vector<uint8_t>& bytes : s.pushed) bytes.clear();
        if (s.segmentFences[segment]) gl.DeleteSync(s.segmentFences[segment]);
        // Covers every draw issued so far, and with them all that read the segment being left. The
        // wait for the segment being entered must come before the copy below.
        s.segmentFences[segment] = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        if (s.segmentFences[next]) {
            waitFence(s.segmentFences[next]);
            s.segmentFences[next] = nullptr;
        }
    }
    std::memcpy(s.ringBytes + at, data, size);
    last.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    gl.BindBufferRange(GL_UNIFORM_BUFFER, binding, s.ring, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(size));
    s.ringHead = at + aligned;
}

// Validates the targets, finds or makes their framebuffer, and clears it. Colour must be rgba8,
// and a depth target must be depth32f of the same size. A failure sets lastError_ and leaves no
// pass open.
bool Device::beginPass(const ColourTarget& colour, const DepthTarget* depth) {
    if (!colour.texture || colour.texture->format != TextureFormat::rgba8) {
        lastError_ = "no colour target";
        return false;
    }
    if (depth && (!depth->texture || depth->texture->format != TextureFormat::depth32f ||
                  depth->texture->width != colour.texture->width || depth->texture->height != colour.texture->height)) {
        lastError_ = "depth target does not match";
        return false;
    }
    const std::pair<GLuint, GLuint> key{colour.texture->object, depth ? depth->texture->object : 0};
    // A new pair inserts 0, meaning not made yet. An incomplete framebuffer is erased again so
    // that a later try starts afresh.
    GLuint& framebuffer = state_->framebuffers[key];
    if (!framebuffer) {
        gl.CreateFramebuffers(1, &framebuffer);
        gl.NamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, key.first, 0);
        if (key.second) gl.NamedFramebufferTexture(framebuffer, GL_DEPTH_ATTACHMENT, key.second, 0);
        gl.NamedFramebufferDrawBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
        if (gl.CheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            gl.DeleteFramebuffers(1, &framebuffer);
            state_->framebuffers.erase(key);
            lastError_ = "incomplete framebuffer";
            return false;
        }
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.Viewport(0, 0, colour.texture->width, colour.texture->height);
    gl.DepthRange(0, 1);
    // Clears obey the write masks and the scissor.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, colour.clear);
    if (depth) {
        // The pipeline bound last may have turned depth writes off, and the clear would then do
        // nothing.
        gl.DepthMask(GL_TRUE);
        gl.ClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &depth->clear);
    }
    State& s = *state_;
    if (s.counting) {
        // A new query is made only when no finished one is waiting for reuse, so their number
        // settles at the most passes counted between two fetches.
        if (s.spareQueries.empty()) {
            s.spareQueries.push_back(0);
            gl.GenQueries(1, &s.spareQueries.back());
        }
        s.passQuery = s.spareQueries.back();
        s.spareQueries.pop_back();
        gl.BeginQuery(GL_SAMPLES_PASSED, s.passQuery);
    }
    return true;
}

void Device::present() {
    State& s = *state_;
    if (!s.swapchain) return;
    // The same key as a pass on the swapchain without depth, so the framebuffer is usually there
    // already; it is made here when each pass used a depth target.
    const std::pair<GLuint, GLuint> key{s.swapchain->object, 0};
    GLuint& framebuffer = s.framebuffers[key];
    if (!framebuffer) {
        gl.CreateFramebuffers(1, &framebuffer);
        gl.NamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, key.first, 0);
    }
    int width = 0, height = 0;
    // Asked again because the window may have been resized since the texture was made; the blit
    // then stretches the image to the new size.
    drawableSize(width, height);
    // Row 0 of the swapchain texture is the top; the window's is its bottom.
    gl.BlitNamedFramebuffer(framebuffer, 0, 0, 0, s.swapchain->width, s.swapchain->height, 0, height, width, 0,
                            GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(window_);
}

}  // namespace qvt::platform::gpu
