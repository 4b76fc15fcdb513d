#include "platform/window.h"

#include <SDL2/SDL.h>

namespace qvt::platform {

bool initVideo() { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

void quitVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

std::string lastError() { return SDL_GetError(); }

std::unique_ptr<Window> Window::create(const std::string& title, int width, int height) {
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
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
