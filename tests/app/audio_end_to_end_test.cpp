// End to end: the demo lot's eat sound goes from the behaviour tree's request through the
// sound banks, the mixer and SDL's audio thread to a device: SDL's disk driver, whose
// file holds exactly what was played.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "lot/house/read_lot.h"
#include "lot/sim/lot_simulation.h"
#include "media/audio/lot_sound.h"
#include "res/resource_index.h"
#include "tests/support/temp_dir.h"
#include "tools/demo/demo.h"
#include "vm/vm.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

struct Levels {
    double peakDb = 0, rmsDb = 0;
};

Levels levelsOf(const std::vector<int16_t>& samples, size_t first, size_t last, int side, int channels) {
    double peak = 0, sum = 0;
    size_t n = 0;
    for (size_t i = first; i <= last; ++i) {
        const double s = samples[i * channels + side];
        peak = std::max(peak, std::fabs(s));
        sum += s * s;
        ++n;
    }
    return {20 * std::log10(peak / 32768), 20 * std::log10(std::sqrt(sum / n) / 32768)};
}

TEST(AudioEndToEnd, TheEatSoundReachesTheDiskDriverWhole) {
    const test::TempDir dir;
    demo::writeDemoGame(dir.path());
    const fs::path raw = dir / "device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);

    const fs::path data = demo::dataFolder(dir.path());
    ResourceIndex index(data, "English");
    const fs::path lotPath = demo::lotPackage(dir.path());
    DbpfPackage package(lotPath);
    Lot house = readLot(package);
    house.reconcileObjects(lotPath, &index);
    LotSimulation simulation(index, house, package, lotPath, false);
    vm::VM& machine = simulation.vm();
    {
        SoundSystem system(data, {});
        ASSERT_TRUE(system.hasOutput());
        LotSound sound(system, index, house, "");
        double t = 0;
        for (int frame = 0; frame < 3000 && sound.tally().voicesPlayed == 0; ++frame) {
            t += 1.0 / 30;
            simulation.advance(t);
            const SoundPoint tavi = sound.objectPosition(&machine, demo::kTaviId);
            SoundListener listener;
            listener.x = tavi.x;
            listener.y = tavi.y;
            listener.z = tavi.z;
            sound.update(&machine, t, listener);
        }
        ASSERT_EQ(sound.tally().voicesPlayed, 1u) << sound.summary();
        EXPECT_EQ(sound.tally().played.at(demo::kEatSound), 1u);
        std::this_thread::sleep_for(std::chrono::seconds(1));  // no ticks: the sound plays out
        // A loaded machine may lag: the voice must be done and two more periods written.
        for (int i = 0; i < 500 && system.mixer().voiceCount() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const uint64_t done = system.mixer().framesMixed();
        for (int i = 0; i < 500 && system.mixer().framesMixed() < done + 2048; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(system.mixer().voiceCount(), 0);
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    const size_t frames = samples.size() / 2;
    ASSERT_GT(frames, 22050u);

    size_t first = frames, last = 0;
    for (size_t i = 0; i < frames; ++i) {
        if (samples[2 * i] != 0 || samples[2 * i + 1] != 0) {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_LT(first, frames) << "the device heard nothing";
    EXPECT_LT(last + 1, frames) << "the sound was cut off";
    // One stretch of the tone's length; silence before and after it (by construction of
    // first and last, nothing sounds outside).
    EXPECT_NEAR(static_cast<double>(last - first + 1) / 44100, demo::kEatSoundSeconds, 0.001);

    const Pcm tone = demo::eatSoundTone();
    const Levels expected = levelsOf(tone.samples, 0, tone.samples.size() - 1, 0, 1);
    for (const int side : {0, 1}) {
        const Levels heard = levelsOf(samples, first, last, side, 2);
        EXPECT_NEAR(heard.peakDb, expected.peakDb, 0.1) << side;
        EXPECT_NEAR(heard.rmsDb, expected.rmsDb, 0.1) << side;
    }
}

}  // namespace
}  // namespace qvt
