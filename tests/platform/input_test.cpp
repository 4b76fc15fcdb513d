// Input events, the pointer and cursors in-process, under SDL's offscreen driver (unless
// SDL_VIDEODRIVER names another: they run once more under xvfb with x11).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cursor.h"
#include "platform/window.h"

namespace qvt::platform {
namespace {

using Kind = InputEvent::Kind;

constexpr int kScancodeLeftCtrl = 224;

// Mesa's software rasteriser frees its threads' fences racily: video starts it without
// them, unless the user asked for threads.
TEST(VideoStart, TheSoftwareRasteriserDrawsWithoutThreadsUnlessAsked) {
    // The last argument 0 keeps a driver that the environment already names.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const char* before = std::getenv("LP_NUM_THREADS");
    // The value is copied because the pointer from getenv may not outlast a change to the
    // environment.
    const std::string kept = before ? before : "";
    unsetenv("LP_NUM_THREADS");
    ASSERT_TRUE(initVideo()) << lastError();
    quitVideo();
    // The variable is read after video has stopped, so the setting has to stay in the environment.
    ASSERT_NE(std::getenv("LP_NUM_THREADS"), nullptr);
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "0");
    setenv("LP_NUM_THREADS", "3", 1);
    ASSERT_TRUE(initVideo()) << lastError();
    quitVideo();
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "3");
    // An unset variable and an empty one are different states, so the pointer decides which to
    // restore, not the copied text.
    if (before) {
        setenv("LP_NUM_THREADS", kept.c_str(), 1);
    } else {
        unsetenv("LP_NUM_THREADS");
    }
}

// Gives each test running video, a 64 by 48 window and an empty event queue. TearDown closes the
// window while video still runs, so a test that stops video itself must start it again and make a
// new window.
class Video : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_TRUE(initVideo()) << lastError();
        window = Window::create("input", 64, 48);
        ASSERT_TRUE(window) << lastError();
        // Opening a window can queue events of its own, which would upset the exact counts in the
        // tests.
        drain();
    }
    void TearDown() override {
        window.reset();
        quitVideo();
    }
    // SetUp has made sure that the variable is set; a string_view must not be built from a null
    // pointer.
    static bool offscreen() { return std::string_view(std::getenv("SDL_VIDEODRIVER")) == "offscreen"; }
    // The pending events of the kinds these tests send, in order.
    static std::vector<InputEvent> drain() {
        std::vector<InputEvent> events;
        // The loop ends when pollEvent finds the queue empty. Events of kind other are dropped, as
        // the driver may send them at any time.
        for (InputEvent e; pollEvent(e);)
            if (e.kind != Kind::other) events.push_back(e);
        return events;
    }
    std::unique_ptr<Window> window;
};

TEST_F(Video, PushedEventsComeBackWithTheirFacts) {
    // Fields left out keep their defaults and are compared as well, so a value that strays into
    // the wrong event is noticed. The text has a character of more than one byte, and the wheel
    // step is negative and fractional to show that sign and fraction survive.
    const std::vector<InputEvent> sent = {
        {.kind = Kind::keyDown, .scancode = 26},
        {.kind = Kind::keyUp, .scancode = 26},
        {.kind = Kind::text, .text = "olá"},
        {.kind = Kind::mouseMotion, .x = 12, .y = 30, .xrel = -3, .yrel = 4},
        {.kind = Kind::mouseButtonDown, .button = kButtonRight, .x = 5, .y = 6},
        {.kind = Kind::mouseButtonUp, .button = kButtonMiddle, .x = 7, .y = 8},
        {.kind = Kind::mouseWheel, .preciseY = -1.5f},
        {.kind = Kind::mouseLeave},
        {.kind = Kind::windowClose},
        {.kind = Kind::quit},
    };
    for (const InputEvent& e : sent) ASSERT_TRUE(pushEvent(e));
    const std::vector<InputEvent> got = drain();
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, sent[i].kind);
        EXPECT_EQ(got[i].scancode, sent[i].scancode);
        EXPECT_EQ(got[i].text, sent[i].text);
        EXPECT_EQ(got[i].button, sent[i].button);
        EXPECT_EQ(got[i].x, sent[i].x);
        EXPECT_EQ(got[i].y, sent[i].y);
        EXPECT_EQ(got[i].xrel, sent[i].xrel);
        EXPECT_EQ(got[i].yrel, sent[i].yrel);
        EXPECT_EQ(got[i].preciseY, sent[i].preciseY);
    }
    // The kind other stands for no particular event, so there is nothing to push and the call says
    // so.
    EXPECT_FALSE(pushEvent({.kind = Kind::other}));
}

