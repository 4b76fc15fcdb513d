// Movies beside their baselines, each in the same run: a 640 by 480 movie (a key frame in
// 15, the rest 'm' and 'e') stepped frame by frame through advanceTo and frameImage beside
// frameImage alone (goal: within 4x); the sound track of 60 s of stereo decoded beside a
// copy of as many samples (goal: within 20x); a tick of four TV channels beside advanceTo
// of their four players at the same times (goal: within 1.2x).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "media/movie/movie_file.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/movie_writer.h"
#include "tests/support/temp_dir.h"
#include "ui/tv/tv_broadcast.h"

namespace {

using namespace qvt;
namespace fs = std::filesystem;

// 30 frames with a key frame every 15. The stepping benchmark wraps at 30, so the two numbers have
// to change together. The file is static because the players are built on it by reference.
const MovieFile& bigMovie() {
    static const MovieFile file(test::movieBytes(test::movieFrames(640, 480, 30, 15)));
    return file;
}

void BM_AdvanceAndImage(benchmark::State& state) {
    const MovieFile& file = bigMovie();
    MoviePlayer player(file);
    RgbaImage image;
    // Seconds for one frame. The added half aims at the middle of a frame, so rounding cannot land
    // on a neighbour: with frames of 40 ms, i = 31 wraps to frame 1 and asks for 0.06 s, midway
    // between 0.04 and 0.08.
    const double frame = file.frameMilliseconds() / 1000;
    long i = 0;
    for (auto _ : state) {
        // Forward one frame at a time; wrapping back replays from frame 0.
        player.advanceTo((static_cast<double>(i % 30) + 0.5) * frame);
        player.decoder().frameImage(image);
        benchmark::DoNotOptimize(image.pixels.data());
        ++i;
    }
}

void BM_ImageOnly(benchmark::State& state) {
    MoviePlayer player(bigMovie());
    // Brings the first frame in once, so the loop below only turns the same decoded frame into an
    // image, again and again.
    player.advanceTo(0);
    RgbaImage image;
    for (auto _ : state) {
        player.decoder().frameImage(image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

// A sound track without pictures: one header chunk followed by the data chunks of the encoded
// tone, joined into the bytes of a file. At 22050 frames a second, 60 s of stereo make 1,323,000
// frames or 2,646,000 samples. The tone itself is needed only while encoding.
const MovieFile& longSound() {
    static const MovieFile file([] {
        const Pcm tone = test::sineTone(440, 60, 22050, 2, -6);
        std::vector<uint8_t> bytes = test::soundHeaderChunk(22050, 2, tone.frames());
        for (const auto& chunk : test::soundDataChunks(tone, 256)) bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        return bytes;
    }());
    return file;
}

// Each pass asks the file for its whole track again and drops the result, so allocating and
// freeing the samples is timed, as it is for the copy.
void BM_Audio(benchmark::State& state) {
    const MovieFile& file = longSound();
    for (auto _ : state) {
        MovieAudio audio = file.audio();
        benchmark::DoNotOptimize(audio.samples.data());
    }
}

void BM_CopySamples(benchmark::State& state) {
    // The track is decoded once, before the loop, just for its length. The values do not matter to
    // a copy, so the source is filled with one number.
    const std::vector<int16_t> source(longSound().audio().samples.size(), 7);
    for (auto _ : state) {
        std::vector<int16_t> copy(source.begin(), source.end());
        benchmark::DoNotOptimize(copy.data());
    }
}

// Four channels of one programme each, 160 by 120, tuned and ticked at 30 a second.
struct TvFixture {
    test::TempDir dir{"qvt-bench-tv"};
    std::unique_ptr<TvBroadcast> tv;
    std::vector<std::unique_ptr<MovieFile>> files;
    ObjectModel model;

    TvFixture() {
        std::string ini;
        // Each channel has a folder and a section of the same name, so channel 0 adds "[ch0]" and
        // "folder = ch0". The same movie is also opened here directly, so the baseline plays the
        // very files that the TV does.
        for (int c = 0; c < 4; ++c) {
            const std::string name = "ch" + std::to_string(c);
            test::writeMovieFile(dir / "Movies" / name / "show.movie", test::movieFrames(160, 120, 60, 15));
            ini += "[" + name + "]\nfolder = " + name + "\n";
            files.push_back(std::make_unique<MovieFile>(dir / "Movies" / name / "show.movie"));
        }
        // The settings and the movies are on disk before the broadcast is created from the folder.
        dir.write("UserData/Config/Broadcast.ini", ini);
        tv = std::make_unique<TvBroadcast>(TvBroadcast::TextureSink{}, dir.path());
        // The four players of the baseline only step pictures, so sound is switched off to keep
        // the two sides alike.
        tv->setSoundEnabled(false);
        model.parts.resize(4);
        std::map<std::string, std::string> screens;
        // Part s0 shows ch0, and so on to s3 and ch3. The keys of screens have to equal the parts'
        // subset names, since that is what ties a part to its channel.
        for (int c = 0; c < 4; ++c) {
            model.parts[c].subsetName = "s" + std::to_string(c);
            screens["s" + std::to_string(c)] = "ch" + std::to_string(c);
        }
        tvScreenMaterial(*tv, model, screens);
    }
};

TvFixture& tvFixture() {
    static TvFixture f;
    return f;
}

// The TV's clock only goes forward, across the benchmark's calls too.
long tvTick = 0;

void BM_TvUpdate(benchmark::State& state) {
    TvFixture& f = tvFixture();
    // A reference, so the increments reach the shared counter and the next call goes on from the
    // last tick.
    long& i = tvTick;
    for (auto _ : state) {
        f.tv->update(static_cast<double>(i) / 30.0);
        ++i;
    }
}

// New players are made for each call, so unlike the TV this side can start again from time 0.
// Making them is outside the timed loop.
void BM_FourPlayers(benchmark::State& state) {
    TvFixture& f = tvFixture();
    std::vector<std::unique_ptr<MoviePlayer>> players;
    for (const auto& file : f.files) players.push_back(std::make_unique<MoviePlayer>(*file));
    long i = 0;
    for (auto _ : state) {
        const double t = static_cast<double>(i) / 30.0;
        for (size_t c = 0; c < players.size(); ++c) {
            // The time is wrapped into the length of the show, so it repeats from its start: at
            // 9.5 s a 4 s show is at 1.5 s. An image is made only when advanceTo returns true, so
            // ticks that bring nothing new cost no conversion.
            const double length = f.files[c]->pictureSeconds();
            if (players[c]->advanceTo(t - std::floor(t / length) * length)) {
                RgbaImage image;
                players[c]->decoder().frameImage(image);
                benchmark::DoNotOptimize(image.pixels.data());
            }
        }
        ++i;
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("movie/advanceTo+frameImage", BM_AdvanceAndImage)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("movie/frameImage", BM_ImageOnly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("movie/audio 60 s", BM_Audio)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("movie/copy of its samples", BM_CopySamples)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("tv/update 4 channels", BM_TvUpdate)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("tv/advanceTo of 4 players", BM_FourPlayers)->Unit(benchmark::kMicrosecond);
    qvt::bench::Figures figures;
    if (!qvt::bench::runBenchmarks(argc, argv, figures)) return 1;
    // The goal is only text for the printed line and is not compared with the ratio. A pair is
    // printed when both its figures are positive, so 30 ms over 10 ms gives 3.00 and a benchmark
    // left out by a filter gives no line.
    const auto ratio = [&](const char* a, const char* b, const char* goal) {
        const double x = figures(a, "seconds"), y = figures(b, "seconds");
        if (x > 0 && y > 0) std::printf("%s / %s: %.2f (goal: within %s; %s)\n", a, b, x / y, goal, figures.basis(a).c_str());
    };
    std::printf("\n");
    ratio("movie/advanceTo+frameImage", "movie/frameImage", "4");
    ratio("movie/audio 60 s", "movie/copy of its samples", "20");
    ratio("tv/update 4 channels", "tv/advanceTo of 4 players", "1.2");
    return 0;
}
