// Movies with their sound: a movie clip paced by its sound, clips made by name ("reia:"
// UI animations or ".movie" files), playing one movie or a list of them in the process's
// player with its own mixer and audio output, and the headless export of a clip's frames
// and mixed sound.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/audio/movie_sound.h"
#include "media/movie/movie_playback.h"

namespace qvt {

class Mixer;

// Where a movie plays its sound.
struct MovieSoundTarget {
    Mixer* mixer = nullptr;  // none: silent, on the wall clock
    bool outputRunning = false;
    double latency = 0;  // s
    float volume = 1.0f;
};

class MovieClip : public Clip {
public:
    explicit MovieClip(std::unique_ptr<MovieSound> sound) : sound_(std::move(sound)) {}

    bool advance(double seconds) override { return sound_->update(seconds); }
    const RgbaImage& image() const override { return sound_->frame; }
    bool ended() const override { return sound_->stopped || sound_->lastTime >= sound_->duration; }
    void skip() override { sound_->skip(); }
    double clock() const override { return sound_->lastTime; }
    double duration() const override { return sound_->duration; }
    double soundMixed() const override { return sound_->clock(); }
    long frameIndex() const override { return sound_->player->nextFrame() - 1; }
    std::string describe() const override;

    const MovieSound& sound() const { return *sound_; }

private:
    std::unique_ptr<MovieSound> sound_;
};

// Opens the movie (its errors go to the caller), starts its sound on the target's mixer
// and decodes the picture due at 0.
std::unique_ptr<MovieSound> openMovieWithSound(const std::filesystem::path& path, const MovieSoundTarget& target);
// "reia:<hex>[:loop]" or a movie's name; throws what finding or opening throws.
std::unique_ptr<Clip> makeClip(const std::filesystem::path& dataFolder, const std::string& name,
                               const MovieSoundTarget& target);

// The player's data folder and audio: with audio a mixer at 44100 Hz and its output
// (started once; a device that does not open leaves the mixer without output).
void initMoviePlayback(const std::filesystem::path& dataFolder, bool audioOn);
// Makes the movie the current clip; false (done run) when it cannot be made.
bool playMovie(const std::string& name, std::function<void()> done);
// The names one after another, then done.
void playMovies(std::vector<std::string> names, std::function<void()> done);

// Writes `frames` pictures of the clip up to `seconds` (the clip's length for 0) at width x
// height and, with a sound path, the sound mixed meanwhile; the exit code for main.
int exportMovieFrames(const std::filesystem::path& dataFolder, const std::string& name,
                      const std::filesystem::path& picturePath, long frames, double seconds, int width, int height,
                      const std::string& soundPath);

}  // namespace qvt
