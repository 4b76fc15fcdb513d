/*
 * Looks up each listed function through SDL into a local table, and copies that to the shared one
 * only when none is missing, so a failed load changes nothing.
 */
#include "platform/gpu/gl_functions.h"

#include <SDL2/SDL.h>

namespace qvt::platform::gpu {

GlFunctions gl;

const char* loadGlFunctions() {
    GlFunctions loaded;
    const char* missing = nullptr;
#define QVT_GL_LOAD(type, name)                                                      \
    loaded.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));         \
    if (!loaded.name && !missing) missing = "gl" #name;
    QVT_GL_FUNCTIONS(QVT_GL_LOAD)
#undef QVT_GL_LOAD
    if (!missing) gl = loaded;
    return missing;
}

}  // namespace qvt::platform::gpu
