// fuzz_camera_config: the demo's cameras alone and split over included files: an include
// and a missing sinclude, a chain into a sub-folder, a file that includes itself, two that
// include each other, an include of a folder, and a malformed line in an included file.
#include <string>
#include <vector>

#include "tools/seeds/camera_config_files.h"
#include "tools/seeds/seeds.h"

namespace {

const std::string kLive =
    "camera Live Live\n"
    "zoom 1 (12 24 48)\n"
    "fov (40)\n"
    "pitch (30) (60)\n"
    "clip 0.5 (400)\n"
    "orientation 0 (45 135 225 315)\n"
    "smoothing 4 4\n"
    "setparam keyboardtranslationspeed 8\n";

std::vector<uint8_t> files(const std::vector<std::string>& texts) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out.push_back(0);
        out.insert(out.end(), texts[i].begin(), texts[i].end());
    }
    return out;
}

}  // namespace

QVT_FUZZ_SEEDS(camera_config) {
    return {
        files({"# The demo's cameras\n" + kLive}),
        files({"version 3\ninclude more.txt\nsinclude absent.txt\nif maxVersion() >= 2\nwheel 2\nendif\n",
               kLive + "include sub/deep.txt\n", "camera Build Build\nslope 0.5\nsinclude loop.txt\n",
               "setparam pivotheight 1.5\n"}),
        files({"camera A\ninclude cameras.txt\n"}),
        files({"include more.txt\n", "include cameras.txt\n"}),
        files({"include sub\nsinclude sub\n"}),
        files({kLive + "include more.txt\n", "camera B\nsmoothing 4 1e309\n"}),
        files({"include sub/deep.txt\n", "", "include loop.txt\ncamera Deep\n", "include deep.txt\n"}),
    };
}
