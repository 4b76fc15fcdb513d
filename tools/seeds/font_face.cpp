// Font face seeds: a DejaVu face of the system (fonts-dejavu-core) whole and cut short.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "tools/seeds/seeds.h"

QVT_FUZZ_SEEDS(font_face) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    const std::vector<uint8_t> face{std::istreambuf_iterator<char>(in), {}};
    if (face.empty()) return {};
    return {face, std::vector<uint8_t>(face.begin(), face.begin() + std::min<size_t>(face.size(), 8192))};
}
