// Movie playback: one process-wide player that shows one clip at a time, a queue of
// movies, and the headless export of a movie's frames. Movies are not built yet: no clip
// ever plays; a movie asked for is reported as such and its completion runs at once.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "media/image.h"

namespace qvt {

class MoviePlayback {
public:
    // Advances the current clip and returns its picture; null when no clip runs.
    const RgbaImage* update();
    // Ends the current clip and runs its completion.
    void finishClip();
};

// The process-wide player.
MoviePlayback& moviePlayback();

// Where movies are found and whether their sound may play.
void setUpMovieAudio(const std::filesystem::path& dataFolder, bool audioOn);
// Plays the movies one after another, then runs done (when set).
void playMovies(std::vector<std::string> names, std::function<void()> done);
bool moviePlaying();
void skipMovie();

// Writes `frames` pictures of the movie up to `seconds` (and its mixed sound when
// soundPath is set); the exit code for main: 1 when the movie cannot be made.
int exportMovie(const std::filesystem::path& dataFolder, const std::string& name,
                const std::filesystem::path& picturePath, long frames, double seconds, int width, int height,
                const std::string& soundPath);

}  // namespace qvt
