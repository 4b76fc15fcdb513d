#include "platform/window.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <climits>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define QVT_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVT_LEAK_CHECKED 1
#endif
#endif

namespace qvt::platform {
namespace {

// SDL loads the GL driver for the first GL window and unloads it after the last; the leak
// checker then meets the driver's live blocks in unmapped modules that no suppression can
// name. The sanitizer build keeps Mesa's EGL library and its DRI driver loaded for the
// life of the process.
void keepGlDriverLoaded() {
#ifdef QVT_LEAK_CHECKED
    static bool done = false;
    if (done) return;
    done = true;
    void* egl = dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    if (!egl) return;
    char origin[PATH_MAX] = {};
    if (dlinfo(egl, RTLD_DI_ORIGIN, origin) == 0) {
        const std::string driver = std::string(origin) + "/dri/swrast_dri.so";
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE);
    }
#endif
}

}  // namespace

bool initVideo() { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

void quitVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

std::string lastError() { return SDL_GetError(); }

std::unique_ptr<Window> Window::create(const std::string& title, int width, int height, bool resizable) {
    // The GPU layer draws into targets of its own and shows them with a blit: the window's
    // own surface needs no depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    keepGlDriverLoaded();
    const Uint32 flags = SDL_WINDOW_OPENGL | (resizable ? SDL_WINDOW_RESIZABLE : 0);
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
    if (!window) return nullptr;
    return std::unique_ptr<Window>(new Window(window));
}

Window::~Window() { SDL_DestroyWindow(window_); }

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

bool showErrorMessage(const std::string& title, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

bool pollEvent(InputEvent& event) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    event = InputEvent{};
    switch (e.type) {
        case SDL_QUIT:
            event.kind = InputEvent::Kind::quit;
            break;
        case SDL_KEYDOWN:
            event.kind = InputEvent::Kind::keyDown;
            event.scancode = static_cast<int>(e.key.keysym.scancode);
            break;
        case SDL_MOUSEBUTTONDOWN:
            event.kind = InputEvent::Kind::mouseButtonDown;
            break;
        default:
            break;
    }
    return true;
}

}  // namespace qvt::platform
