/*
 * Turns a clip name into a running clip with sound, for the screen or for export. makeClip()
 * chooses between a Reia animation and a movie file, and both ways of playing go through it. For
 * the screen, playMovie() hands the clip to the shared player together with a completion, and
 * playMovies() chains a list by making the rest of it that completion. initMoviePlayback() should
 * come first, since it sets the data folder and creates the mixer. The export uses a mixer of its
 * own and moves time forward itself, without the shared player or an output device.
 */
#include "media/movie_player/movie_player.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "media/audio/audio_output.h"
#include "media/audio/mixer.h"
#include "media/audio/pcm.h"
#include "platform/file_write.h"

namespace qvt {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMixerRate = 44100;
// About 0.058 s, passed to each movie played on screen as its clock offset.
constexpr double kOutputLatency = 2560.0 / 44100.0;

// The player's mixer and output. Made after the player itself, so that it goes first at
// exit and takes the current clip (whose voice is on the mixer) with it.
struct PlaybackAudio {
    std::unique_ptr<Mixer> mixer;
    std::unique_ptr<AudioOutput> output;

    ~PlaybackAudio() {
        moviePlayback().clear();
        // The output was built on a reference to the mixer, so it has to go before the mixer does.
        output.reset();
        mixer.reset();
    }
};

PlaybackAudio& playbackAudio() {
    // This call completes the player's construction before the audio static is built. Statics are
    // destroyed in reverse order, so the destructor above can still reach the player.
    moviePlayback();
    static PlaybackAudio audio;
    return audio;
}

// Picture 2 of 10 for "out/a.png" is "out/a-2.png". A dot that belongs to a folder is not taken
// for an extension: "out.d/a" becomes "out.d/a-2". A single picture keeps the path as given.
std::string numberedPath(const fs::path& path, long i, long count) {
    const std::string text = path.string();
    if (count == 1) return text;
    const size_t dot = text.rfind('.');
    const size_t slash = text.find_last_of('/');
    const std::string number = "-" + std::to_string(i);
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return text + number;
    return text.substr(0, dot) + number + text.substr(dot);
}

}  // namespace

std::string MovieClip::describe() const {
    const MovieFile& file = *sound_->movie;
    char text[160];
    std::snprintf(text, sizeof text, "%dx%d, %zu frames, %.2f s", file.width(), file.height(), file.frames().size(),
                  sound_->duration);
    return text;
}

// The player is built on a reference to the movie, which stays at one address on the heap while
// the MovieSound that owns both is handed around. Without a mixer or sound chunks no voice is
// started and the length is that of the pictures.
std::unique_ptr<MovieSound> openMovieWithSound(const fs::path& path, const MovieSoundTarget& target) {
    auto sound = std::make_unique<MovieSound>();
    sound->movie = std::make_unique<MovieFile>(path);
    sound->player = std::make_unique<MoviePlayer>(*sound->movie);
    sound->mixer = target.mixer;
    sound->clockFromAudio = target.outputRunning;
    sound->clockOffset = target.latency;
    sound->duration = sound->movie->pictureSeconds();
    if (target.mixer != nullptr && !sound->movie->soundChunks().empty()) {
        MovieAudio audio = sound->movie->audio();
        auto pcm = std::make_shared<Pcm>();
        pcm->sampleRate = audio.sampleRate;
        pcm->channels = audio.channels;
        pcm->samples = std::move(audio.samples);
        // The sample count covers all channels together: 88200 samples in 2 channels at 44100 Hz
        // last 1 s. A zero rate or channel count gives length 0 instead of a division by zero.
        const double length = pcm->sampleRate != 0 && pcm->channels != 0
                                  ? static_cast<double>(pcm->samples.size()) / pcm->channels / pcm->sampleRate
                                  : 0;
        // The longer of the two counts, so sound that outlasts the pictures is not cut off.
        sound->duration = std::max(sound->duration, length);
        // The mixer's count runs on across movies, so this movie's starting point is noted just
        // before its voice begins.
        sound->startFrame = target.mixer->framesMixed();
        VoiceParams params;
        params.channel = 2;
        params.volume = target.volume;
        sound->voice = target.mixer->play(std::move(pcm), params);
    }
    // Gives the clip a picture before its first update.
    if (sound->player->advanceTo(0)) sound->player->decoder().frameImage(sound->frame);
    return sound;
}

