#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "res/background_job.h"
#include "res/load_progress.h"

namespace qvt {
namespace {

TEST(LoadProgressDisplay, CreepsAheadOfTheProgressNeverPastNinetySevenNorBack) {
    LoadProgress::begin();
    EXPECT_FLOAT_EQ(LoadProgress::displayValueAfter(0), 0.0f);
    EXPECT_NEAR(LoadProgress::displayValueAfter(1.5), 0.0632f, 0.0005f);
    // Drawn once, it does not fall back though less time is given.
    EXPECT_NEAR(LoadProgress::displayValueAfter(0), 0.0632f, 0.0005f);
    LoadProgress::raise(0.95f);
    EXPECT_FLOAT_EQ(LoadProgress::displayValueAfter(0), 0.95f);
    EXPECT_FLOAT_EQ(LoadProgress::displayValueAfter(1000), 0.97f);
    LoadProgress::complete();
    EXPECT_FLOAT_EQ(LoadProgress::displayValueAfter(0), 1.0f);
    // A new load starts the drawn value again.
    LoadProgress::begin();
    EXPECT_NEAR(LoadProgress::displayValue(), 0.0f, 1e-4f);
}

TEST(BackgroundJob, RunsOnABigStackAndHandsBackItsException) {
    BackgroundJob job;
    EXPECT_EQ(job.join(), nullptr);
    bool ran = false;
    job.start([&] {
        // Deeper than a default thread's stack allows.
        volatile char big[16 * 1024 * 1024];
        big[0] = 1;
        big[sizeof big - 1] = 2;
        ran = big[0] + big[sizeof big - 1] == 3;
    });
    EXPECT_THROW(job.start([] {}), std::logic_error);
    EXPECT_EQ(job.join(), nullptr);
    EXPECT_TRUE(ran);

    job.start([] { throw std::runtime_error("load failed"); });
    const std::exception_ptr error = job.join();
    ASSERT_NE(error, nullptr);
    try {
        std::rethrow_exception(error);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "load failed");
    }
    // The destructor joins a job still running.
    {
        BackgroundJob running;
        running.start([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    }
}

}  // namespace
}  // namespace qvt
