/*
 * Checks the arithmetic behind a frame of the lot view with plain values, so it needs no renderer,
 * window or VM. The camera step, the lot clock, edge scrolling and the tick-wait plan are tested
 * apart, mostly by tables of cases. State matters in two places: frameCameraStep moves its
 * caller's last time forward, and an EdgeScroll remembers from one step to the next whether it was
 * scrolling.
 */
#include <gtest/gtest.h>

#include "app/lot/frame_clock.h"
#include "app/lot/mouse_camera.h"
#include "app/lot/tick_wait.h"

namespace qvt {
namespace {

TEST(FrameCameraStep, FirstFrameSixtiethThenElapsedHeldToATenth) {
    struct Case {
        double last, now;
        float step;
    } const cases[] = {
        {-1, 5.0, 1.0f / 60},  // the first frame after the assembly
        {1.0, 1.05, 0.05f},
        {1.0, 3.0, 0.1f},  // a long pause
        {2.0, 1.5, 0.0f},  // the clock ran back
    };
    for (const Case& c : cases) {
        // The call writes now into its second argument, hence a copy of the const row. That
        // happens even when the step is clamped: from 2.0 to 1.5 the difference of -0.5 gives a
        // step of 0, yet last becomes 1.5, so the next frame measures from there.
        double last = c.last;
        EXPECT_FLOAT_EQ(frameCameraStep(c.now, last), c.step) << c.last << " -> " << c.now;
        EXPECT_EQ(last, c.now);
    }
}

TEST(LotClock, AFixedTimeHoldsTheClock) {
    LotClock clock;
    clock.fixedTime = 0;
    EXPECT_EQ(lotClockSeconds(clock), 0);
    clock.fixedTime = 2.5;
    EXPECT_EQ(lotClockSeconds(clock), 2.5);
    // Zero is a time that can be held, as the first check shows. A negative value holds nothing
    // and is not handed back itself.
    clock.fixedTime = -1;
    EXPECT_GE(lotClockSeconds(clock), 0);
}

TEST(EdgeScroll, StartsAtTheNarrowMarginGoesOnToTheWideOneAndEndsWithOneZero) {
    // One object goes through all the rows, so their order is part of the test: x = 10 gives no
    // scroll in the first row but 1.25 in the third, because the second row started a scroll.
    EdgeScroll mouse;
    mouse.mouseInWindow = true;
    // Half of the height 720, far from both edges, so y stays at 0 and unchanged throughout.
    mouse.mouseY = 360;
    struct Frame {
        float x;
        float scroll;
        bool changed;
    } const frames[] = {
        {10, 0, false},     // resting outside the 4-pixel margin
        {3, 1.25f, true},   // within it: scrolls left
        {10, 1.25f, true},  // the margin is 16 now
        {15, 1.25f, true},
        {16, 0, true},  // out of it: one zero stops the camera
        {16, 0, false},
    };
    for (const Frame& f : frames) {
        mouse.mouseX = f.x;
        const EdgeScrollStep s = mouse.step(1280, 720);
        EXPECT_EQ(s.x, f.scroll) << f.x;
        EXPECT_EQ(s.xChanged, f.changed) << f.x;
        EXPECT_EQ(s.y, 0);
        EXPECT_FALSE(s.yChanged);
    }
}

TEST(EdgeScroll, DirectionsAndWhenThereIsNone) {
    EdgeScroll base;
    base.mouseInWindow = true;
    struct Case {
        const char* what;
        float x, y;
        float sx, sy;
        void (*tweak)(EdgeScroll&);
    } const cases[] = {
        {"top right", 1279, 1, -1.25f, 1.25f, nullptr},
        {"bottom left", 0, 719, 1.25f, -1.25f, nullptr},
        {"dragging", 0, 0, 0, 0, [](EdgeScroll& m) { m.dragging = true; }},
        {"edge scrolling off", 0, 0, 0, 0, [](EdgeScroll& m) { m.enabled = false; }},
        {"pointer outside", 0, 0, 0, 0, [](EdgeScroll& m) { m.mouseInWindow = false; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, so that neither a tweak nor a scroll begun by an earlier row
        // reaches the next.
        EdgeScroll mouse = base;
        mouse.mouseX = c.x;
        mouse.mouseY = c.y;
        if (c.tweak) c.tweak(mouse);
        const EdgeScrollStep s = mouse.step(1280, 720);
        EXPECT_EQ(s.x, c.sx) << c.what;
        EXPECT_EQ(s.y, c.sy) << c.what;
    }
    EdgeScroll mouse = base;
    EXPECT_EQ(mouse.step(0, 720).x, 0) << "no window size";
}

TEST(TickWait, TargetAndStepLimit) {
    struct Case {
        const char* what;
        uint64_t ticks;
        int n;
        bool pausedTutorial;
        // Target is ticks + n, and the limit is 40 * n + 100: for n = 10, 17 and 500. Both paused
        // rows agree with n * 30 / 23 + 1 in whole numbers: 23 gives 31. The largest counts give
        // results beyond 32 bits, so the sums must be widened before they are multiplied or added.
        TickWaitPlan plan;
    } const cases[] = {
        {"nothing to wait for", 7, 0, false, {7, 0}},
        {"a negative count is none", 7, -3, false, {7, 0}},
        {"40 steps a tick and 100 more", 7, 10, false, {17, 500}},
        {"a paused VM under the tutorial", 0, 23, true, {23, 31}},
        {"the largest count", 5, 2147483647, false, {2147483652ull, 85899345980ull}},
        {"the largest count, paused tutorial", 0, 2147483647, true, {2147483647ull, 2801065627ull}},
    };
    for (const Case& c : cases) {
        const TickWaitPlan plan = planTickWait(c.ticks, c.n, c.pausedTutorial);
        EXPECT_EQ(plan.target, c.plan.target) << c.what;
        EXPECT_EQ(plan.stepLimit, c.plan.stepLimit) << c.what;
    }
}

}  // namespace
}  // namespace qvt