std::unique_ptr<Clip> makeClip(const fs::path& dataFolder, const std::string& name, const MovieSoundTarget& target) {
    if (name.size() >= 5 && name.compare(0, 5, "reia:") == 0) {
        std::string id = name.substr(5);
        bool loop = false;
        // At least one character must precede ":loop". "reia:1a2b:loop" gives id "1a2b", looped,
        // while "reia::loop" keeps ":loop" as its id and fails as a number.
        if (id.size() >= 6 && id.compare(id.size() - 5, 5, ":loop") == 0) {
            loop = true;
            id.resize(id.size() - 5);
        }
        unsigned long value = 0;
        try {
            value = std::stoul(id, nullptr, 16);
        } catch (const std::invalid_argument&) {
            // The library's own text for this error differs between implementations; throwing it
            // again with a fixed text keeps the message that callers print the same everywhere.
            throw std::invalid_argument("invalid stoul argument");
        } catch (const std::out_of_range&) {
            throw std::out_of_range("stoul argument out of range");
        }
        // Where unsigned long has 64 bits, stoul accepts values that would lose their upper bits
        // in the 32-bit instance, such as 100000000 in hex.
        if (value > 0xFFFFFFFFul) throw std::out_of_range("stoul argument out of range");
        std::optional<std::vector<uint8_t>> bytes = findUiReia(dataFolder, static_cast<uint32_t>(value));
        if (!bytes) throw std::runtime_error("no Reia " + id + " in ui.package");
        return std::make_unique<ReiaClip>(std::move(*bytes), loop);
    }
    const fs::path path = findMovieFile(dataFolder, name);
    if (path.empty()) throw std::runtime_error("not found");
    return std::make_unique<MovieClip>(openMovieWithSound(path, target));
}

void initMoviePlayback(const fs::path& dataFolder, bool audioOn) {
    moviePlayback().setUp(dataFolder, audioOn);
    PlaybackAudio& audio = playbackAudio();
    // A later call still updates the folder and the flag, but keeps the mixer that clips may
    // already be playing on.
    if (!audioOn || audio.mixer) return;
    audio.mixer = std::make_unique<Mixer>(kMixerRate);
    audio.output = std::make_unique<AudioOutput>(*audio.mixer);
    if (!audio.output->start()) audio.output.reset();
}

bool playMovie(const std::string& name, std::function<void()> done) {
    MoviePlayback& playback = moviePlayback();
    // The old clip goes before the new one is opened, without its completion being run, and stays
    // gone even if the new one fails.
    playback.clear();
    PlaybackAudio& audio = playbackAudio();
    MovieSoundTarget target;
    target.mixer = audio.mixer.get();
    target.outputRunning = audio.output && audio.output->running();
    target.latency = kOutputLatency;
    std::unique_ptr<Clip> clip;
    try {
        clip = makeClip(playback.dataFolder(), name, target);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: movie %s: %s\n", name.c_str(), error.what());
        // Running the completion on failure too is what lets playMovies() pass over a movie that
        // cannot be opened.
        if (done) done();
        return false;
    }
    // Taken now because the clip is moved into the player on the next line.
    const std::string description = clip->describe();
    playback.start(std::move(clip), std::move(done));
    std::printf("quolvet: movie %s (%s)\n", name.c_str(), description.c_str());
    std::fflush(stdout);
    return true;
}

void playMovies(std::vector<std::string> names, std::function<void()> done) {
    if (names.empty()) {
        if (done) done();
        return;
    }
    // A copy, since the erase below destroys the element and the remaining names move into the
    // completion.
    const std::string first = names.front();
    names.erase(names.begin());
    // For A and B, the completion of A plays the list holding only B, and that of B gets an empty
    // list and runs done. The lambda is mutable so that it can move its captures on, which means
    // it may run only once.
    playMovie(first, [rest = std::move(names), done = std::move(done)]() mutable {
        playMovies(std::move(rest), std::move(done));
    });
}

