#include "platform/audio_device.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace qvt::platform {
namespace {

// Sets an environment variable for the scope, giving back what it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(AudioDevice, TheDefaultOutputOpensWhateverTheDriverLists) {
    // SDL's dummy driver, and ALSA whose user configuration makes its null device the
    // default: that one lists no output device, and its default opens.
    test::TempDir home;
    std::ofstream(home.path() / ".asoundrc") << "pcm.!default { type null }\n";
    const ScopedVariable user("HOME", home.path().string());
    for (const char* driver : {"dummy", "alsa"}) {
        const ScopedVariable chosen("SDL_AUDIODRIVER", driver);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (std::string(driver) == "dummy") ADD_FAILURE() << SDL_GetError();
            continue;  // no ALSA in this SDL
        }
        const int listed = SDL_GetNumAudioDevices(0);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (std::string(driver) == "alsa") {
            EXPECT_LE(listed, 0) << "the configuration lists a device";
        }

        std::atomic<size_t> pulled{0};
        AudioDevice device;
        ASSERT_TRUE(device.open(44100, [&](int16_t* out, size_t frames) {
            std::fill(out, out + 2 * frames, int16_t{0});
            pulled += frames;
        })) << driver;
        EXPECT_TRUE(device.isOpen());
        for (int i = 0; i < 300 && pulled < 1024; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GE(pulled, 1024u) << driver;
        device.close();
        EXPECT_FALSE(device.isOpen());
    }
}

TEST(AudioDevice, TwoOutputsOpenAtOnceAreSummedIntoTheOneDefaultDevice) {
    // The dummy driver opens its default output once only, as a bare sound card does.
    const ScopedVariable chosen("SDL_AUDIODRIVER", "dummy");
    std::atomic<size_t> firstPulled{0}, secondPulled{0};
    const auto pullInto = [](std::atomic<size_t>& pulled, int16_t value) {
        return [&pulled, value](int16_t* out, size_t frames) {
            std::fill(out, out + 2 * frames, value);
            pulled += frames;
        };
    };
    const auto waitFor = [](const std::atomic<size_t>& pulled, size_t frames) {
        for (int i = 0; i < 300 && pulled < frames; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return pulled >= frames;
    };
    AudioDevice first, second;
    ASSERT_TRUE(first.open(44100, pullInto(firstPulled, 30000)));
    ASSERT_TRUE(second.open(44100, pullInto(secondPulled, 30000)));
    EXPECT_TRUE(waitFor(firstPulled, 2048));
    EXPECT_TRUE(waitFor(secondPulled, 2048));
    // Closing one leaves the other playing.
    second.close();
    const size_t before = firstPulled;
    EXPECT_TRUE(waitFor(firstPulled, before + 2048));
    const size_t closedAt = secondPulled;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(secondPulled, closedAt) << "a closed stream is pulled no more";
    first.close();
    EXPECT_FALSE(first.isOpen());
}

}  // namespace
}  // namespace qvt::platform
