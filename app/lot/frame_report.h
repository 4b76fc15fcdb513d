// The check dump's report "frame_vm.txt": one line a check, in a fixed order, so that two
// runs of one lot can be compared line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvt {

struct FrameReport {
    struct Lighting {
        std::string state;
        size_t lightSets = 0;
        int lamps = 0;
        size_t pointLights = 0;
    };
    struct Tavi {
        int id = 0;
        std::string name;  // "?" when empty
        float x = 0, y = 0;
        std::string animation;
    };
    struct Movie {
        std::string name;
        int width = 0, height = 0;
        long frame = 0;
    };
    struct Mp3 {
        unsigned rate = 0, channels = 0;
        double seconds = 0;
        int peak = 0;
    };

    std::string summary;  // the lot simulation's
    uint64_t ticks = 0;
    size_t shadows = 0;
    std::optional<Lighting> lighting;  // none: static day
    size_t censor = 0;
    int liveUiWindows = 0, liveUiDrawn = 0;
    bool pauseClicked = false;
    uint16_t pauseWord = 0;
    std::string save = "save skipped";
    std::string buy = "buy skipped";
    std::string build = "build skipped";
    std::optional<Movie> movie;  // none: "movie none"
    size_t particles = 0;
    std::string effect;  // empty: "none"
    bool audioOn = false;
    uint64_t mixerFrames = 0;
    size_t voices = 0;
    std::string sound;  // the sound summary
    std::optional<Mp3> mp3;
    size_t objectsDrawn = 0;
    size_t tavisDrawn = 0;
    std::vector<Tavi> tavis;

    std::string text() const;
};

namespace vm {
class VM;
}

// The report's line of each person object of the VM, in id order.
std::vector<FrameReport::Tavi> reportedTavis(const vm::VM& vm);

}  // namespace qvt
