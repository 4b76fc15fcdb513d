// The window and its events, over SDL2's video subsystem. Nothing above platform/ sees
// SDL: a window is this owning handle, an event the few facts the scenes act on.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace qvt::platform {

// Starts or stops SDL's video subsystem; false on failure, with lastError().
bool initVideo();
void quitVideo();
// SDL's text for the last failure.
std::string lastError();

class Window {
public:
    // A window of that title and size for the GPU layer's GL context; null on failure,
    // with lastError().
    static std::unique_ptr<Window> create(const std::string& title, int width, int height, bool resizable = false);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void setTitle(const std::string& title);
    // For the GPU layer.
    SDL_Window* handle() const { return window_; }

private:
    explicit Window(SDL_Window* window) : window_(window) {}
    SDL_Window* window_;
};

// A simple error box with no parent window; returns whether it could be shown.
bool showErrorMessage(const std::string& title, const std::string& text);

struct InputEvent {
    enum class Kind { other, quit, keyDown, mouseButtonDown };
    Kind kind = Kind::other;
    int scancode = 0;  // SDL's scancode of a key press
};

// The next pending event; false when none is left.
bool pollEvent(InputEvent& event);

// SDL scancodes the scenes name.
inline constexpr int kScancodeReturn = 40;
inline constexpr int kScancodeEscape = 41;
inline constexpr int kScancodeSpace = 44;

}  // namespace qvt::platform
