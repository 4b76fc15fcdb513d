// MovieSound: one playing movie with its sound track, its pictures paced by the audio
// clock: never before the start, never more than 0.3 s behind the caller's time.
#pragma once

#include <cstdint>
#include <memory>

#include "media/image.h"
#include "media/movie/movie_file.h"

namespace qvt {

class Mixer;

struct MovieSound {
    std::unique_ptr<MovieFile> movie;
    std::unique_ptr<MoviePlayer> player;
    Mixer* mixer = nullptr;  // not owned; null: the movie runs silent
    bool clockFromAudio = false;
    double clockOffset = 0;  // s subtracted from the audio clock
    int voice = 0;
    uint64_t startFrame = 0;  // the mixer's framesMixed when the voice started
    double duration = 0;
    double lastTime = 0;
    bool stopped = false;
    RgbaImage frame;

    MovieSound() = default;
    MovieSound(const MovieSound&) = delete;
    MovieSound& operator=(const MovieSound&) = delete;
    // Stops the voice at once.
    ~MovieSound();

    // Seconds of sound mixed since the voice started; -1 without a voice.
    double clock() const;
    // Whether a new picture went into frame.
    bool update(double time);
    // Stops the pictures and fades the sound out over 0.15 s.
    void skip();
};

}  // namespace qvt