int exportMovieFrames(const fs::path& dataFolder, const std::string& name, const fs::path& picturePath, long frames,
                      double seconds, int width, int height, const std::string& soundPath) {
    Mixer mixer(kMixerRate);
    // No device is involved: the target is marked as running with no latency, and the mixer moves
    // only when the loop below mixes.
    MovieSoundTarget target{&mixer, true, 0, 1.0f};
    // Declared after the mixer so that it is destroyed first on every return; a movie clip keeps a
    // pointer to the mixer.
    std::unique_ptr<Clip> clip;
    try {
        clip = makeClip(dataFolder, name, target);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quolvet: movie \"%s\": %s\n", name.c_str(), error.what());
        return 1;
    }
    std::printf("quolvet: movie %s: %s\n", name.c_str(), clip->describe().c_str());
    // The pictures' and the sound's folders are made as a screenshot's are.
    std::error_code folderError;
    if (picturePath.has_parent_path()) fs::create_directories(picturePath.parent_path(), folderError);
    if (!soundPath.empty() && fs::path(soundPath).has_parent_path())
        fs::create_directories(fs::path(soundPath).parent_path(), folderError);
    // Stopping 1 ms short keeps the last picture just before the clip's end.
    if (seconds <= 0) seconds = clip->duration() - 0.001;
    if (frames < 2) frames = 1;
    const auto* movie = dynamic_cast<const MovieClip*>(clip.get());
    std::vector<int16_t> mixed;
    std::vector<int16_t> piece(1024 * 2);
    for (long i = 1; i <= frames; ++i) {
        // Times are spread evenly and end on the last one: 4 pictures over 2 s are taken at 0.5,
        // 1, 1.5 and 2 s.
        const double t = static_cast<double>(i) * seconds / static_cast<double>(frames);
        const auto wanted = static_cast<uint64_t>(std::max(0.0, kMixerRate * t));
        // Sound is mixed up to t before the clip is advanced to t. For t = 0.5 s that is 22050
        // frames: 21 full pieces of 1024 and one of 546. Each frame holds two samples, hence 2 *
        // n.
        while (mixer.framesMixed() < wanted) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(1024, wanted - mixer.framesMixed()));
            mixer.mix(piece.data(), n);
            mixed.insert(mixed.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(2 * n));
        }
        clip->advance(t);
        const RgbaImage image = fitImage(clip->image(), width, height);
        const std::string file = numberedPath(picturePath, i, frames);
        writePngFile(file, image);
        if (movie != nullptr) {
            const MovieFile& movieFile = *movie->sound().movie;
            const long k = clip->frameIndex();
            // The index is -1 until a frame has been decoded, so it is checked before it is used
            // to look up the frame's kind.
            const bool hasFrame = k >= 0 && static_cast<size_t>(k) < movieFile.frames().size();
            const double frameSeconds = movieFile.frameMilliseconds() / 1000.0;
            std::printf("quolvet: wrote %s: clock %.3f s, sound at %.3f s (%llu frames mixed), picture frame %ld (%c, "
                        "shown %.3f-%.3f s)\n",
                        file.c_str(), clip->clock(), clip->soundMixed(),
                        static_cast<unsigned long long>(mixer.framesMixed()), hasFrame ? k : -1L,
                        hasFrame ? movieFile.frames()[static_cast<size_t>(k)].kind : '-', hasFrame ? k * frameSeconds : 0.0,
                        hasFrame ? (k + 1) * frameSeconds : 0.0);
        } else {
            std::printf("quolvet: wrote %s: clock %.3f s, frame %ld\n", file.c_str(), clip->clock(), clip->frameIndex());
        }
    }
    if (!soundPath.empty()) {
        Pcm pcm;
        pcm.sampleRate = kMixerRate;
        pcm.channels = 2;
        pcm.samples = std::move(mixed);
        const std::vector<uint8_t> wav = writeWav(pcm);
        replaceFileAtomically(soundPath, wav);
        std::printf("quolvet: wrote %s (%.2f s, peak %d)\n", soundPath.c_str(),
                    static_cast<double>(pcm.frames()) / kMixerRate, pcm.peak());
    }
    std::fflush(stdout);
    clip.reset();
    return 0;
}

}  // namespace qvt
