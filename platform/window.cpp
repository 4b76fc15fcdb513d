#include "platform/window.h"

#include "platform/quit_signals.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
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

// SDL counts its starts of a subsystem: a session lasts from the first start to the last stop.
uint64_t startedSessions = 0;
uint64_t currentSession = 0;

bool initVideo() {
    // Mesa's software rasteriser (llvmpipe, which headless runs draw with) lets the main
    // thread free a fence while the rasteriser thread that signalled it may still be
    // unlocking it: a write into freed memory that once in thousands of runs broke the heap
    // under load. Without rasteriser threads it draws the same frames on the calling thread,
    // and nothing races. A value of the user's stands.
    setenv("LP_NUM_THREADS", "0", 0);
    const bool wasOn = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (!wasOn) currentSession = ++startedSessions;
    return true;
}

void quitVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) currentSession = 0;
}

uint64_t videoSession() { return currentSession; }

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

void Window::warpPointer(int x, int y) { SDL_WarpMouseInWindow(window_, x, y); }

bool showErrorMessage(const std::string& title, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

void discardInputEvents() {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
}

namespace {

void translate(const SDL_Event& e, InputEvent& event) {
    event = InputEvent{};
    using Kind = InputEvent::Kind;
    switch (e.type) {
        case SDL_QUIT:
            event.kind = Kind::quit;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            event.kind = e.type == SDL_KEYDOWN ? Kind::keyDown : Kind::keyUp;
            event.scancode = static_cast<int>(e.key.keysym.scancode);
            event.modifiers = e.key.keysym.mod;
            break;
        case SDL_TEXTINPUT:
            event.kind = Kind::text;
            event.text.assign(e.text.text, strnlen(e.text.text, sizeof e.text.text));
            break;
        case SDL_MOUSEMOTION:
            event.kind = Kind::mouseMotion;
            event.x = static_cast<float>(e.motion.x);
            event.y = static_cast<float>(e.motion.y);
            event.xrel = static_cast<float>(e.motion.xrel);
            event.yrel = static_cast<float>(e.motion.yrel);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            event.kind = e.type == SDL_MOUSEBUTTONDOWN ? Kind::mouseButtonDown : Kind::mouseButtonUp;
            event.button = e.button.button;
            event.x = static_cast<float>(e.button.x);
            event.y = static_cast<float>(e.button.y);
            // SDL's button events carry no modifiers.
            event.modifiers = static_cast<uint16_t>(SDL_GetModState());
            break;
        case SDL_MOUSEWHEEL:
            event.kind = Kind::mouseWheel;
            event.preciseY = e.wheel.preciseY;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) event.kind = Kind::mouseLeave;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) event.kind = Kind::windowClose;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) event.kind = Kind::windowExposed;
            break;
        default:
            break;
    }
}

bool quitSignalled(InputEvent& event) {
    if (!takeQuitSignal()) return false;
    event = InputEvent{};
    event.kind = InputEvent::Kind::quit;
    return true;
}

}  // namespace

bool pollEvent(InputEvent& event) {
    if (quitSignalled(event)) return true;
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    translate(e, event);
    return true;
}

bool waitEvent(InputEvent& event, int timeoutMs) {
    if (quitSignalled(event)) return true;
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, timeoutMs)) return quitSignalled(event);
    translate(e, event);
    return true;
}

bool pushEvent(const InputEvent& event) {
    SDL_Event e{};
    using Kind = InputEvent::Kind;
    switch (event.kind) {
        case Kind::other:
            return false;
        case Kind::quit:
            e.type = SDL_QUIT;
            break;
        case Kind::keyDown:
        case Kind::keyUp:
            e.type = event.kind == Kind::keyDown ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.state = event.kind == Kind::keyDown ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = static_cast<SDL_Scancode>(event.scancode);
            e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
            e.key.keysym.mod = event.modifiers;
            SDL_SetModState(static_cast<SDL_Keymod>(event.modifiers));
            break;
        case Kind::text: {
            e.type = SDL_TEXTINPUT;
            const size_t n = std::min(event.text.size(), sizeof e.text.text - 1);
            std::memcpy(e.text.text, event.text.data(), n);
            break;
        }
        case Kind::mouseMotion:
            e.type = SDL_MOUSEMOTION;
            e.motion.x = static_cast<Sint32>(event.x);
            e.motion.y = static_cast<Sint32>(event.y);
            e.motion.xrel = static_cast<Sint32>(event.xrel);
            e.motion.yrel = static_cast<Sint32>(event.yrel);
            break;
        case Kind::mouseButtonDown:
        case Kind::mouseButtonUp:
            e.type = event.kind == Kind::mouseButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.state = event.kind == Kind::mouseButtonDown ? SDL_PRESSED : SDL_RELEASED;
            e.button.button = static_cast<Uint8>(event.button);
            e.button.clicks = 1;
            e.button.x = static_cast<Sint32>(event.x);
            e.button.y = static_cast<Sint32>(event.y);
            break;
        case Kind::mouseWheel:
            e.type = SDL_MOUSEWHEEL;
            e.wheel.preciseY = event.preciseY;
            e.wheel.y = static_cast<Sint32>(event.preciseY);
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            break;
        case Kind::mouseLeave:
        case Kind::windowClose:
        case Kind::windowExposed:
            e.type = SDL_WINDOWEVENT;
            e.window.event = event.kind == Kind::mouseLeave    ? SDL_WINDOWEVENT_LEAVE
                             : event.kind == Kind::windowClose ? SDL_WINDOWEVENT_CLOSE
                                                               : SDL_WINDOWEVENT_EXPOSED;
            break;
    }
    e.common.timestamp = SDL_GetTicks();
    return SDL_PushEvent(&e) == 1;
}

PointerPosition pointerPosition() {
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

bool setRelativeMouseMode(bool on) { return SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0; }

void startTextInput() { SDL_StartTextInput(); }

void stopTextInput() { SDL_StopTextInput(); }

void setQuitOnLastWindowClose(bool on) { SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, on ? "1" : "0"); }

}  // namespace qvt::platform
