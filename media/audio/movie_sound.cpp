/*
 * Advances a movie's pictures to a time held to the mixer's frame count when the audio leads, or
 * to the caller's time otherwise.
 */
#include "media/audio/movie_sound.h"

#include <algorithm>

#include "media/audio/mixer.h"

namespace qvt {

MovieSound::~MovieSound() {
    if (voice != 0 && mixer != nullptr) mixer->stop(voice);
    frame = {};
    player.reset();
    movie.reset();
}

double MovieSound::clock() const {
    if (voice == 0 || mixer == nullptr) return -1.0;
    return static_cast<double>(mixer->framesMixed() - startFrame) / mixer->sampleRate();
}

bool MovieSound::update(double time) {
    if (stopped || !player) return false;
    if (voice != 0 && clockFromAudio) time = std::max({0.0, clock() - clockOffset, time - 0.3});
    lastTime = time;
    if (!player->advanceTo(time)) return false;
    player->decoder().frameImage(frame);
    return true;
}

void MovieSound::skip() {
    stopped = true;
    if (voice != 0 && mixer != nullptr) mixer->setVolume(voice, 0, 0.15, true);
    // Forgetting the voice lets the fade finish; the destructor would otherwise cut it off.
    voice = 0;
}

}  // namespace qvt