TEST_F(Video, ATextIsCutToWhatOneEventHolds) {
    // SDL's text event has room for 32 bytes including the closing zero, so 31 of the 40 letters
    // arrive.
    ASSERT_TRUE(pushEvent({.kind = Kind::text, .text = std::string(40, 'a')}));
    const std::vector<InputEvent> got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, std::string(31, 'a'));
}

// A key carries its own modifiers; a button has those held when it is polled, which a
// pushed key leaves as a real one would.
TEST_F(Video, ButtonsReadTheModifiersTheKeysLeft) {
    pushEvent({.kind = Kind::keyDown, .scancode = kScancodeLeftCtrl, .modifiers = 0x0040});
    pushEvent({.kind = Kind::mouseButtonDown, .button = kButtonRight});
    std::vector<InputEvent> got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].modifiers, 0x0040);
    // The button was pushed without modifiers, so the control bit can only come from the key
    // before it. It is tested as a mask because the left and right keys may have separate bits.
    EXPECT_NE(got[1].modifiers & kModCtrl, 0);
    EXPECT_EQ(got[1].modifiers & (kModShift | kModAlt), 0);

    // Releasing the key must clear the held state, or later clicks would still count as control
    // clicks.
    pushEvent({.kind = Kind::keyUp, .scancode = kScancodeLeftCtrl});
    pushEvent({.kind = Kind::mouseButtonUp, .button = kButtonRight});
    got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].modifiers & kModCtrl, 0);
}

TEST_F(Video, AWarpMovesThePointerAndQueuesTheMotion) {
    if (!offscreen()) GTEST_SKIP() << "a real pointer moves when the server says so";
    window->warpPointer(10, 20);
    EXPECT_EQ(pointerPosition().x, 10);
    EXPECT_EQ(pointerPosition().y, 20);
    window->warpPointer(25, 5);
    const std::vector<InputEvent> got = drain();
    // Both warps queue a motion, so the second one is at index 1. The position is already right
    // before any event is polled.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].kind, Kind::mouseMotion);
    EXPECT_EQ(got[1].x, 25);
    EXPECT_EQ(got[1].y, 5);
    EXPECT_EQ(pointerPosition().x, 25);
}

TEST_F(Video, RelativeModeWithoutADriverForItIsRefusedQuietly) {
    if (!offscreen()) GTEST_SKIP();
    EXPECT_FALSE(setRelativeMouseMode(true));
    // Turning the mode off succeeds even though it was never on, so callers can do it without
    // asking first.
    EXPECT_TRUE(setRelativeMouseMode(false));
    // The refused request must leave the pointer in its normal mode, where a warp still moves it.
    window->warpPointer(3, 4);
    EXPECT_EQ(pointerPosition().x, 3);
}

TEST_F(Video, CursorsNeedADriverThatMakesThem) {
    // Four pixels wide, three high and four bytes each make 48 bytes, the exact size of the cursor
    // made from them below.
    const std::vector<uint8_t> pixels(4 * 3 * 4, 0xFF);
    EXPECT_FALSE(Cursor::create(4, 2, pixels, 0, 0)) << "too few pixels";
    std::unique_ptr<Cursor> cursor = Cursor::create(4, 3, pixels, 1, 2);
    // The offscreen driver makes no cursors, so creation gives null and even the default cannot be
    // shown; the rest needs a real driver.
    if (offscreen()) {
        EXPECT_FALSE(cursor);
        EXPECT_FALSE(hasDefaultCursor());
        EXPECT_FALSE(showCursor(nullptr));
        return;
    }
    ASSERT_TRUE(cursor) << lastError();
    ASSERT_TRUE(hasDefaultCursor());
    EXPECT_TRUE(showCursor(cursor.get()));
    EXPECT_TRUE(cursorShown(cursor.get()));
    EXPECT_FALSE(cursorShown(nullptr));
    // A null pointer stands for the default cursor, both when showing one and when asking which is
    // shown.
    EXPECT_TRUE(showCursor(nullptr));
    EXPECT_TRUE(cursorShown(nullptr));
    // Stopping video frees SDL's cursors: the handle outlives them harmlessly.
    window.reset();
    quitVideo();
    EXPECT_FALSE(cursor->live());
    EXPECT_FALSE(showCursor(cursor.get()));
    // The handle is destroyed while video is stopped, which must not touch the cursor that SDL has
    // already freed.
    cursor.reset();
    // TearDown expects video and a window, so both are made again.
    ASSERT_TRUE(initVideo());
    window = Window::create("input", 64, 48);
}

}  // namespace
}  // namespace qvt::platform
