// The OpenGL functions the GPU layer calls, loaded through SDL from this list alone (the
// program links no GL library). The only header above the driver that includes GL's.
#pragma once

#include <GL/glcorearb.h>

namespace qvt::platform::gpu {

// The one list of functions, expanded with a different X for each use: once to declare the members
// of GlFunctions and once to load them. A row holds the pointer type and the name without its "gl"
// prefix, so X(PFNGLENABLEPROC, Enable) gives the member gl.Enable, loaded from "glEnable". To
// call another function, add a row here and nothing else. The type must belong to the name, since
// the loader casts the address to it and the compiler cannot notice a mismatch. Every row but the
// last needs its trailing backslash.
#define QVT_GL_FUNCTIONS(X)                                                   \
    X(PFNGLGETSTRINGPROC, GetString)                                          \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                      \
    X(PFNGLGETERRORPROC, GetError)                                            \
    X(PFNGLCLIPCONTROLPROC, ClipControl)                                      \
    X(PFNGLENABLEPROC, Enable)                                                \
    X(PFNGLDISABLEPROC, Disable)                                              \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                          \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                  \
    X(PFNGLCULLFACEPROC, CullFace)                                            \
    X(PFNGLFRONTFACEPROC, FrontFace)                                          \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                          \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                          \
    X(PFNGLCOLORMASKPROC, ColorMask)                                          \
    X(PFNGLVIEWPORTPROC, Viewport)                                            \
    X(PFNGLSCISSORPROC, Scissor)                                              \
    X(PFNGLDEPTHRANGEPROC, DepthRange)                                        \
    X(PFNGLFLUSHPROC, Flush)                                                  \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                      \
    X(PFNGLCREATESHADERPROC, CreateShader)                                    \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                    \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                  \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                      \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                            \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                    \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                  \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                    \
    X(PFNGLDETACHSHADERPROC, DetachShader)                                    \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                      \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                    \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                          \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                  \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                        \
    X(PFNGLCREATEBUFFERSPROC, CreateBuffers)                                  \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                  \
    X(PFNGLNAMEDBUFFERDATAPROC, NamedBufferData)                              \
    X(PFNGLNAMEDBUFFERSTORAGEPROC, NamedBufferStorage)                        \
    X(PFNGLNAMEDBUFFERSUBDATAPROC, NamedBufferSubData)                        \
    X(PFNGLMAPNAMEDBUFFERRANGEPROC, MapNamedBufferRange)                      \
    X(PFNGLUNMAPNAMEDBUFFERPROC, UnmapNamedBuffer)                            \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                        \
    X(PFNGLBINDBUFFERRANGEPROC, BindBufferRange)                              \
    X(PFNGLCREATEVERTEXARRAYSPROC, CreateVertexArrays)                        \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                        \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                              \
    X(PFNGLENABLEVERTEXARRAYATTRIBPROC, EnableVertexArrayAttrib)              \
    X(PFNGLVERTEXARRAYATTRIBFORMATPROC, VertexArrayAttribFormat)              \
    X(PFNGLVERTEXARRAYATTRIBIFORMATPROC, VertexArrayAttribIFormat)            \
    X(PFNGLVERTEXARRAYATTRIBBINDINGPROC, VertexArrayAttribBinding)            \
    X(PFNGLVERTEXARRAYVERTEXBUFFERPROC, VertexArrayVertexBuffer)              \
    X(PFNGLVERTEXARRAYELEMENTBUFFERPROC, VertexArrayElementBuffer)            \
    X(PFNGLCREATETEXTURESPROC, CreateTextures)                                \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                \
    X(PFNGLTEXTURESTORAGE2DPROC, TextureStorage2D)                            \
    X(PFNGLTEXTURESUBIMAGE2DPROC, TextureSubImage2D)                          \
    X(PFNGLTEXTUREPARAMETERIPROC, TextureParameteri)                          \
    X(PFNGLGETTEXTUREIMAGEPROC, GetTextureImage)                              \
    X(PFNGLBINDTEXTUREUNITPROC, BindTextureUnit)                              \
    X(PFNGLCREATESAMPLERSPROC, CreateSamplers)                                \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                          \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)                          \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                      \
    X(PFNGLCREATEFRAMEBUFFERSPROC, CreateFramebuffers)                        \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                        \
    X(PFNGLNAMEDFRAMEBUFFERTEXTUREPROC, NamedFramebufferTexture)              \
    X(PFNGLNAMEDFRAMEBUFFERDRAWBUFFERPROC, NamedFramebufferDrawBuffer)        \
    X(PFNGLCHECKNAMEDFRAMEBUFFERSTATUSPROC, CheckNamedFramebufferStatus)      \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                              \
    X(PFNGLCLEARNAMEDFRAMEBUFFERFVPROC, ClearNamedFramebufferfv)              \
    X(PFNGLINVALIDATENAMEDFRAMEBUFFERDATAPROC, InvalidateNamedFramebufferData) \
    X(PFNGLBLITNAMEDFRAMEBUFFERPROC, BlitNamedFramebuffer)                    \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                        \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                    \
    X(PFNGLFENCESYNCPROC, FenceSync)                                          \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                                \
    X(PFNGLDELETESYNCPROC, DeleteSync)                                        \
    X(PFNGLGENQUERIESPROC, GenQueries)                                        \
    X(PFNGLDELETEQUERIESPROC, DeleteQueries)                                  \
    X(PFNGLBEGINQUERYPROC, BeginQuery)                                        \
    X(PFNGLENDQUERYPROC, EndQuery)                                            \
    X(PFNGLGETQUERYOBJECTUI64VPROC, GetQueryObjectui64v)

// One pointer for each row of the list, named as in the row, so that calls read gl.Enable(...).
// The struct is plain data and can be copied whole, which lets the loader fill a local one first
// and assign it in one go. All pointers are null until a load has succeeded, so no function may be
// called through the table before then. Every row is required: the Named, Create and VertexArray
// calls, like ClipControl, belong to the core of OpenGL 4.5, and a driver lacking any one of them
// fails the load.
struct GlFunctions {
// The null initialiser matters to the loader, which tells a missing function by its null pointer.
// For the row of Flush this expands to "PFNGLFLUSHPROC Flush = nullptr;". The macro is undefined
// again below, so it does not leak into the files that include this header.
#define QVT_GL_MEMBER(type, name) type name = nullptr;
    // No semicolon follows, because the member macro already ends each declaration with its own.
    QVT_GL_FUNCTIONS(QVT_GL_MEMBER)
#undef QVT_GL_MEMBER
};

// The functions of the current context's driver. Load fills every entry through SDL and
// returns the name of the first one missing, or null when all are there.
extern GlFunctions gl;
// Call this with a GL context current, since SDL looks the functions up in that context's driver,
// and before any use of gl. When a name is returned, gl has kept its earlier contents, which at
// the first load means null pointers, so the caller must give up without calling through it. The
// returned name has its prefix, such as "glClipControl", and is a string literal that nobody
// frees. Only the first missing function in list order is named, though the others are looked up
// as well.
const char* loadGlFunctions();

}  // namespace qvt::platform::gpu
