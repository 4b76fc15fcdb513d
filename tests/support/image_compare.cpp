#include "tests/support/image_compare.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qvt::test {

namespace fs = std::filesystem;

fs::path sourceFolder(const fs::path& relative) {
    const char* source = std::getenv("QVT_SOURCE_DIR");
    return fs::path(source ? source : ".") / relative;
}

std::vector<std::string> compareWithExpected(const RgbaImage& actual, const fs::path& expectedFolder,
                                             const std::string& name, const std::string& runFolder, int rw, int rh) {
    const fs::path run = fs::temp_directory_path() / runFolder;
    fs::create_directories(run);
    writePngFile(run / name, actual);
    if (std::getenv("QVT_REMAKE_IMAGES")) {
        writePngFile(expectedFolder / name, actual);
        return {};
    }
    std::ifstream in(expectedFolder / name, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<RgbaImage> expected = decodeImage(bytes);
    const std::string see = "; see " + (run / name).string();
    if (!expected) return {"no " + (expectedFolder / name).string() + ": tools/remake-images makes it"};
    std::vector<std::string> faults = compareImages(actual, *expected, name, rw, rh);
    for (std::string& fault : faults) fault += see;
    return faults;
}

std::vector<std::string> compareImages(const RgbaImage& actual, const RgbaImage& expected, const std::string& name,
                                       int rw, int rh, const std::vector<PixelRect>& ignored) {
    if (expected.width != actual.width || expected.height != actual.height) {
        return {name + ": " + std::to_string(actual.width) + " by " + std::to_string(actual.height) + ", expected " +
                std::to_string(expected.width) + " by " + std::to_string(expected.height)};
    }
    if (rw <= 0 || rh <= 0) return {name + ": regions of " + std::to_string(rw) + " by " + std::to_string(rh) + " pixels"};
    std::vector<std::string> faults;
    for (int ry = 0; ry < actual.height / rh; ++ry)
        for (int rx = 0; rx < actual.width / rw; ++rx) {
            const int x0 = rx * rw, y0 = ry * rh, x1 = x0 + rw, y1 = y0 + rh;
            if (std::any_of(ignored.begin(), ignored.end(),
                            [&](const PixelRect& r) { return x0 < r.x1 && r.x0 < x1 && y0 < r.y1 && r.y0 < y1; }))
                continue;
            long sum[4] = {0, 0, 0, 0};
            int far = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(actual.width) + static_cast<size_t>(x)) * 4;
                    int most = 0;
                    for (int c = 0; c < 4; ++c) {
                        const int d = std::abs(actual.pixels[at + c] - expected.pixels[at + c]);
                        sum[c] += d;
                        most = std::max(most, d);
                    }
                    far += most > 24;
                }
            const std::string region = name + ": region (" + std::to_string(rx) + ", " + std::to_string(ry) + ")";
            for (int c = 0; c < 4; ++c)
                if (sum[c] > 3L * rw * rh)
                    faults.push_back(region + " channel " + std::to_string(c) + " differs by " +
                                     std::to_string(sum[c] / (rw * rh)) + " on average");
            if (far > rw * rh / 20) faults.push_back(region + ": " + std::to_string(far) + " pixels far apart");
        }
    return faults;
}

}  // namespace qvt::test
