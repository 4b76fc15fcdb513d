// The first byte of a movie_files fuzz input: what the rest is.
#pragma once

#include <cstdint>

namespace qvt::seeds {

enum class MovieFilesSelector : uint8_t {
    Movie,  // "Movies/Intro.movie" of the data folder
    Reia,   // a UI animation under the clip's instance and every loading screen's
};

inline constexpr uint8_t kMovieFilesSelectorCount = 2;

}  // namespace qvt::seeds
