// Frames compared with their expected pictures region by region, within a tolerance, and
// the expected pictures remade from this build's frames on request.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "media/image.h"

namespace qvt::test {

// Writes the frame into the temporary folder `runFolder` under the name (to look at); with
// QVT_REMAKE_IMAGES set writes it as the expected picture too and finds nothing. Otherwise
// the faults: no expected picture or one of another size, and every region of rw × rh
// pixels where a channel's mean difference passes 3 or more than a twentieth of the
// pixels lie more than 24 apart.
std::vector<std::string> compareWithExpected(const RgbaImage& actual, const std::filesystem::path& expectedFolder,
                                             const std::string& name, const std::string& runFolder, int rw = 20,
                                             int rh = 15);
// A rectangle of pixels, x0 and y0 in it, x1 and y1 past it.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// The faults of the frame against the expected picture, named `name` in them: one of
// another size, and every region of rw × rh pixels as compareWithExpected finds them;
// a region that overlaps a rectangle of `ignored` is left out.
std::vector<std::string> compareImages(const RgbaImage& actual, const RgbaImage& expected, const std::string& name,
                                       int rw = 20, int rh = 15, const std::vector<PixelRect>& ignored = {});
// QVT_SOURCE_DIR (else ".") / the relative folder.
std::filesystem::path sourceFolder(const std::filesystem::path& relative);

}  // namespace qvt::test
