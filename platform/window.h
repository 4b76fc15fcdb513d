// The window and its events, over SDL2's video subsystem. Nothing above platform/ sees
// SDL: a window is this owning handle, an event the few facts the scenes act on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace qvt::platform {

// Starts or stops SDL's video subsystem; false on failure, with lastError(). A start first
// sets LP_NUM_THREADS to 0 unless it is set, so that Mesa's software rasteriser draws
// without its rasteriser threads.
bool initVideo();
void quitVideo();
// Counts the starts of video; 0 while it is off. What SDL made in one session (cursors)
// is gone in the next.
uint64_t videoSession();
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
    // Moves the pointer into the window at (x, y). Under the offscreen driver, which has no
    // pointer of its own, SDL then reports that position and queues the motion.
    void warpPointer(int x, int y);
    // For the GPU layer.
    SDL_Window* handle() const { return window_; }

private:
    explicit Window(SDL_Window* window) : window_(window) {}
    SDL_Window* window_;
};

// A simple error box with no parent window; returns whether it could be shown.
bool showErrorMessage(const std::string& title, const std::string& text);

// Modifier bits of InputEvent::modifiers, each covering the left and right key.
inline constexpr uint16_t kModShift = 0x0003;
inline constexpr uint16_t kModCtrl = 0x00C0;
inline constexpr uint16_t kModAlt = 0x0300;

// Mouse buttons of InputEvent::button.
inline constexpr int kButtonLeft = 1;
inline constexpr int kButtonMiddle = 2;
inline constexpr int kButtonRight = 3;

struct InputEvent {
    enum class Kind {
        other,
        quit,             // the program is asked to end: the last window closed, or a signal
        keyDown,          // repeats while the key is held
        keyUp,
        text,             // text typed while text input is on
        mouseMotion,
        mouseButtonDown,
        mouseButtonUp,
        mouseWheel,
        mouseLeave,       // the pointer left a window
        windowClose,      // a window's close button
        windowExposed,    // what the window showed is to be drawn again
    };
    Kind kind = Kind::other;
    int scancode = 0;        // SDL's scancode of a key press or release
    uint16_t modifiers = 0;  // a key's as SDL sent it; a button's as they are when it is polled
    int button = 0;          // kButtonLeft, kButtonMiddle, kButtonRight or another
    float x = 0;             // the pointer in the window, for motion and buttons
    float y = 0;
    float xrel = 0;          // motion since the last motion event
    float yrel = 0;
    float preciseY = 0;      // the wheel's vertical amount, positive away from the user
    std::string text = {};   // UTF-8
};

// The next pending event; false when none is left.
bool pollEvent(InputEvent& event);
// The next event, waiting up to the timeout for one; false when none came.
bool waitEvent(InputEvent& event, int timeoutMs);
// Takes in what the window system has sent and drops the keyboard and mouse events among
// it (a quit stays queued), so that input during a load does not reach the scene.
void discardInputEvents();

// Queues an event as if the window system had sent it (for tests). The pointer and the
// keyboard state stay as they are, but for a key event, whose modifiers become SDL's
// modifier state as a real key would leave it. A text longer than SDL's 31 bytes is cut.
// False when the queue refuses it.
bool pushEvent(const InputEvent& event);

// Where SDL last saw the pointer, in the window it is over (or was last over).
struct PointerPosition {
    float x = 0;
    float y = 0;
};
PointerPosition pointerPosition();

// Relative mouse mode: the pointer hides and motion reports only xrel and yrel. False when
// the driver has none (offscreen, dummy): callers go on without it.
bool setRelativeMouseMode(bool on);

// Text input events on or off.
void startTextInput();
void stopTextInput();

// Whether closing the last window also sends quit. With it off a window close only sends
// windowClose, so a quit then comes from a signal alone.
void setQuitOnLastWindowClose(bool on);

// SDL scancodes the scenes name.
inline constexpr int kScancodeReturn = 40;
inline constexpr int kScancodeEscape = 41;
inline constexpr int kScancodeSpace = 44;

}  // namespace qvt::platform
