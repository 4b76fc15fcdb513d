// qvt_compare_images EXPECTED ACTUAL [X0,Y0,X1,Y1 ...]: compares a screenshot with its
// expected picture region by region, within the tests' tolerance, leaving out the regions
// that overlap the rectangles given (what moves from run to run: a clock, a walking Tavi).
// Prints each fault and exits 1 when there is one; 2 when a picture cannot be read.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "media/image.h"
#include "tests/support/image_compare.h"

namespace {

std::optional<qvt::RgbaImage> readPicture(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return qvt::decodeImage(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qvt_compare_images EXPECTED ACTUAL [X0,Y0,X1,Y1 ...]\n");
        return 2;
    }
    std::vector<qvt::test::PixelRect> ignored;
    for (int i = 3; i < argc; ++i) {
        qvt::test::PixelRect r;
        char end = 0;
        if (std::sscanf(argv[i], "%d,%d,%d,%d%c", &r.x0, &r.y0, &r.x1, &r.y1, &end) != 4 || r.x1 <= r.x0 || r.y1 <= r.y0) {
            std::fprintf(stderr, "qvt_compare_images: not a rectangle X0,Y0,X1,Y1: %s\n", argv[i]);
            return 2;
        }
        ignored.push_back(r);
    }
    const std::optional<qvt::RgbaImage> expected = readPicture(argv[1]), actual = readPicture(argv[2]);
    for (const auto& [picture, path] : {std::pair{&expected, argv[1]}, std::pair{&actual, argv[2]}})
        if (!*picture) {
            std::fprintf(stderr, "qvt_compare_images: %s is not a picture that can be read\n", path);
            return 2;
        }
    const std::vector<std::string> faults = qvt::test::compareImages(*actual, *expected, argv[2], 20, 15, ignored);
    for (const std::string& fault : faults) std::printf("%s\n", fault.c_str());
    return faults.empty() ? 0 : 1;
}
