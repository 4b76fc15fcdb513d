// Seeds of the world data target: curve texts, pattern scripts and footprint items.
#include <string>

#include "tools/seeds/seeds.h"

namespace {

// Each seed starts with a selector byte: 0 for curve texts, 1 for pattern scripts, 2 for footprint
// items. The four texts are a seed each, while the four footprint items are joined behind a single
// selector into a fifth.
std::vector<uint8_t> withSelector(uint8_t selector, const std::string& text) {
    std::vector<uint8_t> out{selector};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

std::vector<uint8_t> footprintItem(const std::string& name, uint8_t fill) {
    // The name's length goes into one byte, so names must stay under 256 characters; the longest
    // here has 14. The 32 fill bytes follow the name directly.
    std::vector<uint8_t> out{static_cast<uint8_t>(name.size())};
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), 32, fill);
    return out;
}

}  // namespace

QVT_FUZZ_SEEDS(world_data) {
    qvt::seeds::Seeds seeds = {
        withSelector(0, "(0;1)(50;0.5)(100;0)"),
        withSelector(0, "( -100 ; 2.5e1 )(x;y)(1e40;1)(3;4"),
        withSelector(1, "floorPattern \"Oak Planks\"\ncrapscore 2.5 # note\nFLOORPATTERN \"Tile\nCrapScore 1\n"),
        withSelector(1, "wallPattern \"Brick\"\n# floorPattern \"x\"\n"),
    };
    std::vector<uint8_t> items{2};
    // 2000000000 still fits a signed 32-bit integer, but doubling it would not.
    for (const auto& [name, fill] : {std::pair{"(0,0)", 0xFF}, std::pair{"(-1,2)", 0x0F}, std::pair{"(1;0)", 0x01},
                                     std::pair{"(2000000000,0)", 0x01}}) {
        const std::vector<uint8_t> item = footprintItem(name, static_cast<uint8_t>(fill));
        items.insert(items.end(), item.begin(), item.end());
    }
    seeds.push_back(items);
    return seeds;
}
