#include "platform/window.h"

#include <SDL2/SDL.h>

namespace qvt::platform {

bool initVideo() { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

void quitVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

std::string lastError() { return SDL_GetError(); }

std::unique_ptr<Window> Window::create(const std::string& title, int width, int height, bool resizable) {
    // The GPU layer draws into targets of its own and shows them with a blit: the window's
    // own surface needs no depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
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
